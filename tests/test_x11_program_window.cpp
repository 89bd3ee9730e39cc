// The real program's window on a real X display with a window manager: where its frame stands,
// its tool tips with another program in front, the snippet list's double-click, and its set
// edited by another program meanwhile.
#include "app/DialogTemplate.h"
#include "common/UnicodeTextFile.h"
#include "support/X11Session.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace x11session;

namespace {


void writeFile(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QVERIFY(writeUnicodeTextFile(path, text).ok);
}

void writeSettings(const QTemporaryDir& dir, QPoint start)
{
    writeFile(dir.path() + QStringLiteral("/_Settings/Settings.txt"),
              QStringLiteral("Language = English\nStartPosition = %1,%2\nAltGr = False\nTopmost = True\n")
                  .arg(start.x())
                  .arg(start.y()));
}

void writeNumberedSet(const QTemporaryDir& dir)
{
    QString set;
    for (int n = 1; n <= 51; ++n)
        set += QStringLiteral("#%1: text %2\n").arg(n, 2, 10, QLatin1Char('0')).arg(n);
    writeFile(dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt"), set);
}

// Quillbox started in a folder of its own.
struct Running : RunningQuillbox {
    explicit Running(const QString& folder) : RunningQuillbox(folder, QStringLiteral(QUILLBOX_BINARY)) {}
    // Where a control of the template lies on the screen, from the client area's size.
    QRect controlOnScreen(const QRect& dlu) const
    {
        const QRect client = clientOf(window);
        const DialogUnits units{std::round(client.width() * 4.0 / DialogWidthDlu),
                                std::round(client.height() * 8.0 / DialogHeightDlu)};
        return units.rect(dlu).translated(client.topLeft());
    }
};

QRect templateRect(int id)
{
    for (const TemplateControl& entry : DialogTemplate()) {
        if (entry.id == id)
            return entry.dlu;
    }
    return {};
}

// Waits while this process's event loop runs (it hears of clipboard changes there).
void settle(int ms)
{
    QTest::qWait(ms);
}

void pointAt(QPoint p)
{
    // Two motions: a toolkit starts its tip timer on a motion inside the widget.
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(p.x() - 1), QString::number(p.y())});
    settle(100);
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
}

void clickAt(QPoint p)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                                    QStringLiteral("click"), QStringLiteral("1")});
}

// As most editors save: a new file renamed over the old one; or the old file written again.
bool saveAsAnEditor(const QString& path, const QByteArray& bytes, bool byRename)
{
    QFile file(byRename ? path + QStringLiteral(".editor~") : path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return !byRename || ::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) == 0;
}

void doubleClickAt(QPoint p)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                                    QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                    QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
}

// Whether the process shows a tool-tip window now.
bool showsToolTip(qint64 pid)
{
    const QString windows = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                            QStringLiteral("--pid"), QString::number(pid)});
    for (const QString& w : windows.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString type =
            run(QStringLiteral("xprop"), {QStringLiteral("-id"), w, QStringLiteral("_NET_WM_WINDOW_TYPE")});
        if (type.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_TOOLTIP")))
            return true;
    }
    return false;
}

} // namespace

class TestX11ProgramWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display (run under scripts/with-xvfb.sh)");
    }
    void frameStandsAtTheSavedPositionEveryStart();
    void tipShowsWhileAnotherProgramIsInFront();
    void doubleClickDeliversOnceAndNeverFromTheScrollBars();
    void setSavedByAnEditorIsDeliveredAtOnce_data();
    void setSavedByAnEditorIsDeliveredAtOnce();
    void setChangedInBothPlacesKeepsBothVersions_data();
    void setChangedInBothPlacesKeepsBothVersions();
    void sessionEndKeepsUnsavedChanges_data();
    void sessionEndKeepsUnsavedChanges();
};

void TestX11ProgramWindow::frameStandsAtTheSavedPositionEveryStart()
{
    // The window manager frames the window at its own pace; whichever comes first, the frame,
    // not the client area, goes to the saved place.
    for (int start = 1; start <= 12; ++start) {
        QTemporaryDir dir;
        const QPoint saved = start % 4 == 0 ? QPoint(150, 90) : QPoint(0, 0);
        writeSettings(dir, saved);
        Running quillbox(dir.path());
        QVERIFY2(!quillbox.window.isEmpty(), "the window did not appear");
        QTRY_COMPARE_WITH_TIMEOUT(frameOf(quillbox.window).topLeft(), saved, 3000);
        settle(300);
        QCOMPARE(frameOf(quillbox.window).topLeft(), saved);
        QVERIFY2(clientOf(quillbox.window).top() > saved.y(), "no title bar above the client area");
    }
}

