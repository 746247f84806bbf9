#include "TolvekAudioProcessor.h"

#include "StateDocument.h"
#include "StateFormat.h"

// Preset files and Init, message thread only. Parameters are set one after
// another without a lock; the audio thread picks them up at its next block.

juce::String TolvekAudioProcessor::getPresetName() const
{
    return parameters.state.getProperty (StateProperty::presetName).toString();
}

void TolvekAudioProcessor::resetToDefaults()
{
    // The parameter state records the changes into this transaction when it
    // next writes values into the tree (its timer, or any copyState).
    undoManager.beginNewTransaction();

    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (! isExcludedFromPresets (ranged->paramID))
                ranged->setValueNotifyingHost (ranged->getDefaultValue());

    setStateProperty (StateProperty::presetName, juce::String());
}

bool TolvekAudioProcessor::loadPreset (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        return false;

    // Handles UTF-8 and UTF-16 byte-order marks as the file-based parser would.
    const auto xml = parseStateDocument (juce::String::createStringFromData (data.getData(), static_cast<int> (data.getSize())));

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType().toString()))
        return false;

    const auto preset = migrateState (juce::ValueTree::fromXml (*xml));

    undoManager.beginNewTransaction();

    for (auto* p : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (ranged == nullptr || isExcludedFromPresets (ranged->paramID))
            continue;

        // A missing parameter goes to its default; a child without "value" reads 0.
        const auto child = preset.getChildWithProperty ("id", ranged->paramID);
        const auto defaultValue = ranged->getDefaultValue();
        const auto normalised = child.isValid()
                                    ? ranged->convertTo0to1 (readPlainValue (child.getProperty ("value"),
                                                                             ranged->convertFrom0to1 (defaultValue)))
                                    : defaultValue;
        ranged->setValueNotifyingHost (normalised);
    }

    // The file's own name, its UI properties and anything unknown stay unread.
    setStateProperty (StateProperty::presetName, file.getFileNameWithoutExtension());
    return true;
}

bool TolvekAudioProcessor::savePreset (const juce::File& file)
{
    // Never replace a folder with a preset: some file systems would move the
    // folder aside and report success.
    if (file == juce::File() || file.isDirectory())
        return false;

    const auto name = file.getFileNameWithoutExtension();

    auto copy = parameters.copyState();
    copy.setProperty (StateProperty::stateVersion, currentStateVersion, nullptr);
    copy.setProperty (StateProperty::presetName, name, nullptr);

    const auto xml = copy.createXml();

    if (xml == nullptr)
        return false;

    // A folder that cannot be created makes the write below fail.
    [[maybe_unused]] const auto created = file.getParentDirectory().createDirectory();

    // Written to a temporary file and moved over the target: a failed save
    // leaves an existing file as it was.
    if (! xml->writeTo (file, juce::XmlElement::TextFormat()))
        return false;

    setStateProperty (StateProperty::presetName, name);
    return true;
}
