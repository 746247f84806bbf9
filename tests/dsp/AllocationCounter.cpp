/*
 * The global operator new and delete forms defined below are replaced so that each allocation
 * bumps one process-wide counter, which allocationCount reads. Plain forms reach malloc through
 * allocate, aligned forms go through allocateAligned, and each delete form hands memory back to
 * the release function that matches its allocator.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#ifdef _WIN32
 #include <malloc.h>
#endif

// Replaces the global allocation functions for the whole test program. They
// only count and then behave as the standard ones, so other tests are unaffected.

namespace
{
std::atomic<std::uint64_t> allocations { 0 };

void* allocate (std::size_t size)
{
    // Relaxed order is enough, because the counter guards no other data.
    allocations.fetch_add (1, std::memory_order_relaxed);

    // malloc(0) may return null, which would read as a failure here; asking for one byte gives a
    // distinct non-null block instead.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    allocations.fetch_add (1, std::memory_order_relaxed);

    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc wants a size that is a multiple of the alignment. Size 10 at alignment 64
    // gives (10 + 63) / 64 * 64 = 64, and size 0 counts as 1, so it also gets 64.
    const std::size_t rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;

#ifdef _WIN32
    // The Windows C runtime has no aligned_alloc; its aligned blocks go back through _aligned_free.
    if (void* p = _aligned_malloc (rounded, align))
#else
    if (void* p = std::aligned_alloc (align, rounded))
#endif
        return p;

    throw std::bad_alloc();
}

void freeAligned (void* p) noexcept
{
#ifdef _WIN32
    _aligned_free (p);
#else
    std::free (p);
#endif
}
} // namespace

std::uint64_t allocationCount() noexcept
{
    return allocations.load (std::memory_order_relaxed);
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms turn allocate's bad_alloc into a null result, and the count still grows on
    // a failed attempt.
    try { return allocate (size); } catch (...) { return nullptr; }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}

// Blocks from allocate come from malloc, so the non-aligned delete forms give them to std::free.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
// Aligned deletes must reach freeAligned, because on Windows std::free cannot take an
// _aligned_malloc block.
void operator delete (void* p, std::align_val_t) noexcept { freeAligned (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { freeAligned (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { freeAligned (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { freeAligned (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
