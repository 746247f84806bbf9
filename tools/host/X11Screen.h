#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>

// What the X server shows, read through a connection of our own (not the
// framework's), the way a screenshot tool reads it. Needs DISPLAY.
namespace X11Screen
{
    // Screen rectangle of a native window (an X window id, as a component
    // peer's native handle gives it).
    [[nodiscard]] juce::Rectangle<int> areaOf (void* nativeWindow);

    // The screen's pixels inside `area` as an opaque RGB image.
    [[nodiscard]] juce::Image grab (juce::Rectangle<int> area);

    // Every window the server holds, at any depth below the root: windows a
    // closed editor failed to destroy stay in this count.
    [[nodiscard]] int countWindows();

    // Moves the pointer, as a user moving the mouse does.
    void movePointer (juce::Point<int> position);

    // Real input through the XTest extension, as the server's own devices
    // send it: a left click at a screen position, and a chord of keys named
    // by their keysyms (e.g. { "Control_L", "z" }), pressed in order and
    // released in reverse.
    void click (juce::Point<int> position);
    void pressKeys (std::initializer_list<const char*> keysymNames);

    // Writes a PNG; false when the file could not be written.
    bool savePng (const juce::Image& image, const juce::File& file);
}
