#pragma once

#include "platform/InputPlatform.h"

#include <QString>

#include <memory>

class VirtualKeyboard;

// The platform for a Wayland session around `xwayland`; `why` learns why the compositor lends no
// virtual keyboard, when it does not (may be null).
std::unique_ptr<InputPlatform> withWaylandPaste(std::unique_ptr<InputPlatform> xwayland,
                                                QString* why = nullptr);

// The input platform of a Wayland session. What XWayland offers (the keys and windows of X11
// programs, the program's own window) comes from the X11 backend it is given, when there is one;
// the paste keys go through the compositor's virtual keyboard, so they reach native Wayland
// programs as well as X11 ones. A compositor without one (GNOME, KDE Plasma) leaves the X11 paste
// keys, for X11 programs only. Keys typed into native Wayland programs are never seen: an entry
// there takes the focus with a window of its own.
class WaylandInputPlatform final : public InputPlatform {
public:
    // `xwayland` may be an unavailable platform (no XWayland); `keyboard` null: none lent.
    WaylandInputPlatform(std::unique_ptr<InputPlatform> xwayland, std::unique_ptr<VirtualKeyboard> keyboard);
    ~WaylandInputPlatform() override;

    bool available() const override { return m_keyboard || m_xwayland->available(); }
    UnavailableReason unavailableReason() const override
    {
        return available() ? UnavailableReason{} : m_xwayland->unavailableReason();
    }
    bool seesKeysOfEveryWindow() const override { return false; }
    PasteWay pasteWay() const override
    {
        if (m_keyboard)
            return PasteWay::VirtualKeyboard;
        return m_xwayland->available() ? PasteWay::X11Keys : PasteWay::None;
    }

    std::vector<KeyEvent> takeKeyEvents() override { return m_xwayland->takeKeyEvents(); }
    void setKeyListener(std::function<void()> arrived) override
    {
        m_xwayland->setKeyListener(std::move(arrived));
    }
    bool grabKeyboard() override { return m_xwayland->grabKeyboard(); }
    std::vector<KeyEvent> releaseKeyboard() override { return m_xwayland->releaseKeyboard(); }
    void replayKey(const KeyEvent& event) override { m_xwayland->replayKey(event); }
    WindowId focusedWindow() override { return m_xwayland->focusedWindow(); }
    bool isOwnWindow(WindowId window) override { return m_xwayland->isOwnWindow(window); }
    bool windowExists(WindowId window) override { return m_xwayland->windowExists(window); }
    void activate(WindowId window, int timeoutMs = 0, ActivationDone done = {}) override
    {
        m_xwayland->activate(window, timeoutMs, std::move(done));
    }
    // Shift+Insert through the virtual keyboard (Ctrl+V where the keymap has no Insert key); else
    // XWayland's paste keys.
    void sendPasteKeys() override;

private:
    std::unique_ptr<InputPlatform> m_xwayland;
    std::unique_ptr<VirtualKeyboard> m_keyboard;
};
