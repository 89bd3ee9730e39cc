#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QListWidget;
class QWidget;

// Qt hands an unaccepted event on to the parent widget, and application filters see it again
// on each hop; this tells a hop of the same event from a new one.
class PropagationGuard {
public:
    bool isRepeat(QObject* receiver, const QEvent* event);

private:
    const QEvent* m_event = nullptr;
    int m_type = 0;
    QPointer<QObject> m_receiver;
};

// Sees every key press meant for the dialog or its controls and hands it on as the number
// entry's virtual key (system keys, such as Alt and F10, are left out). A key goes on to its
// control as well, except one the entry used up (keyDown answers true: the Enter that delivers a
// waiting digit, which the snippet list would otherwise take as its own).
class KeyEntryFilter : public QObject {
public:
    KeyEntryFilter(QWidget* dialog, std::function<bool(int virtualKey)> keyDown);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_dialog;
    std::function<bool(int)> m_keyDown;
    PropagationGuard m_guard;
};

// Sees every mouse event of the program; a left double-click in a client area is handed on with
// its screen point. Every event goes on unchanged.
class MouseHook : public QObject {
public:
    MouseHook(QWidget* dialog, const QListWidget* snippetList,
              std::function<void(QPoint screenPos)> doubleClick);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inClientArea(const QObject* watched) const;

    QWidget* m_dialog;
    const QListWidget* m_snippetList;
    std::function<void(QPoint)> m_doubleClick;
    PropagationGuard m_guard;
};
