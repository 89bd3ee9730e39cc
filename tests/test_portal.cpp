#include "platform/fake/FakeInputPlatform.h"
#include "platform/fake/FakeMessageBoxService.h"
#include "platform/portal/PortalKeyboard.h"
#include "platform/portal/PortalRequest.h"
#include "platform/wayland/WaylandInputPlatform.h"
#include "program/DesktopPortal.h"
#include "settings/Settings.h"
#include "texts/Reporter.h"
#include "texts/TextTables.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <xkbcommon/xkbcommon-keysyms.h>

// The desktop's portal as a Wayland desktop without a virtual keyboard offers it (GNOME, KDE
// Plasma), played by a stand-in service on the test's private session bus: the permission to send
// the paste keys, asked once and kept for the next run by its token, and the shortcut that starts
// the entry.
namespace {

// The stand-in portal, recording every call in a log.
class FakePortal {
public:
    explicit FakePortal(const QString& log, QStringList options = {}) : m_log(log)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(FAKE_PORTAL), QStringList{QStringLiteral("--log"), log} + options);
        ready = m_process.waitForReadyRead(10000) && m_process.readAll().contains("ready");
    }
    ~FakePortal()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    QStringList calls() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The desktop's user: Activate(id) presses a shortcut, EndRemoteDesktop() stops the remote input.
    bool control(const QString& method, const QVariantList& arguments = {})
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                           QStringLiteral("/org/freedesktop/portal/desktop"),
                                           QStringLiteral("io.github.quillbox.FakePortal"), method);
        call.setArguments(arguments);
        return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
    }

    bool ready = false;

private:
    QString m_log;
    QProcess m_process;
};

// One run of the program in a Wayland session through XWayland: its settings file, the input
// platform typing with the portal's keyboard, and what it asks of the desktop at start.
struct Run {
    explicit Run(const QString& settingsFile) : settingsFile(settingsFile)
    {
        auto fakeX11 = std::make_unique<FakeInputPlatform>();
        fakeX11->seesEveryWindow = false;
        x11 = fakeX11.get();
        auto portalKeyboard = std::make_unique<PortalKeyboard>(QDBusConnection::sessionBus());
        keyboard = portalKeyboard.get();
        input = std::make_unique<WaylandInputPlatform>(std::move(fakeX11), std::move(portalKeyboard));
        texts.ApplyLanguage();
        if (QFile::exists(settingsFile))
            ReadSettings(settings, texts, reporter, settingsFile);
        portal = std::make_unique<DesktopPortal>(
            QDBusConnection::sessionBus(), &context,
            DesktopPortal::Parts{
                *input, keyboard, settings, reporter, true, QStringLiteral("x11:1a00007"),
                [this] { WriteSettings(this->settings, texts, reporter, this->settingsFile, {}); },
                [this] { ++entriesStarted; }});
        portal->start();
    }
    bool said(Notice notice) const { return reporter.info.lines().contains(reporter.notice(notice)); }
    QString savedToken() const
    {
        Settings saved;
        TextTables ignored;
        Reporter quiet(const_cast<FakeMessageBoxService&>(boxes), ignored);
        ReadSettings(saved, ignored, quiet, settingsFile);
        return saved.PastePermissionToken;
    }

    QString settingsFile;
    FakeMessageBoxService boxes;
    TextTables texts;
    Reporter reporter{boxes, texts};
    Settings settings;
    FakeInputPlatform* x11 = nullptr;
    PortalKeyboard* keyboard = nullptr;
    std::unique_ptr<WaylandInputPlatform> input;
    QObject context;
    std::unique_ptr<DesktopPortal> portal;
    int entriesStarted = 0;
};

const QStringList ShiftInsert{
    QStringLiteral("key %1 1").arg(XKB_KEY_Shift_L), QStringLiteral("key %1 1").arg(XKB_KEY_Insert),
    QStringLiteral("key %1 0").arg(XKB_KEY_Insert), QStringLiteral("key %1 0").arg(XKB_KEY_Shift_L)};

