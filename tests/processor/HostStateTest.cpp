// The host's save and restore of the processor: the chunk layout, what a
// restore applies and keeps, and the chunks it must ignore.
#include "StateTestHelpers.h"

#include "processor/StateDocument.h"

#include <functional>
#include <limits>
#include <set>
#include <random>

using namespace statetest;

namespace
{
// A default state document, edited, as single-line text.
juce::String stateText (const std::function<void (juce::XmlElement&)>& edit = {})
{
    // Starts from what a default processor saves, so the document holds a PARAM child for every
    // parameter before the edit is applied. The result is written on one line, as a save writes
    // it.
    TolvekAudioProcessor source;
    auto xml = chunkXml (saveChunk (source));
    if (edit)
        edit (*xml);
    return xml->toString (juce::XmlElement::TextFormat().singleLine());
}

// Returns the first child whose id matches, or nullptr if none does. When there are duplicate
// children, the later ones are never reached.
juce::XmlElement* paramChild (juce::XmlElement& state, const juce::String& id)
{
    return state.getChildByAttribute ("id", id);
}

// A failed ASSERT here returns from this helper only, so the calling test goes on but is already
// marked failed.
void setParamValue (juce::XmlElement& state, const juce::String& id, const juce::String& value)
{
    auto* child = paramChild (state, id);
    ASSERT_NE (child, nullptr) << id;
    child->setAttribute ("value", value);
}

// Non-default values a restore must bring, the preset-excluded ones included.
void editedValues (juce::XmlElement& state)
{
    // Each value differs from its parameter's default as the layout tests give it (dig_th -18,
    // b_mode 6, bypass off, guard on, dither 0), so a restore that skipped one is caught.
    setParamValue (state, "dig_th", "-5");
    setParamValue (state, "b_mode", "3");
    setParamValue (state, "bypass", "1");
    setParamValue (state, "guard", "0");
    setParamValue (state, "dither", "2");
    state.setAttribute (StateProperty::presetName, "From Chunk");
}
} // namespace

TEST (HostState, ChunkIsTheSingleLineStateDocumentBehindTheFrameworkHeader)
{
    TolvekAudioProcessor processor;
    const auto chunk = saveChunk (processor);
    // The chunk is a 4-byte magic, a 4-byte length, then the text followed by a terminating zero.
    // That makes 9 bytes of overhead, so more than 9 bytes means some text is present.
    ASSERT_GT (chunk.getSize(), 9u);

    const auto* bytes = static_cast<const char*> (chunk.getData());
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    // The little-endian length counts only the text: a 1000-byte chunk carries 1000 - 4 - 4 - 1 =
    // 991.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), static_cast<juce::uint32> (chunk.getSize() - 9));
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);

    const auto text = chunkText (chunk);
    // The single-line format puts a space, not a line break, between the declaration and the root
    // element.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <STATE ")) << text.substring (0, 80);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = chunkXml (chunk);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "STATE");
    EXPECT_EQ (xml->getStringAttribute (StateProperty::stateVersion), "2");

    // One empty "PARAM" with id and value per parameter, nothing else.
    std::set<juce::String> ids;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getNumChildElements(), 0);
        EXPECT_TRUE (child->hasAttribute ("value")) << child->getStringAttribute ("id");
        ids.insert (child->getStringAttribute ("id"));
    }
    // The set size and the child count both equal numParameters, which together mean no id appears
    // twice and no extra child is present. The loop below then shows that each of the processor's
    // ids is among them.
    EXPECT_EQ (ids.size(), static_cast<size_t> (numParameters));
    EXPECT_EQ (xml->getNumChildElements(), numParameters);
    for (const auto& [id, value] : allPlainValues (processor))
        EXPECT_EQ (ids.count (id), 1u) << id;

    // The version is stamped on the copy only.
    EXPECT_FALSE (processor.parameters.state.hasProperty (StateProperty::stateVersion));
}

