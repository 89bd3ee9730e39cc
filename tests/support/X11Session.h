#pragma once

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

// Drives windows of other processes on the test's X display with the standard X tools
// (xdotool, xprop, xclip), for tests of the real program.
namespace x11session {

// Runs a tool and answers its standard output (trimmed); empty when it failed.
QString run(const QString& program, const QStringList& arguments, int timeoutMs = 10000);

// The first window whose name matches the pattern, waiting up to timeoutMs; empty when none.
QString waitForWindow(const QString& namePattern, int timeoutMs = 10000);
// Whether a window with that name exists now.
bool windowExists(const QString& namePattern);

// The window's client area on the screen.
QRect clientOf(const QString& window);
// The window's frame on the screen (client geometry widened by _NET_FRAME_EXTENTS).
QRect frameOf(const QString& window);
// The atoms of _NET_WM_STATE.
QString netWmState(const QString& window);

// Presses a key combination (xdotool names, e.g. "Escape", "alt+F4") on the window.
void key(const QString& window, const QString& keys);
void activate(const QString& window);

// The CLIPBOARD's text as another program reads it.
QString clipboardText();

// The main window's name.
inline const QString MainWindowName = QStringLiteral("^Quillbox v1\\.10 \\(a\\)$");

// Quillbox started in (and for) a folder of its own; killed at the end unless it ended before.
struct RunningQuillbox {
    RunningQuillbox(const QString& folder, const QString& binary)
    {
        process.setWorkingDirectory(folder);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(binary, {QStringLiteral("--folder"), folder});
        process.waitForStarted();
        window = waitForWindow(MainWindowName);
    }
    ~RunningQuillbox()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    bool ended(int timeoutMs = 10000) { return process.waitForFinished(timeoutMs); }

    QProcess process;
    QString window;
};

} // namespace x11session
