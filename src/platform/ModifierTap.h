#pragma once

#include "platform/InputPlatform.h"

#include <vector>

// The modifier keys held together since all of them were last up (one gesture): which of Ctrl,
// Alt and AltGr took part, and whether any other key or a pointer button was pressed meanwhile.
struct ModifierGesture {
    std::vector<unsigned> held; // physical keys of the modifiers down now
    bool ctrl = false;
    bool alt = false;
    bool altGr = false;
    bool otherKey = false;
};

// Ctrl, Alt or AltGr: the keys a tap is made of.
bool isTapModifier(int virtualKey);

// Follows Ctrl, Alt and AltGr through one key event; true when this event ends a tap: AltGr, or
// Ctrl and Alt together, pressed and released again with no other key pressed meanwhile. A
// modifier that types a character (AltGr+Q, Ctrl+Alt+T) is therefore never a tap. The one rule for
// the entry and for a backend that must recognise the tap inside its own key hook.
bool endsModifierTap(ModifierGesture& gesture, const KeyEvent& event);
