// One copy per folder: what a second start finds in the runtime folder (locks left by a crash,
// damaged or foreign), how the first copy serves the starts that knock, and where the lock and
// the socket live without XDG_RUNTIME_DIR. The leftover locks are tried on Windows too; its pipe
// and its runtime folder are test_windows_files' part.
#include "program/SingleInstance.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The sockets this process holds open.
int openSockets()
{
    int sockets = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget().contains(QLatin1String("socket:")) ||
            QFile::symLinkTarget(fds.filePath(fd)).startsWith(QLatin1String("socket:")))
            ++sockets;
    }
    return sockets;
}

// A start knocking at the socket: connected, saying nothing yet.
int knock(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the other side closed the connection within the time (reading gives end of file);
// what it said before goes to `said`.
bool closedByServer(int fd, int withinMs, QByteArray* said = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    while (clock.elapsed() < withinMs) {
        char c;
        const ssize_t n = ::recv(fd, &c, 1, 0);
        if (n == 0)
            return true;
        if (n > 0 && said)
            said->append(c);
        if (n < 0)
            QTest::qWait(10);
    }
    return false;
}

QString modeOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    return QString::number(st.st_mode & 0777, 8);
}

} // namespace
#endif

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void leftoverLocks_data();
    void leftoverLocks();
#ifndef _WIN32 // the Unix socket and the runtime folder's permissions
    void silentAndSurplusStartsAreDropped();
    void privateRuntimeFolder_data();
    void privateRuntimeFolder();
#endif

private:
    QTemporaryDir* m_runtime = nullptr;
    QTemporaryDir* m_app = nullptr;
};

void TestSingleInstance::init()
{
    m_runtime = new QTemporaryDir;
    m_app = new QTemporaryDir;
#ifdef _WIN32
    qputenv("LOCALAPPDATA", QDir::toNativeSeparators(m_runtime->path()).toUtf8());
#else
    qputenv("XDG_RUNTIME_DIR", m_runtime->path().toLocal8Bit());
#endif
}

void TestSingleInstance::cleanup()
{
    delete m_app;
    delete m_runtime;
}

void TestSingleInstance::leftoverLocks_data()
{
    // Of the lock file: %HOST% is this machine's name as a lock gives it, %PID% this test's process,
    // which is no copy of the program, unless the lock names it as %APP%, its own name.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("stale");
    QTest::newRow("empty") << QByteArray() << 10 << true;
    QTest::newRow("garbage") << QByteArray("\x01\xff garbage\nno pid here") << 10 << true;
    QTest::newRow("process gone") << QByteArray("999999\nquillbox\n%HOST%\n") << 10 << true;
    QTest::newRow("process gone, other host") << QByteArray("999999\nquillbox\nold-name\n") << 10 << true;
    QTest::newRow("live process of another program") << QByteArray("%PID%\nquillbox\n%HOST%\n") << 10 << true;
    // A copy that runs but does not answer: never taken over, not even where the host's name and the
    // computer's differ.
    QTest::newRow("live copy") << QByteArray("%PID%\n%APP%\n%HOST%\n") << 10 << false;
    // Written a moment ago: its copy may be writing it right now.
    QTest::newRow("empty, just made") << QByteArray() << 0 << false;
}

void TestSingleInstance::leftoverLocks()
{
    QFETCH(QByteArray, content);
    QFETCH(int, ageSeconds);
    QFETCH(bool, stale);
    const QString lock = SingleInstance::lockFilePath(m_app->path());
    QVERIFY(lock.startsWith(m_runtime->path()));
    QFile file(lock);
    QVERIFY(file.open(QIODevice::WriteOnly));
#ifdef _WIN32
    const QString host = qEnvironmentVariable("COMPUTERNAME"); // not always the host name there
#else
    const QString host = QSysInfo::machineHostName();
#endif
    file.write(content.replace("%HOST%", host.toUtf8())
                   .replace("%PID%", QByteArray::number(QCoreApplication::applicationPid()))
                   .replace("%APP%", QCoreApplication::applicationName().toUtf8()));
    // A file just written keeps the time of its writing.
    QVERIFY(file.flush());
    if (ageSeconds > 0)
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                 QFileDevice::FileModificationTime));
    file.close();

    SingleInstance instance(m_app->path());
    // A live copy would be asked, and waited for, until the time given runs out: a leftover is not.
    const SingleInstance::Claim claim = instance.claim(400);
    if (stale) {
        QCOMPARE(claim, SingleInstance::Claim::First);
        QVERIFY(instance.listen());
    } else {
        QCOMPARE(claim, SingleInstance::Claim::Refused);
    }
}

