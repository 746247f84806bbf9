#pragma once

#include "ProcessorTestHelpers.h"

#include "UniqueFolder.h"

#include "processor/PresetFolder.h"
#include "processor/StateFormat.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

// Shared by the host state, preset and A/B slot tests.
namespace statetest
{
inline float plain (TolvekAudioProcessor& processor, const juce::String& id)
{
    auto* value = processor.parameters.getRawParameterValue (id);
    if (value == nullptr)
    {
        ADD_FAILURE() << "no parameter " << id;
        return 0.0f;
    }
    return value->load();
}

inline float defaultPlain (TolvekAudioProcessor& processor, const juce::String& id)
{
    auto& p = testhelpers::parameter (processor, id);
    return p.convertFrom0to1 (p.getDefaultValue());
}

inline std::map<juce::String, float> allPlainValues (TolvekAudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            values[ranged->paramID] = ranged->convertFrom0to1 (ranged->getValue());
    return values;
}

// The bytes a host would store.
inline juce::MemoryBlock saveChunk (TolvekAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restoreChunk (TolvekAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// A chunk in the framework's layout around xmlText; the length field is
// the text's size unless given.
inline juce::MemoryBlock chunkFromText (const juce::String& xmlText, std::optional<juce::uint32> lengthField = {})
{
    const auto utf8 = xmlText.toRawUTF8();
    const auto numBytes = static_cast<juce::uint32> (xmlText.getNumBytesAsUTF8());

    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (lengthField.value_or (numBytes)));
    out.write (utf8, numBytes);
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline juce::String chunkText (const juce::MemoryBlock& chunk)
{
    if (chunk.getSize() <= 9)
        return {};
    return juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, static_cast<int> (chunk.getSize()) - 9);
}

inline std::unique_ptr<juce::XmlElement> chunkXml (const juce::MemoryBlock& chunk)
{
    return juce::parseXML (chunkText (chunk));
}

// The live tree as text, with every pending parameter value written into it.
inline juce::String liveTreeText (TolvekAudioProcessor& processor)
{
    processor.parameters.copyState();
    return processor.parameters.state.toXmlString();
}

inline int undoSteps (TolvekAudioProcessor& processor)
{
    return processor.undoManager.getUndoDescriptions().size();
}

// The parameter state writes pending values into the tree, and so into the
// undo history, whenever a copy is taken.
inline void flushToTree (TolvekAudioProcessor& processor)
{
    juce::ignoreUnused (processor.parameters.copyState());
}

// One user edit as the editor makes it: a transaction of its own.
inline void userEdit (TolvekAudioProcessor& processor, const juce::String& id, float plainValue)
{
    processor.undoManager.beginNewTransaction();
    testhelpers::setPlain (processor, id, plainValue);
    flushToTree (processor);
}

// Everything a rejected chunk or preset must leave alone.
struct Snapshot
{
    juce::String tree;
    std::map<juce::String, float> values;
    juce::String slotA, slotB;
    int currentSlot = 0;
    int undoSteps = 0;
    juce::String presetName;

    static Snapshot of (TolvekAudioProcessor& processor)
    {
        Snapshot s;
        s.tree = liveTreeText (processor);
        s.values = allPlainValues (processor);
        s.slotA = processor.getSettingsSlotCopy (0).toXmlString();
        s.slotB = processor.getSettingsSlotCopy (1).toXmlString();
        s.currentSlot = processor.currentSlot;
        s.undoSteps = statetest::undoSteps (processor);
        s.presetName = processor.getPresetName();
        return s;
    }
};

inline void expectUnchanged (const Snapshot& before, TolvekAudioProcessor& processor, const std::string& context)
{
    const auto after = Snapshot::of (processor);
    EXPECT_EQ (after.tree, before.tree) << context;
    EXPECT_EQ (after.values, before.values) << context;
    EXPECT_EQ (after.slotA, before.slotA) << context;
    EXPECT_EQ (after.slotB, before.slotB) << context;
    EXPECT_EQ (after.currentSlot, before.currentSlot) << context;
    EXPECT_EQ (after.undoSteps, before.undoSteps) << context;
    EXPECT_EQ (after.presetName, before.presetName) << context;
}

// A processor with something in every place a bad input could disturb:
// edited parameters, a preset name, UI properties, both slots stored and
// an undo history.
inline void makeLived (TolvekAudioProcessor& processor)
{
    testhelpers::setPlain (processor, "dig_th", -30.0f);
    processor.copySettingsToOtherSlot();
    processor.switchSettingsSlot (1);
    processor.switchSettingsSlot (0);
    userEdit (processor, "b_mix", 40.0f);
    userEdit (processor, "guard", 0.0f);
    processor.parameters.state.setProperty (StateProperty::presetName, "Lived", nullptr);
    processor.parameters.state.setProperty (StateProperty::uiScale, 1.25, nullptr);
}

// A fresh folder of the test's own below the system's temporary folder,
// removed afterwards.
class TemporaryFolder
{
public:
    TemporaryFolder()
        : folder (testhelpers::createUniqueFolder (juce::File::getSpecialLocation (juce::File::tempDirectory),
                                                   "tolvek-state-test"))
    {
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    const juce::File& get() const noexcept { return folder; }
    juce::File operator/ (const juce::String& relative) const { return folder.getChildFile (relative); }

private:
    juce::File folder;
};

// Points the preset folder at a temporary one for the test's lifetime.
class ScopedPresetFolder
{
public:
    explicit ScopedPresetFolder (const juce::File& folder) : previous (getPresetFolderOverride())
    {
        setPresetFolderOverride (folder);
    }

    ~ScopedPresetFolder() { setPresetFolderOverride (previous); }

private:
    juce::File previous;
};
} // namespace statetest
