/*
 * Hands out large blocks that on Linux start on a 2 MiB boundary and are marked for transparent
 * huge pages, and otherwise come from operator new. freeLarge must get the same byte count as
 * allocateLarge, since the size alone decides how a block is released.
 */
#include "core/largememory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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
    // The upper bound keeps size + HugePage from overflowing; 1 MiB, for example, rounds to 2 MiB
    // and maps 4 MiB.
    if (bytes >= LargeFrom && bytes <= SIZE_MAX - 2 * HugePage) {
        // Mapped with room to spare, so that the memory can start on a huge-page boundary.
        const std::size_t size = roundedUp(bytes);
        void *mapped = mmap(
            nullptr, size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (start + HugePage - 1) & ~std::uintptr_t(HugePage - 1);
        if (aligned > start) munmap(mapped, aligned - start);
        // The tail past aligned + size is HugePage minus the trimmed head, so it is never zero.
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

} // namespace quizora