void TestX11ProgramWindow::tipShowsWhileAnotherProgramIsInFront()
{
    QTemporaryDir dir;
    writeSettings(dir, QPoint(0, 0));
    writeNumberedSet(dir);
    Running quillbox(dir.path());
    QVERIFY(!quillbox.window.isEmpty());

    struct Editor {
        ~Editor()
        {
            if (process.state() != QProcess::NotRunning) {
                ::kill(pid_t(process.processId()), SIGTERM);
                process.waitForFinished(5000);
            }
        }
        QProcess process;
    } editorRun;
    QProcess& editor = editorRun.process;
    editor.start(QStringLiteral(PASTE_EDITOR_PATH),
                 {QStringLiteral("PasteEditor"), dir.path() + QStringLiteral("/editor.txt"), QStringLiteral("600"),
                  QStringLiteral("100")});
    const QString editorWindow = waitForWindow(QStringLiteral("^PasteEditor$"));
    QVERIFY(!editorWindow.isEmpty());
    activate(editorWindow);
    QTRY_COMPARE(run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}), editorWindow);

    QVERIFY(!showsToolTip(quillbox.process.processId()));
    pointAt(quillbox.controlOnScreen(templateRect(1001)).center()); // button "01"
    QTRY_VERIFY_WITH_TIMEOUT(showsToolTip(quillbox.process.processId()), 5000);
    // The editor stays in front.
    QCOMPARE(run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}), editorWindow);
}

void TestX11ProgramWindow::doubleClickDeliversOnceAndNeverFromTheScrollBars()
{
    QTemporaryDir dir;
    writeSettings(dir, QPoint(0, 0));
    writeNumberedSet(dir);
    Running quillbox(dir.path());
    QVERIFY(!quillbox.window.isEmpty());
    settle(1500); // the double-click works from the first tick on

    int deliveries = 0;
    QObject counting; // the count ends with this test: later clipboard changes are not counted here
    connect(QGuiApplication::clipboard(), &QClipboard::changed, &counting, [&](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            ++deliveries;
    });
    const QRect list = quillbox.controlOnScreen(templateRect(1000));

    doubleClickAt(list.topLeft() + QPoint(40, list.height() / 3));
    QTRY_VERIFY_WITH_TIMEOUT(deliveries > 0, 5000);
    settle(700);
    QCOMPARE(deliveries, 1);
    QVERIFY2(clipboardText().startsWith(QStringLiteral("text ")), qPrintable(clipboardText()));

    // The vertical scroll bar (middle and arrow) and the horizontal one.
    doubleClickAt(QPoint(list.right() - 6, list.center().y()));
    doubleClickAt(QPoint(list.right() - 6, list.top() + 8));
    doubleClickAt(QPoint(list.center().x(), list.bottom() - 6));
    settle(1000);
    QCOMPARE(deliveries, 1);
}

void TestX11ProgramWindow::setSavedByAnEditorIsDeliveredAtOnce_data()
{
    QTest::addColumn<bool>("byRename");
    QTest::newRow("saved by rename") << true;
    QTest::newRow("saved in place") << false;
}

void TestX11ProgramWindow::setSavedByAnEditorIsDeliveredAtOnce()
{
    QFETCH(bool, byRename);
    QTemporaryDir dir;
    writeSettings(dir, QPoint(0, 0));
    writeNumberedSet(dir);
    Running quillbox(dir.path());
    QVERIFY(!quillbox.window.isEmpty());
    settle(1500); // the window's entry works from the first tick on
    // Ctrl, then the two digits of slot 01: delivered to the clipboard at once.
    const auto deliverSlot1 = [&] {
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Control_L"), QStringLiteral("0"),
                                        QStringLiteral("1")});
    };
    activate(quillbox.window);
    deliverSlot1();
    QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), QStringLiteral("text 1"), 5000);

    // Saved in UTF-8 without a mark, as editors on Linux write.
    const QString set = dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt");
    QVERIFY(saveAsAnEditor(set, QStringLiteral("#01: Grüße aus dem Editor\n#02: two\n").toUtf8(), byRename));
    QElapsedTimer sinceSave;
    sinceSave.start();
    // The user asks again and again until the new text comes.
    while (clipboardText() != QStringLiteral("Grüße aus dem Editor") && sinceSave.elapsed() < 5000) {
        deliverSlot1();
        settle(50);
    }
    QCOMPARE(clipboardText(), QStringLiteral("Grüße aus dem Editor"));
    // How soon is measured, not judged (a loaded machine or a sanitizer build is slower).
    qInfo("the edit was delivered %lld ms after the save", qint64(sinceSave.elapsed()));
}

void TestX11ProgramWindow::setChangedInBothPlacesKeepsBothVersions_data()
{
    QTest::addColumn<bool>("keepWindow"); // the answer to the close question
    QTest::newRow("Yes: the window's version") << true;
    QTest::newRow("No: the version on disk") << false;
}