// Hosts save from worker threads: a save holds the values in use but writes
// nothing into the live tree or the undo history, which the message thread
// owns. The edit still becomes its undo step on the message thread.
TEST (HostState, SaveHoldsTheValueJustSetAndLeavesTreeAndUndoHistoryAlone)
{
    TolvekAudioProcessor processor;
    // Opens a transaction so that the edit would become its own undo step. Before the flush, the
    // history is still empty.
    processor.undoManager.beginNewTransaction();
    testhelpers::setPlain (processor, "dig_th", -21.5f);
    const auto liveBefore = processor.parameters.state.toXmlString();

    const auto xml = chunkXml (saveChunk (processor));
    ASSERT_NE (xml, nullptr);
    ASSERT_NE (xml->getChildByAttribute ("id", "dig_th"), nullptr);
    EXPECT_FLOAT_EQ (static_cast<float> (xml->getChildByAttribute ("id", "dig_th")->getDoubleAttribute ("value")), -21.5f);

    // The chunk already holds -21.5 while the live tree's text is unchanged, so the save took the
    // value from outside the tree.
    EXPECT_EQ (processor.parameters.state.toXmlString(), liveBefore);
    EXPECT_EQ (undoSteps (processor), 0);

    flushToTree (processor);
    EXPECT_EQ (undoSteps (processor), 1);
}

TEST (HostState, FreshProcessorRestoresEveryParameterOfASavedOne)
{
    TolvekAudioProcessor original;
    // A fixed seed makes the random values the same on every run, so a failure can be repeated.
    std::mt19937 random (20240611);
    std::uniform_real_distribution<float> normalised (0.0f, 1.0f);

    for (auto* p : original.getParameters())
        p->setValueNotifyingHost (normalised (random));

    const auto saved = allPlainValues (original);
    TolvekAudioProcessor restored;
    // The restore goes into a different processor, so only the chunk can carry the values across.
    restoreChunk (restored, saveChunk (original));

    const auto values = allPlainValues (restored);
    ASSERT_EQ (values.size(), saved.size());
    for (const auto& [id, value] : saved)
        EXPECT_FLOAT_EQ (values.at (id), value) << id;
}

TEST (HostState, IgnoresEveryChunkThatIsNotAStateDocument)
{
    // Several of these once crashed or hung the host inside the framework's
    // XML parser: entity recursion, deep nesting, reading past the end.
    const auto valid = stateText (editedValues);
    // The byte length of the text, used to forge length fields that are right, too large, or have
    // extra bits set.
    const auto validBytes = static_cast<juce::uint32> (valid.getNumBytesAsUTF8());

    // Overwrites the first four bytes. swapIfBigEndian keeps them in the little-endian order the
    // real header uses. The chunk is taken by value, so the source block is left untouched.
    auto withMagic = [] (juce::MemoryBlock chunk, juce::uint32 magic)
    {
        magic = juce::ByteOrder::swapIfBigEndian (magic);
        std::memcpy (chunk.getData(), &magic, 4);
        return chunk;
    };

    // STATE counts as the first level, so depth 3 gives <STATE><a><a></a></a></STATE>: one outer
    // element and depth - 1 nested ones.
    auto nestedState = [] (int depth)
    {
        juce::MemoryOutputStream text;
        text << "<STATE>";
        for (int i = 1; i < depth; ++i)
            text << "<a>";
        for (int i = 1; i < depth; ++i)
            text << "</a>";
        text << "</STATE>";
        return text.toString();
    };

    // Where chunkFromText gets a second argument, that argument is written as the length field
    // instead of the true length, as the case names show. The cut-short case keeps the 8 header
    // bytes and half the text, while its length field still claims all of it.
    const struct
    {
        const char* name;
        juce::MemoryBlock chunk;
    } cases[] = {
        { "one byte", juce::MemoryBlock (1) },
        { "header only", juce::MemoryBlock (chunkFromText (valid).getData(), 8) },
        { "other magic", withMagic (chunkFromText (valid), 0x21314356) },
        { "length field 0", chunkFromText (valid, 0) },
        { "length field with its top bit set", chunkFromText (valid, 0x80000000u | validBytes) },
        { "length field -1", chunkFromText (valid, 0xffffffffu) },
        { "no XML", chunkFromText ("tolvek") },
        { "only whitespace", chunkFromText ("   ") },
        { "outer element not STATE", chunkFromText (stateText ([] (auto& x) { editedValues (x); x.setTagName ("PRESET"); })) },
        { "document cut short, length field beyond the data",
          juce::MemoryBlock (chunkFromText (valid).getData(), 8 + validBytes / 2) },
        { "DTD entity that expands itself",
          chunkFromText ("<!DOCTYPE s [<!ENTITY a \"&xa;\">]><STATE presetName=\"&a;\"/>") },
        { "any DTD", chunkFromText ("<!DOCTYPE STATE>" + valid.fromFirstOccurrenceOf ("?>", false, false)) },
        { "nested one level too deep", chunkFromText (nestedState (maxStateDocumentDepth + 1)) },
        { "nested 100000 levels", chunkFromText (nestedState (100000)) },
        { "character reference cut at the end", chunkFromText ("<STATE presetName=\"&#x") },
        { "undeclared entity", chunkFromText ("<STATE presetName=\"&bypass;\"/>") },
        { "binary property declaring 2 GB", chunkFromText ("<STATE base64:blob=\"2000000000.\"/>") },
        { "processing instruction then text in an element", chunkFromText ("<STATE><?pi?>text</STATE>") },
        { "invalid UTF-8", chunkFromText (juce::String::fromUTF8 ("<STATE presetName=\"\xf0\"/>", -1)) },
        { "invalid UTF-8 sequence cut by the end", chunkFromText (juce::String::fromUTF8 ("<STATE presetName=\"\xf0", -1)) },
    };

    // Each case restores into a fresh processor brought to the same starting point. The snapshot
    // taken before must still match afterwards in everything expectUnchanged compares.
    for (const auto& c : cases)
    {
        TolvekAudioProcessor processor;
        makeLived (processor);
        const auto before = Snapshot::of (processor);

        restoreChunk (processor, c.chunk);
        expectUnchanged (before, processor, c.name);
    }

    TolvekAudioProcessor processor;
    makeLived (processor);
    const auto before = Snapshot::of (processor);
    // A null pointer with a non-zero size must be ignored, like the refused chunks above.
    processor.setStateInformation (nullptr, 100);
    expectUnchanged (before, processor, "no data");
}

