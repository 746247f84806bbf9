#pragma once

#include <juce_core/juce_core.h>

// A value with one decimal place. A value that rounds to zero is written
// "0.0", never "-0.0" (holds that recover towards 0 end up just below it).
[[nodiscard]] juce::String oneDecimalText (double value);
