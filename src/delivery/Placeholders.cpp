/*
 * Expands the marks in a snippet's text and formats dates and times. ExpandSnippet() first settles
 * which "@@...@@" is the date's placeholder and what replaces it, then goes through the text once,
 * copying the plain stretches, putting in each mark's replacement and noting where the caret
 * belongs. CaretLeftPresses() turns that place into a number of key presses. MakeTimestamp()
 * stands apart from the marks and shares only the clock and the zero padding with them.
 */
#include "delivery/Placeholders.h"

#include "common/FormatZeroPadded.h"
#include "platform/Clock.h"

#include <QStringMatcher>
#include <QTextBoundaryFinder>

namespace {

enum class DateForm { DayFirstNumeric = 1, DayFirstNamed, MonthFirstNumeric, MonthFirstNamed };

// `month` must be 1 to 12, as a valid QDate gives it: it indexes the table unchecked. UTF-16
// literals carry the umlaut of "März".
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

// 11, 12 and 13 take the default, so the 11th does not become "11st".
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
    // "d.monat.yyyy" has d at 0 and m at 2: day first, named. "month d, yyyy" has m at 0 and d at
    // 6: month first, named. The search is case-sensitive, and a token with neither letter
    // compares -1 with -1, which gives the numeric month-first form.
    const qsizetype d = token.indexOf(QLatin1Char('d'));
    const qsizetype m = token.indexOf(QLatin1Char('m'));
    const bool named = token.contains(QLatin1String("monat")) || token.contains(QLatin1String("month"));
    if (d < m)
        return named ? DateForm::DayFirstNamed : DateForm::DayFirstNumeric;
    return named ? DateForm::MonthFirstNamed : DateForm::MonthFirstNumeric;
}

// For 5 March 2024 the four forms give "05.03.2024", "5. März 2024", "03/05/2024" and "March 5th,
// 2024".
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
    return ExpandSnippet(text, clock).text;
}

ExpandedSnippet ExpandSnippet(const QString& text, const Clock& clock, const ClipboardTextSource& clipboardText)
{
    const QLatin1String mark("@@");
    const QString clipboardMark = QStringLiteral("@@clipboard@@");
    const QString cursorMark = QStringLiteral("@@cursor@@");
    ExpandedSnippet result;
    // Without any "@@" neither the clock nor the clipboard is asked, and the cursor stays at -1.
    if (!text.contains(mark)) {
        result.text = text;
        return result;
    }

    // The date's placeholder opens at the first "@@" that opens no clipboard or cursor mark; its
    // closing mark is the next "@@", and no later "@@" may open one.
    qsizetype open = text.indexOf(mark);
    // Each clipboard or cursor mark is skipped whole, so its closing "@@" is not taken for an
    // opening one. In "@@cursor@@Hi @@d.m.yyyy@@" the search goes on from 10 and finds the date's
    // mark at 13.
    for (;;) {
        const QStringView rest = QStringView(text).mid(open);
        if (rest.startsWith(clipboardMark))
            open = text.indexOf(mark, open + clipboardMark.size());
        else if (rest.startsWith(cursorMark))
            open = text.indexOf(mark, open + cursorMark.size());
        else
            break;
        if (open < 0)
            break;
    }
    QString placeholder;
    QString replacement;
    if (open >= 0) {
        const qsizetype tokenStart = open + 2;
        const qsizetype close = text.indexOf(mark, tokenStart);
        // With no closing mark or a token under 3 characters, `placeholder` stays empty and no
        // date is put in: "@@ab@@" stays as it is, and no later pair is tried in its place.
        if (close >= 0 && close - tokenStart >= 3) {
            const QStringView token = QStringView(text).mid(tokenStart, close - tokenStart);
            placeholder = QStringView(text).mid(open, close + 2 - open).toString();
            const QDateTime now = clock.localNow();
            // Only this exact spelling asks for the time. Any other token gives a date: "hh:mm"
            // has an m and no d, so it becomes the numeric day-first form.
            replacement = token == QLatin1String("HH:mm")
                              ? FormatZeroPadded(now.time().hour(), 2) + QLatin1Char(':') +
                                    FormatZeroPadded(now.time().minute(), 2)
                              : FormatDate(ChooseDateForm(token), now.date());
        }
    }

    // What each kind of mark becomes, and where it next occurs from the point copied so far.
    enum Kind { Date, Clipboard, Cursor, KindCount };
    const QStringMatcher matchers[KindCount] = {QStringMatcher(placeholder), QStringMatcher(clipboardMark),
                                                QStringMatcher(cursorMark)};
    const qsizetype lengths[KindCount] = {placeholder.size(), clipboardMark.size(), cursorMark.size()};
    // -1 means the mark does not occur from here on. It is final, as the loop below searches again
    // only for places of 0 or more, so the matcher of an empty placeholder is never used.
    qsizetype next[KindCount] = {placeholder.isEmpty() ? -1 : open, matchers[Clipboard].indexIn(text, 0),
                                 matchers[Cursor].indexIn(text, 0)};
    bool clipboardRead = false;
    QString clipboard;

    // Left to right without overlap, copying each stretch once: linear in the text's length
    // however many marks it holds. The text is copied into space reserved up front.
    QString& out = result.text;
    // Room for one date only; further copies and the clipboard's text make the string grow as they
    // are appended.
    out.reserve(text.size() + (next[Date] >= 0 ? replacement.size() : 0));
    qsizetype copied = 0;
    for (;;) {
        int kind = -1;
        for (int k = 0; k < KindCount; ++k) {
            // A place before `copied` overlaps a mark already replaced, or is that mark itself, so
            // the next one is looked for. In "@@cursor@@clipboard@@" the clipboard mark at 8
            // shares its "@@" with the cursor mark, which ends at 10; it is dropped, and
            // "clipboard@@" remains.
            if (next[k] >= 0 && next[k] < copied)
                next[k] = matchers[k].indexIn(text, copied);
            if (next[k] >= 0 && (kind < 0 || next[k] < next[kind]))
                kind = k;
        }
        if (kind < 0)
            break;
        out.append(QStringView(text).mid(copied, next[kind] - copied));
        switch (kind) {
        case Date:
            out.append(replacement);
            break;
        case Clipboard:
            // A flag of its own, since an empty clipboard is a valid answer and must not be asked
            // for again at the next mark.
            if (!clipboardRead) {
                clipboardRead = true;
                if (clipboardText)
                    clipboard = clipboardText();
            }
            out.append(clipboard);
            break;
        case Cursor:
            // The place is counted in the expanded text, not in the source: "Hi @@cursor@@!" gives
            // "Hi !" and 3. Later cursor marks add nothing and leave it alone.
            if (result.cursor < 0)
                result.cursor = out.size();
            break;
        }
        // Goes on behind the mark in the source. Inserted text exists only in `out`, so marks
        // inside the clipboard's text are never seen.
        copied = next[kind] + lengths[kind];
    }
    out.append(QStringView(text).mid(copied));
    return result;
}

