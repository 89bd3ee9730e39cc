#pragma once

#include <QString>
#include <optional>

// Outcome of handing text to the clipboard, by the step that failed.
enum class ClipboardPut { Done, CannotOpen, CannotEmpty, CannotSet };

// Where a delivered text goes: the CLIPBOARD, or the PRIMARY selection as well (for the paste into
// another program, whose Shift+Insert may paste either).
enum class ClipboardTarget { Clipboard, ClipboardAndSelection };

// The system clipboard as Unicode text in both directions.
class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    // Replaces the clipboard's content with exactly this text.
    virtual ClipboardPut putText(const QString& text) = 0;
    // As putText, and offers the same text as the PRIMARY selection where the system has one.
    virtual ClipboardPut putTextAndSelection(const QString& text) { return putText(text); }
    // The clipboard's text; the empty text when it holds none; nullopt when it cannot be opened.
    virtual std::optional<QString> readText() = 0;
};
