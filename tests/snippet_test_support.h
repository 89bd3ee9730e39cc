#pragma once

#include "snippets/SnippetSet.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <future>
#include <thread>
#ifdef _WIN32
#include "common/SystemFiles.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Fixtures for the snippet tests: bytes built by hand, independent of the program's writer.

// Entries stem1, stem2, ... stemN: every slot's text different, and each set's different by its stem.
inline QStringList numberedEntries(const QString& stem, int count = SlotCount)
{
    QStringList entries;
    for (int n = 1; n <= count; ++n)
        entries << stem + QString::number(n);
    return entries;
}

// The snippet folder of a program in a folder of its own (a FakeProgram), ending in a separator,
// in the system's spelling as the program keeps it.
template <typename Program> QString snippetFolder(const Program& program)
{
    return QDir::toNativeSeparators(program.dir.path() + QStringLiteral("/_SnippetFiles/"));
}

// UTF-16LE bytes of the text, low byte first, without a byte-order mark.
inline QByteArray utf16le(const QString& text)
{
    QByteArray out;
    out.reserve(2 * text.size());
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

inline QByteArray utf16Mark()
{
    return QByteArray("\xFF\xFE", 2);
}

// A file as the program writes it: the mark, then "#NN: " + text + CR LF per entry, with
// every LF inside a text written as CR LF.
inline QByteArray snippetFileFixture(const QStringList& entries)
{
    QString text;
    for (int i = 0; i < entries.size(); ++i) {
        QString entry = entries.at(i);
        entry.replace(QLatin1String("\n"), QLatin1String("\r\n"));
        text += QStringLiteral("#%1: ").arg(i + 1, 2, 10, QLatin1Char('0')) + entry + QLatin1String("\r\n");
    }
    return utf16Mark() + utf16le(text);
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

#ifdef _WIN32
// While alive, the file is open as another program may hold it: an editor's lock that lets others
// only read it (FILE_SHARE_READ), or a backup that lets no one at all (0). What denies a read or a
// replace on Windows, as permission bits do on Linux.
class HeldFile {
public:
    HeldFile(const QString& path, DWORD share)
        : m_handle(::CreateFileW(windowsPath(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldFile()
    {
        if (ok())
            ::CloseHandle(m_handle);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool ok() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};
#endif

// Permission bits, users and FIFOs: Linux only.
#ifndef _WIN32
// While alive, file access is checked as an unprivileged user: a process running as root
// takes the effective ids of "nobody" (permission bits mean nothing to root), any other
// process stays as it is. ok() is false when the ids could not be taken.
class UnprivilegedScope {
public:
    UnprivilegedScope()
    {
        if (::geteuid() != 0)
            return;
        m_wasRoot = true;
        m_ok = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
        if (!m_ok)
            restore();
    }
    ~UnprivilegedScope() { restore(); }
    UnprivilegedScope(const UnprivilegedScope&) = delete;
    UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;
    bool ok() const { return m_ok; }

private:
    void restore()
    {
        if (!m_wasRoot)
            return;
        // The real ids are still root's, so the effective ones can be taken back.
        if (::seteuid(0) == 0)
            m_ok = ::setegid(0) == 0 && m_ok;
    }
    bool m_wasRoot = false;
    bool m_ok = true;
};

// Runs work on a thread of its own and answers whether it finished, rather than hanging the
// test for good when it waits on the FIFO: after a grace far beyond any honest read it opens
// the FIFO's writing end, which releases a reader waiting in open, and answers false.
inline bool finishesWithoutWaitingOn(const QString& fifo, const std::function<void()>& work)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread worker([&] {
        work();
        done.set_value();
    });
    const bool inTime = finished.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!inTime) {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    worker.join();
    return inTime;
}

inline bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}
#endif
