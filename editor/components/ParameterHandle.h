#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// Binds a view's draggable handle to one parameter. The view sends the
// change gestures; set only writes the value. Moving a handle leaves the
// source's functions empty (its parameter pointer stays).
struct ParameterHandle
{
    ParameterHandle() = default;
    ParameterHandle (ParameterHandle&&) noexcept;
    ParameterHandle& operator= (ParameterHandle&&) noexcept;
    ParameterHandle (const ParameterHandle&) = delete;
    ParameterHandle& operator= (const ParameterHandle&) = delete;
    ~ParameterHandle() = default;

    // Writes a view value (dB, ratio, ms), snapped and clamped to the
    // parameter's range. Does nothing while unbound.
    void set (double viewValue) const;

    juce::RangedAudioParameter* parameter = nullptr;  // not owned; null = unbound
    std::function<float (double)> toParam;             // empty = plain conversion to float
    std::function<bool()> isEnabled;                   // empty = always draggable
};