#ifndef _WIN32
void TestSingleInstance::silentAndSurplusStartsAreDropped()
{
    const int before = openSockets();
    {
        SingleInstance first(m_app->path());
        QCOMPARE(first.claim(), SingleInstance::Claim::First);
        QVERIFY(first.listen(300));
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        const QString socket = SingleInstance::socketPath(m_app->path());
        QCOMPARE(modeOf(socket), QStringLiteral("600"));

        // More silent starts than are served at once: the surplus is turned away at once.
        std::vector<int> silent;
        for (int i = 0; i < SingleInstance::MaxClients + 3; ++i)
            silent.push_back(knock(socket));
        QTRY_COMPARE(first.clientCount(), SingleInstance::MaxClients);
        int turnedAway = 0;
        for (int fd : silent)
            turnedAway += closedByServer(fd, 50) ? 1 : 0;
        QCOMPARE(turnedAway, 3);

        // The silent ones are dropped after their time, and a real start is served again.
        QTRY_COMPARE_WITH_TIMEOUT(first.clientCount(), 0, 2000);
        for (int fd : silent) {
            QVERIFY(closedByServer(fd, 100));
            ::close(fd);
        }
        const int fd = knock(socket);
        QVERIFY(fd >= 0);
        QCOMPARE(::send(fd, "raise\n", 6, MSG_NOSIGNAL), ssize_t(6));
        QTRY_COMPARE(raised.size(), 1);
        QByteArray answer;
        QVERIFY(closedByServer(fd, 2000, &answer));
        QCOMPARE(answer, QByteArray("raised\n"));
        ::close(fd);
        QTRY_COMPARE(first.clientCount(), 0);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Every socket of a start is closed again.
    QCOMPARE(openSockets(), before);
}

void TestSingleInstance::privateRuntimeFolder_data()
{
    QTest::addColumn<QString>("before"); // what stands at the temporary folder's name
    QTest::addColumn<bool>("inTemp");    // used (else the one in the home folder)
    QTest::newRow("nothing yet") << "" << true;
    QTest::newRow("ours, open to others") << "ours 755" << true;
    QTest::newRow("another user's") << "other 700" << false;
    QTest::newRow("a link to a folder of ours") << "link" << false;
    QTest::newRow("a file") << "file" << false;
}

void TestSingleInstance::privateRuntimeFolder()
{
    QFETCH(QString, before);
    QFETCH(bool, inTemp);
    if (before.startsWith(QLatin1String("other")) && ::getuid() != 0)
        QSKIP("making a folder of another user's needs root");
    QTemporaryDir temp;
    QTemporaryDir home;
    qunsetenv("XDG_RUNTIME_DIR");
    const QByteArray oldTemp = qgetenv("TMPDIR");
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    qputenv("HOME", home.path().toLocal8Bit());
    const auto restore = qScopeGuard([&] {
        qputenv("TMPDIR", oldTemp);
        qputenv("HOME", oldHome);
    });

    const passwd* user = ::getpwuid(::getuid());
    QVERIFY(user);
    const QString tempName = temp.path() + QStringLiteral("/runtime-") + QString::fromLocal8Bit(user->pw_name);
    const QByteArray native = QFile::encodeName(tempName);
    if (before.startsWith(QLatin1String("ours")) || before.startsWith(QLatin1String("other"))) {
        QCOMPARE(::mkdir(native.constData(), 0700), 0);
        QCOMPARE(::chmod(native.constData(), before.endsWith(QLatin1String("755")) ? 0755 : 0700), 0);
        if (before.startsWith(QLatin1String("other")))
            QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
    } else if (before == QLatin1String("link")) {
        QVERIFY(QDir().mkpath(temp.path() + QStringLiteral("/elsewhere")));
        QCOMPARE(::symlink(QFile::encodeName(temp.path() + QStringLiteral("/elsewhere")).constData(),
                           native.constData()),
                 0);
    } else if (before == QLatin1String("file")) {
        QFile file(tempName);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const QString folder = SingleInstance::PrivateRuntimeFolder();
    const QString expected = inTemp ? tempName : home.path() + QStringLiteral("/.cache/quillbox-runtime");
    QCOMPARE(folder, expected);
    QCOMPARE(modeOf(folder), QStringLiteral("700"));
    QVERIFY(SingleInstance::lockFilePath(m_app->path()).startsWith(folder + QLatin1Char('/')));

    // And a copy runs there as it would in the user's runtime folder.
    SingleInstance instance(m_app->path());
    QCOMPARE(instance.claim(), SingleInstance::Claim::First);
    QVERIFY(instance.listen());
}
#endif

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
