#pragma once

#include "editor/components/ParameterHandle.h"
#include "editor/look/Palette.h"
#include "PixelProbe.h"

#include <ostream>
#include <vector>

// Shared by the tests of the views with draggable handles (SlopeView, TimingView).

// A handle on `parameter` whose converter records every view value it is given.
inline ParameterHandle recordingHandle (juce::RangedAudioParameter& parameter, std::vector<double>& viewValues)
{
    ParameterHandle handle;
    handle.parameter = &parameter;
    handle.toParam = [&viewValues] (double v) { viewValues.push_back (v); return (float) v; };
    return handle;
}

// A view drawn for one module: its curve colour, and the halo around a handle
// (the module colour at alpha 76 over the well; only the well when the view
// has no usable handle).
struct ModuleColourCase
{
    const char* what;
    int moduleIndex;
    bool bound;
    juce::Colour curve, halo;
};

inline void PrintTo (const ModuleColourCase& c, std::ostream* os) { *os << c.what; }

inline const ModuleColourCase moduleColourCases[] {
    { "module A, active", 0, true, Palette::orange, over (Palette::well, Palette::orange.withAlpha ((juce::uint8) 76)) },
    { "module B, active", 1, true, Palette::blue, over (Palette::well, Palette::blue.withAlpha ((juce::uint8) 76)) },
    { "module B, no usable handle: no halo", 1, false, Palette::blue, Palette::well },
};
