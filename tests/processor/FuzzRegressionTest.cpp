// Every input the fuzz targets ever found breaking a reader, kept in
// tests/fuzz/regressions: each must be read (or refused) without a crash,
// with every parameter finite and in range, and the next save must hold the
// values in use.
#include "StateTestHelpers.h"

#include <cmath>

using namespace statetest;

namespace
{
// Resolves the folder from this source file's own path, two levels up to tests and then into
// fuzz/regressions/<kind>. For "host-state" that is tests/fuzz/regressions/host-state, so the
// tests need the source tree when they run.
juce::File regressionFolder (const char* kind)
{
    return juce::File (__FILE__).getParentDirectory().getParentDirectory().getChildFile ("fuzz/regressions").getChildFile (kind);
}

// Lists only the files directly inside the folder, not those in subfolders. Sorting them makes
// every run read the inputs in the same order, so a failure always points at the same file.
juce::Array<juce::File> inputsIn (const char* kind)
{
    auto files = regressionFolder (kind).findChildFiles (juce::File::findFiles, false);
    files.sort();
    return files;
}

// Every parameter must be a RangedAudioParameter, and its plain value must be finite and lie
// within the range's start and end, both included. A NaN fails the isfinite check, and every
// comparison with it would be false as well.
void expectParametersInRange (TolvekAudioProcessor& processor, const juce::String& context)
{
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        const auto& range = ranged->getNormalisableRange();
        const float value = plain (processor, ranged->paramID);
        EXPECT_TRUE (std::isfinite (value) && value >= range.start && value <= range.end)
            << context << ": " << ranged->paramID << " = " << value;
    }
}
} // namespace

TEST (FuzzRegression, HostChunksThatOnceBrokeTheReader)
{
    const auto inputs = inputsIn ("host-state");
    // Without this check, a missing or emptied folder would let the test pass with nothing read.
    // The message shows the path that was searched.
    ASSERT_FALSE (inputs.isEmpty()) << regressionFolder ("host-state").getFullPathName();

    for (const auto& input : inputs)
    {
        const auto name = input.getFileName();
        juce::MemoryBlock chunk;
        ASSERT_TRUE (input.loadFileAsData (chunk)) << name;

        // Each input gets a fresh processor, so whatever one input leaves behind cannot decide the
        // outcome of the next.
        TolvekAudioProcessor processor;
        makeLived (processor);
        restoreChunk (processor, chunk);
        expectParametersInRange (processor, name);

        // The next host save holds the values in use.
        const auto values = allPlainValues (processor);
        // Saving and restoring again must give the same values, which shows that the chunk written
        // after a bad input carries exactly what is in use.
        restoreChunk (processor, saveChunk (processor));
        EXPECT_EQ (allPlainValues (processor), values) << name;
    }
}

TEST (FuzzRegression, PresetFilesThatOnceBrokeTheReader)
{
    const auto inputs = inputsIn ("preset-file");
    ASSERT_FALSE (inputs.isEmpty()) << regressionFolder ("preset-file").getFullPathName();
    // One folder serves all inputs, and each round overwrites the same preset file.
    TemporaryFolder folder;

    for (const auto& input : inputs)
    {
        const auto name = input.getFileName();
        TolvekAudioProcessor processor;
        makeLived (processor);
        const auto nameBefore = processor.getPresetName();

        // A refused preset must leave the name as it was, while a loaded one takes the file name
        // without its extension. Either way, every parameter must stay in range.
        const bool loaded = processor.loadPreset (input);
        expectParametersInRange (processor, name);
        EXPECT_EQ (processor.getPresetName(), loaded ? input.getFileNameWithoutExtension() : nameBefore) << name;

        const auto values = allPlainValues (processor);
        // Saving must still work after any input, and reloading that save must bring back the same
        // values.
        ASSERT_TRUE (processor.savePreset (folder / "Again.tpreset")) << name;
        EXPECT_TRUE (processor.loadPreset (folder / "Again.tpreset")) << name;
        EXPECT_EQ (allPlainValues (processor), values) << name;
    }
}
