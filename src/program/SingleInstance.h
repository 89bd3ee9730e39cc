#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLocalServer;
class QLocalSocket;
class QSocketNotifier;
class QTimer;

// One running copy per application folder: two copies in one folder would save over each other's
// snippet sets and settings. The first copy holds a lock file and listens on a local socket, both
// named after the folder in a folder only this user may enter; a later start in the same folder
// asks the first to come to the front and ends. A lock that names no live copy of the program (a
// crash's leftover, an empty or damaged file) never blocks a start.
// On Linux the socket is a plain Unix socket in that folder (SingleInstancePosix.cpp); on Windows
// it is a named pipe through Qt's QLocalServer, open to this user only (SingleInstanceWindows.cpp).
// The requests, the answers and the limits are the same (SingleInstance.cpp).
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        First,      // this copy holds the folder (or no lock could be made there: it runs unguarded)
        HandedOver, // another copy holds the folder and was asked to come to the front
        Refused,    // another copy holds the folder but did not answer; `message()` says so
    };

    // How many starts are served at once; more are turned away at once.
    static constexpr int MaxClients = 4;
    // How long a start may take to say what it wants before it is dropped.
    static constexpr int ClientTimeoutMs = 3000;

    explicit SingleInstance(QString appFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or hands the start to the copy that holds it (waiting up to `waitMs` for it
    // to answer, as it may itself still be starting).
    Claim claim(int waitMs = 5000);
    // Asks the copy running in the folder to start a snippet entry, as a tap of AltGr does; false
    // when none runs there or it did not answer within `waitMs`.
    static bool requestEntry(const QString& appFolder, int waitMs = 2000);
    // The folders of this user's copies that run now (each asked; a crash's leftover is none),
    // within `waitMs` in all.
    static QStringList runningFolders(int waitMs = 2000);

    // After `claim()` answered First: listens for later starts; each one emits raiseRequested,
    // and each `requestEntry` entryRequested.
    // Needs the application's event loop; answers false when the socket could not be opened
    // (the copy then runs on, it only cannot be raised).
    bool listen(int clientTimeoutMs = ClientTimeoutMs);
    QString message() const { return m_message; }
    // Starts being served now (connected, not yet answered and closed).
    int clientCount() const { return int(m_clients.size()); }

    // Where the lock file and the socket of a folder live: the user's runtime folder
    // (XDG_RUNTIME_DIR; else a folder of this user's with no access for others, see
    // PrivateRuntimeFolder), named after the folder's canonical path. On Windows the lock lives in
    // PrivateRuntimeFolder and socketPath is the name of the folder's pipe, named after this user
    // and the folder's canonical path regardless of case.
    static QString lockFilePath(const QString& appFolder);
    static QString socketPath(const QString& appFolder);
    // The folder without XDG_RUNTIME_DIR: "runtime-<user>" in the temporary folder, as Qt names
    // it, if it is (or can be made) a folder of this user's that nobody else may enter; otherwise
    // one below the user's home. Empty when neither can be had. On Windows: "quillbox/runtime" in the
    // user's local application data (LOCALAPPDATA), which only the user may enter.
    static QString PrivateRuntimeFolder();

signals:
    void raiseRequested();
    void entryRequested();

private:
    static QString baseName(const QString& appFolder);
    bool lockIsStale() const;
    void acceptStarts();

    QString m_folder;
    QString m_message;
    std::unique_ptr<QLockFile> m_lock;
    int m_clientTimeoutMs = ClientTimeoutMs;
#ifdef _WIN32
    struct Client {
        QLocalSocket* socket;
        QTimer* timer;
        QByteArray received;
    };
    void readClient(QLocalSocket* socket);
    void dropClient(QLocalSocket* socket);

    QLocalServer* m_server = nullptr;
#else
    struct Client {
        int fd;
        QSocketNotifier* notifier;
        QTimer* timer;
        QByteArray received;
    };
    void readClient(int fd);
    void dropClient(int fd);

    int m_listener = -1; // a plain Unix socket: Qt's own would load the network module at start
    QSocketNotifier* m_listenerNotifier = nullptr;
    QTimer* m_acceptPause = nullptr; // while no descriptor is left for a new start
    QString m_listening;             // the socket's path while listening
#endif
    std::vector<Client> m_clients;
};
