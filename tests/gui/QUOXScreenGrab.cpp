// Kept apart from the tests: Xlib's macros (None, Bool, Status) collide with the test framework's names.
#include "QUOXScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>

namespace QUOXGuiTest
{
juce::Image grabScreen (juce::Rectangle<int> area)
{
    static void* const x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    if (x11 == nullptr || area.isEmpty())
        return {};
    const auto open = reinterpret_cast<Display* (*) (const char*)> (::dlsym (x11, "XOpenDisplay"));
    const auto close = reinterpret_cast<int (*) (Display*)> (::dlsym (x11, "XCloseDisplay"));
    const auto getImage = reinterpret_cast<XImage* (*) (Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int)> (::dlsym (x11, "XGetImage"));
    Display* display = open != nullptr && close != nullptr && getImage != nullptr ? open (nullptr) : nullptr;
    if (display == nullptr)
        return {};
    juce::Image result;
    const juce::Rectangle<int> screen (0, 0, DisplayWidth (display, DefaultScreen (display)), DisplayHeight (display, DefaultScreen (display)));
    // Xlib's default handler ends the process on a request outside the screen.
    if (screen.contains (area))
        if (auto* grabbed = getImage (display, DefaultRootWindow (display), area.getX(), area.getY(), (unsigned int) area.getWidth(),
                                      (unsigned int) area.getHeight(), AllPlanes, ZPixmap))
        {
            // A 24-bit true-colour screen, as the tests' display is; any other gives no picture.
            if (grabbed->red_mask == 0xff0000 && grabbed->green_mask == 0xff00 && grabbed->blue_mask == 0xff)
            {
                result = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
                for (int y = 0; y < area.getHeight(); ++y)
                    for (int x = 0; x < area.getWidth(); ++x)
                        result.setPixelAt (x, y, juce::Colour ((juce::uint32) XGetPixel (grabbed, x, y)).withAlpha ((juce::uint8) 255));
            }
            XDestroyImage (grabbed);
        }
    close (display);
    return result;
}
} // namespace QUOXGuiTest
