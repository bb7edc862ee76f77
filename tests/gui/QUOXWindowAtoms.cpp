// Xvfb runs without a window manager, so the window-manager atoms that the framework only looks up
// (never creates) do not exist there, and showing any window then fails with BadAtom. The tests
// create them on the test display before the framework opens it, as a window manager would.
#include <juce_core/juce_core.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <dlfcn.h>

namespace
{
// The connection stays open for the whole run: an X server that loses its last client resets and
// forgets every atom. Held here, it is reachable to the end and no leak.
void* heldDisplay = nullptr;

XErrorHandler defaultErrorHandler = nullptr;

int ignoreBadWindow (Display* display, XErrorEvent* event)
{
    if (event->error_code == BadWindow)
        return 0;
    return defaultErrorHandler != nullptr ? defaultErrorHandler (display, event) : 0;
}

// The tests share one X server and run side by side: a window of another test's process can vanish
// between the framework's query of the window tree and its next request about it. Outside an
// application object the framework installs no error handler, and Xlib's own ends the process on
// that harmless error; every other error still goes to Xlib's handler.
void ignoreVanishedWindows (void* x11)
{
    using SetErrorHandler = XErrorHandler (*) (XErrorHandler);
    if (auto set = reinterpret_cast<SetErrorHandler> (::dlsym (x11, "XSetErrorHandler")))
        defaultErrorHandler = set (ignoreBadWindow);
}

bool internWindowManagerAtoms()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return false;
    void* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return false;
    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    auto open = reinterpret_cast<OpenDisplay> (::dlsym (x11, "XOpenDisplay"));
    auto intern = reinterpret_cast<InternAtom> (::dlsym (x11, "XInternAtom"));
    if (open == nullptr || intern == nullptr)
        return false;
    heldDisplay = open (nullptr);
    if (heldDisplay == nullptr)
        return false;
    ignoreVanishedWindows (x11);
    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                        "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                        "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_WIN_HINTS", "KWM_WIN_DECORATION",
                        "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_WINDOW_TYPE_COMBO",
                        "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_ACTION_MOVE",
                        "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE",
                        "_NET_WM_STATE_ABOVE", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_TOOLTIP",
                        "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", "_NET_WM_PID", "_NET_WM_ICON",
                        "_NET_ACTIVE_WINDOW", "_NET_WM_NAME", "UTF8_STRING" })
        intern (heldDisplay, name, 0);
    return true;
}

// Runs while the program starts, before main and before the framework opens the display.
[[maybe_unused]] const bool windowManagerAtomsInterned = internWindowManagerAtoms();
} // namespace
