// Arbitrary bytes as a preset file.
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::initialiseTarget (true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace fuzzsupport;
    auto& p = processor();

    const auto input = scratchFolder().getChildFile ("Input.tpreset");
    {
        // Plain stdio: the framework's writers flush every file to disk.
        auto* file = std::fopen (input.getFullPathName().toRawUTF8(), "wb");
        require (file != nullptr, "the input file can be written");
        require (size == 0 || std::fwrite (data, 1, size, file) == size, "the input file can be written");
        std::fclose (file);
    }

    const auto nameBefore = p.getPresetName();
    const bool loaded = p.loadPreset (input);
    requireParametersInRange (p);
    require (p.getPresetName() == (loaded ? juce::String ("Input") : nameBefore), "the name follows the file only when loaded");

    // What is live now saves into a preset that loads back into the same values.
    const auto values = parameterValues (p);
    const auto output = scratchFolder().getChildFile ("Output.tpreset");
    require (p.savePreset (output), "the live state saves as a preset");
    require (p.loadPreset (output), "a saved preset loads");
    requireSameValues (parameterValues (p), values, "a saved preset loads the values in use");
    return 0;
}
