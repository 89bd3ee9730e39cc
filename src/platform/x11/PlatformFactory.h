#pragma once

#include "platform/InputPlatform.h"

#include <QByteArray>

#include <memory>

// The input platform for this session: the X11 backend when DISPLAY names a display that can be
// opened and offers XTEST; otherwise a stand-in that is not available and says why in one line
// (a Wayland session without X access ends here too). Never null.
std::unique_ptr<InputPlatform> createInputPlatform();

// Whether the X display `name` (empty: DISPLAY) can be opened now; the connection is closed again.
bool canOpenX11Display(const QByteArray& name);
