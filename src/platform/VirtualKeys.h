#pragma once

// The key vocabulary of the platform layer; backends translate to and from their own codes (the
// numbers follow Windows' virtual keys, so the Windows backend passes most of them through).
namespace vk {
constexpr int PointerButton = 0x01; // a mouse button or a wheel step, anywhere
constexpr int Return = 0x0D;        // Enter, also the keypad's
constexpr int Escape = 0x1B;
constexpr int Shift = 0x10;
constexpr int Control = 0x11;
constexpr int Alt = 0x12;
constexpr int Insert = 0x2D;
constexpr int Digit0 = 0x30; // 0x30..0x39: the digit row of the main keyboard
constexpr int Digit9 = 0x39;
constexpr int Numpad0 = 0x60; // 0x60..0x69: keypad digits, never digits for an entry
constexpr int Numpad9 = 0x69;
constexpr int AltGr = 0xA5;    // the AltGr key itself, where the layout has one
constexpr int OtherKey = 0xFF; // any key the program has no name for (letters, F keys, ...)
} // namespace vk
