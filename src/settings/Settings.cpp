#include "settings/Settings.h"

#include "common/Program.h"
#include "common/UnicodeTextFile.h"

#include <limits>

namespace {

const QString LanguageKey = QStringLiteral("Language = ");
const QString StartPositionKey = QStringLiteral("StartPosition = ");
const QString AltGrKey = QStringLiteral("AltGr = ");
const QString TopmostKey = QStringLiteral("Topmost = ");

// Blank, tab, LF, VT, FF and CR: the white space of the C locale, and nothing more (a
// no-break space is part of a value).
bool isSettingsSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

QString stripped(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSettingsSpace(text[begin]))
        ++begin;
    while (end > begin && isSettingsSpace(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

// An optional sign, then decimal digits up to the first other character; no digit gives 0,
// and a number beyond the signed 32-bit range gives the nearest limit.
int toClampedInt(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1; // |INT_MIN|
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9')
            break;
        // Stop growing once past the range: the value is clamped anyway.
        if (magnitude <= limit)
            magnitude = magnitude * 10 + (u - u'0');
    }
    if (negative)
        return magnitude >= limit ? std::numeric_limits<int>::min() : int(-magnitude);
    return magnitude >= limit ? std::numeric_limits<int>::max() : int(magnitude);
}

bool optionValue(const QString& value)
{
    return value != QLatin1String("False");
}

void applyLine(Program& program, QStringView line)
{
    if (line.startsWith(LanguageKey)) {
        const QString value = stripped(line.mid(LanguageKey.size()));
        program.texts.InterfaceLanguage =
            value == QLatin1String("English") ? QStringLiteral("English") : QStringLiteral("German");
    } else if (line.startsWith(StartPositionKey)) {
        const QString value = stripped(line.mid(StartPositionKey.size()));
        const qsizetype comma = value.indexOf(QLatin1Char(','));
        if (comma < 0)
            return;
        program.settings.SavedStartPosition =
            QPoint(toClampedInt(stripped(QStringView(value).left(comma))),
                   toClampedInt(stripped(QStringView(value).mid(comma + 1))));
    } else if (line.startsWith(AltGrKey)) {
        program.settings.AltGrOption = optionValue(stripped(line.mid(AltGrKey.size())));
    } else if (line.startsWith(TopmostKey)) {
        program.settings.TopmostOption = optionValue(stripped(line.mid(TopmostKey.size())));
    }
}

} // namespace

void ReadSettings(Program& program, const QString& path)
{
    const TextFileRead read = readUnicodeTextFile(path);
    if (!read.result.ok) {
        LimitedMessageBox(program, FileOpenErrorText(program, path, read.result.error));
        return;
    }

    // CR LF and a lone LF end a line; a last line without an end still counts.
    const QStringView text(read.text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        QStringView line = text.mid(start, end - start);
        if (end < text.size() && line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        applyLine(program, line);
        start = next;
    }
}

QString SettingsText(const Program& program, QPoint position)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    return LanguageKey + program.texts.InterfaceLanguage + QLatin1Char('\n') + StartPositionKey +
           QString::number(position.x()) + QLatin1Char(',') + QString::number(position.y()) +
           QLatin1Char('\n') + AltGrKey + flag(program.settings.AltGrOption) + QLatin1Char('\n') +
           TopmostKey + flag(program.settings.TopmostOption) + QLatin1Char('\n');
}

bool WriteSettings(Program& program, QPoint position)
{
    return WriteWholeTextFile(program, program.folders.settingsFile(), SettingsText(program, position));
}

bool WriteWholeTextFile(Program& program, const QString& path, const QString& text)
{
    const FileResult result = writeUnicodeTextFile(path, text);
    if (!result.ok)
        LimitedMessageBox(program, FileOpenErrorText(program, path, result.error));
    return result.ok;
}
