#include "TolvekAudioProcessor.h"

#include "StateDocument.h"
#include "StateFormat.h"

#include <set>

// The host chunk is the framework's binary XML layout: "VC2!", a 32-bit
// little-endian text length, the single-line document, a zero byte.
//
// Threads. A host saves from whatever thread it likes (hosts autosave from
// worker threads) and restores from its UI thread. On Linux that thread is
// the framework's message thread only while an editor of the plug-in is
// open, when the host lends the framework its run loop; otherwise the
// framework serves its messages on a thread of its own, so a session loaded
// before any editor opens is restored beside the message thread. Without an
// editor, all that touches the tree or the undo history there is the
// parameter state's timer, which flushes changed values into the tree
// through the undo manager under the parameter state's lock; replaceState
// swaps the tree and clears the undo history under that same lock, so the
// two never meet. Off the message thread the undo history may only be
// cleared under that lock, so a restore never calls clearUndoHistory itself
// (the A/B switch does: it runs from an editor, on the message thread). Nor
// may a restore take a MessageManagerLock: the latency notice calls the
// host's restartComponent from the message thread, so a host that holds its
// own lock across setState and takes it in restartComponent would deadlock.
//
// stateTreeLock keeps a host save's copy apart from everything else that
// writes the tree: a restore, and the editor's presets, Init, A/B and
// properties. The parameter state writes its values into the tree without
// that lock (its timer, undo and redo), so a save never reads those values:
// it takes them from the parameters' atomics, which also keeps it from
// writing into the tree and the undo history from the saving thread.

namespace
{
constexpr juce::uint32 chunkMagic = 0x21324356;  // "VC2!"
constexpr int chunkHeaderSize = 8;

// Every parameter gets exactly one child with a value before the tree goes
// live. The framework would give a parameter without a child its default and
// leave the new child without a value, and a child without a value would stay
// so until its parameter next changes, so a host save right after would not
// hold what is playing. So: a missing child keeps the parameter's current
// value, and a child without a value, or with one that is not a finite
// number, gets the default (the framework would clamp an infinity, and the
// parameter would play NaN as its default). Of two children for one
// parameter the first counts, as for every other reader; the framework would
// take the last.
void completeParameterValues (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters,
                              const juce::Array<juce::AudioProcessorParameter*>& all)
{
    std::set<juce::String> seen;

    for (int i = 0; i < state.getNumChildren();)
    {
        auto child = state.getChild (i);
        const auto id = child.getProperty ("id").toString();
        const auto* parameter = parameters.getParameter (id);

        if (parameter == nullptr)
        {
            ++i;
            continue;
        }

        if (! seen.insert (id).second)
        {
            state.removeChild (i, nullptr);
            continue;
        }

        ++i;

        const auto& value = child.getProperty ("value");

        if (value.isVoid() || isNonFiniteNumber (value))
            child.setProperty ("value", parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
    }

    for (auto* p : all)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (ranged == nullptr || state.getChildWithProperty ("id", ranged->paramID).isValid())
            continue;

        juce::ValueTree child ("PARAM");
        child.setProperty ("id", ranged->paramID, nullptr);
        child.setProperty ("value", parameters.getRawParameterValue (ranged->paramID)->load(), nullptr);
        state.appendChild (child, nullptr);
    }
}
} // namespace

void TolvekAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto copy = copyStateForSave();
    copy.setProperty (StateProperty::stateVersion, currentStateVersion, nullptr);

    if (const auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);
}

void TolvekAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= chunkHeaderSize
        || juce::ByteOrder::littleEndianInt (data) != chunkMagic)
        return;

    const auto* bytes = static_cast<const char*> (data);
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (length <= 0)
        return;

    // A length beyond the data reads only what is there.
    const int available = juce::jmin (length, sizeInBytes - chunkHeaderSize);
    const auto xml = parseStateDocument (juce::String::fromUTF8 (bytes + chunkHeaderSize, available));

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType().toString()))
        return;

    auto state = migrateState (juce::ValueTree::fromXml (*xml));
    completeParameterValues (state, parameters, getParameters());

    // Sets every parameter from its child and clears the undo history, both
    // under the parameter state's lock.
    const juce::ScopedLock lock (stateTreeLock);
    parameters.replaceState (state);
}

void TolvekAudioProcessor::setStateProperty (const juce::Identifier& name, const juce::var& value)
{
    const juce::ScopedLock lock (stateTreeLock);
    parameters.state.setProperty (name, value, nullptr);
}

juce::ValueTree TolvekAudioProcessor::copyStateForSave() const
{
    const juce::ScopedLock lock (stateTreeLock);
    const auto& live = parameters.state;

    juce::ValueTree copy (live.getType());
    copy.copyPropertiesFrom (live, nullptr);
    const juce::Identifier valueName ("value");

    for (const auto child : live)
    {
        const auto* value = parameters.getRawParameterValue (child.getProperty ("id").toString());

        if (value == nullptr)
        {
            copy.appendChild (child.createCopy(), nullptr);
            continue;
        }

        // The child whole, its stored value aside (the message thread may be
        // writing it): its properties in their order with the value in use in
        // place of the stored one (or added, where it had none), and whatever
        // it holds.
        const juce::var inUse (value->load());
        juce::ValueTree parameter (child.getType());

        for (int i = 0; i < child.getNumProperties(); ++i)
        {
            const auto name = child.getPropertyName (i);
            parameter.setProperty (name, name == valueName ? inUse : child.getProperty (name), nullptr);
        }

        parameter.setProperty (valueName, inUse, nullptr);

        for (const auto nested : child)
            parameter.appendChild (nested.createCopy(), nullptr);

        copy.appendChild (parameter, nullptr);
    }

    return copy;
}

//==============================================================================
void TolvekAudioProcessor::copySettingsToOtherSlot()
{
    settingsSlots[static_cast<size_t> (1 - currentSlot)] = parameters.copyState();
}

void TolvekAudioProcessor::switchSettingsSlot (int index)
{
    if (index != 0 && index != 1)
    {
        jassertfalse;  // only the A and B buttons call this
        return;
    }

    if (index == currentSlot)
        return;

    settingsSlots[static_cast<size_t> (currentSlot)] = parameters.copyState();

    // A never-stored slot starts as a copy of the other one: the live state stays.
    // The live state gets its own copy, so editing it never changes the slot.
    if (const auto& slot = settingsSlots[static_cast<size_t> (index)]; slot.isValid())
    {
        const juce::ScopedLock lock (stateTreeLock);
        parameters.replaceState (slot.createCopy());
    }

    currentSlot = index;
    undoManager.clearUndoHistory();
}

juce::ValueTree TolvekAudioProcessor::getSettingsSlotCopy (int index) const
{
    if (index != 0 && index != 1)
        return {};

    return settingsSlots[static_cast<size_t> (index)].createCopy();
}
