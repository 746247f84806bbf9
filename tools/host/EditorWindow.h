#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A hosted plug-in's editor in a desktop window of its own, the way a DAW
// shows it: the host's editor component (which embeds the plug-in's view)
// as the content of a window with the system's title bar, placed at a fixed
// screen position. Closing (the destructor) detaches the view first, then
// destroys the window. Needs a display; message thread only.
class EditorWindow
{
public:
    // Throws when the instance gives no editor.
    EditorWindow (juce::AudioPluginInstance& instance, juce::Point<int> topLeft);
    ~EditorWindow();

    [[nodiscard]] juce::AudioProcessorEditor& editor() const noexcept { return *hosted; }

    // Resizes the editor as a host resizing its window does; the plug-in may
    // correct the size it is given.
    void resize (int width, int height);

    // Where the editor lies on the screen.
    [[nodiscard]] juce::Rectangle<int> screenArea() const;

    // The editor's pixels on the screen now.
    [[nodiscard]] juce::Image capture() const;

    // Pumps messages until the plug-in has drawn the editor and two captures
    // in a row agree (or `timeoutMs` passed); returns the last capture. A
    // window that stays one flat colour never counts as drawn.
    [[nodiscard]] juce::Image captureSettled (int timeoutMs = 6000) const;

private:
    std::unique_ptr<juce::AudioProcessorEditor> hosted;
    std::unique_ptr<juce::DocumentWindow> window;

    JUCE_DECLARE_NON_COPYABLE (EditorWindow)
};
