#pragma once

#include "delivery/NumberEntry.h"

#include <QWidget>

#include <functional>

class QLabel;
struct TextTables;

// The small window of a number entry typed where the program cannot see the keys (a Wayland
// session): it opens in the middle of the screen with the focus, shows the digits typed so far,
// and hands every key press to the entry as a virtual key; it closes when the entry ends.
class EntryWindow final : public QWidget {
public:
    // keyDown: each key press (VirtualKeys.h); focusLost: the window lost the focus while shown.
    EntryWindow(std::function<void(int virtualKey)> keyDown, std::function<void()> focusLost);

    // Shows the entry: opens the window on its start, shows its digits, closes it at its end.
    void showEntry(const NumberEntry& entry);
    // The texts it opens with, in the interface language of the moment (English without them).
    void setTexts(const TextTables* texts) { m_texts = texts; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyTexts();

    std::function<void(int)> m_keyDown;
    std::function<void()> m_focusLost;
    QLabel* m_prompt = nullptr;
    QLabel* m_digits = nullptr;
    const TextTables* m_texts = nullptr;
    bool m_hadFocus = false;
};
