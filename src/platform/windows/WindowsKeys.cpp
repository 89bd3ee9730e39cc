#include "platform/windows/WindowsKeys.h"

#include "platform/VirtualKeys.h"

#include <algorithm>

namespace {

// Windows virtual keys (winuser.h), kept here so this half builds anywhere.
constexpr unsigned WinReturn = 0x0D;
constexpr unsigned WinShift = 0x10;
constexpr unsigned WinControl = 0x11;
constexpr unsigned WinMenu = 0x12;
constexpr unsigned WinEscape = 0x1B;
constexpr unsigned WinInsert = 0x2D;
constexpr unsigned WinDigit0 = 0x30;
constexpr unsigned WinDigit9 = 0x39;
constexpr unsigned WinNumpad0 = 0x60;
constexpr unsigned WinNumpad9 = 0x69;
constexpr unsigned WinLShift = 0xA0;
constexpr unsigned WinRShift = 0xA1;
constexpr unsigned WinLControl = 0xA2;
constexpr unsigned WinRControl = 0xA3;
constexpr unsigned WinLMenu = 0xA4;
constexpr unsigned WinRMenu = 0xA5;
// The scan code of the Ctrl that an AltGr layout adds before Right Alt.
constexpr unsigned AltGrCtrlScan = 0x21D;

constexpr unsigned ExtendedBit = 0x1000;
constexpr unsigned ScanMask = 0xFFF;

int vocabularyKey(unsigned virtualKey)
{
    if (virtualKey >= WinDigit0 && virtualKey <= WinDigit9)
        return vk::Digit0 + int(virtualKey - WinDigit0);
    if (virtualKey >= WinNumpad0 && virtualKey <= WinNumpad9)
        return vk::Numpad0 + int(virtualKey - WinNumpad0);
    switch (virtualKey) {
    case WinReturn:
        return vk::Return;
    case WinEscape:
        return vk::Escape;
    case WinInsert:
        return vk::Insert;
    case WinShift:
    case WinLShift:
    case WinRShift:
        return vk::Shift;
    case WinControl:
    case WinLControl:
    case WinRControl:
        return vk::Control;
    case WinMenu:
    case WinLMenu:
    case WinRMenu:
        return vk::Alt;
    default:
        return vk::OtherKey;
    }
}

} // namespace

unsigned physicalKeyId(unsigned virtualKey, unsigned scanCode, bool extended)
{
    return ((virtualKey & 0xFF) << 16) | (scanCode & ScanMask) | (extended ? ExtendedBit : 0);
}

HookEvent WindowsKeyTranslator::translate(const HookKey& key)
{
    HookEvent out;
    KeyEvent& event = out.event;
    event.down = !key.up;
    event.time = key.time;
    event.key = physicalKeyId(key.virtualKey, key.scanCode, key.extended);

    const auto down =
        std::find_if(m_down.begin(), m_down.end(), [&event](const Down& d) { return d.key == event.key; });
    if (down != m_down.end()) {
        // A repeat or the release keeps what the press was (AltGr stays AltGr).
        event.virtualKey = down->virtualKey;
        event.autoRepeat = event.down;
        if (!event.down)
            m_down.erase(down);
    } else {
        if (key.virtualKey == WinLControl && key.scanCode == AltGrCtrlScan)
            event.virtualKey = vk::Control;
        else if (key.virtualKey == WinRMenu && m_altGrCtrlDown)
            event.virtualKey = vk::AltGr;
        else
            event.virtualKey = vocabularyKey(key.virtualKey);
        if (event.virtualKey == vk::OtherKey && event.down && m_isAltGrKey && m_isAltGrKey(key))
            event.virtualKey = vk::AltGr;
        if (event.down)
            m_down.push_back({event.key, event.virtualKey});
    }
    if (key.virtualKey == WinLControl && key.scanCode == AltGrCtrlScan) {
        m_altGrCtrlDown = event.down;
        out.reported = false;
    }
    return out;
}

std::vector<SentKey> sentKeys(const KeyEvent& event)
{
    if (event.virtualKey == vk::PointerButton)
        return {};
    const SentKey key{(event.key >> 16) & 0xFF, event.key & ScanMask, (event.key & ExtendedBit) != 0,
                      !event.down};
    if (event.virtualKey != vk::AltGr || key.virtualKey != WinRMenu)
        return {key};
    const SentKey ctrl{WinLControl, AltGrCtrlScan, false, !event.down};
    if (event.down)
        return {ctrl, key};
    return {key, ctrl};
}

HookGate::Decision HookGate::onKey(const HookEvent& key, const std::function<bool()>& mayStart)
{
    Decision decision;
    const KeyEvent& event = key.event;
    if (event.virtualKey == vk::PointerButton) {
        // A click while the modifiers are down makes no tap, as for the entry; buttons end an
        // entry and are never kept from a window.
        if (m_hold == Hold::Off)
            endsModifierTap(m_gesture, event);
        return decision;
    }

    const auto passed = std::find(m_passedDown.begin(), m_passedDown.end(), event.key);
    const bool pressReachedWindow = passed != m_passedDown.end();
    if (!event.down && pressReachedWindow)
        m_passedDown.erase(passed);

    if (m_hold != Hold::Off) {
        // The window saw the press, so it gets the release; everything else is the entry's.
        if (event.down || !pressReachedWindow) {
            decision.swallow = true;
            decision.held = true;
        }
        return decision;
    }
    if (event.down && !pressReachedWindow)
        m_passedDown.push_back(event.key);
    // The Ctrl of AltGr is no key of the gesture: its Right Alt is.
    if (key.reported && endsModifierTap(m_gesture, event) && mayStart && mayStart()) {
        m_hold = Hold::Provisional;
        decision.startedHold = true;
    }
    return decision;
}
