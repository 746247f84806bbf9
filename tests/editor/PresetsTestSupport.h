#pragma once

#include "processor/PresetFolder.h"
#include "processor/TolvekAudioProcessor.h"
#include "ScopedHelpLanguage.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Points the user preset folder at a fresh scratch folder for one test (the
// real user's Documents folder is never touched) and removes it afterwards.
// The preset folder itself is not created: pass create = true for that.
class ScopedPresetFolder
{
public:
    explicit ScopedPresetFolder (bool create)
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("tolvek-presets-" + juce::Uuid().toString())),
          previous (getPresetFolderOverride())
    {
        folder = root.getChildFile ("Vesterhollow").getChildFile ("Tolvek").getChildFile ("Presets");

        if (create)
            folder.createDirectory();

        setPresetFolderOverride (folder);
    }

    ~ScopedPresetFolder()
    {
        setPresetFolderOverride (previous);
        root.deleteRecursively();
    }

    // Creates a file (and its folders) below the preset folder.
    juce::File addFile (const juce::String& relativePath) const
    {
        const auto file = folder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<STATE/>");
        return file;
    }

    juce::File root;
    juce::File folder;

private:
    juce::File previous;
};

// Sets a parameter to a plain (denormalised) value, as the host would.
inline void setPlainValue (TolvekAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float plainValue (const TolvekAudioProcessor& processor, const juce::String& id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

// Lets the message loop deliver pending asynchronous work (button clicks,
// modal callbacks).
inline void pumpMessageLoop()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
}