void TestX11ProgramWindow::setChangedInBothPlacesKeepsBothVersions()
{
    QFETCH(bool, keepWindow);
    QTemporaryDir dir;
    writeSettings(dir, QPoint(0, 0));
    const QString folder = dir.path() + QStringLiteral("/_SnippetFiles/");
    writeFile(folder + QStringLiteral("+Default.txt"),
              QStringLiteral("#01: one\n#02: two\n#03: three\n#04: four\n#05: five\n"));
    Running quillbox(dir.path());
    QVERIFY(!quillbox.window.isEmpty());
    settle(500);

    // In the window: "down" moves the last snippet (5) one slot down. Then an editor saves.
    clickAt(quillbox.controlOnScreen(templateRect(1105)).center());
    settle(300);
    const QByteArray theirs = QByteArray("#01: edited elsewhere\n#02: two\n");
    QVERIFY(saveAsAnEditor(folder + QStringLiteral("+Default.txt"), theirs, true));
    settle(800); // seen; the window keeps its own changes

    key(quillbox.window, QStringLiteral("Escape"));
    const QString question = waitForWindow(QStringLiteral("^Quillbox$"), 5000);
    QVERIFY2(!question.isEmpty(), "the close asked nothing");
    key(question, keepWindow ? QStringLiteral("y") : QStringLiteral("n"));
    QVERIFY(quillbox.ended());

    QStringList copies = QDir(folder).entryList({QStringLiteral("+Default (changed *).txt")}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    const QString copy = folder + copies.first();
    const QString window = keepWindow ? folder + QStringLiteral("+Default.txt") : copy;
    const QString disk = keepWindow ? copy : folder + QStringLiteral("+Default.txt");
    QFile diskFile(disk);
    QVERIFY(diskFile.open(QIODevice::ReadOnly));
    QCOMPARE(diskFile.readAll(), theirs);
    const TextFileRead windowVersion = readUnicodeTextFile(window);
    QVERIFY(windowVersion.result.ok);
    QVERIFY2(windowVersion.text.contains(QStringLiteral("#05: empty\r\n#06: five\r\n")), qPrintable(windowVersion.text));
}

void TestX11ProgramWindow::sessionEndKeepsUnsavedChanges_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("restore");
    QTest::newRow("SIGTERM, restored") << int(SIGTERM) << true;
    QTest::newRow("SIGHUP, restored") << int(SIGHUP) << true;
    QTest::newRow("SIGTERM, given up") << int(SIGTERM) << false;
}

// A logout or a kill ends the program with changes unsaved: no question can be answered then. The set
// stays as it was on disk, the settings and a copy of the changes are kept, and the next start
// offers the changes back.
void TestX11ProgramWindow::sessionEndKeepsUnsavedChanges()
{
    QFETCH(int, signal);
    QFETCH(bool, restore);
    QTemporaryDir dir;
    const QString set = dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt");
    const QString settings = dir.path() + QStringLiteral("/_Settings/Settings.txt");
    const QString copy = dir.path() + QStringLiteral("/_Settings/Unsaved changes.txt");
    writeFile(set, QStringLiteral("#01: one\n#02: two\n#03: three\n#04: four\n#05: five\n"));
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytesOf(set);
    {
        Running quillbox(dir.path());
        QVERIFY(!quillbox.window.isEmpty());
        settle(500);
        clickAt(quillbox.controlOnScreen(templateRect(1105)).center()); // "down": five to slot 6
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(copy), 5000);
        QVERIFY(!QFile::exists(settings));
        ::kill(pid_t(quillbox.process.processId()), signal);
        QVERIFY2(quillbox.ended(), "the program did not end on the signal");
        QCOMPARE(quillbox.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quillbox.process.exitCode(), 0);
    }
    QCOMPARE(bytesOf(set), before);
    QVERIFY(QFile::exists(copy));
    QVERIFY(readUnicodeTextFile(settings).text.startsWith(QStringLiteral("Language = English\r\n")));

    Running again(dir.path());
    QVERIFY(!again.window.isEmpty());
    const QString offer = waitForWindow(QStringLiteral("^Quillbox$"), 5000);
    QVERIFY2(!offer.isEmpty(), "the changes were not offered back");
    key(offer, restore ? QStringLiteral("y") : QStringLiteral("n"));
    settle(500);
    QCOMPARE(bytesOf(set), before);
    QCOMPARE(QFile::exists(copy), restore);

    // Closed with the save question answered as for the offer: the restored changes land in the set.
    key(again.window, QStringLiteral("Escape"));
    const QString question = waitForWindow(QStringLiteral("^Quillbox$"), 5000);
    QVERIFY2(!question.isEmpty(), "the close asked nothing");
    key(question, restore ? QStringLiteral("y") : QStringLiteral("n"));
    QVERIFY(again.ended());
    QVERIFY(!QFile::exists(copy));
    if (!restore) {
        QCOMPARE(bytesOf(set), before);
        return;
    }
    QString expected;
    const QStringList texts = {QStringLiteral("one"),  QStringLiteral("two"),   QStringLiteral("three"),
                               QStringLiteral("four"), QStringLiteral("empty"), QStringLiteral("five")};
    for (int n = 1; n <= 51; ++n)
        expected += QStringLiteral("#%1: %2\r\n")
                        .arg(n, 2, 10, QLatin1Char('0'))
                        .arg(texts.value(n - 1, QStringLiteral("empty")));
    QCOMPARE(readUnicodeTextFile(set).text, expected);
}

QTEST_MAIN(TestX11ProgramWindow)
#include "test_x11_program_window.moc"
