#pragma once

#include "platform/KeysymKeyboard.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// A keyboard of our own in the Wayland session, through the compositor's virtual-keyboard
// protocol (wlroots compositors offer it): the keys it types reach the focused window of any
// program, native Wayland or XWayland. Talks to the compositor directly, on a connection of its
// own, whatever display system the program's window uses.
//
// Its keys are read with the keymap the compositor gives its own clients (the layout the user
// types with), uploaded again whenever that changed, so every key arrives as the key it names.
// Where the seat has no keyboard to learn it from, the keymap is xkbcommon's default (XKB_DEFAULT_*).
class VirtualKeyboard final : public KeysymKeyboard {
public:
    struct OpenResult {
        std::unique_ptr<VirtualKeyboard> keyboard; // null on failure
        QString failure;                           // why not, for the information list
    };
    // Connects to the Wayland display `name` (empty: WAYLAND_DISPLAY). Fails when there is none,
    // or when the compositor offers no seat or no virtual-keyboard protocol.
    static OpenResult open(const QByteArray& name = {});
    ~VirtualKeyboard() override;
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

    PasteWay pasteWay() const override { return PasteWay::VirtualKeyboard; }
    // False, and nothing typed, when a keysym is on no key of the keymap or the connection is gone.
    bool typeChord(const std::vector<unsigned>& keysyms) override;
    // One key down or up by its keysym, the modifiers following it; false as above.
    bool pressKey(unsigned keysym, bool down);
    // The keymap the keys are typed with now (XKB text form).
    QByteArray keymapText();

private:
    struct State;
    explicit VirtualKeyboard(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};
