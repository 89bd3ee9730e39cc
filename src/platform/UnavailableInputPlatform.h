#pragma once

#include "platform/InputPlatform.h"

// The stand-in when this session offers no global keys or synthesised input (no X display, a
// Wayland session without X access). Every call is a harmless no-op that answers "nothing", so the
// program runs on and only the AltGr entry and the paste into other applications stay silent.
class UnavailableInputPlatform final : public InputPlatform {
public:
    // The generic reason: no X display in this session.
    UnavailableInputPlatform();
    // A one-line English sentence for the user; an empty reason falls back to the generic one.
    explicit UnavailableInputPlatform(QString reason);

    // Always false.
    bool available() const override { return false; }
    // Never empty.
    QString unavailableReason() const override { return m_reason; }

    // 0 for every key: never down, never pressed.
    unsigned asyncKeyState(int virtualKey) override;
    // 0: no window is known.
    WindowId foregroundWindow() override { return 0; }
    // False for every window.
    bool isOwnWindow(WindowId window) override;
    // False: nothing was joined.
    bool attachInput(WindowId window, bool attach) override;
    // Does nothing.
    void setFocus(WindowId window) override;
    // Does nothing and answers 0 (unknown).
    WindowId setActiveWindow(WindowId window) override;
    // nullopt for every window.
    std::optional<ScreenRect> windowRect(WindowId window) override;
    // (0, 0).
    QPoint cursorPos() override { return {}; }
    // The following three send nothing.
    void setCursorPos(QPoint point) override;
    void sendLeftButton(bool down) override;
    void sendKey(int virtualKey, bool down) override;

    // The reason given when no X display can be reached at all.
    static QString noDisplayReason();

private:
    QString m_reason;
};
