// Replaces global operator new so a test can prove a stretch of audio-thread code never allocates.
// Include this header in exactly one source file of a test executable. Counting is per thread, so
// GoogleTest's own bookkeeping on other threads never shows up.
#pragma once

#include <cstdlib>
#include <new>

namespace kilnmoth::test {

inline thread_local bool count_allocations = false;
inline thread_local long allocations_counted = 0;

// Counts every allocation made on this thread while it lives.
class AllocationCounter {
  public:
    AllocationCounter() {
        allocations_counted = 0;
        count_allocations = true;
    }
    ~AllocationCounter() { count_allocations = false; }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    long count() const { return allocations_counted; }
};

inline void* counted_malloc(std::size_t n) noexcept {
    if (count_allocations) ++allocations_counted;
    return std::malloc(n == 0 ? 1 : n);
}
inline void* counted_aligned_alloc(std::size_t n, std::align_val_t a) noexcept {
    if (count_allocations) ++allocations_counted;
    const auto align = static_cast<std::size_t>(a);
    return std::aligned_alloc(align, (n + align - 1) / align * align);
}

}  // namespace kilnmoth::test

void* operator new(std::size_t n) {
    if (void* p = kilnmoth::test::counted_malloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = kilnmoth::test::counted_malloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return kilnmoth::test::counted_malloc(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return kilnmoth::test::counted_malloc(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    if (void* p = kilnmoth::test::counted_aligned_alloc(n, a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
    if (void* p = kilnmoth::test::counted_aligned_alloc(n, a)) return p;
    throw std::bad_alloc();
}
// Every operator new above allocates with malloc, so free is the matching release; GCC cannot see
// that through the replaced operators once they are inlined into a test.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
