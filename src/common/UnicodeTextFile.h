#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Result of a file operation: ok, or the system's error number of the step that failed.
struct FileResult {
    bool ok = true;
    int error = 0; // errno: 2 when the file does not exist, 13 when access is denied
    static FileResult failure(int errorNumber) { return {false, errorNumber}; }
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

// The whole file's bytes; on failure the errno of the open or read.
FileResult readWholeFile(const QString& path, QByteArray& bytes);

// Replaces the file safely: writes a new file beside it, flushes it to disk and renames it
// over the old one. Any failure (open, write, flush, rename) leaves the old file untouched
// and answers the errno of the step that failed.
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