TEST (HostState, RestoresWhateverTheLetterCaseOfStateAndWhateverItsVersion)
{
    const char* const tags[] = { "STATE", "state", "State" };
    // Absent, older, current, future and non-numeric versions, each tried with three letter cases
    // of the outer tag.
    const char* const versions[] = { nullptr, "1", "2", "7", "not a number" };

    for (const auto* tag : tags)
    {
        for (const auto* version : versions)
        {
            const auto text = stateText ([&] (juce::XmlElement& x)
            {
                editedValues (x);
                x.setTagName (tag);
                if (version == nullptr)
                    x.removeAttribute (StateProperty::stateVersion);
                else
                    x.setAttribute (StateProperty::stateVersion, version);
            });

            const auto context = std::string (tag) + ", version " + (version != nullptr ? version : "absent");
            TolvekAudioProcessor processor;
            restoreChunk (processor, chunkFromText (text));

            EXPECT_FLOAT_EQ (plain (processor, "dig_th"), -5.0f) << context;
            EXPECT_FLOAT_EQ (plain (processor, "b_mode"), 3.0f) << context;
            EXPECT_EQ (processor.getPresetName(), "From Chunk") << context;
            // Whatever version the chunk carried, the live tree holds version 2 afterwards.
            EXPECT_EQ (static_cast<int> (processor.parameters.state.getProperty (StateProperty::stateVersion)), 2) << context;
        }
    }
}

TEST (HostState, ReadsOnlyTheBytesPresentAndNothingAfterTheOuterElement)
{
    const auto valid = stateText (editedValues);

    const struct
    {
        const char* name;
        juce::MemoryBlock chunk;
    } cases[] = {
        { "length field beyond the data", chunkFromText (valid, 0x7fffffff) },
        { "text after the outer element", chunkFromText (valid + "<<< not parsed &#x") },
    };

    for (const auto& c : cases)
    {
        TolvekAudioProcessor processor;
        restoreChunk (processor, c.chunk);
        EXPECT_FLOAT_EQ (plain (processor, "dig_th"), -5.0f) << c.name;
        EXPECT_EQ (processor.getPresetName(), "From Chunk") << c.name;
    }
}

