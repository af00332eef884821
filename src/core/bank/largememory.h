#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace quizora {

// Memory for the large arrays of the bank tools: a category file read whole, the questions of a
// bank, their index. Where the system offers huge pages they are asked for, since taking each
// small page on first touch costs far more than filling it (most of all in a virtual machine).
// Smaller requests go to the ordinary heap. The memory is not cleared.
void *allocateLarge(std::size_t bytes);
void freeLarge(void *memory, std::size_t bytes);

// Has the ordinary heap grow by `bytes` at once, in huge pages where the system offers them, and
// keep what it has taken: for a run that builds many small objects, such as an import of tens of
// thousands of questions, and would otherwise take each small page one fault at a time.
void reserveHeap(std::size_t bytes);

template<class T> struct LargeAllocator
{
    using value_type = T;

    LargeAllocator() = default;
    template<class U> LargeAllocator(const LargeAllocator<U> &) { }

    T *allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T *>(allocateLarge(n * sizeof(T)));
    }
    void deallocate(T *memory, std::size_t n) { freeLarge(memory, n * sizeof(T)); }

    // A container grown without a value leaves the memory as it is: a buffer about to be read
    // into need not be cleared first.
    template<class U> void construct(U *at) { ::new (static_cast<void *>(at)) U; }
    template<class U, class... Args> void construct(U *at, Args &&...args)
    {
        ::new (static_cast<void *>(at)) U(std::forward<Args>(args)...);
    }

    template<class U> bool operator==(const LargeAllocator<U> &) const { return true; }
};

} // namespace quizora
