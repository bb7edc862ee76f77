// Xvfb runs without a window manager, so the window-manager atoms that the framework looks up
// without creating them do not exist, and its first window fails with BadAtom. Interning them
// while the program starts, before the framework opens its display, gives the screen the atoms that every desktop has.
#include <cstdlib>
#include <dlfcn.h>
#include <initializer_list>

namespace
{
struct X11TestAtoms
{
    X11TestAtoms()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return;
        void* x11 = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (x11 == nullptr)
            return;
        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        auto open = reinterpret_cast<OpenDisplay> (::dlsym (x11, "XOpenDisplay"));
        auto intern = reinterpret_cast<InternAtom> (::dlsym (x11, "XInternAtom"));
        if (open != nullptr && intern != nullptr)
            if (void* display = open (nullptr))
            {
                for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                                          "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                                          "_NET_WM_WINDOW_TYPE_COMBO", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_MOTIF_WM_HINTS",
                                          "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                                          "_NET_WM_ALLOWED_ACTIONS", "_WIN_HINTS", "KWM_WIN_DECORATION" })
                    intern (display, name, 0);
                // The connection stays open: Xvfb forgets every atom when its last client leaves.
            }
    }
};

const X11TestAtoms x11TestAtoms;
} // namespace
