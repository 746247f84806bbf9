#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's eleven colours. Variants (brighter, alpha) are computed where
// they are drawn, never stored.
namespace Palette
{
inline const juce::Colour background { 0xff13161bu };
inline const juce::Colour well { 0xff0b0d10u };
inline const juce::Colour panel { 0xff1e232au };
inline const juce::Colour outline { 0xff2a313au };
inline const juce::Colour grey { 0xff566270u };
inline const juce::Colour text { 0xffe8ecf1u };
inline const juce::Colour dim { 0xff7f8996u };
inline const juce::Colour orange { 0xffff7a33u };
inline const juce::Colour blue { 0xff6fb7e0u };
inline const juce::Colour red { 0xffe5484du };
inline const juce::Colour white { 0xffffffffu };

// Every element that belongs to one module: orange for module A (0), blue for B.
[[nodiscard]] inline juce::Colour moduleColour (int module)
{
    return module == 0 ? orange : blue;
}
} // namespace Palette
