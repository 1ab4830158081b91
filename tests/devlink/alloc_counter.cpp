/*
 * Replaces the global operator new and delete with malloc and free, counting this new's calls per
 * thread between start and stop; a zero size asks for one byte, and a failed malloc throws
 * std::bad_alloc.
 */
#include "alloc_counter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool t_counting = false;
thread_local int t_allocations = 0;

} // namespace

void* operator new(std::size_t size) {
    if (t_counting) ++t_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace devlink_test {

void StartCountingAllocations() {
    t_allocations = 0;
    t_counting = true;
}

int StopCountingAllocations() {
    t_counting = false;
    return t_allocations;
}

} // namespace devlink_test
