#pragma once

// Counts heap allocations (operator new, malloc, calloc, realloc) and mutex
// locks made by the calling thread while a RealtimeGuard is alive. The
// replacements forward to the C library and count nothing outside a guard,
// so the rest of the test binary runs as usual.
class RealtimeGuard
{
public:
    RealtimeGuard() noexcept;
    ~RealtimeGuard();

    RealtimeGuard (const RealtimeGuard&) = delete;
    RealtimeGuard& operator= (const RealtimeGuard&) = delete;

    // False in sanitizer builds, whose runtimes own malloc and operator new.
    [[nodiscard]] static bool isAvailable() noexcept;

    [[nodiscard]] long allocations() const noexcept;
    [[nodiscard]] long locks() const noexcept;
};
