#pragma once

#include <cstdint>

// Number of global operator new calls (any form) made by this process so far.
// Tests compare it before and after a call to prove that the call did not
// allocate; the count itself has no meaning.
[[nodiscard]] std::uint64_t allocationCount() noexcept;
