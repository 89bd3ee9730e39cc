/*
 * Turns the settings file into Settings and the interface language, and back into text.
 * ReadSettings cuts the file into lines and hands them one by one to applyLine, which writes
 * straight into the caller's objects, so a value without a line keeps what it held. SettingsText
 * builds the text from the same key constants, and WriteSettings passes it on to be stored. Lines
 * without a known key travel through OtherLines.
 */
#include "settings/Settings.h"

#include "common/UnicodeTextFile.h"
#include "texts/Reporter.h"
#include "texts/TextTables.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// The blank and equals sign belong to each key: they keep "AltGr = " from matching an "AltGrDelay
// = " line, and a line written "AltGr=True" is an unknown one.
const QString LanguageKey = QStringLiteral("Language = ");
const QString StartPositionKey = QStringLiteral("StartPosition = ");
const QString AltGrKey = QStringLiteral("AltGr = ");
const QString TopmostKey = QStringLiteral("Topmost = ");
const QString AltGrDelayKey = QStringLiteral("AltGrDelay = ");
const QString WindowEntryDelayKey = QStringLiteral("WindowEntryDelay = ");
const QString PastePermissionKey = QStringLiteral("PastePermission = ");
const QString RestoreClipboardKey = QStringLiteral("RestoreClipboard = ");
const QString ReopenLastSetKey = QStringLiteral("ReopenLastSet = ");
const QString LastSetKey = QStringLiteral("LastSet = ");
const QString KeepInTrayKey = QStringLiteral("KeepInTray = ");

// A new key needs an entry here, a branch in applyLine and a line in SettingsText. Without the
// entry its line would also land in OtherLines, be written back after the program's own and, as
// the last line of a key wins, bring the old value back.
const QString* const Keys[] = {&LanguageKey,        &StartPositionKey,   &AltGrKey,
                               &TopmostKey,         &AltGrDelayKey,      &WindowEntryDelayKey,
                               &PastePermissionKey, &RestoreClipboardKey, &ReopenLastSetKey,
                               &LastSetKey,         &KeepInTrayKey};

// Nobody waits longer than a day for an entry, and the tick count stays far from overflowing.
constexpr double LongestDelaySeconds = 24 * 60 * 60;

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
    // "12px" gives 12, and a lone "-" gives 0.
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // 2147483648, one more than the largest int. The loop may pass it by one digit at most, which
    // a qint64 holds easily.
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
    // Clamping comes before the conversion to int: "2147483648" gives 2147483647, while
    // "-2147483648" is exactly the smallest int.
    if (negative)
        return magnitude >= limit ? std::numeric_limits<int>::min() : int(-magnitude);
    return magnitude >= limit ? std::numeric_limits<int>::max() : int(magnitude);
}

bool optionValue(const QString& value)
{
    // The comparison is exact, so "false", "0" and an empty value all mean on.
    return value != QLatin1String("False");
}

