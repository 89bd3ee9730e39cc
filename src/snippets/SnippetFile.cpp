#include "snippets/SnippetFile.h"

#include "common/FileNames.h"
#include "common/FormatZeroPadded.h"
#include "snippets/SnippetSet.h"
#include "texts/Reporter.h"

#include <QFile>
#include <QLocale>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char16_t Cr = u'\r';
constexpr char16_t Lf = u'\n';
constexpr qsizetype PrefixLength = 5; // "#NN: "

const char16_t* findUnit(const char16_t* from, const char16_t* end, char16_t unit)
{
    const qsizetype at = QStringView(from, end - from).indexOf(QChar(unit));
    return at < 0 ? end : from + at;
}

// Builds the entries from decoded text handed over piece by piece, so a file never needs to
// stand in memory whole: each entry's text is copied once, straight into its slot's string.
// The rules: CR LF folds into LF (a lone CR stays), a line starting with "#" opens an entry
// whose first five characters are dropped, other lines continue the open entry after an LF,
// text before the first entry is dropped, and a finished entry loses its trailing LFs.
class EntryBuilder {
public:
    void feed(const char16_t* p, const char16_t* const end)
    {
        while (p != end) {
            if (m_pastLastSlot)
                return keepPastLastSlot(p, end);
            if (m_pendingCr) {
                // A CR closed the previous piece: with an LF it is a line end, alone it is text.
                m_pendingCr = false;
                if (*p == Lf) {
                    endLine(true);
                    ++p;
                    continue;
                }
                static const char16_t cr = Cr;
                take(&cr, 1);
            }
            if (m_atLineStart) {
                m_atLineStart = false;
                if (*p == u'#') {
                    openEntry();
                    if (m_pastLastSlot)
                        continue;
                }
            }
            const char16_t* lf = findUnit(p, end, Lf);
            const char16_t* runEnd = lf;
            // The CR of a CR LF pair belongs to the line end; at a piece's end it may yet be one.
            if (runEnd != p && runEnd[-1] == Cr) {
                --runEnd;
                m_pendingCr = lf == end;
            }
            take(p, runEnd - p);
            if (lf == end)
                return;
            endLine(runEnd != lf);
            p = lf + 1;
        }
    }

    // Whether anything but blanks and line ends came before the first entry (text of a file
    // that may hold no entry at all).
    bool sawTextBeforeEntries() const { return m_textBeforeEntries; }

    // Ends the text; answers the number of entry lines, also those past the last slot.
    qsizetype finish()
    {
        if (m_pendingCr) {
            m_pendingCr = false;
            static const char16_t cr = Cr;
            take(&cr, 1);
        }
        closeEntry();
        return m_found;
    }

    // At most how many units of text are still to come; an entry reserves that much (up to a
    // cap) when it opens, so its text is copied once and never moved while it grows. The
    // reserve is address space only until written, and is given back when the entry ends.
    void expectAtMost(qsizetype units) { m_expected = qMax<qsizetype>(units, 0); }

    // Slots 1 to min(found, 51) as read.
    std::array<QString, SlotCount + 1>& entries() { return m_entries; }
    // The entries past the last slot as they stand in the text, from the "#" of the first on.
    QString& pastLastSlot() { return m_pastLastSlotText; }
    // Whether the text's first line end is CR LF (also when it has none), else LF.
    bool crlf() const { return m_firstLineEnd != LineEnd::Lf; }

private:
    void openEntry()
    {
        closeEntry();
        ++m_found;
        // Entries past the last slot are kept as they stand, the text to the end with them.
        m_pastLastSlot = m_found > SlotCount;
        if (m_pastLastSlot)
            return;
        m_skip = PrefixLength;
        // Entries past the last slot are counted but have nowhere to go.
        m_current = &m_entries[size_t(m_found)];
        m_current->reserve(qMin(m_expected, MaxEntryReserve));
    }

    void closeEntry()
    {
        if (!m_current)
            return;
        qsizetype size = m_current->size();
        const QChar* data = m_current->constData();
        while (size > 0 && data[size - 1] == QLatin1Char('\n'))
            --size;
        m_current->truncate(size);
        m_current->squeeze(); // give back the growth reserve: each snippet held once, at its size
        m_current = nullptr;
    }

