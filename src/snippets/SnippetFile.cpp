#include "snippets/SnippetFile.h"

#include "common/FormatZeroPadded.h"
#include "common/Program.h"
#include "snippets/SnippetSet.h"

#include <QtEndian>

#include <climits>
#include <cstring>

namespace {

constexpr char16_t Cr = u'\r';
constexpr char16_t Lf = u'\n';
constexpr qsizetype PrefixLength = 5;  // "#NN: "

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

char16_t* putLatin1(char16_t* dst, const char* text)
{
    while (*text)
        *dst++ = char16_t(*text++);
    return dst;
}

// Writes the code units as UTF-16LE bytes, every LF as CR LF.
unsigned char* putText(unsigned char* dst, const char16_t* src, const char16_t* end)
{
    while (src != end) {
        const char16_t* lf = findUnit(src, end, Lf);
        qToLittleEndian<char16_t>(src, lf - src, dst);
        dst += 2 * (lf - src);
        if (lf == end)
            break;
        const char16_t crLf[2] = {Cr, Lf};
        qToLittleEndian<char16_t>(crLf, 2, dst);
        dst += 4;
        src = lf + 1;
    }
    return dst;
}

}  // namespace

QByteArray SnippetFileBytes(const SnippetSet& set)
{
    // Exact size first, so the text is encoded straight into its final buffer.
    qsizetype units = 0;
    for (int n = 1; n <= SlotCount; ++n) {
        const QString& text = set.slot(n);
        units += PrefixLength + text.size() + text.count(QLatin1Char('\n')) + 2;
    }
    QByteArray bytes(2 + 2 * units, Qt::Uninitialized);
    auto* dst = reinterpret_cast<unsigned char*>(bytes.data());
    *dst++ = 0xFF;
    *dst++ = 0xFE;
    for (int n = 1; n <= SlotCount; ++n) {
        char16_t prefix[PrefixLength];
        char16_t* end = putLatin1(prefix, "#");
        const QString digits = FormatZeroPadded(n, 2);
        for (QChar c : digits)
            *end++ = c.unicode();
        end = putLatin1(end, ": ");
        dst = putText(dst, prefix, end);
        const QString& text = set.slot(n);
        const auto* src = reinterpret_cast<const char16_t*>(text.constData());
        dst = putText(dst, src, src + text.size());
        const char16_t lf = Lf;
        dst = putText(dst, &lf, &lf + 1);
    }
    Q_ASSERT(dst == reinterpret_cast<unsigned char*>(bytes.data()) + bytes.size());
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
    const FileResult result = replaceFileSafely(path, SnippetFileBytes(program.snippets));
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
    const QString text = decodeUnicodeText(bytes);
    // The raw bytes are not needed once decoded; free them before the slots are built.
    bytes = QByteArray();
    found = ParseSnippetEntries(text, set);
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
