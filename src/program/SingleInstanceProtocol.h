#pragma once

// What a later start and the first copy of a folder say to each other, the same over Linux's Unix
// socket (SingleInstancePosix.cpp) and Windows' named pipe (SingleInstanceWindows.cpp).

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

namespace single_instance {

inline const QByteArray RaiseRequest = "raise\n";
inline const QByteArray RaiseAnswer = "raised\n";
inline const QByteArray EntryRequest = "entry\n";
inline const QByteArray EntryAnswer = "entry started\n";
// Asks a copy for its folder; the answer is the folder's path, percent-encoded UTF-8, on one line.
inline const QByteArray FolderRequest = "folder\n";
// No request is longer: a start that sends more without a line end is not one of ours.
constexpr qsizetype LongestRequest = 16;

// How long a lock file may stand unreadable: its copy writes it right after creating it.
constexpr qint64 LockBeingWrittenMs = 1000;

// One request to the copy listening at `address` (a socket's path, a pipe's name): its answer, a
// line of at most `longest` bytes (empty when none came). Each system's own.
QByteArray exchange(const QString& address, const QByteArray& request, const QDeadlineTimer& deadline,
                    qsizetype longest = 64);

// One request to the copy listening at `address`: true when it gave the expected answer.
inline bool ask(const QString& address, const QByteArray& request, const QByteArray& expected,
                const QDeadlineTimer& deadline)
{
    return !address.isEmpty() && exchange(address, request, deadline) == expected;
}

} // namespace single_instance
