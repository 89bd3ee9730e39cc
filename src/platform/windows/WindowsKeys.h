#pragma once

#include "platform/InputPlatform.h"
#include "platform/ModifierTap.h"

#include <functional>
#include <utility>
#include <vector>

// The Windows-independent half of the Windows backend: what a low-level keyboard hook reports,
// put in the program's key vocabulary, and which keys the hook keeps from the focused window.
// Plain C++, so it is tested on every platform.

// One key event as the low-level keyboard hook reports it (KBDLLHOOKSTRUCT).
struct HookKey {
    unsigned virtualKey = 0; // the Windows virtual key: VK_LCONTROL, not VK_CONTROL
    unsigned scanCode = 0;   // 0x21D for the Ctrl that Windows adds to AltGr
    bool extended = false;   // LLKHF_EXTENDED
    bool up = false;         // LLKHF_UP
    unsigned long time = 0;  // the hook's milliseconds
};

// A key event the hook saw, in the program's words. `reported` is false for the Ctrl that Windows
// adds to AltGr: it is no key of its own, AltGr stands for both.
struct HookEvent {
    KeyEvent event;
    bool reported = true;
};

// What SendInput needs for one key of a KeyEvent to be typed again.
struct SentKey {
    unsigned virtualKey = 0;
    unsigned scanCode = 0;
    bool extended = false;
    bool up = false;
    bool operator==(const SentKey& other) const
    {
        return virtualKey == other.virtualKey && scanCode == other.scanCode && extended == other.extended &&
               up == other.up;
    }
};

// Which physical key: the scan code with its extended flag, and the Windows virtual key as well,
// as keys sent by other programs may come without a scan code. The same key always has the same
// id, so a release pairs with its press, and sentKeys can type it again from the id alone.
unsigned physicalKeyId(unsigned virtualKey, unsigned scanCode, bool extended);

// Translates the hook's events one by one, in order:
// - digit row, keypad digits, Enter (the keypad's too), Escape, Insert, both Shifts, both Ctrls and
//   both Alts get their vk:: names; every other key is vk::OtherKey;
// - AltGr is one key, vk::AltGr: on Windows the layout turns it into a Ctrl with scan code 0x21D
//   followed by Right Alt; the Ctrl is not reported and that Right Alt is AltGr until released.
//   Right Alt without that Ctrl (a layout without AltGr) is Alt;
// - Wine gives AltGr of an X11 layout (ISO_Level3_Shift) a spare OEM virtual key (0xE4 for the
//   right Alt key of a German layout, 0xDF for the layout's second AltGr key): `isAltGrKey` names it;
// - a press of a key that is already down is an auto-repeat.
class WindowsKeyTranslator {
public:
    // `isAltGrKey`, if given, is asked about a key press the rules above do not name.
    explicit WindowsKeyTranslator(std::function<bool(const HookKey&)> isAltGrKey = {})
        : m_isAltGrKey(std::move(isAltGrKey))
    {
    }
    HookEvent translate(const HookKey& key);

private:
    struct Down {
        unsigned key;
        int virtualKey;
    };
    std::function<bool(const HookKey&)> m_isAltGrKey;
    bool m_altGrCtrlDown = false; // the Ctrl of AltGr was pressed and its Right Alt may follow
    std::vector<Down> m_down;
};

// The SendInput keys that type `event` again in a window: AltGr gets back the Ctrl that Windows
// puts before it (pressed first, released last). Pointer buttons send nothing.
std::vector<SentKey> sentKeys(const KeyEvent& event);

// Decides, inside the hook, which keys reach the focused window and which the entry keeps.
//
// The tap (AltGr, or Ctrl and Alt together, pressed and released with no other key meanwhile) is
// recognised here as well as by the entry. The entry learns of it a moment later, on the GUI
// thread; a digit typed in that moment must not reach the editor. So while `mayStart` says an entry
// can start, the tap's last release itself starts holding keys ("provisional"), and the entry
// confirms with grabKeyboard. Without the confirmation the keys held meanwhile are given back.
//
// While holding, every key is kept from the window and goes to the history as held, except the
// release of a key whose press reached the window (the tap's own modifiers, a key held across the
// start): that release goes on, so no key stays down in the window.
class HookGate {
public:
    enum class Hold {
        Off,         // every key goes to the window
        Provisional, // started by a tap in the hook; the entry has not confirmed yet
        Held,        // the entry holds the keyboard (grabKeyboard)
    };

    struct Decision {
        bool swallow = false;     // keep the key from the window
        bool held = false;        // what the history records: it reached no window
        bool startedHold = false; // this key (a tap's last release) started a provisional hold
    };

    // One key event the hook saw, not sent by this program. `mayStart` is asked only when the
    // event ends a tap while nothing is held: whether an entry may start now.
    Decision onKey(const HookEvent& key, const std::function<bool()>& mayStart);

    Hold hold() const { return m_hold; }
    // The entry holds the keyboard now (whether or not a tap started the hold).
    void confirm() { m_hold = Hold::Held; }
    // Keys go to the window again.
    void stop() { m_hold = Hold::Off; }

private:
    Hold m_hold = Hold::Off;
    ModifierGesture m_gesture; // the tap in progress, as the entry follows it
    std::vector<unsigned> m_passedDown; // pressed and not released, and the window saw the press
};
