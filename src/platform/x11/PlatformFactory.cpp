#include "platform/x11/PlatformFactory.h"

#include "platform/UnavailableInputPlatform.h"
#include "platform/x11/X11InputPlatform.h"

std::unique_ptr<InputPlatform> createInputPlatform()
{
    X11InputPlatform::OpenResult opened = X11InputPlatform::open();
    if (opened.platform)
        return std::move(opened.platform);
    return std::make_unique<UnavailableInputPlatform>(opened.failure);
}
