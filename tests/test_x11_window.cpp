// The dialog on a real X display with a window manager: clicks reach the real CLIPBOARD, the
// lamp follows the active window, and AltGr with a number pastes into another program.
#include "app/CColoredLabel.h"
#include "app/CQuillboxDlg.h"
#include "common/UnicodeTextFile.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeFileWatch.h"
#include "platform/fake/FakeMessageBoxService.h"
#include "platform/qt/QtClipboardService.h"
#include "platform/qt/QtMonotonicClock.h"
#include "platform/x11/X11InputPlatform.h"
#include "program/ProgramParts.h"
#include "support/CopiedLines.h"
#include "support/X11Session.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <memory>

using namespace x11session;

namespace {

// Reads the CLIPBOARD through xclip while this process keeps serving it from its event loop.
QString clipboardFromOutside()
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
    QElapsedTimer timer;
    timer.start();
    while (!xclip.waitForFinished(10) && timer.elapsed() < 5000)
        QCoreApplication::processEvents();
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

// Runs xdotool while this process keeps serving its windows; gives up after ten seconds
// (a "--sync" wait for a window that never comes would otherwise hang the test).
void xdotool(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    QElapsedTimer timer;
    timer.start();
    while (!p.waitForFinished(10) && p.state() != QProcess::NotRunning) {
        QCoreApplication::processEvents();
        if (timer.elapsed() > 10000) {
            p.kill();
            p.waitForFinished();
            QWARN(qPrintable(QStringLiteral("xdotool timed out: ") + arguments.join(QLatin1Char(' '))));
            return;
        }
    }
}

constexpr int TestTick = 50; // milliseconds

// Presses a key through XTEST and keeps it down for three ticks.
void hold(const QString& key)
{
    xdotool({QStringLiteral("keydown"), key});
    QTest::qWait(3 * TestTick);
    xdotool({QStringLiteral("keyup"), key});
}

QString windowId(const QWidget* w)
{
    return QString::number(w->winId());
}

// A set whose slot n holds "text n", with some slots replaced.
void writeSet(const QString& folder, const QHash<int, QString>& special)
{
    QString text;
    for (int n = 1; n <= 51; ++n)
        text += QStringLiteral("#%1: ").arg(n, 2, 10, QLatin1Char('0')) +
                special.value(n, QStringLiteral("text %1").arg(n)) + QLatin1Char('\n');
    QDir(folder).mkpath(QStringLiteral("_SnippetFiles"));
    QVERIFY(writeUnicodeTextFile(folder + QStringLiteral("/_SnippetFiles/+Default.txt"), text).ok);
}

// The small editor of our own, in another process; options as paste_editor takes them
// ("--primary", "--maximized").
struct Editor {
    Editor(const QString& output, QPoint at, const QStringList& options = {})
    {
        process.start(QStringLiteral(PASTE_EDITOR_PATH),
                      options + QStringList{QStringLiteral("PasteEditor"), output, QString::number(at.x()),
                                            QString::number(at.y()), QStringLiteral("500"),
                                            QStringLiteral("300")});
        QElapsedTimer timer;
        timer.start();
        while (window.isEmpty() && timer.elapsed() < 10000) {
            process.waitForReadyRead(50);
            QCoreApplication::processEvents();
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (line.startsWith(QLatin1String("window ")))
                    window = line.mid(7);
            }
        }
    }
    ~Editor() { end(); }
    // Everything the editor has reported since the last call: its text after each change.
    QString takeText()
    {
        QString text;
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith("text "))
                text = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(5)));
            else if (line == "text")
                text.clear();
            else
                continue;
            last = text;
        }
        return last;
    }
    QString last;
    // The editor's text after it has written it and ended.
    QString end()
    {
        if (process.state() != QProcess::NotRunning) {
            ::kill(pid_t(process.processId()), SIGTERM);
            process.waitForFinished(5000);
        }
        return {};
    }
    QProcess process;
    QString window;
};

} // namespace

