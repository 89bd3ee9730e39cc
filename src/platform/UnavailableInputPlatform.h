#pragma once

#include "platform/InputPlatform.h"

// The stand-in when this session offers no global keys or synthesised input (no X display, a
// Wayland session without X access). Every call is a harmless no-op that answers "nothing", so the
// program runs on and only the AltGr entry and the paste into other applications stay silent.
class UnavailableInputPlatform final : public InputPlatform {
public:
    // No reason given is no X display in this session.
    explicit UnavailableInputPlatform(UnavailableReason reason = {Unavailability::NoX11Display, {}});

    // Always false.
    bool available() const override { return false; }
    // Never None.
    UnavailableReason unavailableReason() const override { return m_reason; }

    // Nothing: no key is ever seen.
    std::vector<KeyEvent> takeKeyEvents() override { return {}; }
    // 0: no window is known.
    WindowId focusedWindow() override { return 0; }
    // False for every window.
    bool isOwnWindow(WindowId) override { return false; }
    bool windowExists(WindowId) override { return false; }
    // Asks nothing; `done` learns that the window did not come to the front.
    void activate(WindowId window, int timeoutMs = 0, ActivationDone done = {}) override;
    // Sends nothing.
    void sendPasteKeys() override {}

private:
    UnavailableReason m_reason;
};
