#pragma once

#include "platform/InputPlatform.h"

#include <memory>

// The input platform for this session: the X11 backend when DISPLAY names a display that can be
// opened and offers XTEST; otherwise a stand-in that is not available and says why in one line
// (a Wayland session without X access ends here too). Never null.
std::unique_ptr<InputPlatform> createInputPlatform();
