#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Real mouse input without any window system: a desktop component whose peer
// is a plain object. Presses go through the framework's own dispatch (hit
// testing, the pressed component's handlers, then its mouse listeners), so a
// test sees exactly what a user's press would do.
class HeadlessPeer : public juce::ComponentPeer
{
public:
    HeadlessPeer (juce::Component& owner, int flags) : juce::ComponentPeer (owner, flags) {}

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    using juce::ComponentPeer::globalToLocal;
    using juce::ComponentPeer::localToGlobal;
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
#if JUCE_MAJOR_VERSION >= 8
    bool isShowing() const override { return true; } // showing unless minimised, which it never is
#endif
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return true; }
    void grabFocus() override {}
    void repaint (const juce::Rectangle<int>&) override {}
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return {}; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> bounds;
};

// A top-level window holding one component at its origin, driven by
// synthetic mouse events in its own coordinates.
class HeadlessWindow : public juce::Component
{
public:
    explicit HeadlessWindow (juce::Component& child)
    {
        setSize (child.getWidth(), child.getHeight());
        addAndMakeVisible (child);
        addToDesktop (0);
        setVisible (true);
    }

    ~HeadlessWindow() override
    {
        // Leave the shared mouse source released and outside every component.
        mouse (juce::MouseInputSource::offscreenMousePos, {});
        removeFromDesktop();
    }

    void press (juce::Point<int> p) { mouse (p.toFloat(), juce::ModifierKeys::leftButtonModifier); }
    void dragTo (juce::Point<int> p) { mouse (p.toFloat(), juce::ModifierKeys::leftButtonModifier); }
    void release (juce::Point<int> p) { mouse (p.toFloat(), {}); }

    void click (juce::Point<int> p)
    {
        press (p);
        release (p);
    }

    // A vertical drag of dy pixels (negative = upwards) starting at p.
    void drag (juce::Point<int> p, int dy)
    {
        press (p);
        for (int step = 1; step <= 4; ++step)
            dragTo (p.translated (0, dy * step / 4));
        release (p.translated (0, dy));
    }

protected:
    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new HeadlessPeer (*this, styleFlags); }

private:
    void mouse (juce::Point<float> p, juce::ModifierKeys buttons)
    {
        // Far apart in time, also across windows, so no two presses make a double click.
        static juce::int64 time = juce::Time::currentTimeMillis();
        time += 2000;
        juce::ModifierKeys::currentModifiers = buttons;

        if (auto* peer = getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, buttons,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, time);
    }
};
