#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Result of a file operation: ok, or the system's error number of the step that failed.
struct FileResult {
    bool ok = true;
    int error = 0; // errno: 2 when the file does not exist, 13 when access is denied
    // A replace that put the new file in place but could not flush its folder: the file is
    // saved, though a power loss soon after might still bring the old one back. 0 when flushed.
    int folderSyncError = 0;
    static FileResult failure(int errorNumber) { return {false, errorNumber, 0}; }
};

struct TextFileRead {
    FileResult result;
    QString text; // decoded, line ends untouched
};

// Decodes file bytes by their byte-order mark: FF FE is UTF-16LE, EF BB BF is UTF-8,
// anything else is UTF-16LE. The mark is not text. An odd trailing byte is dropped;
// unpaired surrogates and NUL characters are kept as they are.
QString decodeUnicodeText(const QByteArray& bytes);

// FF FE, then the text as UTF-16LE with every LF written as CR LF (a CR stays as it is).
QByteArray encodeUnicodeText(const QString& text);

// Opens a file for reading without ever waiting: anything but a regular file is refused,
// a folder with EISDIR, a FIFO, device or socket with ENXIO (a FIFO is opened without
// blocking and closed again, so no writer is needed). Answers the descriptor, to be closed
// by the caller, or -1 with the errno in error. Every reader of the program opens this way.
int openRegularFileForReading(const QString& path, int& error);

// The whole file's bytes; on failure the errno of the open or read.
FileResult readWholeFile(const QString& path, QByteArray& bytes);

// Replaces the file safely: writes "<file>.new~" beside it (created exclusively, after a
// leftover of that name is removed; a link there is never followed), flushes it, gives it
// the old file's mode and, where the process may, its owner, renames it over the old file
// and flushes the folder (a folder that cannot be flushed leaves the save done, with
// folderSyncError set). A symbolic link is followed to its target, which is replaced
// there, and the link stays. A failure leaves the old file untouched and answers the errno
// of the step that failed; a read-only file is not written (EACCES).
// A writable file in a folder that takes no new file is written in place instead.
FileResult replaceFileSafely(const QString& path, const QByteArray& bytes);

// Takes the next piece of a file's bytes; answers false once writing has failed (the
// producer may stop early then, the failure is reported by the replace).
using BytePieceWriter = std::function<bool(const char* data, qsizetype size)>;

// replaceFileSafely for bytes made piece by piece, so a large file never needs a full copy
// in memory: produce is called once and hands every piece, in order, to the writer it gets.
// Same safety and the same error numbers as replaceFileSafely.
FileResult replaceFileSafelyPiecewise(const QString& path,
                                      const std::function<void(const BytePieceWriter&)>& produce);

inline TextFileRead readUnicodeTextFile(const QString& path)
{
    QByteArray bytes;
    TextFileRead read;
    read.result = readWholeFile(path, bytes);
    if (read.result.ok)
        read.text = decodeUnicodeText(bytes);
    return read;
}

inline FileResult writeUnicodeTextFile(const QString& path, const QString& text)
{
    return replaceFileSafely(path, encodeUnicodeText(text));
}
