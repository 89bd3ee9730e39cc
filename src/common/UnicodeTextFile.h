#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

// Result of a file operation: ok, or the system's error number of the step that failed.
struct FileResult {
    bool ok = true;
    int error = 0; // errno: 2 when the file does not exist, 13 when access is denied
    // A replace that put the new file in place but could not flush its folder: the file is
    // saved, though a power loss soon after might still bring the old one back. 0 when flushed.
    int folderSyncError = 0;
    // A replace that had to write over the old file in place and failed half-way: where the
    // whole previous version is kept. Empty otherwise.
    QString inPlaceCopy;
    // A replace that completed by writing over the old file in place.
    bool savedInPlace = false;
    static FileResult failure(int errorNumber) { return {false, errorNumber, 0, {}, false}; }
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

// Without a mark: UTF-16LE when the first bytes hold a NUL; otherwise UTF-8, where a byte that
// is no part of a valid UTF-8 sequence is read as Windows-1252 (a stray Latin-1 byte in a UTF-8
// file costs that one character, never the file's umlauts); a file without a single valid
// multi-byte sequence but with such bytes is Windows-1252 throughout.
bool looksLikeUtf16(QByteArrayView head);

// What decoding bytes as UTF-8 met.
struct Utf8Scan {
    bool strayBytes = false; // a byte of no valid sequence, taken as Windows-1252
    bool multiByte = false;  // a valid sequence of two bytes or more
    // Whether the bytes are Windows-1252 text rather than UTF-8: stray bytes and not one
    // valid multi-byte sequence.
    bool windows1252() const { return strayBytes && !multiByte; }
};

// Appends the bytes decoded as UTF-8 (overlong forms, surrogates and code points past
// U+10FFFF are not valid), each byte of no valid sequence as its Windows-1252 character.
// A sequence cut off at the end counts as stray bytes: hand over whole sequences only.
void appendUtf8OrWindows1252(QString& text, QByteArrayView bytes, Utf8Scan& scan);

// How a text file's bytes are laid out, so a file is written back the way it came in.
struct TextFileFormat {
    TextEncoding encoding = TextEncoding::Utf16LE;
    bool mark = true; // a byte-order mark at the start
    bool crlf = true; // CR LF line ends, else LF
    friend bool operator==(const TextFileFormat& a, const TextFileFormat& b)
    {
        return a.encoding == b.encoding && a.mark == b.mark && a.crlf == b.crlf;
    }
    friend bool operator!=(const TextFileFormat& a, const TextFileFormat& b) { return !(a == b); }
};

// The one character of Windows-1252 for the text's character, or -1 when it has none.
int windows1252Byte(QChar c);

// Windows-1252 bytes as text, one character per byte (the five bytes the code page leaves
// undefined become the control character of their number, as browsers read them).
void appendWindows1252(QString& text, QByteArrayView bytes);

// Decodes a whole file's bytes by the rules above (a file with the UTF-8 mark reads its stray
// bytes as Windows-1252 too). The mark is not text. An odd trailing byte of UTF-16 is dropped;
// unpaired surrogates and NUL characters are kept as they are.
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
// of the old file was kept in the user's cache folder (no copy, no write); the copy goes once the
// write has completed (savedInPlace), and stays when it failed (inPlaceCopy names it) or the
// program ended during it: keptInPlaceVersions finds it then.
// On Windows (UnicodeTextFileWindows.cpp) the new file is flushed and moved over the old one with
// write-through, keeping its hidden and archive attributes; a file another program holds open is
// tried again for about 300 ms, then fails with EBUSY or EACCES, the old file whole and no new
// one left. Paths of any length and script go through the wide-character calls. Links are
// followed as on Linux.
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
// or ~/.cache/quillbox/saved-in-place; on Windows %LOCALAPPDATA%\quillbox\saved-in-place.
QString inPlaceCopyFolder();

// The previous version of a file whose save in place did not complete.
struct KeptInPlaceVersion {
    QString file;     // the file saved in place (links followed)
    QString keptCopy; // its whole previous version
    QDateTime saved;  // when that version had been saved
};
// Every file whose save in place did not complete (the program ended during it, or the write
// failed), with its kept version. Removes what a save that was cut short left of no use, once it
// has stood untouched for five minutes (younger, it may be another copy's save in progress): a
// copy made half-way, and the note of a save that completed.
QList<KeptInPlaceVersion> keptInPlaceVersions();
// Puts the kept version back in place of the file, safely; the kept version goes once it is back.
FileResult restoreKeptVersion(const KeptInPlaceVersion& version);
// Removes the kept version: the file stays as it is.
void dropKeptVersion(const KeptInPlaceVersion& version);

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
