#pragma once

#include <QtGlobal>

// Turns a key press seen by the window into the platform's virtual-key code for the number
// entry: either Ctrl (and AltGr, which arrives as Ctrl on other systems) gives Ctrl; Insert,
// also the keypad's (NumLock off), gives Insert; Enter, also the keypad's, gives Return; a digit
// key of the main keyboard gives 0x30..0x39 whatever the layout's shift level (on X11 the
// physical key decides, keycodes 10..19); keypad digits give 0x60..0x69; any other key gives a
// code that is none of these.
// qtKey is a Qt::Key, keypad tells whether the key is on the keypad, x11Keycode is the X11
// keycode or 0 when not known.
int VirtualKeyForKeyPress(int qtKey, bool keypad, quint32 x11Keycode);

// Whether a key press is a system key, which the number entry never sees: the Alt key, F10,
// and any key pressed while Alt is held without Ctrl (the window menu's keys).
bool IsSystemKeyPress(int qtKey, bool altHeld, bool ctrlHeld);
