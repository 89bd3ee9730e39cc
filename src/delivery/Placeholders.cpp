#include "delivery/Placeholders.h"

#include "common/FormatZeroPadded.h"
#include "platform/Clock.h"

#include <QStringMatcher>

namespace {

enum class DateForm { DayFirstNumeric = 1, DayFirstNamed, MonthFirstNumeric, MonthFirstNamed };

QString GermanMonthName(int month)
{
    static const char16_t* const names[] = {u"Januar",    u"Februar", u"März",     u"April",
                                            u"Mai",       u"Juni",    u"Juli",     u"August",
                                            u"September", u"Oktober", u"November", u"Dezember"};
    return QString::fromUtf16(names[month - 1]);
}

QString EnglishMonthName(int month)
{
    static const char* const names[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
    return QLatin1String(names[month - 1]);
}

QString OrdinalSuffix(int day)
{
    switch (day) {
    case 1:
    case 21:
    case 31:
        return QStringLiteral("st");
    case 2:
    case 22:
        return QStringLiteral("nd");
    case 3:
    case 23:
        return QStringLiteral("rd");
    default:
        return QStringLiteral("th");
    }
}

// Which letter comes first decides day-first or month-first (a missing letter counts as -1,
// so an "m" without a "d" is day-first); the word "monat" or "month" asks for the named form.
DateForm ChooseDateForm(QStringView token)
{
    const qsizetype d = token.indexOf(QLatin1Char('d'));
    const qsizetype m = token.indexOf(QLatin1Char('m'));
    const bool named = token.contains(QLatin1String("monat")) || token.contains(QLatin1String("month"));
    if (d < m)
        return named ? DateForm::DayFirstNamed : DateForm::DayFirstNumeric;
    return named ? DateForm::MonthFirstNamed : DateForm::MonthFirstNumeric;
}

QString FormatDate(DateForm form, const QDate& date)
{
    const int day = date.day();
    const int month = date.month();
    const QString year = QString::number(date.year());
    switch (form) {
    case DateForm::DayFirstNumeric:
        return FormatZeroPadded(day, 2) + QLatin1Char('.') + FormatZeroPadded(month, 2) + QLatin1Char('.') +
               year;
    case DateForm::DayFirstNamed:
        return QString::number(day) + QStringLiteral(". ") + GermanMonthName(month) + QLatin1Char(' ') + year;
    case DateForm::MonthFirstNumeric:
        return FormatZeroPadded(month, 2) + QLatin1Char('/') + FormatZeroPadded(day, 2) + QLatin1Char('/') +
               year;
    case DateForm::MonthFirstNamed:
        return EnglishMonthName(month) + QLatin1Char(' ') + QString::number(day) + OrdinalSuffix(day) +
               QStringLiteral(", ") + year;
    }
    return {};
}

} // namespace

QString ExpandPlaceholders(const QString& text, const Clock& clock)
{
    const QLatin1String mark("@@");
    const qsizetype open = text.indexOf(mark);
    if (open < 0)
        return text;
    const qsizetype tokenStart = open + 2;
    // Only the first "@@" may open a placeholder; its closing mark is the next "@@".
    const qsizetype close = text.indexOf(mark, tokenStart);
    if (close < 0 || close - tokenStart < 3)
        return text;

    const QStringView token = QStringView(text).mid(tokenStart, close - tokenStart);
    const QString placeholder = QStringView(text).mid(open, close + 2 - open).toString();
    const QString replacement = FormatDate(ChooseDateForm(token), clock.localNow().date());

    // Left to right without overlap, copying each stretch once: linear in the text's length
    // however many copies of the placeholder it holds. The result is sized up front, so a
    // long snippet is not reallocated while it grows.
    const QStringMatcher matcher(placeholder);
    qsizetype resultSize = text.size();
    if (replacement.size() > placeholder.size()) {
        qsizetype copies = 0;
        for (qsizetype at = open; at >= 0; at = matcher.indexIn(text, at + placeholder.size()))
            ++copies;
        resultSize += copies * (replacement.size() - placeholder.size());
    }
    QString result;
    result.reserve(resultSize);
    qsizetype copied = 0;
    for (qsizetype at = open; at >= 0; at = matcher.indexIn(text, copied)) {
        result.append(QStringView(text).mid(copied, at - copied));
        result.append(replacement);
        copied = at + placeholder.size();
    }
    result.append(QStringView(text).mid(copied));
    return result;
}

QString MakeTimestamp(const QString& kind, const QString& middle, const QString& dateSeparator,
                      const QString& timeSeparator, const Clock& clock)
{
    const QDateTime now = clock.localNow();
    const bool date = kind == QLatin1String("date");
    const bool time = kind == QLatin1String("time");
    if (!date && !time && kind != QLatin1String("datetime"))
        return {};

    const QDate d = now.date();
    const QTime t = now.time();
    const QString dateText = FormatZeroPadded(d.year(), 4) + dateSeparator + FormatZeroPadded(d.month(), 2) +
                             dateSeparator + FormatZeroPadded(d.day(), 2);
    const QString timeText = FormatZeroPadded(t.hour(), 2) + timeSeparator + FormatZeroPadded(t.minute(), 2) +
                             timeSeparator + FormatZeroPadded(t.second(), 2);
    if (date)
        return dateText;
    if (time)
        return timeText;
    return dateText + middle + timeText;
}
