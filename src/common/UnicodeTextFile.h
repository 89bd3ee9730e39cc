#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// Result of a file operation: ok, or the system's error number of the step that failed.
struct FileResult {
    bool ok = true;
    int error = 0; // errno: 2 when the file does not exist, 13 when access is denied
    // A replace that put the new file in place but could not flush its folder: the file is
    // saved, though a power loss soon after might still bring the old one back. 0 when flushed.
    int folderSyncError = 0;
    // A replace that had to write over the old file in place: where the copy of the old file
    // was kept first, also when the write then failed. Empty for the usual replace.
    QString inPlaceCopy;
    static FileResult failure(int errorNumber) { return {false, errorNumber, 0, {}}; }
};

struct TextFileRead {
    FileResult result;
    QString text; // decoded, line ends untouched
};

// How the bytes of a text file are read.
enum class TextEncoding { Utf16LE, Utf16BE, Utf8, Windows1252 };

// The encoding a byte-order mark at the start names (FF FE UTF-16LE, FE FF UTF-16BE,
// EF BB BF UTF-8) and the mark's length; markBytes 0 when there is none.
TextEncoding encodingByMark(QByteArrayView head, qsizetype& markBytes);

// How many bytes of a file without a mark are looked at for NUL bytes: text written as
// UTF-16 has one in every ASCII character, text in an 8-bit encoding or UTF-8 has none.
constexpr qsizetype Utf16SniffBytes = 4096;

// Without a mark: UTF-16LE when the first bytes hold a NUL; otherwise UTF-8 when all of the
// file is valid UTF-8, else the legacy 8-bit encoding (Windows-1252), so a stray Latin-1
// byte never turns a whole file into UTF-16 garbage.
bool looksLikeUtf16(QByteArrayView head);

// Windows-1252 bytes as text, one character per byte (the five bytes the code page leaves
// undefined become the control character of their number, as browsers read them).
void appendWindows1252(QString& text, QByteArrayView bytes);

// Decodes a whole file's bytes by the rules above. The mark is not text. An odd trailing byte
// of UTF-16 is dropped; unpaired surrogates and NUL characters are kept as they are.
QString decodeUnicodeText(const QByteArray& bytes);

// FF FE, then the text as UTF-16LE with every LF written as CR LF (a CR stays as it is).
QByteArray encodeUnicodeText(const QString& text);

// What identifies one version of a file on disk: a save by rename gives a new inode, a write in
// place a new change time. Two stamps of a file that was not written are equal.
struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    friend bool operator==(const FileStamp& a, const FileStamp& b)
    {
        return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
               a.modifiedNs == b.modifiedNs && a.changedNs == b.changedNs;
    }
    friend bool operator!=(const FileStamp& a, const FileStamp& b) { return !(a == b); }
};
// The stamp of the file a path names (links followed); exists false when there is none.
FileStamp fileStampOf(const QString& path);
// The stamp of an open file.
FileStamp fileStampOf(int fd);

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
// A writable file in a folder that takes no new file is written in place instead, after a copy
// of the old file was kept in the user's cache folder (inPlaceCopy names it; no copy, no write).
FileResult replaceFileSafely(const QString& path, const QByteArray& bytes);

// Takes the next piece of a file's bytes; answers false once writing has failed (the
// producer may stop early then, the failure is reported by the replace).
using BytePieceWriter = std::function<bool(const char* data, qsizetype size)>;

// replaceFileSafely for bytes made piece by piece, so a large file never needs a full copy
// in memory: produce is called once and hands every piece, in order, to the writer it gets.
// Same safety and the same error numbers as replaceFileSafely.
FileResult replaceFileSafelyPiecewise(const QString& path,
                                      const std::function<void(const BytePieceWriter&)>& produce);

// Copies a file's bytes as they are to a new or replaced file, safely (as replaceFileSafely);
// the error of the read or of the write when it fails. Nothing of the copy is left then.
FileResult copyFileSafely(const QString& from, const QString& to);

// Where copies of files written in place are kept: $XDG_CACHE_HOME/quillbox/saved-in-place,
// or ~/.cache/quillbox/saved-in-place.
QString inPlaceCopyFolder();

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
