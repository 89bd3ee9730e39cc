// The real program's snippet files on a real X display: a hand-written set saved back as it came,
// entries past slot 51 kept, an empty slot that hands over nothing, a saved set that closes
// unasked, a deleted set written again, and a save in place killed half-way and offered back.
#include "app/DialogTemplate.h"
#include "support/X11Session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace x11session;

namespace {

const QString BoxWindowName = QStringLiteral("^Quillbox$");

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeSettings(const QString& folder)
{
    QVERIFY(writeBytes(folder + QStringLiteral("/_Settings/Settings.txt"),
                       "Language = English\nStartPosition = 0,0\nAltGr = False\nTopmost = True\n"));
}

// "#NN: <text>" + line end for each entry, as UTF-8.
QByteArray entries(const QStringList& texts, const QByteArray& lineEnd = "\n")
{
    QByteArray out;
    for (int i = 0; i < texts.size(); ++i)
        out += QStringLiteral("#%1: ").arg(i + 1, 2, 10, QLatin1Char('0')).toUtf8() + texts.at(i).toUtf8() +
               lineEnd;
    return out;
}

QStringList numbered(const QString& stem, int count)
{
    QStringList texts;
    for (int n = 1; n <= count; ++n)
        texts << stem + QString::number(n);
    return texts;
}

// UTF-16LE with the mark, every LF as CR LF: the program's own format.
QByteArray standardFormat(const QStringList& texts)
{
    QString text;
    for (int i = 0; i < texts.size(); ++i)
        text += QStringLiteral("#%1: ").arg(i + 1, 2, 10, QLatin1Char('0')) + texts.at(i) +
                QStringLiteral("\r\n");
    QByteArray out("\xFF\xFE", 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

QRect templateRect(int id)
{
    for (const TemplateControl& entry : DialogTemplate()) {
        if (entry.id == id)
            return entry.dlu;
    }
    return {};
}

void settle(int ms)
{
    QTest::qWait(ms);
}

// The program, started in a folder of its own, as this user or (for a root test run, where no
// folder is closed to anyone) as the unprivileged user "nobody".
struct Program {
    Program(const QString& folder, bool unprivileged = false)
    {
        process.setWorkingDirectory(folder);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (unprivileged && ::geteuid() == 0)
            process.start(QStringLiteral("setpriv"),
                          {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                           QStringLiteral("--clear-groups"), QStringLiteral(QUILLBOX_BINARY)});
        else
            process.start(QStringLiteral(QUILLBOX_BINARY), {});
        process.waitForStarted();
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            ::kill(pid_t(process.processId()), SIGKILL);
            process.waitForFinished();
        }
    }
    bool waitForWindow(int timeoutMs = 20000)
    {
        window = x11session::waitForWindow(MainWindowName, timeoutMs);
        return !window.isEmpty();
    }
    bool ended(int timeoutMs = 10000) { return process.waitForFinished(timeoutMs); }
    // Where a control of the template lies on the screen, from the client area's size.
    QPoint controlCentre(int id) const
    {
        const QRect client = clientOf(window);
        const DialogUnits units{std::round(client.width() * 4.0 / DialogWidthDlu),
                                std::round(client.height() * 8.0 / DialogHeightDlu)};
        return units.rect(templateRect(id)).translated(client.topLeft()).center();
    }
    void click(int id) const
    {
        const QPoint p = controlCentre(id);
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
             QStringLiteral("click"), QStringLiteral("1")});
        settle(300);
    }

    QProcess process;
    QString window;
};

constexpr int UpButton = 1104;
constexpr int InsertButton = 1106;
constexpr int SaveButton = 1109;

void setClipboard(const QString& text)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")});
    xclip.waitForStarted();
    xclip.write(text.toUtf8());
    xclip.closeWriteChannel();
    xclip.waitForFinished();
}

} // namespace

class TestX11Files : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display (run under scripts/with-xvfb.sh)");
    }
    void handWrittenSetIsSavedAsItCame();
    void emptySlotHandsOverNothing();
    void savedSetClosesUnasked();
    void deletedSetIsWrittenAgainAtTheClose();
    void killedSaveInPlaceIsOfferedBack();
};

