/*
 * Pads a number with leading zeros; a longer one is never cut.
 */
#include "common/FormatZeroPadded.h"

QString FormatZeroPadded(qint64 value, int width)
{
    QString text = QString::number(value);
    if (text.size() < width)
        text.prepend(QString(width - text.size(), QLatin1Char('0')));
    return text;
}
