#include "X11Screen.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// After every framework header: Xlib's macros (None, Bool, Status...) would
// clash with them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
struct DisplayCloser
{
    void operator() (::Display* d) const { XCloseDisplay (d); }
};

::Display* connection()
{
    static const std::unique_ptr<::Display, DisplayCloser> display { XOpenDisplay (nullptr) };

    if (display == nullptr)
        throw std::runtime_error ("cannot open the X display (is DISPLAY set?)");

    return display.get();
}

int countBelow (::Display* d, ::Window parent)
{
    ::Window root = 0, grandParent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (d, parent, &root, &grandParent, &children, &count) == 0)
        return 0;

    int total = static_cast<int> (count);

    for (unsigned int i = 0; i < count; ++i)
        total += countBelow (d, children[i]);

    if (children != nullptr)
        XFree (children);

    return total;
}

// Position of the lowest set bit and width of a colour mask (0xff0000 -> 16, 8).
int maskShift (unsigned long mask)
{
    int shift = 0;

    while (mask != 0 && (mask & 1u) == 0)
    {
        mask >>= 1;
        ++shift;
    }

    return shift;
}
} // namespace

namespace X11Screen
{
juce::Rectangle<int> areaOf (void* nativeWindow)
{
    auto* d = connection();
    const auto window = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (nativeWindow));

    XWindowAttributes attributes {};

    if (XGetWindowAttributes (d, window, &attributes) == 0)
        throw std::runtime_error ("the X server knows no such window");

    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates (d, window, DefaultRootWindow (d), 0, 0, &x, &y, &child);
    return { x, y, attributes.width, attributes.height };
}

juce::Image grab (juce::Rectangle<int> area)
{
    auto* d = connection();
    XSync (d, False);

    auto* ximage = XGetImage (d, DefaultRootWindow (d), area.getX(), area.getY(),
                              static_cast<unsigned int> (area.getWidth()), static_cast<unsigned int> (area.getHeight()),
                              AllPlanes, ZPixmap);

    if (ximage == nullptr)
        throw std::runtime_error ("XGetImage failed: is the area inside the screen?");

    const int redShift = maskShift (ximage->red_mask);
    const int greenShift = maskShift (ximage->green_mask);
    const int blueShift = maskShift (ximage->blue_mask);

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < area.getHeight(); ++y)
    {
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto value = XGetPixel (ximage, x, y);
            pixels.setPixelColour (x, y, juce::Colour (static_cast<juce::uint8> ((value & ximage->red_mask) >> redShift),
                                                       static_cast<juce::uint8> ((value & ximage->green_mask) >> greenShift),
                                                       static_cast<juce::uint8> ((value & ximage->blue_mask) >> blueShift)));
        }
    }

    XDestroyImage (ximage);
    return image;
}

int countWindows()
{
    auto* d = connection();
    XSync (d, False);
    return countBelow (d, DefaultRootWindow (d));
}

void movePointer (juce::Point<int> position)
{
    auto* d = connection();
    XWarpPointer (d, 0, DefaultRootWindow (d), 0, 0, 0, 0, position.getX(), position.getY());
    XSync (d, False);
}

void click (juce::Point<int> position)
{
    auto* d = connection();
    XTestFakeMotionEvent (d, -1, position.getX(), position.getY(), CurrentTime);
    XTestFakeButtonEvent (d, 1, True, CurrentTime);
    XTestFakeButtonEvent (d, 1, False, CurrentTime);
    XSync (d, False);
}

void pressKeys (std::initializer_list<const char*> keysymNames)
{
    auto* d = connection();
    std::vector<unsigned int> keycodes;

    for (const auto* name : keysymNames)
    {
        const auto keycode = XKeysymToKeycode (d, XStringToKeysym (name));

        if (keycode == 0)
            throw std::runtime_error (std::string ("the keyboard has no key ") + name);

        keycodes.push_back (keycode);
    }

    for (const auto keycode : keycodes)
        XTestFakeKeyEvent (d, keycode, True, CurrentTime);

    for (auto it = keycodes.rbegin(); it != keycodes.rend(); ++it)
        XTestFakeKeyEvent (d, *it, False, CurrentTime);

    XSync (d, False);
}

bool savePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}
} // namespace X11Screen
