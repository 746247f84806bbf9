/*
 * Shows a hosted plug-in's editor in a desktop window and reads its pixels back from the X server
 * through X11Screen. The window shows the editor without owning it, so `hosted` and `window` must
 * be torn down in a fixed order. `resize` and the constructor pump the message loop so the plug-in
 * can answer before anything is read. `captureSettled` repeats `capture` until two grabs match and
 * the image is not one flat colour, or until the time runs out.
 */
#include "EditorWindow.h"

#include "HostedTolvek.h"
#include "X11Screen.h"

#include <stdexcept>

namespace
{
// Checks every third pixel in each direction against the top-left one, so a window the plug-in has
// not painted yet counts as flat.
bool isFlat (const juce::Image& image)
{
    const auto first = image.getPixelAt (0, 0);

    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            if (image.getPixelAt (x, y) != first)
                return false;

    return true;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // The default `previous` in captureSettled has empty bounds, so the first capture never
    // matches and at least two grabs are always taken.
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace

EditorWindow::EditorWindow (juce::AudioPluginInstance& instance, juce::Point<int> topLeft)
    : hosted (instance.createEditorIfNeeded())
{
    if (hosted == nullptr)
        throw std::runtime_error ("the plug-in gave no editor");

    window = std::make_unique<juce::DocumentWindow> (instance.getName(), juce::Colours::black, 0);
    window->setUsingNativeTitleBar (true);
    // The window does not own the editor, and `true` makes the window follow the editor's size.
    // This is why the destructor detaches the content before deleting `hosted`.
    window->setContentNonOwned (hosted.get(), true);
    window->setTopLeftPosition (topLeft);
    window->setVisible (true);
    // Lets the window map and the plug-in lay out before the caller resizes or captures.
    HostedTolvek::pumpMessages (50);
}

EditorWindow::~EditorWindow()
{
    // The framework's X11 embedding answers a resize of the plug-in's window
    // with an asynchronous callback that holds a raw pointer to itself: let
    // such callbacks run while the embedding still exists (a busy machine
    // delivers them late), or one may run after it is gone.
    HostedTolvek::pumpMessages (100);
    // Detaching first means the window no longer refers to the editor when `hosted` deletes it.
    window->clearContentComponent();
    hosted.reset();
    window.reset();
}

void EditorWindow::resize (int width, int height)
{
    // Only the editor is resized, and the window follows it. The pump lets the plug-in correct the
    // size before the caller reads it back.
    hosted->setSize (width, height);
    HostedTolvek::pumpMessages (50);
}

juce::Rectangle<int> EditorWindow::screenArea() const
{
    auto* peer = window->getPeer();

    if (peer == nullptr)
        throw std::runtime_error ("the editor window is not on the desktop");

    const auto windowArea = X11Screen::areaOf (peer->getNativeHandle());
    // The editor's bounds in window coordinates. For example, an editor at (0, 0) in a window the
    // X server places at (0, 24) ends up at (0, 24) on the screen.
    const auto editorArea = window->getLocalArea (hosted.get(), hosted->getLocalBounds());
    return editorArea + windowArea.getPosition();
}

juce::Image EditorWindow::capture() const
{
    return X11Screen::grab (screenArea());
}

juce::Image EditorWindow::captureSettled (int timeoutMs) const
{
    const auto start = juce::Time::getMillisecondCounter();
    juce::Image previous;

    for (;;)
    {
        // Each round pumps 150 ms, so a settled image has stayed unchanged across at least one
        // such pump.
        HostedTolvek::pumpMessages (150);
        auto now = capture();

        if (! isFlat (now) && samePixels (now, previous))
            return now;

        // Unsigned subtraction keeps the elapsed time right across a counter wrap. On timeout, the
        // last capture is returned even if it is flat or still changing.
        if (juce::Time::getMillisecondCounter() - start > static_cast<juce::uint32> (timeoutMs))
            return now;

        previous = std::move (now);
    }
}
