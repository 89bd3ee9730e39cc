#pragma once

#include "platform/InputPlatform.h"
#include "platform/KeysymKeyboard.h"

#include <QObject>
#include <QString>

#include <memory>

// The input platform of a Wayland session. What XWayland offers (the keys and windows of X11
// programs, the program's own window) comes from the X11 backend it is given, when there is one;
// the paste keys go through a keyboard the desktop lends (the compositor's virtual keyboard, or
// the portal's remote-desktop permission), so they reach native Wayland programs as well as X11
// ones. Without one, or while it cannot type, the X11 paste keys remain, for X11 programs only.
// Keys typed into native Wayland programs are never seen: an entry there takes the focus with a
// window of its own.
class WaylandInputPlatform final : public InputPlatform {
public:
    // `xwayland` may be an unavailable platform (no XWayland); `keyboard` null: none lent.
    WaylandInputPlatform(std::unique_ptr<InputPlatform> xwayland, std::unique_ptr<KeysymKeyboard> keyboard);
    ~WaylandInputPlatform() override;

    bool available() const override { return keyboardTypes() || m_xwayland->available(); }
    UnavailableReason unavailableReason() const override
    {
        return available() ? UnavailableReason{} : m_xwayland->unavailableReason();
    }
    bool seesKeysOfEveryWindow() const override { return false; }
    PasteWay pasteWay() const override
    {
        if (keyboardTypes())
            return m_keyboard->pasteWay();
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
    bool focusInTransit() override { return m_xwayland->focusInTransit(); }
    bool windowExists(WindowId window) override { return m_xwayland->windowExists(window); }
    void activate(WindowId window, int timeoutMs = 0, ActivationDone done = {}) override
    {
        m_xwayland->activate(window, timeoutMs, std::move(done));
    }
    // Shift+Insert through the lent keyboard (Ctrl+V where its keymap has no Insert key); else
    // XWayland's paste keys.
    void sendPasteKeys() override;
    // Through the same keyboard as the paste keys, a moment after them; else XWayland's.
    void sendCaretLeft(int presses) override;

private:
    bool keyboardTypes() const { return m_keyboard && m_keyboard->pasteWay() != PasteWay::None; }

    std::unique_ptr<InputPlatform> m_xwayland;
    std::unique_ptr<KeysymKeyboard> m_keyboard;
    QObject m_context; // the caret keys' wait dies with the platform
};
