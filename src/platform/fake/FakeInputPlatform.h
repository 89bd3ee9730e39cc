#pragma once

#include "platform/InputPlatform.h"

#include <QHash>
#include <QStringList>

// Scripted keys, windows and pointer. Every action is recorded as a readable line:
// "move 401,301", "button down", "button up", "key down VK_SHIFT", "activate 7", "focus 7".
class FakeInputPlatform final : public InputPlatform {
public:
    bool available() const override { return isAvailable; }
    QString unavailableReason() const override { return isAvailable ? QString() : reason; }

    unsigned asyncKeyState(int virtualKey) override;
    std::vector<KeyEvent> takeKeyEvents() override;
    WindowId foregroundWindow() override { return foreground; }
    bool isOwnWindow(WindowId window) override { return window != 0 && window == ownWindow; }
    bool attachInput(WindowId window, bool attach) override;
    void setFocus(WindowId window) override;
    WindowId setActiveWindow(WindowId window) override;
    std::optional<ScreenRect> windowRect(WindowId window) override;
    QPoint cursorPos() override { return cursor; }
    void setCursorPos(QPoint point) override;
    void sendLeftButton(bool down) override;
    void sendKey(int virtualKey, bool down) override;

    // Test controls. Each also goes into the key history, with the virtual key as the physical key.
    void press(int virtualKey);   // goes down now and counts as newly pressed
    void release(int virtualKey); // up; a press not yet queried stays counted
    void tap(int virtualKey);     // pressed and released between two queries
    void repeat(int virtualKey);  // a held key's auto-repeat: history only, no new press
    void setWindow(WindowId window, ScreenRect frame) { windows.insert(window, frame); }
    void closeWindow(WindowId window) { windows.remove(window); }
    static QString keyName(int virtualKey);

    bool isAvailable = true;
    QString reason;
    WindowId foreground = 0;
    WindowId active = 0; // what setActiveWindow answers as previous
    WindowId ownWindow = 0;
    bool attachSucceeds = true;
    QPoint cursor;
    QHash<WindowId, ScreenRect> windows;
    bool activationRefused = false; // setActiveWindow is recorded but changes nothing
    QStringList calls;

private:
    QHash<int, unsigned> m_keys; // bits as asyncKeyState answers them
    std::vector<KeyEvent> m_history;
};