int CaretLeftPresses(const ExpandedSnippet& snippet)
{
    if (snippet.cursor < 0 || snippet.cursor > snippet.text.size())
        return 0;
    const QStringView tail = QStringView(snippet.text).mid(snippet.cursor);
    // Line breaks as editors take them: the caret would have to go up a line.
    static const char16_t breaks[] = {u'\n', u'\r', u'\v', u'\f', u'\u0085', u'\u2028', u'\u2029'};
    for (const char16_t c : breaks)
        if (tail.contains(QChar(c)))
            return 0;
    if (tail.isEmpty())
        return 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, tail.constData(), tail.size());
    int presses = 0;
    // The finder starts at 0 and stops at the end of each cluster, the last stop being the end of
    // the text, so the stops equal the presses: an "e" with a combining accent and a "!" make 2,
    // not 3.
    while (graphemes.toNextBoundary() >= 0) {
        ++presses;
        // Gives up at press 1001 with 0, so the caret stays at the end of the text instead of
        // stopping partway, and a long tail is not walked to its end.
        if (presses > MaxCaretLeftPresses)
            return 0;
    }
    return presses;
}

QString MakeTimestamp(const QString& kind, const QString& middle, const QString& dateSeparator,
                      const QString& timeSeparator, const Clock& clock)
{
    // One reading serves both halves, so a date and time taken around midnight still belong
    // together.
    const QDateTime now = clock.localNow();
    const bool date = kind == QLatin1String("date");
    const bool time = kind == QLatin1String("time");
    if (!date && !time && kind != QLatin1String("datetime"))
        return {};

    const QDate d = now.date();
    const QTime t = now.time();
    // Year, month, day with padded numbers: timestamps of the same kind and separators sort as
    // text in order of time.
    const QString dateText = FormatZeroPadded(d.year(), 4) + dateSeparator + FormatZeroPadded(d.month(), 2) +
                             dateSeparator + FormatZeroPadded(d.day(), 2);
    const QString timeText = FormatZeroPadded(t.hour(), 2) + timeSeparator + FormatZeroPadded(t.minute(), 2) +
                             timeSeparator + FormatZeroPadded(t.second(), 2);
    if (date)
        return dateText;
    if (time)
        return timeText;
    // Only "datetime" gets here, the one kind that uses `middle`.
    return dateText + middle + timeText;
}