void TestX11Files::handWrittenSetIsSavedAsItCame()
{
    // As a user writes a set in an editor: UTF-8 without a mark, LF line ends, one Latin-1 byte,
    // and 10,000 entries, far more than the window's 51.
    QTemporaryDir dir;
    writeSettings(dir.path());
    QStringList texts = numbered(QStringLiteral("Grüße Nr. "), 10000);
    texts[6] = QStringLiteral("caf\u00E9");
    QByteArray bytes = entries(texts);
    bytes.replace(QStringLiteral("#07: café").toUtf8(), QByteArray("#07: caf\xE9"));
    const QString set = dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt");
    QVERIFY(writeBytes(set, bytes));

    Program quillbox(dir.path());
    QVERIFY(quillbox.waitForWindow());
    settle(1000);
    // "up" on the Move field's 51: slots 50 and 51 change places. Then "save".
    quillbox.click(UpButton);
    quillbox.click(SaveButton);
    key(quillbox.window, QStringLiteral("Escape"));
    QVERIFY2(quillbox.ended(), "a saved set asked at the close");

    texts.swapItemsAt(49, 50);
    const QByteArray expected = entries(texts); // the Latin-1 byte now as the UTF-8 it stood for
    const QByteArray saved = fileBytes(set);
    QCOMPARE(saved.size(), expected.size());
    QVERIFY(saved == expected);
    qInfo("set of 10000 entries: %lld bytes before, %lld after the save", qint64(bytes.size()),
          qint64(saved.size()));
}

void TestX11Files::emptySlotHandsOverNothing()
{
    QTemporaryDir dir;
    writeSettings(dir.path());
    QStringList texts = numbered(QStringLiteral("text "), 51);
    texts[2] = QStringLiteral("empty");
    const QString set = dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt");
    QVERIFY(writeBytes(set, entries(texts)));
    Program quillbox(dir.path());
    QVERIFY(quillbox.waitForWindow());
    settle(1500); // the window's entry works from the first tick on
    setClipboard(QStringLiteral("the user's own text"));
    QTRY_COMPARE(clipboardText(), QStringLiteral("the user's own text"));

    activate(quillbox.window);
    run(QStringLiteral("xdotool"),
        {QStringLiteral("key"), QStringLiteral("Control_L"), QStringLiteral("0"), QStringLiteral("3")});
    settle(1500);
    QCOMPARE(clipboardText(), QStringLiteral("the user's own text"));
    // The arrow button of slot 3 hands over nothing either; slot 4's does.
    quillbox.click(1028);
    settle(500);
    QCOMPARE(clipboardText(), QStringLiteral("the user's own text"));
    quillbox.click(1029);
    QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), QStringLiteral("text 4"), 5000);

    key(quillbox.window, QStringLiteral("Escape"));
    QVERIFY(quillbox.ended());
    QCOMPARE(fileBytes(set), entries(texts)); // delivering changed nothing
}

