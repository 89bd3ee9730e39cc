/*
 * Turns the system's file-name bytes into a QString and back without loss. Decoding goes through
 * the bytes and asks validSequence at each one that is not ASCII; what it refuses is kept as a
 * lone low surrogate. Encoding reverses this. It works because valid UTF-8 never decodes to a lone
 * surrogate, so an escaped byte cannot be confused with real text.
 */
#include "common/FileNames.h"

#include <QFile>

namespace {

constexpr char16_t EscapeBase = 0xDC00;

bool isEscape(char16_t unit)
{
    // A byte below 0x80 is valid UTF-8 by itself and is never escaped, so the range starts at
    // 0xDC80.
    return unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF;
}

// Length of the valid UTF-8 sequence at data[i] (overlong forms, surrogates and code points
// past U+10FFFF are not valid), 0 when there is none; the code point goes to codePoint.
int validSequence(const unsigned char* data, qsizetype size, qsizetype i, char32_t& codePoint)
{
    const unsigned char lead = data[i];
    int length = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // Checked before the loop, so a sequence cut off by the end of the name is not read past it.
    if (size - i < length)
        return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char next = data[i + k];
        if ((next & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // E0 80 AF would give 0x2F, below the minimum 0x800, and is refused as overlong. Surrogates
    // must be refused too: ED B2 80 would give U+DC80 and come back as the single byte 0x80.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

void appendUtf8(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)));
        out.append(char(0x80 | ((c >> 12) & 0x3F)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

} // namespace

QString fileNameFromNative(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    QString out;
    out.reserve(size);
    for (qsizetype i = 0; i < size;) {
        if (data[i] < 0x80) {
            out.append(QChar(data[i]));
            ++i;
            continue;
        }
        char32_t codePoint = 0;
        const int length = validSequence(data, size, i, codePoint);
        if (length == 0) {
            // A lone byte E9 becomes U+DCE9. Only this one byte is passed over, so a valid
            // sequence right after it is still found.
            out.append(QChar(char16_t(EscapeBase + data[i])));
            ++i;
            continue;
        }
        const char32_t one[1] = {codePoint};
        out.append(QString::fromUcs4(one, 1));
        i += length;
    }
    return out;
}

QByteArray nativeFileName(const QString& name)
{
    const auto* units = reinterpret_cast<const char16_t*>(name.constData());
    const qsizetype size = name.size();
    QByteArray out;
    out.reserve(size);
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = units[i];
        // Pairs are tested before escapes because the low half of a real pair can lie in the
        // escape range: U+10080 is D800 DC80.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, units[i + 1]));
            ++i;
        } else if (isEscape(unit)) {
            out.append(char(unit - EscapeBase));
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(out, 0xFFFD); // a lone surrogate no name of the system can hold
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

QString displayFileName(const QString& name)
{
    for (QChar c : name) {
        if (c.isSurrogate())
            return QFile::decodeName(nativeFileName(name));
    }
    return name;
}
