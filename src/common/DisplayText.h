#pragma once

#include <QString>
#include <QStringView>

// How many characters of a text a list line or a tool tip shows: more than a wide screen
// holds in the list's 12-pixel font, so a real line looks whole, while a huge snippet costs
// no more to lay out, draw or hover over than a short one.
constexpr qsizetype DisplayLength = 600;

// The text as shown: whole when it has at most `limit` characters; otherwise its first
// characters (a surrogate pair is never split) followed by "…", `limit` characters in all.
// Costs time in the shown part only, whatever the text's length.
QString CutForDisplay(QStringView text, qsizetype limit = DisplayLength);

// The text up to its first line end (CR or LF), at most `limit` characters, tabs as blanks: a
// snippet as one line of a menu or a list of hits.
QString FirstLine(const QString& text, qsizetype limit);
