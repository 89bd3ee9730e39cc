#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

// One running copy per application folder: two copies in one folder would save over each other's
// snippet sets and settings. The first copy holds a lock file and listens on a local socket, both
// named after the folder; a later start in the same folder asks the first to come to the front and
// ends. A lock left by a copy that crashed names a process that is gone, so it never blocks a start.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        First,      // this copy holds the folder (or no lock could be made there: it runs unguarded)
        HandedOver, // another copy holds the folder and was asked to come to the front
        Refused,    // another copy holds the folder but did not answer; `message()` says so
    };

    explicit SingleInstance(QString appFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or hands the start to the copy that holds it (waiting up to `waitMs` for it
    // to answer, as it may itself still be starting).
    Claim claim(int waitMs = 5000);
    // After `claim()` answered First: listens for later starts; each one emits raiseRequested.
    // Needs the application's event loop; answers false when the socket could not be opened
    // (the copy then runs on, it only cannot be raised).
    bool listen();
    QString message() const { return m_message; }

    // Where the lock file and the socket of a folder live: the user's runtime folder
    // (XDG_RUNTIME_DIR, else the temporary folder), named after the folder's canonical path.
    static QString lockFilePath(const QString& appFolder);
    static QString socketPath(const QString& appFolder);

signals:
    void raiseRequested();

private:
    static QString baseName(const QString& appFolder);
    void acceptStarts();

    QString m_folder;
    QString m_message;
    std::unique_ptr<QLockFile> m_lock;
    int m_listener = -1; // a plain Unix socket: Qt's own would load the network module at start
    QString m_listening; // the socket's path while listening
};
