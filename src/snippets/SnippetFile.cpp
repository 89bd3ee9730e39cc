#include "snippets/SnippetFile.h"

#include "common/FileNames.h"
#include "common/FormatZeroPadded.h"
#include "snippets/SnippetSet.h"
#include "texts/Reporter.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <QSysInfo>
#include <QtEndian>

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
            if (m_pendingCr) {
                // A CR closed the previous piece: with an LF it is a line end, alone it is text.
                m_pendingCr = false;
                if (*p == Lf) {
                    endLine();
                    ++p;
                    continue;
                }
                static const char16_t cr = Cr;
                take(&cr, 1);
            }
            if (m_atLineStart) {
                m_atLineStart = false;
                if (*p == u'#')
                    openEntry();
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
            endLine();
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

private:
    void openEntry()
    {
        closeEntry();
        ++m_found;
        m_skip = PrefixLength;
        // Entries past the last slot are counted but have nowhere to go.
        m_current = m_found <= SlotCount ? &m_entries[size_t(m_found)] : nullptr;
        if (m_current)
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

    void endLine()
    {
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

    static constexpr qsizetype MaxEntryReserve = qsizetype(32) << 20; // units
};

// Moves what the builder found into the set: slots 1 to found (at most 51); the rest stay.
int storeEntries(EntryBuilder& builder, SnippetSet& set)
{
    const qsizetype found = builder.finish();
    for (qsizetype n = 1; n <= qMin<qsizetype>(found, SlotCount); ++n)
        set.SnippetSlots[size_t(n)] = std::move(builder.entries()[size_t(n)]);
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
// its first kilobytes hold a NUL byte, UTF-8 when all of it is valid UTF-8 (what editors on
// Linux write), and Windows-1252 otherwise.
class SnippetFileSource {
public:
    static constexpr qsizetype BufferBytes = 256 * 1024; // even, so UTF-16 pieces stay whole

    SnippetFileSource(int fd, qsizetype fileSize)
        : m_fd(fd), m_fileSize(fileSize), m_units(new char16_t[BufferBytes / 2])
    {
    }

    int error() const { return m_error; }

    bool decodeInto(EntryBuilder& builder)
    {
        if (!fill(0))
            return false;
        const QByteArrayView head(bytes(), m_size);
        qsizetype mark = 0;
        const TextEncoding encoding = encodingByMark(head, mark);
        if (mark > 0) {
            if (encoding == TextEncoding::Utf8)
                return decodeUtf8(builder, mark, nullptr);
            return decodeUtf16(builder, mark, encoding == TextEncoding::Utf16BE);
        }
        if (looksLikeUtf16(head))
            return decodeUtf16(builder, 0, false);
        bool valid = true;
        if (!decodeUtf8(builder, 0, &valid))
            return false;
        if (valid)
            return true;
        // Not UTF-8 after all: start again from the first byte in the 8-bit encoding.
        builder = EntryBuilder();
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

    // valid (when asked for) tells whether every byte was well-formed UTF-8; bad bytes
    // become U+FFFD.
    bool decodeUtf8(EntryBuilder& builder, qsizetype skip, bool* valid)
    {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString out(decoder.requiredSpace(BufferBytes), Qt::Uninitialized);
        bool ok = true;
        for (;;) {
            // A character split by the buffer's end waits for the next piece.
            const qsizetype end = m_eof ? m_size : completeUtf8End(skip);
            const QChar* last =
                decoder.appendToBuffer(out.data(), QByteArrayView(bytes() + skip, end - skip));
            ok = ok && !decoder.hasError();
            if (valid && !ok) {
                *valid = false;
                return true;
            }
            const auto* units = reinterpret_cast<const char16_t*>(out.constData());
            // A UTF-8 byte makes at most one UTF-16 unit.
            m_fed += end;
            builder.expectAtMost(m_fileSize - m_fed + (last - out.constData()));
            builder.feed(units, units + (last - out.constData()));
            if (m_eof) {
                if (valid)
                    *valid = true;
                return true;
            }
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
};

// Turns the slots into the file's bytes, a buffer at a time: each full buffer goes to the
// sink, so the whole file never stands in memory at once.
class SnippetFileEncoder {
public:
    static constexpr qsizetype BufferBytes = 256 * 1024; // even, so no code unit is split

    explicit SnippetFileEncoder(const BytePieceWriter& sink)
        : m_sink(sink), m_buffer(BufferBytes, Qt::Uninitialized)
    {
    }

    // Encodes slots 1 to 51; answers false once the sink refused a piece.
    bool encode(const SnippetSet& set)
    {
        static const char16_t mark = 0xFEFF;
        putUnits(&mark, 1);
        for (int n = 1; n <= SlotCount && m_ok; ++n) {
            const QString prefix = QLatin1Char('#') + FormatZeroPadded(n, 2) + QLatin1String(": ");
            putText(prefix);
            putText(set.slot(n));
            putText(QStringView(u"\n"));
        }
        flush();
        return m_ok;
    }

private:
    // Every LF goes out as CR LF; a CR goes out as it is.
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
            putUnits(crLf, 2);
            src = lf + 1;
        }
    }

    void putUnits(const char16_t* src, qsizetype count)
    {
        while (count > 0 && m_ok) {
            const qsizetype units = qMin(count, (BufferBytes - m_used) / 2);
            qToLittleEndian<char16_t>(src, units, m_buffer.data() + m_used);
            m_used += 2 * units;
            src += units;
            count -= units;
            if (m_used == BufferBytes)
                flush();
        }
    }

    void flush()
    {
        if (m_ok && m_used > 0)
            m_ok = m_sink(m_buffer.constData(), m_used);
        m_used = 0;
    }

    const BytePieceWriter& m_sink;
    QByteArray m_buffer;
    qsizetype m_used = 0;
    bool m_ok = true;
};

} // namespace

QByteArray SnippetFileBytes(const SnippetSet& set)
{
    qsizetype size = 2;
    for (int n = 1; n <= SlotCount; ++n) {
        const QString& text = set.slot(n);
        size += 2 * (PrefixLength + text.size() + text.count(QLatin1Char('\n')) + 2);
    }
    QByteArray bytes;
    bytes.reserve(size);
    const BytePieceWriter append = [&bytes](const char* data, qsizetype count) {
        bytes.append(data, count);
        return true;
    };
    SnippetFileEncoder(append).encode(set);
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

bool WriteSnippetFile(const SnippetSet& set, Reporter& reporter, const QString& path)
{
    const FileResult result = replaceFileSafelyPiecewise(
        path, [&set](const BytePieceWriter& write) { SnippetFileEncoder(write).encode(set); });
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