    // Units of the current line (never an LF): the entry line's prefix is dropped first.
    void take(const char16_t* p, qsizetype count)
    {
        if (m_skip > 0) {
            const qsizetype dropped = qMin(m_skip, count);
            m_skip -= dropped;
            p += dropped;
            count -= dropped;
        }
        if (m_current && count > 0)
            m_current->append(reinterpret_cast<const QChar*>(p), count);
        else if (m_found == 0 && !m_textBeforeEntries)
            m_textBeforeEntries = std::any_of(p, p + count, [](char16_t u) { return !QChar(u).isSpace(); });
    }

    void keepPastLastSlot(const char16_t* p, const char16_t* end)
    {
        m_pastLastSlotText.append(reinterpret_cast<const QChar*>(p), end - p);
        // Only counted: every line that begins with "#" is one more entry.
        for (; p != end; ++p) {
            if (m_pastLastSlotLineStart && *p == u'#')
                ++m_found;
            m_pastLastSlotLineStart = *p == Lf;
        }
    }

    void endLine(bool crlf)
    {
        if (m_firstLineEnd == LineEnd::None)
            m_firstLineEnd = crlf ? LineEnd::CrLf : LineEnd::Lf;
        m_skip = 0; // an entry line shorter than the prefix gives the empty text
        m_atLineStart = true;
        if (m_current)
            m_current->append(QLatin1Char('\n'));
    }

    std::array<QString, SlotCount + 1> m_entries;
    QString* m_current = nullptr;
    qsizetype m_found = 0;
    qsizetype m_skip = 0;
    qsizetype m_expected = 0;
    bool m_atLineStart = true;
    bool m_pendingCr = false;
    bool m_textBeforeEntries = false;
    bool m_pastLastSlot = false;
    bool m_pastLastSlotLineStart = false; // the "#" that opened the first was counted already
    QString m_pastLastSlotText;
    enum class LineEnd { None, CrLf, Lf } m_firstLineEnd = LineEnd::None;

    static constexpr qsizetype MaxEntryReserve = qsizetype(32) << 20; // units
};

// Moves what the builder found into the set: slots 1 to found (at most 51); the rest stay.
int storeEntries(EntryBuilder& builder, SnippetSet& set)
{
    const qsizetype found = builder.finish();
    for (qsizetype n = 1; n <= qMin<qsizetype>(found, SlotCount); ++n)
        set.SnippetSlots[size_t(n)] = std::move(builder.entries()[size_t(n)]);
    set.EntriesPastLastSlot = std::move(builder.pastLastSlot());
    return int(qMin<qsizetype>(found, INT_MAX));
}

class FdCloser {
public:
    explicit FdCloser(int fd) : m_fd(fd) {}
    ~FdCloser() { ::close(m_fd); }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int m_fd;
};

// Reads an open snippet file a buffer at a time and hands the decoded text to an
// EntryBuilder. A byte-order mark decides the encoding; without one the file is UTF-16LE when
// its first kilobytes hold a NUL byte, else UTF-8 (what editors on Linux write) with each byte
// of no valid sequence as Windows-1252, and Windows-1252 throughout when not one valid
// multi-byte sequence stands in it.
class SnippetFileSource {
public:
    static constexpr qsizetype BufferBytes = 256 * 1024; // even, so UTF-16 pieces stay whole

    SnippetFileSource(int fd, qsizetype fileSize)
        : m_fd(fd), m_fileSize(fileSize), m_units(new char16_t[BufferBytes / 2])
    {
    }

    int error() const { return m_error; }

    // The encoding and the mark of the file read (the line ends are the builder's to tell).
    TextFileFormat format() const { return m_format; }

