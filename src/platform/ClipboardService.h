#pragma once

#include <QMimeData>
#include <QString>

#include <memory>
#include <optional>

// Outcome of handing text to the clipboard, by the step that failed.
enum class ClipboardPut {
    Done,
    Unavailable, // the clipboard cannot be had now (another program holds it, or there is none)
    NotCleared,  // what it held could not be taken off it
    NotTaken,    // it did not take the new text
};

// Where a delivered text goes: the CLIPBOARD, or the PRIMARY selection as well (for the paste into
// another program, whose Shift+Insert may paste either).
enum class ClipboardTarget { Clipboard, ClipboardAndSelection };

// What the clipboard and the PRIMARY selection held, to be put back after a paste: their text
// formats (null: nothing kept of that one).
struct ClipboardContents {
    std::shared_ptr<const QMimeData> clipboard;
    std::shared_ptr<const QMimeData> selection;
};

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
    // The text the clipboard and the PRIMARY selection hold now, in every text format they offer.
    virtual ClipboardContents contents() { return {}; }
    // Puts back what contents() answered: a selection that held nothing is emptied.
    virtual void restore(const ClipboardContents& contents) { (void)contents; }
};
