#include "snippets/SnippetFile.h"

#include "common/FormatZeroPadded.h"
#include "common/Program.h"
#include "snippets/SnippetSet.h"

#include <QSysInfo>
#include <QtEndian>

#include <climits>
#include <cstring>

namespace {

constexpr char16_t Cr = u'\r';
constexpr char16_t Lf = u'\n';
constexpr qsizetype PrefixLength = 5; // "#NN: "

const char16_t* findUnit(const char16_t* from, const char16_t* end, char16_t unit)
{
    const qsizetype at = QStringView(from, end - from).indexOf(QChar(unit));
    return at < 0 ? end : from + at;
}

// The text of [begin, end) with every CR LF pair inside it folded into LF, built into one
// allocation of the range's size (folding only shrinks it).
QString foldedText(const char16_t* begin, const char16_t* end)
{
    QString out(end - begin, Qt::Uninitialized);
    auto* dst = reinterpret_cast<char16_t*>(out.data());
    const char16_t* src = begin;
    while (src != end) {
        const char16_t* cr = findUnit(src, end, Cr);
        const bool pair = cr != end && cr + 1 != end && cr[1] == Lf;
        const char16_t* runEnd = pair ? cr : (cr == end ? end : cr + 1);
        std::memcpy(dst, src, size_t(runEnd - src) * sizeof(char16_t));
        dst += runEnd - src;
        src = runEnd;
        if (pair) {
            *dst++ = Lf;
            src += 2;
        }
    }
    out.truncate(dst - reinterpret_cast<char16_t*>(out.data()));
    return out;
}

// Completes an entry whose raw text runs from begin up to end, where end is the LF that
// closes its last line or the end of the text.
QString entryText(const char16_t* begin, const char16_t* end, const char16_t* textEnd)
{
    // The CR of a CR LF pair at the close belongs to the line end, not to the text.
    if (end != textEnd && end != begin && end[-1] == Cr)
        --end;
    // Trailing LFs go, each together with the CR that forms a pair with it.
    while (end != begin && end[-1] == Lf) {
        --end;
        if (end != begin && end[-1] == Cr)
            --end;
    }
    return foldedText(begin, end);
}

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
    const auto* begin = reinterpret_cast<const char16_t*>(text.data());
    const char16_t* const textEnd = begin + text.size();
    qsizetype found = 0;
    const char16_t* entryBegin = nullptr;
    const auto complete = [&](const char16_t* end) {
        // Entries past the last slot are counted but have nowhere to go.
        if (found <= SlotCount)
            set.SnippetSlots[size_t(found)] = entryText(entryBegin, end, textEnd);
    };

    for (const char16_t* line = begin; line != textEnd;) {
        const char16_t* lf = findUnit(line, textEnd, Lf);
        if (*line == u'#') {
            if (found > 0)
                complete(line - 1);
            ++found;
            // The line as the reader sees it ends before the CR of a closing CR LF.
            const char16_t* contentEnd = (lf != textEnd && lf != line && lf[-1] == Cr) ? lf - 1 : lf;
            entryBegin = contentEnd - line > PrefixLength ? line + PrefixLength : contentEnd;
        }
        if (lf == textEnd)
            break;
        line = lf + 1;
    }
    if (found > 0)
        complete(textEnd);
    return int(qMin<qsizetype>(found, INT_MAX));
}

bool WriteSnippetFile(Program& program, const QString& path)
{
    const SnippetSet& set = program.snippets;
    const FileResult result = replaceFileSafelyPiecewise(
        path, [&set](const BytePieceWriter& write) { SnippetFileEncoder(write).encode(set); });
    if (!result.ok)
        LimitedMessageBox(program, FileOpenErrorText(program, path, result.error));
    return result.ok;
}

FileResult ReadSnippetFileQuietly(SnippetSet& set, const QString& path, int& found)
{
    QByteArray bytes;
    const FileResult result = readWholeFile(path, bytes);
    if (!result.ok)
        return result;

    // UTF-16LE bytes on a little-endian machine already are the code units: the entries are
    // taken straight from them, sparing a decoded copy of the whole file. Everything else
    // (the UTF-8 mark, another byte order) goes through the common decoder.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    const bool utf8 = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
    const qsizetype start = (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) ? 2 : 0;
    const bool aligned = quintptr(data + start) % alignof(char16_t) == 0;
    if (!utf8 && aligned && QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        const QStringView text(reinterpret_cast<const char16_t*>(data + start), (size - start) / 2);
        found = ParseSnippetEntries(text, set);
    } else {
        const QString text = decodeUnicodeText(bytes);
        bytes = QByteArray(); // not needed once decoded: free it before the slots are built
        found = ParseSnippetEntries(text, set);
    }
    set.LastReadCount = found;
    return result;
}

int ReadSnippetFile(Program& program, const QString& path)
{
    int found = 0;
    const FileResult result = ReadSnippetFileQuietly(program.snippets, path, found);
    if (!result.ok) {
        LimitedMessageBox(program, FileOpenErrorText(program, path, result.error));
        return 0;
    }
    return found;
}