    bool decodeInto(EntryBuilder& builder)
    {
        if (!fill(0))
            return false;
        const QByteArrayView head(bytes(), m_size);
        qsizetype mark = 0;
        const TextEncoding encoding = encodingByMark(head, mark);
        m_format.encoding = encoding;
        m_format.mark = mark > 0;
        if (mark > 0) {
            if (encoding == TextEncoding::Utf8)
                return decodeUtf8(builder, mark);
            return decodeUtf16(builder, mark, encoding == TextEncoding::Utf16BE);
        }
        if (looksLikeUtf16(head))
            return decodeUtf16(builder, 0, false);
        m_format.encoding = TextEncoding::Utf8;
        if (!decodeUtf8(builder, 0))
            return false;
        if (!m_scan.windows1252())
            return true;
        // Not one valid UTF-8 character beyond ASCII: start again from the first byte in the
        // 8-bit encoding.
        builder = EntryBuilder();
        m_format.encoding = TextEncoding::Windows1252;
        if (::lseek(m_fd, 0, SEEK_SET) != 0) {
            m_error = errno;
            return false;
        }
        m_eof = false;
        m_fed = 0;
        m_total = 0;
        return decodeWindows1252(builder);
    }

private:
    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(m_units.get()); }

    // Tops the buffer up from byte `kept` on, until it is full or the file ends. A file that
    // grows past the largest set while it is read fails with EFBIG.
    bool fill(qsizetype kept)
    {
        m_size = kept;
        while (m_size < BufferBytes && !m_eof) {
            const ssize_t n = ::read(m_fd, bytes() + m_size, size_t(BufferBytes - m_size));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                m_error = errno;
                return false;
            }
            if (n == 0)
                m_eof = true;
            m_size += n;
            m_total += n;
            if (m_total > MaxSnippetFileBytes) {
                m_error = EFBIG;
                return false;
            }
        }
        return true;
    }

    bool decodeUtf16(EntryBuilder& builder, qsizetype skip, bool bigEndian)
    {
        for (;;) {
            const qsizetype units = (m_size - skip) / 2;
            char16_t* first = reinterpret_cast<char16_t*>(bytes() + skip);
            if (bigEndian)
                qFromBigEndian<char16_t>(first, units, first);
            else if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
                qFromLittleEndian<char16_t>(first, units, first);
            m_fed += m_size;
            builder.expectAtMost((m_fileSize - m_fed) / 2 + units);
            builder.feed(first, first + units);
            if (m_eof)
                return true; // an odd last byte is no code unit: dropped
            // Only the mark is skipped; it is two bytes, so a full buffer splits no unit.
            skip = 0;
            if (!fill(0))
                return false;
        }
    }

    bool decodeWindows1252(EntryBuilder& builder)
    {
        QString out;
        out.reserve(BufferBytes);
        for (;;) {
            if (!fill(0))
                return false;
            out.clear();
            appendWindows1252(out, QByteArrayView(bytes(), m_size));
            const auto* units = reinterpret_cast<const char16_t*>(out.constData());
            m_fed += m_size;
            builder.expectAtMost(m_fileSize - m_fed + out.size());
            builder.feed(units, units + out.size());
            if (m_eof)
                return true;
        }
    }

    // UTF-8, each byte of no valid sequence as its Windows-1252 character; m_scan tells what
    // was met.
    bool decodeUtf8(EntryBuilder& builder, qsizetype skip)
    {
        QString out;
        out.reserve(BufferBytes);
        for (;;) {
            // A character split by the buffer's end waits for the next piece.
            const qsizetype end = m_eof ? m_size : completeUtf8End(skip);
            out.clear();
            appendUtf8OrWindows1252(out, QByteArrayView(bytes() + skip, end - skip), m_scan);
            const auto* units = reinterpret_cast<const char16_t*>(out.constData());
            // A UTF-8 byte makes at most one UTF-16 unit.
            m_fed += end;
            builder.expectAtMost(m_fileSize - m_fed + out.size());
            builder.feed(units, units + out.size());
            if (m_eof)
                return true;
            const qsizetype kept = m_size - end;
            std::memmove(bytes(), bytes() + end, size_t(kept));
            skip = 0;
            if (!fill(kept))
                return false;
        }
    }

    // The end of the last complete UTF-8 sequence in [from, m_size).
    qsizetype completeUtf8End(qsizetype from)
    {
        const unsigned char* data = bytes();
        qsizetype lead = m_size;
        // A sequence is at most four bytes: look back for its lead byte.
        for (qsizetype i = m_size - 1; i >= from && i >= m_size - 4; --i) {
            if ((data[i] & 0xC0) != 0x80) {
                lead = i;
                break;
            }
        }
        if (lead == m_size)
            return m_size;
        const unsigned char c = data[lead];
        const qsizetype length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return lead + length > m_size ? lead : m_size;
    }

    int m_fd;
    qsizetype m_fileSize;  // as the file was opened; only a hint for reserving
    qsizetype m_fed = 0;   // bytes handed on so far
    qsizetype m_total = 0; // bytes read so far
    int m_error = 0;
    std::unique_ptr<char16_t[]> m_units;
    qsizetype m_size = 0;
    bool m_eof = false;
    TextFileFormat m_format;
    Utf8Scan m_scan;
};

