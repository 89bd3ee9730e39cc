#include "common/UnicodeTextFile.h"

#include "common/FileNames.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

// The encodings and what is left of a save in place; reading and replacing files is the
// system's part, in UnicodeTextFilePosix.cpp and UnicodeTextFileWindows.cpp.

TextEncoding encodingByMark(QByteArrayView head, qsizetype& markBytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(head.data());
    const qsizetype size = head.size();
    markBytes = 0;
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        markBytes = 3;
        return TextEncoding::Utf8;
    }
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        markBytes = 2;
        return TextEncoding::Utf16LE;
    }
    if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
        markBytes = 2;
        return TextEncoding::Utf16BE;
    }
    return TextEncoding::Utf16LE;
}

bool looksLikeUtf16(QByteArrayView head)
{
    return head.first(qMin(head.size(), Utf16SniffBytes)).contains('\0');
}

namespace {

// 0x80 to 0x9F of Windows-1252; the rest of the code page is Latin-1.
constexpr char16_t Windows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t windows1252Char(unsigned char b)
{
    return (b >= 0x80 && b < 0xA0) ? Windows1252High[b - 0x80] : char16_t(b);
}

// The length of the valid UTF-8 sequence at data (1 for ASCII), or 0 when none starts there.
int utf8SequenceLength(const unsigned char* data, qsizetype left)
{
    const unsigned char b = data[0];
    if (b < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0)
            low = 0xA0; // overlong below
        else if (b == 0xED)
            high = 0x9F; // surrogates above
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F; // past U+10FFFF above
    } else {
        return 0;
    }
    if (left < length || data[1] < low || data[1] > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if ((data[i] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

} // namespace

void appendUtf8OrWindows1252(QString& text, QByteArrayView bytes, Utf8Scan& scan)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    const qsizetype start = text.size();
    text.resize(start + size); // a byte makes at most one UTF-16 unit
    char16_t* const first = reinterpret_cast<char16_t*>(text.data()) + start;
    char16_t* out = first;
    for (qsizetype i = 0; i < size;) {
        const unsigned char b = data[i];
        if (b < 0x80) {
            *out++ = b;
            ++i;
            continue;
        }
        const int length = utf8SequenceLength(data + i, size - i);
        if (length == 0) {
            scan.strayBytes = true;
            *out++ = windows1252Char(b);
            ++i;
            continue;
        }
        scan.multiByte = true;
        char32_t c = b & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k)
            c = (c << 6) | (data[i + k] & 0x3F);
        if (c >= 0x10000) {
            *out++ = QChar::highSurrogate(c);
            *out++ = QChar::lowSurrogate(c);
        } else {
            *out++ = char16_t(c);
        }
        i += length;
    }
    text.truncate(start + (out - first));
}

void appendWindows1252(QString& text, QByteArrayView bytes)
{
    const qsizetype start = text.size();
    text.resize(start + bytes.size());
    char16_t* out = reinterpret_cast<char16_t*>(text.data()) + start;
    for (const char c : bytes)
        *out++ = windows1252Char(static_cast<unsigned char>(c));
}

int windows1252Byte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i) {
        if (Windows1252High[i] == u)
            return 0x80 + i;
    }
    return -1;
}

QString decodeUnicodeText(const QByteArray& bytes)
{
    qsizetype start = 0;
    TextEncoding encoding = encodingByMark(bytes, start);
    const QByteArrayView body = QByteArrayView(bytes).sliced(start);
    if (encoding == TextEncoding::Utf8 || (start == 0 && !looksLikeUtf16(body))) {
        QString text;
        Utf8Scan scan;
        appendUtf8OrWindows1252(text, body, scan);
        if (start == 0 && scan.windows1252()) {
            text.clear();
            appendWindows1252(text, body);
        }
        return text;
    }

    const qsizetype units = body.size() / 2;
    QString text(units, Qt::Uninitialized);
    // Copy code units verbatim: no validation, so unpaired surrogates survive a round trip.
    auto* out = reinterpret_cast<char16_t*>(text.data());
    if (encoding == TextEncoding::Utf16BE)
        qFromBigEndian<char16_t>(body.data(), units, out);
    else
        qFromLittleEndian<char16_t>(body.data(), units, out);
    return text;
}

QByteArray encodeUnicodeText(const QString& text)
{
    const qsizetype lineFeeds = text.count(QLatin1Char('\n'));
    QByteArray out(2 + 2 * (text.size() + lineFeeds), Qt::Uninitialized);
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    *dst++ = 0xFF;
    *dst++ = 0xFE;
    const char16_t* src = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* end = src + text.size();
    while (src != end) {
        // Copy the run up to the next LF in one piece, then write CR LF for it.
        const char16_t* lf = src;
        while (lf != end && *lf != u'\n')
            ++lf;
        qToLittleEndian<char16_t>(src, lf - src, dst);
        dst += 2 * (lf - src);
        if (lf == end)
            break;
        *dst++ = '\r';
        *dst++ = 0;
        *dst++ = '\n';
        *dst++ = 0;
        src = lf + 1;
    }
    return out;
}

QList<KeptInPlaceVersion> keptInPlaceVersions()
{
    constexpr qint64 LeftoverSeconds = 300;
    QList<KeptInPlaceVersion> kept;
    const QDir folder(inPlaceCopyFolder());
    if (!folder.exists())
        return kept;
    // Another copy of the program (for another folder) may be saving right now: only what has
    // stood untouched for a while is a leftover.
    const QDateTime now = QDateTime::currentDateTime();
    const auto leftOver = [&](const QString& path) {
        return QFileInfo(path).lastModified().secsTo(now) > LeftoverSeconds;
    };
    // A copy that was being made when the program ended is no whole version: it goes.
    for (const QString& partial : folder.entryList({QStringLiteral("*.new~")}, QDir::Files | QDir::Hidden)) {
        if (leftOver(folder.filePath(partial)))
            QFile::remove(folder.filePath(partial));
    }
    for (const QString& name : folder.entryList({QStringLiteral("*.path")}, QDir::Files | QDir::Hidden)) {
        QString stem = folder.filePath(name);
        stem.chop(int(qstrlen(".path")));
        const QString copy = stem + QStringLiteral(".kept");
        QByteArray target;
        if (!readWholeFile(folder.filePath(name), target).ok)
            continue;
        if (!QFileInfo::exists(copy)) {
            // The save completed but ended before its name was removed, or the copy was cut short.
            if (leftOver(folder.filePath(name)))
                QFile::remove(folder.filePath(name));
            continue;
        }
        kept.append({fileNameFromNative(target), copy, QFileInfo(copy).lastModified()});
    }
    return kept;
}

FileResult restoreKeptVersion(const KeptInPlaceVersion& version)
{
    // The usual safe replace; in a folder that takes no new file it writes in place again, and
    // keeps this same version until that write has completed.
    const FileResult restored = copyFileSafely(version.keptCopy, version.file);
    if (restored.ok)
        dropKeptVersion(version);
    return restored;
}

void dropKeptVersion(const KeptInPlaceVersion& version)
{
    QString stem = version.keptCopy;
    stem.chop(int(qstrlen(".kept")));
    QFile::remove(version.keptCopy);
    QFile::remove(stem + QStringLiteral(".path"));
}

// The same on every system: one piece, written by the system's own safe replace.
FileResult replaceFileSafely(const QString& path, const QByteArray& bytes)
{
    return replaceFileSafelyPiecewise(
        path, [&bytes](const BytePieceWriter& write) { write(bytes.constData(), bytes.size()); });
}