class TestX11Window : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void clicksPutTheExpandedSnippetOnTheRealClipboard();
    void lampFollowsTheActiveWindow();
    void altGrAndANumberPasteIntoAnotherEditor();
    void altGrTapAndQuickDigitsPaste_data();
    void altGrTapAndQuickDigitsPaste();
    void altGrTypingOnAGermanLayoutStartsNothing();

private:
    void start(const QHash<int, QString>& special);
    // One tick by hand; the count says how many ran.
    void tick()
    {
        m_dialog->OnTimer();
        ++m_ticks;
    }
    int m_ticks = 0;

    QTemporaryDir* m_dir = nullptr;
    FakeClock m_clock;
    FakeMessageBoxService m_boxes;
    QtClipboardService m_clipboard;
    FakeDesktop m_desktop;
    FakeFileWatch m_fileWatch;
    QtMonotonicClock m_monotonicClock;
    std::unique_ptr<InputPlatform> m_input;
    std::unique_ptr<ProgramParts> m_parts;
    std::unique_ptr<CQuillboxDlg> m_dialog;
};

void TestX11Window::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display (run under scripts/with-xvfb.sh)");
    X11InputPlatform::OpenResult opened = X11InputPlatform::open();
    QVERIFY2(opened.platform, "the X display cannot serve global keys");
    m_input = std::move(opened.platform);
}

void TestX11Window::init()
{
    m_dir = new QTemporaryDir;
    m_parts = std::make_unique<ProgramParts>(Services{m_clock, m_boxes, m_clipboard, m_desktop, *m_input, m_fileWatch, m_monotonicClock},
                                             m_dir->path());
}

void TestX11Window::cleanup()
{
    m_dialog.reset();
    m_parts.reset();
    delete m_dir;
}

void TestX11Window::start(const QHash<int, QString>& special)
{
    writeSet(m_dir->path(), special);
    m_dialog = std::make_unique<CQuillboxDlg>(m_parts->dialogParts());
    m_dialog->OnInitDialog();
    m_dialog->tickTimer()->stop();
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    QTRY_VERIFY(m_parts->dialog.firstPaintDone);
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), windowId(m_dialog.get())});
    QTRY_VERIFY(m_dialog->isActiveWindow());
}

void TestX11Window::clicksPutTheExpandedSnippetOnTheRealClipboard()
{
    start({{2, QStringLiteral("Invoice of @@d.m.yyyy@@")}, {9, QStringLiteral("line nine @@m/d/yyyy@@")}});

    const QPoint arrow = m_dialog->button(ArrowButtonId(2))->rect().center();
    const QPoint at = m_dialog->button(ArrowButtonId(2))->mapToGlobal(arrow);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
             QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    QTRY_COMPARE(clipboardFromOutside(), QStringLiteral("Invoice of 05.03.2024"));

    m_dialog->OnTimer(); // the first tick installs the double-click hook
    auto* list = qobject_cast<QListWidget*>(m_dialog->control(ctl::SnippetList));
    list->scrollToItem(list->item(9));
    QTest::qWait(50);
    const QPoint line = list->viewport()->mapToGlobal(
        list->visualItemRect(list->item(9)).intersected(list->viewport()->rect()).center());
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(line.x()),
             QString::number(line.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
             QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    QTRY_COMPARE(clipboardFromOutside(), QStringLiteral("line nine 03/05/2024"));
}

void TestX11Window::lampFollowsTheActiveWindow()
{
    start({});
    m_dialog->OnTimer();
    m_dialog->OnTimer();
    QCOMPARE(m_dialog->lamp()->currentBackground(), QColor(0, 255, 0));

    Editor editor(m_dir->path() + QStringLiteral("/editor.txt"), QPoint(700, 100));
    QVERIFY(!editor.window.isEmpty());
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), editor.window});
    QTRY_VERIFY(!m_dialog->isActiveWindow());
    m_dialog->OnTimer();
    QCOMPARE(m_dialog->lamp()->currentBackground(), QColor(0, 255, 0));
    m_dialog->OnTimer();
    QCOMPARE(m_dialog->lamp()->currentBackground(), QColor(229, 229, 229));
}