// Turns the slots into the file's bytes in a format, a buffer at a time: each full buffer goes
// to the sink, so the whole file never stands in memory at once.
class SnippetFileEncoder {
public:
    static constexpr qsizetype BufferBytes = 256 * 1024;

    SnippetFileEncoder(const BytePieceWriter& sink, const TextFileFormat& format)
        : m_sink(sink), m_format(format), m_buffer(BufferBytes, Qt::Uninitialized)
    {
    }

    // Encodes slots 1 to 51, then the entries past them; answers false once the sink refused a
    // piece.
    bool encode(const SnippetSet& set)
    {
        if (m_format.mark) {
            static const char16_t mark = 0xFEFF;
            putUnits(&mark, 1);
        }
        for (int n = 1; n <= SlotCount && m_ok; ++n) {
            const QString prefix = QLatin1Char('#') + FormatZeroPadded(n, 2) + QLatin1String(": ");
            putText(prefix);
            putText(set.slot(n));
            putText(QStringView(u"\n"));
        }
        const QString& past = set.EntriesPastLastSlot;
        if (!past.isEmpty()) {
            // As read when the line ends stay; otherwise each one in the line end written.
            if (m_format.crlf == set.DiskFormat.crlf)
                putUnits(reinterpret_cast<const char16_t*>(past.constData()), past.size());
            else
                putText(withLineEnds(past, false));
        }
        flush();
        return m_ok;
    }

private:
    // Every LF goes out as the format's line end; a CR goes out as it is.
    void putText(QStringView text)
    {
        const auto* src = reinterpret_cast<const char16_t*>(text.data());
        const char16_t* const end = src + text.size();
        static const char16_t crLf[2] = {Cr, Lf};
        while (src != end && m_ok) {
            const char16_t* lf = findUnit(src, end, Lf);
            putUnits(src, lf - src);
            if (lf == end)
                break;
            if (m_format.crlf)
                putUnits(crLf, 2);
            else
                putUnits(crLf + 1, 1);
            src = lf + 1;
        }
    }

    void putUnits(const char16_t* src, qsizetype count)
    {
        while (count > 0 && m_ok) {
            // Room for the worst case: three UTF-8 bytes per unit (a pair makes four of two).
            const qsizetype room = (BufferBytes - m_used) / 3;
            if (room < 2) {
                flush();
                continue;
            }
            qsizetype units = qMin(count, room);
            // A surrogate pair stays in one piece.
            if (units < count && QChar::isHighSurrogate(src[units - 1]))
                --units;
            char* out = m_buffer.data() + m_used;
            switch (m_format.encoding) {
            case TextEncoding::Utf16LE:
                qToLittleEndian<char16_t>(src, units, out);
                m_used += 2 * units;
                break;
            case TextEncoding::Utf16BE:
                qToBigEndian<char16_t>(src, units, out);
                m_used += 2 * units;
                break;
            case TextEncoding::Utf8: {
                const QByteArray bytes = QStringView(src, units).toUtf8();
                std::memcpy(out, bytes.constData(), size_t(bytes.size()));
                m_used += bytes.size();
                break;
            }
            case TextEncoding::Windows1252:
                // Only chosen for text that it holds whole (encodableIn).
                for (qsizetype i = 0; i < units; ++i)
                    out[i] = char(windows1252Byte(QChar(src[i])));
                m_used += units;
                break;
            }
            src += units;
            count -= units;
        }
    }

    void flush()
    {
        if (m_ok && m_used > 0)
            m_ok = m_sink(m_buffer.constData(), m_used);
        m_used = 0;
    }

    const BytePieceWriter& m_sink;
    TextFileFormat m_format;
    QByteArray m_buffer;
    qsizetype m_used = 0;
    bool m_ok = true;
};

// Whether every text of the set can be written in the encoding and read back as it is.
bool encodableIn(const SnippetSet& set, const TextFileFormat& format)
{
    const auto fits = [&format](QStringView text) {
        switch (format.encoding) {
        case TextEncoding::Utf16LE:
        case TextEncoding::Utf16BE:
            return true;
        case TextEncoding::Windows1252:
            // Without a mark, a NUL could make the file look like UTF-16 when read again.
            return std::all_of(text.begin(), text.end(),
                               [](QChar c) { return c.unicode() != 0 && windows1252Byte(c) >= 0; });
        case TextEncoding::Utf8:
            for (qsizetype i = 0; i < text.size(); ++i) {
                const QChar c = text[i];
                if (c.unicode() == 0 && !format.mark)
                    return false;
                if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                    ++i;
                else if (c.isSurrogate())
                    return false; // UTF-8 holds no lone surrogate
            }
            return true;
        }
        return false;
    };
    for (int n = 1; n <= SlotCount; ++n) {
        if (!fits(set.slot(n)))
            return false;
    }
    return fits(set.EntriesPastLastSlot);
}

