/*
 * Drives and inspects windows of other programs by starting the X command-line tools and reading
 * what they print. Most functions go through run(), which turns a failure or a timeout into an
 * empty string, so callers see "nothing found" rather than an error. Windows are passed around as
 * the id text that waitForWindow() got from xdotool.
 */
#include "support/X11Session.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

namespace x11session {

QString run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    // False also when the tool could not be started. The kill is followed by a second wait, so the
    // process is gone before the QProcess is destroyed.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString waitForWindow(const QString& namePattern, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Looks at least once, even with a timeout of 0. A single look may take as long as run()
    // allows, so the whole wait can exceed timeoutMs.
    do {
        const QString found =
            run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--name"), namePattern});
        // xdotool prints one id per line; with several matches the first is taken.
        if (!found.isEmpty())
            return found.split(QLatin1Char('\n')).first();
        QThread::msleep(100);
    } while (timer.elapsed() < timeoutMs);
    return {};
}

bool windowExists(const QString& namePattern)
{
    return !run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--name"), namePattern})
                .isEmpty();
}

QRect clientOf(const QString& window)
{
    // xwininfo reports the client's absolute position; xdotool's geometry counts a
    // reparenting window manager's offset twice.
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    const auto field = [&](const char* name) {
        const QRegularExpressionMatch m =
            QRegularExpression(QLatin1String(name) + QStringLiteral(":\\s+(-?\\d+)")).match(info);
        // A missing field counts as 0, so a window that is gone gives an empty rectangle at 0,0.
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

QRect frameOf(const QString& window)
{
    const QRect client = clientOf(window);
    // _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom
    const QString extents =
        run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
    if (!m.hasMatch())
        return client;
    const int l = m.captured(1).toInt(), r = m.captured(2).toInt(), t = m.captured(3).toInt(),
              b = m.captured(4).toInt();
    // The property's order is left, right, top, bottom, but adjusted() wants left, top, right,
    // bottom. Extents 1, 1, 24, 1 around a 300 x 200 client at 100,100 give a 302 x 225 frame at
    // 99,76.
    return client.adjusted(-l, -t, r, b);
}

QString netWmState(const QString& window)
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")});
}

void key(const QString& window, const QString& keys)
{
    // Real key events through XTEST, into the window once it is active: toolkits ignore
    // events sent straight to a window.
    activate(window);
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

void activate(const QString& window)
{
    // --sync waits until the window is active, so keys sent next do not go to the window that was
    // in front before.
    run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
}

QString clipboardText()
{
    // Not through run(), whose trimming would drop blanks and line ends that belong to the copied
    // text.
    QProcess process;
    process.start(QStringLiteral("xclip"),
                  {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
    if (!process.waitForFinished(5000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace x11session