void TestX11Files::savedSetClosesUnasked()
{
    // Three entries: the set counts as modified as soon as it is loaded.
    QTemporaryDir dir;
    writeSettings(dir.path());
    const QString set = dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt");
    QVERIFY(writeBytes(
        set, standardFormat({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")})));
    Program quillbox(dir.path());
    QVERIFY(quillbox.waitForWindow());
    settle(800);
    setClipboard(QStringLiteral("from the clipboard"));
    QTRY_COMPARE(clipboardText(), QStringLiteral("from the clipboard"));

    quillbox.click(InsertButton);
    quillbox.click(SaveButton);
    key(quillbox.window, QStringLiteral("alt+F4"));
    QVERIFY2(quillbox.ended(), "the close asked about a set that was just saved");
    QVERIFY(!windowExists(BoxWindowName));

    QStringList expected{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
                         QStringLiteral("from the clipboard")};
    while (expected.size() < 51)
        expected << QStringLiteral("empty");
    QCOMPARE(fileBytes(set), standardFormat(expected));
}

void TestX11Files::deletedSetIsWrittenAgainAtTheClose()
{
    QTemporaryDir dir;
    writeSettings(dir.path());
    const QString set = dir.path() + QStringLiteral("/_SnippetFiles/+Default.txt");
    const QByteArray bytes = standardFormat(numbered(QStringLiteral("text "), 51));
    QVERIFY(writeBytes(set, bytes));
    Program quillbox(dir.path());
    QVERIFY(quillbox.waitForWindow());
    settle(800);

    QVERIFY(QFile::remove(set));
    settle(5000); // the file stays gone beyond every attempt to read it again

    key(quillbox.window, QStringLiteral("Escape"));
    const QString question = waitForWindow(BoxWindowName, 5000);
    QVERIFY2(!question.isEmpty(), "the close asked nothing about the set that is gone");
    key(question, QStringLiteral("y"));
    QVERIFY(quillbox.ended());
    QCOMPARE(fileBytes(set), bytes);
}

void TestX11Files::killedSaveInPlaceIsOfferedBack()
{
    // A large set in a folder that takes no new file, its file writable: saved in place. The
    // program is killed while it writes; the next start offers the version from before.
    QTemporaryDir dir;
    const QString app = dir.path() + QStringLiteral("/app");
    const QString cache = dir.path() + QStringLiteral("/cache");
    const QString folder = app + QStringLiteral("/_SnippetFiles");
    const QString set = folder + QStringLiteral("/+Default.txt");
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(cache));
    writeSettings(app);
    // Slot 51 holds about 100 MB; "up" moves it to slot 50, so nearly the whole file is new.
    QByteArray bytes;
    for (int n = 1; n <= 51; ++n)
        bytes += "#" + QByteArray::number(n).rightJustified(2, '0') + ": " +
                 (n == 51 ? QByteArray(100 << 20, 'y') : QByteArray(2000, 'x')) + "\n";
    QVERIFY(writeBytes(set, bytes));
    for (const QString& path : {dir.path(), app, app + QStringLiteral("/_Settings"), cache})
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0777) == 0);
    QVERIFY(::chmod(QFile::encodeName(set).constData(), 0666) == 0);
    QVERIFY(::chmod(QFile::encodeName(app + QStringLiteral("/_Settings/Settings.txt")).constData(), 0666) ==
            0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    const auto cleanUp = qScopeGuard([&] {
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        qunsetenv("XDG_CACHE_HOME");
    });
    const QString copies = cache + QStringLiteral("/quillbox/saved-in-place");
    struct stat before {};
    QVERIFY(::stat(QFile::encodeName(set).constData(), &before) == 0);

    {
        Program quillbox(app, true);
        QVERIFY(quillbox.waitForWindow(60000));
        settle(1500);
        quillbox.click(UpButton);
        // The change is kept beside the settings before the save starts, so the next start always
        // offers it too, after the version from before the save.
        const QString unsavedCopy = app + QStringLiteral("/_Settings/Unsaved changes.txt");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(unsavedCopy), 60000);
        const QPoint save = quillbox.controlCentre(SaveButton);
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(save.x()), QString::number(save.y()),
             QStringLiteral("click"), QStringLiteral("1")});
        // Killed once the previous version is kept whole and the file itself is being written.
        QElapsedTimer waited;
        waited.start();
        bool writing = false;
        while (!writing && waited.elapsed() < 60000) {
            struct stat now {};
            writing = QDir(copies).entryList({QStringLiteral("*.kept")}, QDir::Files).size() == 1 &&
                      ::stat(QFile::encodeName(set).constData(), &now) == 0 &&
                      (now.st_mtim.tv_sec != before.st_mtim.tv_sec ||
                       now.st_mtim.tv_nsec != before.st_mtim.tv_nsec);
            if (!writing)
                QTest::qSleep(1);
        }
        QVERIFY2(writing, "the save in place never began");
        ::kill(pid_t(quillbox.process.processId()), SIGKILL);
        quillbox.process.waitForFinished();
    }
    const QByteArray torn = fileBytes(set);
    const bool whole51 = torn.contains("\n#51: ");
    qInfo("killed during the save in place: the file holds %lld bytes, %s, %s", qint64(torn.size()),
          torn == bytes ? "unchanged" : "changed", whole51 ? "with entry 51" : "without entry 51 (torn)");

    Program again(app, true);
    const QString question = waitForWindow(BoxWindowName, 60000);
    QVERIFY2(!question.isEmpty(), "the next start did not offer the version kept before the save");
    key(question, QStringLiteral("y"));
    // The window's change, made before the save that was cut short, is offered back too: not now.
    QString unsaved;
    QElapsedTimer asked;
    asked.start();
    while (asked.elapsed() < 60000 && (unsaved.isEmpty() || unsaved == question)) {
        settle(200);
        unsaved = waitForWindow(BoxWindowName, 200);
    }
    QVERIFY2(!unsaved.isEmpty() && unsaved != question, "the window's unsaved change was not offered back");
    key(unsaved, QStringLiteral("n"));
    QVERIFY(again.waitForWindow(60000));
    QVERIFY(fileBytes(set) == bytes);
    QCOMPARE(QDir(copies).entryList(QDir::Files), QStringList());

    // A save in place that completes leaves no copy behind.
    settle(2000);
    again.click(UpButton);
    again.click(SaveButton);
    QByteArray moved = bytes;
    const QByteArray slot50 = "#50: " + QByteArray(2000, 'x') + "\n";
    moved.remove(moved.indexOf(slot50), slot50.size());
    moved.replace("\n#51: ", "\n#50: ");
    moved += "#51: " + QByteArray(2000, 'x') + "\n";
    QElapsedTimer waited;
    waited.start();
    while (fileBytes(set) != moved && waited.elapsed() < 60000)
        settle(200);
    QVERIFY(fileBytes(set) == moved);
    QTRY_COMPARE_WITH_TIMEOUT(QDir(copies).entryList(QDir::Files), QStringList(), 10000);
    activate(again.window);
    key(again.window, QStringLiteral("Escape"));
    const bool ended = again.ended(30000);
    if (!ended)
        run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                       QDir::tempPath() + QStringLiteral("/test_x11_files-end.png")});
    QVERIFY2(ended, "the program did not end on Escape after the version was put back");
}

QTEST_MAIN(TestX11Files)
#include "test_x11_files.moc"
