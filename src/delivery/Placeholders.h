#pragma once

#include <QString>

#include <functional>

class Clock;

// Replaces the first "@@token@@" (token of 3 or more characters) and every identical copy of
// it by today's date in one of four forms chosen by the token; anything else is unchanged.
// Reads the clock once.
// As ExpandSnippet with an empty clipboard, the text only.
QString ExpandPlaceholders(const QString& text, const Clock& clock);

// A snippet ready for delivery: its text with the placeholders replaced, and where the first
// "@@cursor@@" stood in it (-1: nowhere).
struct ExpandedSnippet {
    QString text;
    qsizetype cursor = -1;
};

// The clipboard's text at the moment of a delivery; the empty text when it holds none.
using ClipboardTextSource = std::function<QString()>;

// The delivery's expansion. Besides the first placeholder's date (a token "HH:mm" asks for the
// time now instead, hours 00 to 23), and wherever they stand in the text:
// - every "@@clipboard@@" becomes the clipboard's text, asked of `clipboardText` once and only when
//   the text holds one (no source: the empty text); what it inserts is never expanded itself;
// - every "@@cursor@@" is removed; the first one's place is kept in `cursor`.
// The date rule's first "@@" is the first one that opens neither of these two, so a text
// without them expands exactly as ExpandPlaceholders always did. Reads the clock once.
ExpandedSnippet ExpandSnippet(const QString& text, const Clock& clock,
                              const ClipboardTextSource& clipboardText = {});

// The presses of the Left arrow key that bring an editor's caret from the end of the pasted
// text back to where "@@cursor@@" stood: one per character as the editor counts them (grapheme
// clusters). 0 when the snippet has no such place, when a line break follows it (the caret
// would have to change lines), or when more than MaxCaretLeftPresses would be needed.
constexpr int MaxCaretLeftPresses = 1000;
int CaretLeftPresses(const ExpandedSnippet& snippet);

// "date", "time" or "datetime" (case-sensitive) with the given separators, e.g.
// ("datetime", " ", "-", ".") gives "2024-03-05 14.07.09"; any other kind gives "".
QString MakeTimestamp(const QString& kind, const QString& middle, const QString& dateSeparator,
                      const QString& timeSeparator, const Clock& clock);
