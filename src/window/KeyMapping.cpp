#include "window/KeyMapping.h"

#include "platform/VirtualKeys.h"

#include <Qt>

namespace {
constexpr int OtherKey = 0xFF; // no digit, not Ctrl, not Insert: resets an entry
}

int VirtualKeyForKeyPress(int qtKey, bool keypad, quint32 x11Keycode)
{
    if (qtKey == Qt::Key_Control || qtKey == Qt::Key_AltGr)
        return vk::Control;
    // The keypad's 0 with NumLock off is Insert as much as the Insert key is.
    if (qtKey == Qt::Key_Insert)
        return vk::Insert;
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter)
        return vk::Return;
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return vk::Numpad0 + (qtKey - Qt::Key_0);
        return OtherKey;
    }
    // The digit row on X11: keycodes 10..18 are 1..9 and 19 is 0 on every layout, so a
    // layout whose digits sit on the shift level still counts.
    if (x11Keycode >= 10 && x11Keycode <= 19)
        return x11Keycode == 19 ? vk::Digit0 : vk::Digit0 + int(x11Keycode - 9);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return vk::Digit0 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey; // the letters share their codes
    return OtherKey;
}

bool IsSystemKeyPress(int qtKey, bool altHeld, bool ctrlHeld)
{
    if (ctrlHeld)
        return false; // Ctrl with Alt is an ordinary chord (and AltGr on many layouts)
    return altHeld || qtKey == Qt::Key_Alt || qtKey == Qt::Key_F10;
}
