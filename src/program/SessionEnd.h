#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGHUP (a logout, a shutdown, `kill`) as a signal of the event loop: the handler only
// writes the signal's number into a pipe, and the loop reads it, so nothing but async-signal-safe
// calls run in the handler and every Qt call runs on the program's own thread. One object per
// process; while it lives, these signals no longer end the process by themselves. Linux only: on
// Windows it watches nothing (see SessionEnd.cpp).
class SessionEnd : public QObject {
    Q_OBJECT
public:
    explicit SessionEnd(QObject* parent = nullptr);
    ~SessionEnd() override;
    // Whether the handlers are in place (false when the pipe could not be made: the signals then
    // end the process as before).
    bool watching() const { return m_watching; }

signals:
    // The session is ending: `signal` is SIGTERM or SIGHUP.
    void ending(int signal);

private:
    void readSignals();

    bool m_watching = false;
    QSocketNotifier* m_notifier = nullptr;
};
