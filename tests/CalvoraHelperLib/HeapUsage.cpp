/*
 * Replaces the global operator new and delete so each block goes through malloc and free, counted
 * by its usable size in a live total with a high-water mark that HeapUsage reads and resets.
 */
#include "tests/CalvoraHelperLib/HeapUsage.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

void* allocate(std::size_t size) noexcept
{
    // A zero-byte request becomes one byte, so a successful new still returns a distinct block.
    void* block = std::malloc(size ? size : 1);
    if (!block)
        return nullptr;
    // Counting usable size rather than the request lets release subtract exactly what was added
    // for that block.
    std::size_t now = liveBytes.fetch_add(malloc_usable_size(block)) + malloc_usable_size(block);
    // A failed exchange reloads peak; the loop ends once now no longer exceeds it, so concurrent
    // raises keep the largest.
    for (std::size_t peak = peakBytes.load(); now > peak && !peakBytes.compare_exchange_weak(peak, now);) {
    }
    return block;
}

void release(void* block) noexcept
{
    if (!block)
        return;
    liveBytes.fetch_sub(malloc_usable_size(block));
    std::free(block);
}

void* allocateOrThrow(std::size_t size)
{
    if (void* block = allocate(size))
        return block;
    throw std::bad_alloc();
}

} // namespace

namespace calvora::testing {

std::size_t HeapUsage::live() { return liveBytes.load(); }
std::size_t HeapUsage::peak() { return peakBytes.load(); }
// Afterwards peak() measures from the current live total.
void HeapUsage::resetPeak() { peakBytes.store(liveBytes.load()); }

} // namespace calvora::testing

// Over-aligned allocations keep the library's own operators: they are not
// counted, and nothing in the code measured makes them.
void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