// A settings file as an earlier run left it, with a token for the paste keys' permission.
void writeSettingsWithToken(const QString& path, const QString& token)
{
    Settings earlier;
    earlier.PastePermissionToken = token;
    TextTables texts;
    FakeMessageBoxService boxes;
    Reporter reporter(boxes, texts);
    QFile::remove(path);
    QVERIFY(WriteSettings(earlier, texts, reporter, path, {}));
}

QStringList keyCalls(const QStringList& calls)
{
    return calls.filter(QRegularExpression(QStringLiteral("^key")));
}

} // namespace

class TestPortal : public QObject {
    Q_OBJECT

private slots:
    void permissionAskedOnceThenKeptByItsToken();
    void refusedPermissionLeavesTheSnippetOnTheClipboard();
    void noPortal();
    void shortcutStartsTheEntry();
    void appIdOfControlGroups_data();
    void appIdOfControlGroups();
    void desktopThatKeepsNoPermission_data();
    void desktopThatKeepsNoPermission();

private:
    QTemporaryDir m_dir;
};

void TestPortal::permissionAskedOnceThenKeptByItsToken()
{
    const QString settingsFile = m_dir.filePath(QStringLiteral("kept.txt"));
    {
        FakePortal desktop(m_dir.filePath(QStringLiteral("first.log")),
                           {QStringLiteral("--token-prefix"), QStringLiteral("first-")});
        QVERIFY(desktop.ready);
        Run first(settingsFile);
        // Until the desktop has answered, the paste keys are XWayland's.
        QCOMPARE(first.input->pasteWay(), PasteWay::X11Keys);
        QTRY_VERIFY(first.said(Notice::WaylandPastesThroughPortal));
        QVERIFY(desktop.calls().contains(
            QStringLiteral("RemoteDesktop.SelectDevices types=1 persist_mode=2 restore_token=")));
        QCOMPARE(first.savedToken(), QStringLiteral("first-1"));

        QCOMPARE(first.input->pasteWay(), PasteWay::RemoteDesktop);
        first.input->sendPasteKeys();
        QTRY_COMPARE(keyCalls(desktop.calls()), ShiftInsert);
        QVERIFY(first.x11->calls.isEmpty());

        // The user stops it in the desktop's indicator: said once, and the X11 paste keys remain.
        QVERIFY(desktop.control(QStringLiteral("EndRemoteDesktop")));
        QTRY_VERIFY(first.said(Notice::PastePermissionEnded));
        QCOMPARE(first.input->pasteWay(), PasteWay::X11Keys);
        first.input->sendPasteKeys();
        QCOMPARE(first.x11->calls, QStringList{QStringLiteral("paste keys")});
    }
    // The next run hands the kept token back, so the desktop need not ask, and keeps the new one.
    FakePortal desktop(m_dir.filePath(QStringLiteral("second.log")),
                       {QStringLiteral("--token-prefix"), QStringLiteral("second-")});
    QVERIFY(desktop.ready);
    Run second(settingsFile);
    QTRY_VERIFY(second.said(Notice::WaylandPastesThroughPortal));
    QVERIFY(desktop.calls().contains(
        QStringLiteral("RemoteDesktop.SelectDevices types=1 persist_mode=2 restore_token=first-1")));
    QCOMPARE(second.savedToken(), QStringLiteral("second-1"));
}