TEST (HostState, RestoreSetsTheExcludedParametersAndClearsTheUndoHistory)
{
    TolvekAudioProcessor processor;
    makeLived (processor);
    // Guards the later check: if the processor had no undo steps to begin with, an empty history
    // after the restore would prove nothing.
    ASSERT_GT (undoSteps (processor), 0);

    restoreChunk (processor, chunkFromText (stateText (editedValues)));

    // These are the parameters a preset leaves out, yet a host restore sets them too.
    EXPECT_FLOAT_EQ (plain (processor, "bypass"), 1.0f);
    EXPECT_FLOAT_EQ (plain (processor, "guard"), 0.0f);
    EXPECT_FLOAT_EQ (plain (processor, "dither"), 2.0f);
    EXPECT_EQ (undoSteps (processor), 0);
    // Checks both the step count and canUndo, so neither a leftover step nor anything else left
    // undoable survives the restore.
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST (HostState, MissingChildKeepsItsValueAndAChildWithoutValueSetsTheDefault)
{
    TolvekAudioProcessor processor;
    // Three values are set before restoring. Then dig_th loses its child, b_mix keeps a child
    // without a value, and fet_in keeps its child, which holds the default from the fresh
    // document.
    testhelpers::setPlain (processor, "dig_th", -30.0f);
    testhelpers::setPlain (processor, "b_mix", 40.0f);
    testhelpers::setPlain (processor, "fet_in", 12.0f);

    restoreChunk (processor, chunkFromText (stateText ([] (juce::XmlElement& x)
    {
        x.removeChildElement (paramChild (x, "dig_th"), true);
        paramChild (x, "b_mix")->removeAttribute ("value");
    })));

    // So a missing child keeps -30, a child without a value gives the default, and a present child
    // replaces 12 with its stored default.
    EXPECT_FLOAT_EQ (plain (processor, "dig_th"), -30.0f);
    EXPECT_FLOAT_EQ (plain (processor, "b_mix"), defaultPlain (processor, "b_mix"));
    EXPECT_FLOAT_EQ (plain (processor, "fet_in"), defaultPlain (processor, "fet_in"));

    // The next host save holds what is playing, so restoring it elsewhere
    // brings the same values.
    const auto saved = saveChunk (processor);
    const auto savedXml = chunkXml (saved);
    for (const char* id : { "dig_th", "b_mix" })
    {
        ASSERT_NE (paramChild (*savedXml, id), nullptr) << id;
        // getDoubleAttribute returns 1000 when the attribute is missing, so a missing value fails
        // the comparison instead of reading as 0.
        EXPECT_DOUBLE_EQ (paramChild (*savedXml, id)->getDoubleAttribute ("value", 1000.0), plain (processor, id)) << id;
    }

    // A second processor holding other values must end up with exactly the first one's values
    // after restoring that save.
    TolvekAudioProcessor other;
    testhelpers::setPlain (other, "dig_th", -50.0f);
    testhelpers::setPlain (other, "b_mix", 10.0f);
    restoreChunk (other, saved);
    EXPECT_EQ (allPlainValues (other), allPlainValues (processor));
}

TEST (HostState, OfTwoChildrenForOneParameterTheFirstCountsAsInAPreset)
{
    const auto text = stateText ([] (juce::XmlElement& x)
    {
        setParamValue (x, "dig_th", "-5");
        // Appends a second dig_th child at the end. getChildElement on the last index then reaches
        // that new child to give it -40.
        x.createNewChildElement ("PARAM")->setAttribute ("id", "dig_th");
        x.getChildElement (x.getNumChildElements() - 1)->setAttribute ("value", "-40");
    });

    TolvekAudioProcessor restored;
    restoreChunk (restored, chunkFromText (text));
    // The first child's -5 wins, the same as in the preset load further down.
    EXPECT_FLOAT_EQ (plain (restored, "dig_th"), -5.0f);

    const auto saved = chunkXml (saveChunk (restored));
    int children = 0;
    for (auto* child : saved->getChildIterator())
        children += child->getStringAttribute ("id") == "dig_th" ? 1 : 0;
    // The next save writes a single dig_th child, dropping the duplicate.
    EXPECT_EQ (children, 1);

    TemporaryFolder folder;
    ASSERT_TRUE ((folder / "Twice.tpreset").replaceWithText (text));
    TolvekAudioProcessor loaded;
    ASSERT_TRUE (loaded.loadPreset (folder / "Twice.tpreset"));
    EXPECT_FLOAT_EQ (plain (loaded, "dig_th"), -5.0f);
}

TEST (HostState, UnknownPropertiesAndChildrenTravelIntoTheNextChunkAndPreset)
{
    TolvekAudioProcessor processor;
    restoreChunk (processor, chunkFromText (stateText ([] (juce::XmlElement& x)
    {
        // The value holds &, <, > and quotes, so the escaping must survive a restore and both
        // kinds of save.
        x.setAttribute ("futureMode", "x&<\"y\">");
        paramChild (x, "dig_th")->setAttribute ("automation", "7");
        paramChild (x, "mix")->createNewChildElement ("CURVE")->setAttribute ("points", "3");
        auto* extra = x.createNewChildElement ("EXTRA");
        extra->setAttribute ("a", "1");
        extra->createNewChildElement ("DEEP")->setAttribute ("b", "2");
    })));

    // An ASSERT inside the lambda leaves only the lambda. The where text tells which save failed.
    auto expectCarried = [] (const juce::XmlElement& x, const char* where)
    {
        EXPECT_EQ (x.getStringAttribute ("futureMode"), "x&<\"y\">") << where;
        ASSERT_NE (x.getChildByAttribute ("id", "dig_th"), nullptr) << where;
        EXPECT_EQ (x.getChildByAttribute ("id", "dig_th")->getStringAttribute ("automation"), "7") << where;
        ASSERT_NE (x.getChildByAttribute ("id", "mix"), nullptr) << where;
        const auto* curve = x.getChildByAttribute ("id", "mix")->getChildByName ("CURVE");
        ASSERT_NE (curve, nullptr) << where;
        EXPECT_EQ (curve->getStringAttribute ("points"), "3") << where;
        const auto* extra = x.getChildByName ("EXTRA");
        ASSERT_NE (extra, nullptr) << where;
        EXPECT_EQ (extra->getStringAttribute ("a"), "1") << where;
        ASSERT_NE (extra->getChildByName ("DEEP"), nullptr) << where;
        EXPECT_EQ (extra->getChildByName ("DEEP")->getStringAttribute ("b"), "2") << where;
    };

    expectCarried (*chunkXml (saveChunk (processor)), "host chunk");

    TemporaryFolder folder;
    // The same unknown content must also reach a preset written to disk and parsed back.
    ASSERT_TRUE (processor.savePreset (folder / "Carry.tpreset"));
    const auto preset = juce::parseXML (folder / "Carry.tpreset");
    ASSERT_NE (preset, nullptr);
    expectCarried (*preset, "preset file");
}

TEST (HostState, ChunkCarriesTheUiPropertiesOnceSetAndNeverTheSlots)
{
    TolvekAudioProcessor processor;
    const char* const uiProperties[] = { StateProperty::presetName, StateProperty::uiScale,
                                         StateProperty::lufsMode, StateProperty::meterRange };

    // A fresh processor writes none of the four UI properties.
    const auto fresh = chunkXml (saveChunk (processor));
    for (const auto* property : uiProperties)
        EXPECT_FALSE (fresh->hasAttribute (property)) << property;

    // The slots hold other settings than the live state.
    testhelpers::setPlain (processor, "dig_th", -40.0f);
    // Slot 0 keeps -40 after the copy. After switching to slot 1, the live value becomes -10, so
    // the slots and the live state differ.
    processor.copySettingsToOtherSlot();
    processor.switchSettingsSlot (1);
    testhelpers::setPlain (processor, "dig_th", -10.0f);

    // After the reset, dig_th is set again, and the three UI properties are put straight onto the
    // live tree without undo.
    processor.resetToDefaults();
    testhelpers::setPlain (processor, "dig_th", -10.0f);
    processor.parameters.state.setProperty (StateProperty::uiScale, 1.25, nullptr);
    processor.parameters.state.setProperty (StateProperty::lufsMode, 2, nullptr);
    processor.parameters.state.setProperty (StateProperty::meterRange, 48, nullptr);

    const auto chunk = saveChunk (processor);
    const auto xml = chunkXml (chunk);
    // The "absent" fallback is not returned, which shows the preset name attribute is written
    // after the reset, and written empty.
    EXPECT_EQ (xml->getStringAttribute (StateProperty::presetName, "absent"), "");
    EXPECT_EQ (xml->getStringAttribute (StateProperty::uiScale), "1.25");
    EXPECT_EQ (xml->getStringAttribute (StateProperty::lufsMode), "2");
    EXPECT_EQ (xml->getStringAttribute (StateProperty::meterRange), "48");

    // One child per parameter and a single STATE tag in the text show that neither slot is written
    // into the chunk, not even as a nested state.
    EXPECT_EQ (xml->getNumChildElements(), numParameters);
    EXPECT_EQ (chunkText (chunk).indexOf ("<STATE"), chunkText (chunk).lastIndexOf ("<STATE"));
    EXPECT_EQ (paramChild (*xml, "dig_th")->getDoubleAttribute ("value"), -10.0);

    // A chunk without them leaves the live tree without them.
    TolvekAudioProcessor restored, withoutProperties;
    // Restoring a chunk without uiScale removes the 1.5 set before, rather than leaving it in
    // place.
    restored.parameters.state.setProperty (StateProperty::uiScale, 1.5, nullptr);
    restoreChunk (restored, saveChunk (withoutProperties));
    EXPECT_FALSE (restored.parameters.state.hasProperty (StateProperty::uiScale));
}

TEST (HostState, StoredValuesAreClampedSnappedAndTheDefaultWhenNotFinite)
{
    // Each stored text goes through both a host restore and a preset load, and must give the same
    // value either way. dig_th clamps to -60..0 and snaps to its 0.1 grid, so -12.34 gives -12.3.
    // 1e39 overflows a float but still clamps to 0. "fast" reads as 0 and clamps to dig_ratio's
    // start of 1. Non-finite values give the default, and mode 12 clamps to the last choice index,
    // 6.
    const struct
    {
        const char* id;
        const char* stored;
        float expected;
    } cases[] = {
        { "dig_th", "-200", -60.0f },     // below the range
        { "dig_th", "5", 0.0f },          // above it
        { "dig_th", "-12.34", -12.3f },   // onto the 0.1 dB grid
        { "dig_th", "1e39", 0.0f },       // beyond a float, still a number
        { "dig_ratio", "fast", 1.0f },    // no number: 0, clamped
        { "dig_th", "-1e999", -18.0f },   // not finite: the default, as it would play
        { "dig_ratio", "nan", 3.0f },
        { "dig_th", "-nan", -18.0f },
        { "mix", "inf", 100.0f },
        { "b_mode", "nan", 6.0f },        // a choice too (NaN would round to the first)
        { "guard", "nan", 1.0f },         // and a switch
        { "mode", "12", 6.0f },           // choice index clamped
    };

    TemporaryFolder folder;

    for (const auto& c : cases)
    {
        const auto context = std::string (c.id) + " = " + c.stored;
        const auto text = stateText ([&] (juce::XmlElement& x) { setParamValue (x, c.id, c.stored); });

        TolvekAudioProcessor restored;
        restoreChunk (restored, chunkFromText (text));
        EXPECT_NEAR (plain (restored, c.id), c.expected, 1.0e-4f) << "chunk, " << context;

        // One preset file is rewritten for each case from the same text the chunk used.
        const auto file = folder / "Values.tpreset";
        ASSERT_TRUE (file.replaceWithText (text));
        TolvekAudioProcessor loaded;
        ASSERT_TRUE (loaded.loadPreset (file)) << context;
        EXPECT_NEAR (plain (loaded, c.id), c.expected, 1.0e-4f) << "preset, " << context;
    }
}

// A host can send NaN, and the VST3 layer passes it on: every parameter then
// plays its default, shows the default's text and is saved as the default,
// by the host save and by the preset save alike.
TEST (HostState, NaNFromTheHostIsTheDefaultInPlayTextAndBothSaves)
{
    TolvekAudioProcessor processor;
    auto& parameters = processor.getParameters();

    // First away from the default, so that keeping the last value shows too.
    for (auto* p : parameters)
        p->setValueNotifyingHost (p->getDefaultValue() < 0.5f ? 1.0f : 0.0f);

    // NaN reaches every parameter through the same host call the host would use.
    for (auto* p : parameters)
        p->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

    TemporaryFolder folder;
    ASSERT_TRUE (processor.savePreset (folder / "Held.tpreset"));
    const auto preset = juce::parseXML (folder / "Held.tpreset");
    const auto chunk = chunkXml (saveChunk (processor));
    ASSERT_NE (preset, nullptr);
    ASSERT_NE (chunk, nullptr);

    for (auto* p : parameters)
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*p);
        const auto& id = ranged.paramID;
        const auto expected = defaultPlain (processor, id);
        SCOPED_TRACE (id);

        EXPECT_EQ (plain (processor, id), expected) << "plays";
        // Formatting a NaN normalised value must give the same text as formatting the default.
        EXPECT_EQ (ranged.getText (std::numeric_limits<float>::quiet_NaN(), 128), ranged.getText (ranged.getDefaultValue(), 128));
        EXPECT_EQ (ranged.getCurrentValueAsText(), ranged.getText (ranged.getDefaultValue(), 128));
        ASSERT_NE (paramChild (*chunk, id), nullptr);
        // The host save and the preset save both write the default, so no NaN is ever stored.
        EXPECT_EQ (static_cast<float> (paramChild (*chunk, id)->getDoubleAttribute ("value")), expected) << "host save";
        ASSERT_NE (paramChild (*preset, id), nullptr);
        EXPECT_EQ (static_cast<float> (paramChild (*preset, id)->getDoubleAttribute ("value")), expected) << "preset save";
    }
}