// Seconds as ticks, rounded up, at least one; nullopt for anything but a non-negative decimal
// number. A little slack keeps 1.5 s at three ticks despite binary fractions.
std::optional<int> delayTicks(const QString& value)
{
    bool ok = false;
    const double seconds = QLocale::c().toDouble(value, &ok);
    // The number reader also takes "inf" and "nan", and a NaN would slip past the test for
    // negative values.
    if (!ok || !std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    // Capped before the conversion to int, so even a huge number gives at most 172800 ticks.
    const double ticks = std::min(seconds, LongestDelaySeconds) * 1000.0 / TickMilliseconds;
    // 1.5 s is 3 ticks, 1.6 s is 3.2 and becomes 4, and 0 s is raised to 1.
    return std::max(1, int(std::ceil(ticks - 1e-9)));
}

// Ticks as seconds, in the form the reader takes back: "2", "1.5".
QString delaySeconds(int ticks)
{
    // Widened before multiplying, so a large tick count cannot overflow. 3 ticks are 1500 ms: "1",
    // then "1.500", then "1.5".
    const qint64 ms = qint64(ticks) * TickMilliseconds;
    QString text = QString::number(ms / 1000);
    if (ms % 1000 != 0)
        text += QLatin1Char('.') + QString::number(ms % 1000).rightJustified(3, QLatin1Char('0'));
    // The test for a point protects whole seconds: without it 20 ticks, "10", would shrink to "1".
    while (text.contains(QLatin1Char('.')) && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

void applyLine(Settings& settings, TextTables& texts, QStringView line)
{
    // Unknown lines are kept unstripped, indentation included, and an indented key counts as
    // unknown. Blank lines are dropped. The list is only appended to, so reading twice into the
    // same Settings would hold these lines twice.
    if (!stripped(line).isEmpty() && !std::any_of(std::begin(Keys), std::end(Keys),
                                                  [&](const QString* key) { return line.startsWith(*key); }))
        settings.OtherLines.append(line.toString());
    if (line.startsWith(LanguageKey)) {
        const QString value = stripped(line.mid(LanguageKey.size()));
        texts.InterfaceLanguage =
            value == QLatin1String("English") ? QStringLiteral("English") : QStringLiteral("German");
    } else if (line.startsWith(StartPositionKey)) {
        const QString value = stripped(line.mid(StartPositionKey.size()));
        const qsizetype comma = value.indexOf(QLatin1Char(','));
        // Without a comma the position stays as it was. The line has a known key, so it is not in
        // OtherLines either, and the next write replaces it.
        if (comma < 0)
            return;
        // Only the first comma splits: "10, 20, 30" gives x 10, and y 20 because the digits end at
        // the second comma.
        settings.SavedStartPosition = QPoint(toClampedInt(stripped(QStringView(value).left(comma))),
                                             toClampedInt(stripped(QStringView(value).mid(comma + 1))));
    } else if (line.startsWith(AltGrKey)) {
        settings.AltGrOption = optionValue(stripped(line.mid(AltGrKey.size())));
    } else if (line.startsWith(TopmostKey)) {
        settings.TopmostOption = optionValue(stripped(line.mid(TopmostKey.size())));
    } else if (line.startsWith(AltGrDelayKey)) {
        // A refused value leaves the ticks from the default or from an earlier line of the same
        // key.
        if (const auto ticks = delayTicks(stripped(line.mid(AltGrDelayKey.size()))))
            settings.AltGrDelayTicks = *ticks;
    } else if (line.startsWith(WindowEntryDelayKey)) {
        if (const auto ticks = delayTicks(stripped(line.mid(WindowEntryDelayKey.size()))))
            settings.WindowEntryDelayTicks = *ticks;
    } else if (line.startsWith(PastePermissionKey)) {
        settings.PastePermissionToken = stripped(line.mid(PastePermissionKey.size()));
    } else if (line.startsWith(RestoreClipboardKey)) {
        // The opposite rule to optionValue: anything but "True" means off, so a damaged value
        // cannot switch this on.
        settings.RestoreClipboard = stripped(line.mid(RestoreClipboardKey.size())) == QLatin1String("True");
    } else if (line.startsWith(ReopenLastSetKey)) {
        settings.ReopenLastSet = optionValue(stripped(line.mid(ReopenLastSetKey.size())));
    } else if (line.startsWith(LastSetKey)) {
        settings.LastSet = stripped(line.mid(LastSetKey.size()));
    } else if (line.startsWith(KeepInTrayKey)) {
        settings.KeepInTray = stripped(line.mid(KeepInTrayKey.size())) == QLatin1String("True");
    }
}

} // namespace

void ReadSettings(Settings& settings, TextTables& texts, Reporter& reporter, const QString& path)
{
    const TextFileRead read = readUnicodeTextFile(path);
    if (!read.result.ok) {
        reporter.reportFileError(path, read.result.error);
        return;
    }

    // CR LF and a lone LF end a line; a last line without an end still counts.
    const QStringView text(read.text);
    // Each round takes one line and `next` steps past its LF. A text that ends in LF leaves
    // `start` at its size, so no empty line follows.
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        QStringView line = text.mid(start, end - start);
        // A CR belongs to the line end only before an LF. One at the very end of the text stays in
        // the line, where stripped() removes it from a value.
        if (end < text.size() && line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        applyLine(settings, texts, line);
        start = next;
    }
}

// The position written is the argument; SavedStartPosition is not looked at here.
QString SettingsText(const Settings& s, const TextTables& texts, QPoint position)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    QString text = LanguageKey + texts.InterfaceLanguage + QLatin1Char('\n') + StartPositionKey +
                   QString::number(position.x()) + QLatin1Char(',') + QString::number(position.y()) +
                   QLatin1Char('\n') + AltGrKey + flag(s.AltGrOption) + QLatin1Char('\n') + TopmostKey +
                   flag(s.TopmostOption) + QLatin1Char('\n');
    // Only what differs from the defaults: a reader that knows just the four keys ignores these.
    if (s.AltGrDelayTicks != DefaultAltGrDelayTicks)
        text += AltGrDelayKey + delaySeconds(s.AltGrDelayTicks) + QLatin1Char('\n');
    // 99 ticks would be written as "49.5", which delayTicks reads back as 99.
    if (s.WindowEntryDelayTicks != DefaultWindowEntryDelayTicks)
        text += WindowEntryDelayKey + delaySeconds(s.WindowEntryDelayTicks) + QLatin1Char('\n');
    if (!s.PastePermissionToken.isEmpty())
        text += PastePermissionKey + s.PastePermissionToken + QLatin1Char('\n');
    if (s.RestoreClipboard)
        text += RestoreClipboardKey + flag(true) + QLatin1Char('\n');
    // Written only when off, as on is the default; RestoreClipboard and KeepInTray are the other
    // way round.
    if (!s.ReopenLastSet)
        text += ReopenLastSetKey + flag(false) + QLatin1Char('\n');
    if (!s.LastSet.isEmpty())
        text += LastSetKey + s.LastSet + QLatin1Char('\n');
    if (s.KeepInTray)
        text += KeepInTrayKey + flag(true) + QLatin1Char('\n');
    // These come last and in the order read, so repeated runs do not shuffle them.
    for (const QString& line : s.OtherLines)
        text += line + QLatin1Char('\n');
    return text;
}

bool WriteSettings(const Settings& settings, const TextTables& texts, Reporter& reporter, const QString& path,
                   QPoint position)
{
    return WriteWholeTextFile(reporter, path, SettingsText(settings, texts, position));
}

bool WriteWholeTextFile(Reporter& reporter, const QString& path, const QString& text)
{
    // The file is written first; reportWrite then gets the outcome with the path, and its answer
    // is what the caller sees.
    return reporter.reportWrite(path, writeUnicodeTextFile(path, text));
}