void TestPortal::refusedPermissionLeavesTheSnippetOnTheClipboard()
{
    const QString settingsFile = m_dir.filePath(QStringLiteral("refused.txt"));
    writeSettingsWithToken(settingsFile, QStringLiteral("revoked-token"));

    FakePortal desktop(m_dir.filePath(QStringLiteral("refused.log")),
                       {QStringLiteral("--refuse"), QStringLiteral("--no-global-shortcuts")});
    QVERIFY(desktop.ready);
    Run run(settingsFile);
    QTRY_VERIFY(run.said(Notice::WaylandPastePermissionRefused));
    QVERIFY(
        run.reporter.notice(Notice::WaylandPastePermissionRefused).contains(QLatin1String("press Ctrl+V")));
    QVERIFY(desktop.calls().contains(QStringLiteral("RemoteDesktop.Start refused")));
    QCOMPARE(run.savedToken(), QString());

    // No keys go to the desktop: X11 programs still get XWayland's.
    QCOMPARE(run.input->pasteWay(), PasteWay::X11Keys);
    run.input->sendPasteKeys();
    QCOMPARE(run.x11->calls, QStringList{QStringLiteral("paste keys")});
    QTest::qWait(100);
    QVERIFY(keyCalls(desktop.calls()).isEmpty());
    // A desktop without global shortcuts: nothing is said of them, the binding is the user's.
    QVERIFY(run.reporter.info.lines().filter(QStringLiteral("Start snippet entry")).isEmpty());
}

// A desktop without the portal (or a session bus without one): the X11 paste keys, the line that
// says so, and an earlier token kept for a session that has it again.
void TestPortal::noPortal()
{
    const QString settingsFile = m_dir.filePath(QStringLiteral("none.txt"));
    writeSettingsWithToken(settingsFile, QStringLiteral("from-another-session"));
    const QDateTime written = QFileInfo(settingsFile).lastModified();
    Run run(settingsFile);
    QTRY_VERIFY(run.said(Notice::WaylandPastesIntoX11Only));
    QCOMPARE(run.keyboard->state(), PortalKeyboard::State::Unavailable);
    QCOMPARE(run.savedToken(), QStringLiteral("from-another-session"));
    QCOMPARE(QFileInfo(settingsFile).lastModified(), written);
}

void TestPortal::shortcutStartsTheEntry()
{
    FakePortal desktop(m_dir.filePath(QStringLiteral("shortcut.log")));
    QVERIFY(desktop.ready);
    Run run(m_dir.filePath(QStringLiteral("shortcut.txt")));
    QTRY_VERIFY(run.reporter.info.lines().contains(
        run.reporter.notice(Notice::EntryShortcutBound).arg(QStringLiteral("Ctrl+Alt+E"))));
    QVERIFY(desktop.calls().contains(
        QStringLiteral("GlobalShortcuts.BindShortcuts start-entry=Start snippet entry")));
    QVERIFY(desktop.control(QStringLiteral("Activate"), {QStringLiteral("start-entry")}));
    QTRY_COMPARE(run.entriesStarted, 1);
    QVERIFY(desktop.control(QStringLiteral("Activate"), {QStringLiteral("start-entry")}));
    QTRY_COMPARE(run.entriesStarted, 2);
}

// GNOME 43 and KDE Plasma 5.27 hand out no token: the line says whether the desktop asked (its
// answer took as long as a person takes) or granted at once; nothing is written for the next start.
// A desktop whose BindShortcuts binds nothing gets no claim of a shortcut, but the way to bind one.
void TestPortal::desktopThatKeepsNoPermission_data()
{
    QTest::addColumn<QStringList>("desktopOptions");
    QTest::addColumn<Notice>("permissionLine");
    QTest::addColumn<Notice>("shortcutLine");
    QTest::newRow("asks, offers no shortcuts")
        << QStringList{QStringLiteral("--no-tokens"), QStringLiteral("--ask-ms"),
                       QString::number(PortalKeyboard::AtOnceMilliseconds + 300),
                       QStringLiteral("--no-global-shortcuts")}
        << Notice::PastePermissionAskedEachStart << Notice::EntryShortcutNotBound;
    QTest::newRow("grants at once, binds nothing")
        << QStringList{QStringLiteral("--no-tokens"), QStringLiteral("--bind-nothing")}
        << Notice::PastePermissionWithoutAsking << Notice::EntryShortcutNotBound;
}

