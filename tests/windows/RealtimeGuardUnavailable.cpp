// The guard replaces glibc's allocator and pthread lock symbols, which a
// Windows program cannot do: here it reports itself unavailable, and the
// tests that need it skip.
#include "processor/RealtimeGuard.h"

RealtimeGuard::RealtimeGuard() noexcept = default;
RealtimeGuard::~RealtimeGuard() = default;

bool RealtimeGuard::isAvailable() noexcept { return false; }

long RealtimeGuard::allocations() const noexcept { return 0; }
long RealtimeGuard::locks() const noexcept { return 0; }
