#include "core/bank/largememory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <climits>
#include <cstdlib>

namespace quizora {

namespace {

#if defined(__linux__)
    constexpr std::size_t HugePage = std::size_t(2) << 20;
    // Below this a request would waste most of its huge page.
    constexpr std::size_t LargeFrom = HugePage / 4;

    std::size_t roundedUp(std::size_t bytes)
    {
        return (bytes + HugePage - 1) & ~(HugePage - 1);
    }
#endif

} // namespace

void *allocateLarge(std::size_t bytes)
{
#if defined(__linux__)
    if (bytes >= LargeFrom && bytes <= SIZE_MAX - 2 * HugePage) {
        // Mapped with room to spare, so that the memory can start on a huge-page boundary.
        const std::size_t size = roundedUp(bytes);
        void *mapped = mmap(
            nullptr, size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (start + HugePage - 1) & ~std::uintptr_t(HugePage - 1);
        if (aligned > start) munmap(mapped, aligned - start);
        if (const std::size_t after = start + HugePage - aligned)
            munmap(reinterpret_cast<void *>(aligned + size), after);
        madvise(reinterpret_cast<void *>(aligned), size, MADV_HUGEPAGE);
        return reinterpret_cast<void *>(aligned);
    }
#endif
    return ::operator new(bytes);
}

void freeLarge(void *memory, std::size_t bytes)
{
    if (!memory) return;
#if defined(__linux__)
    if (bytes >= LargeFrom && bytes <= SIZE_MAX - 2 * HugePage) {
        munmap(memory, roundedUp(bytes));
        return;
    }
#endif
    ::operator delete(memory);
}

void reserveHeap(std::size_t bytes)
{
#if defined(__linux__) && defined(__GLIBC__)
    if (bytes == 0 || bytes > std::size_t(INT_MAX) / 2) return;
    mallopt(M_TOP_PAD, int(bytes));
    mallopt(M_TRIM_THRESHOLD, int(bytes) * 2);
    // Blocks up to the largest threshold glibc takes come from the heap too, not from mappings
    // of their own, so that they share its huge pages.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // A block larger than any free space left at the heap's top makes it grow by the block and
    // the pad; all that new memory, from the old top on, is asked to come in huge pages.
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // Written to, so that the compiler keeps the block.
    auto *grown = static_cast<volatile char *>(std::malloc(24 << 20));
    if (grown) grown[0] = 0;
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t start = (before + HugePage - 1) & ~std::uintptr_t(HugePage - 1);
    if (start < after) madvise(reinterpret_cast<void *>(start), after - start, MADV_HUGEPAGE);
    std::free(const_cast<char *>(grown));
#else
    (void)bytes;
#endif
}

} // namespace quizora