void TestX11Window::altGrAndANumberPasteIntoAnotherEditor()
{
    m_parts->settings.AltGrOption = true;
    start({{42, QStringLiteral("Dear team, @@d.monat.yyyy@@")}});
    QVERIFY(m_input->available());

    const QString output = m_dir->path() + QStringLiteral("/editor.txt");
    Editor editor(output, QPoint(600, 120)); // right of Quillbox's window
    QVERIFY(!editor.window.isEmpty());
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), editor.window});
    QTRY_VERIFY(!m_dialog->isActiveWindow());

    // A short tick keeps the 99-tick entry quick; the real program's 500 ms tick is run by
    // the test of the whole program.
    m_dialog->tickTimer()->setInterval(TestTick);
    m_dialog->tickTimer()->start();
    QTest::qWait(100);
    // Each key held for a few ticks: what counts is the press and release, not the tick.
    hold(QStringLiteral("ISO_Level3_Shift"));
    QTRY_VERIFY_WITH_TIMEOUT(m_parts->altGrEntry.entryRunning(), 5000); // the keyboard is taken
    QVERIFY(!m_dialog->isActiveWindow());                               // the editor keeps the focus
    hold(QStringLiteral("4"));
    hold(QStringLiteral("2"));

    // The second digit completes the number: the next tick delivers it and hands the focus back,
    // and the editor pastes. Watch closely (every millisecond) for the delivery and the text.
    QElapsedTimer clock;
    clock.start();
    while (m_parts->altGrEntry.entry().phase != EntryPhase::None && clock.elapsed() < 15000)
        QTest::qWait(1);
    QVERIFY2(m_parts->altGrEntry.entry().phase == EntryPhase::None, "the entry never reached its deadline");
    const qint64 deadlineAt = clock.elapsed();
    const QString expected = QStringLiteral("Dear team, 5. März 2024");
    QString typed;
    while (!typed.contains(expected) && clock.elapsed() < deadlineAt + 10000) {
        typed += QString::fromUtf8(QByteArray::fromPercentEncoding(editor.process.readAllStandardOutput()));
        QTest::qWait(1);
    }
    QVERIFY2(typed.contains(expected), qPrintable(typed));
    qInfo("delivery tick to the text in the editor: %lld ms (%d ms ticks)", clock.elapsed() - deadlineAt,
          TestTick);
    m_dialog->tickTimer()->stop();
    editor.end();
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("Dear team, 5. März 2024"));
    // The entry's line, then the copy's: the gesture puts the snippet on the clipboard first.
    QVERIFY(otherThanCopied(m_parts->reporter.info.lines()).last().startsWith(
        QStringLiteral("AltGr button pressing recognized: 2024-03-05 14.07.09")));
    QVERIFY(m_parts->reporter.info.lines().last().startsWith(QStringLiteral("copied #")));
}

void TestX11Window::altGrTapAndQuickDigitsPaste_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QPoint>("at");
    // Right of Quillbox's window, pasting the CLIPBOARD on Shift+Insert.
    QTest::newRow("editor beside the window") << QStringList{} << QPoint(600, 120);
    // Pasting PRIMARY on Shift+Insert, as terminals do.
    QTest::newRow("editor pasting PRIMARY") << QStringList{QStringLiteral("--primary")} << QPoint(600, 120);
    // Maximised: one pixel inside its frame's top-right corner is the close button.
    QTest::newRow("maximised editor") << QStringList{QStringLiteral("--maximized")} << QPoint(0, 0);
}

