#pragma once

#include <QString>

// The value in decimal; while shorter than width, a "0" goes in front, also in front of a
// minus sign (7 with width 2 gives "07", -5 with width 3 gives "0-5").
QString FormatZeroPadded(qint64 value, int width);