void TestPortal::desktopThatKeepsNoPermission()
{
    QFETCH(QStringList, desktopOptions);
    QFETCH(Notice, permissionLine);
    QFETCH(Notice, shortcutLine);
    const QString settingsFile = m_dir.filePath(QStringLiteral("no-token.txt"));
    QFile::remove(settingsFile);
    FakePortal desktop(m_dir.filePath(QStringLiteral("no-token.log")), desktopOptions);
    QVERIFY(desktop.ready);
    Run run(settingsFile);
    QTRY_VERIFY_WITH_TIMEOUT(run.said(Notice::WaylandPastesThroughPortal), 10000);
    QTRY_VERIFY(run.said(permissionLine));
    QCOMPARE(run.input->pasteWay(), PasteWay::RemoteDesktop);
    QCOMPARE(run.savedToken(), QString());
    const bool shortcutsOffered = !desktopOptions.contains(QStringLiteral("--no-global-shortcuts"));
    if (shortcutsOffered)
        QTRY_VERIFY(run.said(shortcutLine));
    else
        QVERIFY(!run.said(shortcutLine)); // a desktop without the interface: nothing to say
    // A shortcut is never named bound, nor said to be offered, when the desktop bound none.
    QVERIFY(run.reporter.info.lines().filter(QStringLiteral("Start snippet entry")).isEmpty());
}

// What a portal before the registry takes for the program's id: the unit it runs in, as the
// desktops name the units of the programs they launch.
void TestPortal::appIdOfControlGroups_data()
{
    QTest::addColumn<QByteArray>("cgroup");
    QTest::addColumn<QString>("appId");
    const QByteArray user = "0::/user.slice/user-1000.slice/user@1000.service/";
    const QString id = QStringLiteral("io.github.quillbox.Quillbox");
    QTest::newRow("own scope") << user + "app.slice/app-io.github.quillbox.Quillbox-4242.scope\n" << id;
    QTest::newRow("launched by GNOME") << user + "app.slice/app-gnome-io.github.quillbox.Quillbox-77.scope\n"
                                       << id;
    QTest::newRow("launched as a service")
        << user + "app.slice/app-io.github.quillbox.Quillbox@a1b2.service\n"
        << id;
    QTest::newRow("autostarted") << user + "app.slice/app-io.github.quillbox.Quillbox-autostart.service\n"
                                 << id;
    QTest::newRow("another program's") << user + "app.slice/app-org.gnome.Terminal-5.scope\n"
                                       << QStringLiteral("org.gnome.Terminal");
    QTest::newRow("a terminal's scope") << user + "app.slice/vte-spawn-0d9c.scope\n" << QString();
    QTest::newRow("an id without two dots") << user + "app.slice/app-quillbox-12.scope\n" << QString();
    QTest::newRow("no unit") << QByteArray("0::/\n") << QString();
    QTest::newRow("systemd's own hierarchy only")
        << QByteArray("1:name=systemd:/user.slice/user-1000.slice/user@1000.service/app.slice/"
                      "app-io.github.quillbox.Quillbox-9.scope\n")
        << id;
    // Both hierarchies (systemd's hybrid mode): the unified one is read, as the portal reads it.
    QTest::newRow("hybrid, unit only in systemd's own hierarchy")
        << QByteArray("9:name=systemd:/user.slice/user-1000.slice/user@1000.service/app.slice/"
                      "app-io.github.quillbox.Quillbox-9.scope\n0::/\n")
        << QString();
    QTest::newRow("nothing readable") << QByteArray() << QString();
}

void TestPortal::appIdOfControlGroups()
{
    QFETCH(QByteArray, cgroup);
    QFETCH(QString, appId);
    QCOMPARE(portal::appIdOfControlGroups(cgroup), appId);
}

QTEST_MAIN(TestPortal)
#include "test_portal.moc"
