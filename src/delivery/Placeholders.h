#pragma once

#include <QString>

class Clock;

// Replaces the first "@@token@@" (token of 3 or more characters) and every identical copy of
// it by today's date in one of four forms chosen by the token; anything else is unchanged.
// Reads the clock once.
QString ExpandPlaceholders(const QString& text, const Clock& clock);

// "date", "time" or "datetime" (case-sensitive) with the given separators, e.g.
// ("datetime", " ", "-", ".") gives "2024-03-05 14.07.09"; any other kind gives "".
QString MakeTimestamp(const QString& kind, const QString& middle, const QString& dateSeparator,
                      const QString& timeSeparator, const Clock& clock);
