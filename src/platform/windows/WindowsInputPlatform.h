#pragma once

#include "platform/InputPlatform.h"

#include <memory>

// The backend on Windows (and under Wine):
// - keys: low-level keyboard and mouse hooks on a thread of their own with its own message loop;
//   the hooks only queue what they see and tell the event loop, they never wait for it. Mouse
//   buttons and wheel steps are vk::PointerButton presses;
// - holding the keyboard: the keyboard hook keeps keys from every window (see HookGate for how a
//   tap starts that inside the hook, before the entry has heard of it);
// - keys this program sends (SendInput, marked with its own tag) pass the hooks unseen; keys sent
//   by any other program count as typed;
// - windows: the foreground window and the process that made it.
class WindowsInputPlatform final : public InputPlatform {
public:
    // Installs the hooks; null when they cannot be installed.
    static std::unique_ptr<WindowsInputPlatform> open();
    ~WindowsInputPlatform() override;
    WindowsInputPlatform(const WindowsInputPlatform&) = delete;
    WindowsInputPlatform& operator=(const WindowsInputPlatform&) = delete;

    bool available() const override { return true; }
    PasteWay pasteWay() const override { return PasteWay::SendInput; }

    // Every key and button since the last look, oldest first; the most recent 1024 at most.
    std::vector<KeyEvent> takeKeyEvents() override;
    void setKeyListener(std::function<void()> arrived) override;
    // Whether a tap may start an entry now (the "AltGr" option on): only then does the hook hold
    // the keys that follow a tap before the entry confirms with grabKeyboard. Off: a tap holds
    // nothing. Until this is called, an entry may start while the key history is being read (in
    // the last 1.5 s). A hold the entry does not confirm at once ends by itself and its keys are
    // typed into the focused window, in order.
    void setTapMayStartEntry(bool may) override;

    // Always true: the hook keeps every key from now on.
    bool grabKeyboard() override;
    std::vector<KeyEvent> releaseKeyboard() override;
    // The paste keys, then `keys`, then the keys typed meanwhile, in order, while the hook still
    // keeps new keys; then the keyboard goes back.
    void handBackKeyboard(std::vector<KeyEvent> keys, bool paste) override;
    void replayKey(const KeyEvent& event) override;

    // The foreground window; 0 when there is none.
    WindowId focusedWindow() override;
    // A window made by this process.
    bool isOwnWindow(WindowId window) override;
    bool windowExists(WindowId window) override;
    // SetForegroundWindow; `done` learns whether it came to the front by looking every 10 ms.
    void activate(WindowId window, int timeoutMs = 0, ActivationDone done = {}) override;
    // Shift+Insert through SendInput.
    void sendPasteKeys() override;
    // Left presses through SendInput, tagged as ours like the paste keys and sent right after them:
    // a Windows editor reads the clipboard as it handles Shift+Insert, before the keys that follow.
    void sendCaretLeft(int presses) override;
    // whenSelectionFetched keeps the interface's answer (false at once): Qt renders the clipboard
    // through an OLE data object of its own, so nothing here sees the editor fetch the snippet.

    struct State;

private:
    explicit WindowsInputPlatform(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

// The Windows backend, or a stand-in that is not available when the hooks cannot be installed.
// Never null.
std::unique_ptr<InputPlatform> createWindowsInputPlatform();
