/*
 * Both functions stop at the limit, so a huge text is never copied whole just to show its start.
 */
#include "common/DisplayText.h"

QString CutForDisplay(QStringView text, qsizetype limit)
{
    if (text.size() <= limit)
        return text.toString();
    // One place is kept for the ellipsis: with limit 600, a text of 601 characters shows 599 and
    // the ellipsis.
    qsizetype keep = qMax<qsizetype>(limit - 1, 0);
    if (keep > 0 && text.at(keep - 1).isHighSurrogate() && text.at(keep).isLowSurrogate())
        --keep;
    QString shown;
    shown.reserve(keep + 1);
    shown.append(text.first(keep));
    shown.append(QChar(0x2026));
    return shown;
}

QString FirstLine(const QString& text, qsizetype limit)
{
    qsizetype end = 0;
    while (end < text.size() && end < limit && text.at(end) != QLatin1Char('\n') && text.at(end) != QLatin1Char('\r'))
        ++end;
    QString line = text.left(end);
    line.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return line;
}
