/*
 * Tries the X11 backend first and wraps its failure reason in a fallback platform; the display
 * probe is independent of that and keeps no connection.
 */
#include "platform/x11/PlatformFactory.h"

#include "platform/UnavailableInputPlatform.h"
#include "platform/x11/X11InputPlatform.h"

#include <X11/Xlib.h>

std::unique_ptr<InputPlatform> createInputPlatform()
{
    X11InputPlatform::OpenResult opened = X11InputPlatform::open();
    if (opened.platform)
        return std::move(opened.platform);
    // open() sets failure on each path that leaves platform null.
    return std::make_unique<UnavailableInputPlatform>(opened.failure);
}

bool canOpenX11Display(const QByteArray& name)
{
    // Null makes Xlib read DISPLAY itself.
    Display* display = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
    if (display == nullptr)
        return false;
    XCloseDisplay(display);
    return true;
}