// Whether LF line ends give the texts back as they are: a CR just before a line end would be
// read as part of it.
bool lineFeedsKeepTheTexts(const SnippetSet& set)
{
    for (int n = 1; n <= SlotCount; ++n) {
        const QString& text = set.slot(n);
        if (text.endsWith(QLatin1Char('\r')) || text.contains(QLatin1String("\r\n")))
            return false;
    }
    return true;
}

} // namespace

TextFileFormat SnippetFileFormatFor(const SnippetSet& set)
{
    TextFileFormat format = set.DiskFormat;
    if (!encodableIn(set, format))
        return TextFileFormat{};
    if (!format.crlf && !lineFeedsKeepTheTexts(set))
        format.crlf = true;
    return format;
}

QByteArray SnippetFileBytes(const SnippetSet& set, const TextFileFormat& format)
{
    QByteArray bytes;
    const BytePieceWriter append = [&bytes](const char* data, qsizetype count) {
        bytes.append(data, count);
        return true;
    };
    SnippetFileEncoder(append, format).encode(set);
    return bytes;
}

int ParseSnippetEntries(QStringView text, SnippetSet& set)
{
    EntryBuilder builder;
    const auto* begin = reinterpret_cast<const char16_t*>(text.data());
    builder.expectAtMost(text.size());
    builder.feed(begin, begin + text.size());
    return storeEntries(builder, set);
}

bool WriteSnippetFile(const SnippetSet& set, Reporter& reporter, const QString& path,
                      const TextFileFormat& format)
{
    const FileResult result = replaceFileSafelyPiecewise(path, [&set, &format](const BytePieceWriter& write) {
        SnippetFileEncoder(write, format).encode(set);
    });
    return reporter.reportWrite(path, result);
}

FileResult ReadSnippetFileQuietly(SnippetSet& set, const QString& path, int& found)
{
    // Never waits on a FIFO; anything but a regular file is refused (a folder with EISDIR).
    int openError = 0;
    const int fd = openRegularFileForReading(path, openError);
    if (fd < 0)
        return FileResult::failure(openError);
    const FdCloser closer(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return FileResult::failure(errno);
    if (st.st_size > MaxSnippetFileBytes)
        return FileResult::failure(EFBIG);

    // The file goes through a small buffer a piece at a time, and each piece straight into
    // the entries: no copy of the whole file is ever made, so reading needs about the memory
    // of the snippets themselves. The slots change only once the whole file was read.
    SnippetFileSource source(fd, qsizetype(st.st_size));
    EntryBuilder builder;
    if (!source.decodeInto(builder))
        return FileResult::failure(source.error());
    const bool textBeforeEntries = builder.sawTextBeforeEntries();
    set.DiskFormat = source.format();
    set.DiskFormat.crlf = builder.crlf();
    found = storeEntries(builder, set);
    set.LastReadCount = found;
    set.DiskContent = found > 0           ? SetFileContent::Entries
                      : textBeforeEntries ? SetFileContent::NoEntries
                                          : SetFileContent::Empty;
    set.DiskStamp = fileStampOf(fd);
    return {};
}

int ReadSnippetFile(SnippetSet& set, Reporter& reporter, const QString& path)
{
    int found = 0;
    const FileResult result = ReadSnippetFileQuietly(set, path, found);
    if (!result.ok) {
        set.DiskContent = SetFileContent::Unread;
        set.DiskStamp = fileStampOf(path);
        ReportSnippetReadError(reporter, path, result.error);
        return 0;
    }
    return found;
}

void ReportSnippetReadError(Reporter& reporter, const QString& path, int error)
{
    if (error != EFBIG) {
        reporter.reportFileError(path, error);
        return;
    }
    const qint64 mib = qint64(1) << 20;
    const qint64 size = fileStampOf(path).size;
    reporter.LimitedMessageBox(reporter.notice(Notice::SetTooLarge)
                                   .arg(displayFileName(path))
                                   .arg(QLocale::system().toString((size + mib - 1) / mib))
                                   .arg(MaxSnippetFileBytes / mib));
}
