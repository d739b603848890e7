// The X display that the tools' windows go on, made ready for the framework.
#pragma once

#include <X11/Xlib.h>
// X names event types KeyPress and KeyRelease; the framework's key class goes by the first name.
#undef KeyPress

namespace vesk::tools
{
/** The display named by DISPLAY, opened once for the life of the process; null without one. A bare X server (Xvfb
    without a window manager) knows none of the window manager's atoms until a client names them, and the framework
    reads them without creating them: they are named here, so that windows can be made. The connection stays open,
    since a server that loses its last client forgets its atoms. */
inline ::Display* preparedDisplay()
{
    static auto* display = []
    {
        auto* opened = XOpenDisplay (nullptr);
        if (opened != nullptr)
        {
            for (const auto* name :
                 { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                   "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL" })
                XInternAtom (opened, name, False);
            XSync (opened, False);
        }
        return opened;
    }();
    return display;
}
} // namespace vesk::tools