void TestX11Window::altGrTapAndQuickDigitsPaste()
{
    QFETCH(QStringList, options);
    QFETCH(QPoint, at);
    m_parts->settings.AltGrOption = true;
    start({{42, QStringLiteral("Dear team, @@d.monat.yyyy@@")}});
    QVERIFY(m_input->available());
    // Something else is selected: an editor pasting PRIMARY must still get the snippet.
    QGuiApplication::clipboard()->setText(QStringLiteral("selected earlier"), QClipboard::Selection);

    Editor editor(m_dir->path() + QStringLiteral("/editor.txt"), at, options);
    QVERIFY(!editor.window.isEmpty());
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), editor.window});
    QTRY_VERIFY(!m_dialog->isActiveWindow());
    tick(); // whatever the set-up typed is behind us

    // Ticks by hand: AltGr is pressed and released between two of them.
    xdotool({QStringLiteral("key"), QStringLiteral("ISO_Level3_Shift")});
    // The entry starts as the tap arrives, before any tick.
    QTRY_COMPARE(m_parts->altGrEntry.entry().phase, EntryPhase::AwaitFirstDigit);
    QVERIFY(!m_dialog->isActiveWindow());

    // 4 and 2, each down for 60 ms, 100 ms apart: both between the same two ticks.
    xdotool({QStringLiteral("keydown"), QStringLiteral("4"), QStringLiteral("sleep"), QStringLiteral("0.06"),
             QStringLiteral("keyup"), QStringLiteral("4"), QStringLiteral("sleep"), QStringLiteral("0.04"),
             QStringLiteral("keydown"), QStringLiteral("2"), QStringLiteral("sleep"), QStringLiteral("0.06"),
             QStringLiteral("keyup"), QStringLiteral("2")});
    QTest::qWait(100);

    // The text arrives with the second digit, no tick needed.
    const QString expected = QStringLiteral("Dear team, 5. März 2024");
    QTRY_COMPARE_WITH_TIMEOUT(editor.takeText(), expected, 5000);
    QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard), expected);

    // The editor is still open, in front, and nothing but the snippet reached it.
    QTest::qWait(300);
    QCOMPARE(editor.process.state(), QProcess::Running);
    QCOMPARE(editor.takeText(), expected);
    QVERIFY(!m_dialog->isActiveWindow());
    QVERIFY(otherThanCopied(m_parts->reporter.info.lines())
                .last()
                .startsWith(QStringLiteral("AltGr button pressing recognized: ")));
    QVERIFY(m_parts->reporter.info.lines().last().startsWith(QStringLiteral("copied #")));
    QVERIFY(m_boxes.boxes().isEmpty());
}

void TestX11Window::altGrTypingOnAGermanLayoutStartsNothing()
{
    if (QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty())
        QSKIP("setxkbmap is not installed");
    m_parts->settings.AltGrOption = true;
    start({});
    Editor editor(m_dir->path() + QStringLiteral("/editor.txt"), QPoint(600, 120));
    QVERIFY(!editor.window.isEmpty());
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), editor.window});
    QTRY_VERIFY(!m_dialog->isActiveWindow());

    QCOMPARE(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("de")}), 0);
    const auto restoreLayout =
        qScopeGuard([] { QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("us")}); });
    QTest::qWait(200);
    tick();

    // AltGr+Q types @ on a German keyboard, and AltGr+7 an opening brace.
    xdotool({QStringLiteral("keydown"), QStringLiteral("ISO_Level3_Shift"), QStringLiteral("key"),
             QStringLiteral("q"), QStringLiteral("keyup"), QStringLiteral("ISO_Level3_Shift")});
    QTest::qWait(100);
    tick();
    // Even with AltGr down at a tick.
    xdotool({QStringLiteral("keydown"), QStringLiteral("ISO_Level3_Shift")});
    QTest::qWait(100);
    tick();
    xdotool({QStringLiteral("key"), QStringLiteral("7"), QStringLiteral("keyup"),
             QStringLiteral("ISO_Level3_Shift")});
    QTest::qWait(100);
    tick();
    QTRY_COMPARE(editor.takeText(), QStringLiteral("@{"));
    for (int i = 0; i < 3; ++i)
        tick();
    QCOMPARE(m_parts->altGrEntry.entry().phase, EntryPhase::None);
    QVERIFY(!m_dialog->isActiveWindow());
    QVERIFY(m_parts->reporter.info.lines().filter(QStringLiteral("AltGr button pressing recognized")).isEmpty());
    QCOMPARE(editor.takeText(), QStringLiteral("@{"));
}

QTEST_MAIN(TestX11Window)
#include "test_x11_window.moc"
