#pragma once

// The editor's static texts, UTF-8:
//   0..6    caption of the common row's COLOR knob per mode (DIGITAL..LIMITER)
//   7..13   heading over the mode row, 7 + mode
//   14 + 2i Spanish and 15 + 2i English hint of per-module parameter i (0..45)
inline constexpr int numHelpTexts = 106;

extern const char* const helpTexts[numHelpTexts];

// Where the Spanish hint of per-module parameter i sits; the English follows it.
[[nodiscard]] constexpr int helpTextIndexOfParameter (int parameterIndex) noexcept
{
    return 14 + 2 * parameterIndex;
}
