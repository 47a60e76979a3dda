/*
 * Sends the plain, array, sized and nothrow forms of operator new and delete through malloc and
 * free. The counts and switches are atomics, so calls from several threads add up without a lock,
 * and the counting itself allocates nothing.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> counting{false};
std::atomic<long> count{0};
std::atomic<long> freeCount{0};
std::atomic<bool> nothrowFails{false};

void* allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed))
        count.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may answer null, which would look like a failure, so a size of 0 asks for one
    // byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void release(void* p) {
    // Deleting null is legal and frees nothing, so it is not counted.
    if (p && counting.load(std::memory_order_relaxed))
        freeCount.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}

void* allocateNothrow(std::size_t size) noexcept {
    if (nothrowFails.load(std::memory_order_relaxed))
        return nullptr;
    // An exception leaving a noexcept function would end the program, so bad_alloc becomes
    // nullptr.
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocateNothrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocateNothrow(size);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}

namespace allocation_counter {
void start() {
    count = 0;
    freeCount = 0;
    // Switched on last, so that zeroing the counts cannot wipe a call already counted.
    counting = true;
}
long stop() {
    counting = false;
    return count.load();
}
long frees() {
    return freeCount.load();
}
void failNothrow(bool on) {
    nothrowFails = on;
}
} // namespace allocation_counter
