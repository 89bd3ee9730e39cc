#pragma once

#include "platform/InputPlatform.h"

#include <vector>

// A keyboard the desktop lends the program, typing by keysym into whatever window has the focus:
// the compositor's virtual keyboard, or the remote-desktop permission of the desktop's portal.
class KeysymKeyboard {
public:
    virtual ~KeysymKeyboard() = default;

    // How its keys reach the programs; None while it cannot type (not granted yet, refused, gone).
    virtual PasteWay pasteWay() const = 0;
    // Presses the keys that type the keysyms in order, then releases them in the opposite order
    // (so {Shift_L, Insert} is Shift+Insert). False, and nothing typed, when it knows a keysym is
    // on no key, or when it cannot type now.
    virtual bool typeChord(const std::vector<unsigned>& keysyms) = 0;
};
