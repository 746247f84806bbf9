/*
 * Counts heap allocations and mutex or read-write lock acquisitions made by one thread while a
 * RealtimeGuard is alive. It does so by defining the C allocation functions, the global operator
 * new and delete, and four pthread lock calls in this binary. Each replacement counts only when
 * the shared flag is raised and the caller is the recorded thread, then forwards to the C library.
 * The allocation replacements are built only outside sanitizer builds; the lock wrappers are
 * always built. The counters are global, so only one guard at a time gives meaningful counts: a
 * new guard resets them, and destroying any guard stops counting.
 */
#include "RealtimeGuard.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 // Sanitizer runtimes supply their own malloc and operator new, so the replacements below are left
 // out and isAvailable reports false.
 #define TOLVEK_REPLACE_ALLOCATOR 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define TOLVEK_REPLACE_ALLOCATOR 0
 #endif
#endif

#ifndef TOLVEK_REPLACE_ALLOCATOR
 #define TOLVEK_REPLACE_ALLOCATOR 1
#endif

// These are glibc's own entry points; calling them directly lets the replacements forward without
// any symbol lookup and without re-entering themselves.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);
extern "C" void __libc_free (void*);

namespace
{
// Plain globals, no thread_local: the allocator is used long before any
// thread-local storage of ours could be relied on.
std::atomic<bool> counting { false };
pthread_t countingThread {};
std::atomic<long> allocationCount { 0 };
std::atomic<long> lockCount { 0 };

// countingThread is read only once the flag is set, and the constructor writes the thread before
// raising the flag.
bool isCountedThread() noexcept
{
    return counting.load (std::memory_order_relaxed) && pthread_equal (pthread_self(), countingThread) != 0;
}

void countAllocation() noexcept
{
    if (isCountedThread())
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}

void countLock() noexcept
{
    if (isCountedThread())
        lockCount.fetch_add (1, std::memory_order_relaxed);
}

// RTLD_NEXT finds the next definition of the name after this object, which is the library's real
// lock call rather than the wrapper below. The result is cached so later calls skip dlsym.
template <typename Function>
Function realFunction (std::atomic<Function>& cache, const char* name) noexcept
{
    auto f = cache.load (std::memory_order_acquire);
    if (f == nullptr)
    {
        f = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
        cache.store (f, std::memory_order_release);
    }
    return f;
}

using MutexFunction = int (*) (pthread_mutex_t*);
using RwLockFunction = int (*) (pthread_rwlock_t*);
std::atomic<MutexFunction> realMutexLock { nullptr };
std::atomic<MutexFunction> realMutexTryLock { nullptr };
std::atomic<RwLockFunction> realReadLock { nullptr };
std::atomic<RwLockFunction> realWriteLock { nullptr };
}

// The order matters: counters are zeroed and the thread is recorded before counting is switched
// on, so the first counted call already sees this thread and a count of zero.
RealtimeGuard::RealtimeGuard() noexcept
{
    allocationCount = 0;
    lockCount = 0;
    countingThread = pthread_self();
    counting = true;
}

// Switches counting off for every guard, not just this one; the counts are not cleared and stay
// readable afterward.
RealtimeGuard::~RealtimeGuard()
{
    counting = false;
}

bool RealtimeGuard::isAvailable() noexcept { return TOLVEK_REPLACE_ALLOCATOR != 0; }

// Both read the shared global counters, not any state held by this instance.
long RealtimeGuard::allocations() const noexcept { return allocationCount.load(); }
long RealtimeGuard::locks() const noexcept { return lockCount.load(); }

//==============================================================================
#if TOLVEK_REPLACE_ALLOCATOR
extern "C"
{
void* malloc (std::size_t size) noexcept
{
    countAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    countAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size) noexcept
{
    countAllocation();
    return __libc_realloc (p, size);
}

// Frees are not counted; only acquiring memory is.
void free (void* p) noexcept
{
    __libc_free (p);
}
}
#endif

extern "C"
{
// On glibc, std::mutex::lock reaches this call, which is how a lock in the tests gets counted.
// Unlocking is not wrapped.
int pthread_mutex_lock (pthread_mutex_t* m) noexcept
{
    countLock();
    return realFunction (realMutexLock, "pthread_mutex_lock") (m);
}

int pthread_mutex_trylock (pthread_mutex_t* m) noexcept
{
    countLock();
    return realFunction (realMutexTryLock, "pthread_mutex_trylock") (m);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* l) noexcept
{
    countLock();
    return realFunction (realReadLock, "pthread_rwlock_rdlock") (l);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* l) noexcept
{
    countLock();
    return realFunction (realWriteLock, "pthread_rwlock_wrlock") (l);
}
}

#if TOLVEK_REPLACE_ALLOCATOR
namespace
{
// A zero-byte request becomes one byte so operator new still returns a unique non-null pointer; a
// null result from malloc turns into std::bad_alloc.
void* allocate (std::size_t size)
{
    countAllocation();
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    countAllocation();
    // memalign takes the alignment first, then the size.
    if (void* p = __libc_memalign (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms count the same way but hand back null on failure instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { countAllocation(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { countAllocation(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

// Every delete form ignores the size and alignment and releases the memory through the C library's
// free, whether it came from __libc_malloc or __libc_memalign.
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
#endif
