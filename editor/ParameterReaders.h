#pragma once

#include "processor/ParameterLayout.h"
#include "processor/TolvekAudioProcessor.h"

#include <algorithm>

// The editor's reads of raw parameter values: one atomic load each, so they
// neither lock nor allocate. Module 0 is A, 1 is B.

[[nodiscard]] inline float readModuleValue (const TolvekAudioProcessor& processor, int module, int parameterIndex) noexcept
{
    return processor.parameterValues[static_cast<size_t> (module * numModuleParameters + parameterIndex)]->load();
}

[[nodiscard]] inline bool isModuleSwitchOn (const TolvekAudioProcessor& processor, int module, int parameterIndex) noexcept
{
    return readModuleValue (processor, module, parameterIndex) > 0.5f;
}

// A raw choice value truncated toward zero and clamped to 0..maximum. The
// clamp comes first so that no float outside int's range is converted.
[[nodiscard]] inline int toChoiceIndex (float raw, int maximum) noexcept
{
    return static_cast<int> (std::clamp (raw, 0.0f, static_cast<float> (maximum)));
}

[[nodiscard]] inline ModuleMode readModuleMode (const TolvekAudioProcessor& processor, int module) noexcept
{
    return static_cast<ModuleMode> (toChoiceIndex (readModuleValue (processor, module, ModuleParameter::mode),
                                                   static_cast<int> (ModuleMode::Limiter)));
}

[[nodiscard]] inline Routing readRouting (const TolvekAudioProcessor& processor) noexcept
{
    const auto raw = processor.parameterValues[2 * numModuleParameters + GlobalParameter::routing]->load();
    return static_cast<Routing> (toChoiceIndex (raw, static_cast<int> (Routing::Parallel)));
}
