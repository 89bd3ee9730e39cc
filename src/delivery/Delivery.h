#pragma once

#include "delivery/NumberEntry.h"
#include "platform/ClipboardService.h"

#include <functional>

class Clock;
class Reporter;
class SnippetList;
struct SnippetSet;
struct TextTables;

// Hands snippets to the clipboard: a slot, the snippet list's selected line, an entered number.
// Placeholders are expanded on the way unless a rule says otherwise. An empty slot (its text
// begins with "empty") delivers nothing by any way: one information line says it is empty.
class Delivery {
public:
    Delivery(const SnippetList& list, ClipboardService& clipboard, Reporter& reporter,
             const TextTables& texts, const Clock& clock)
        : m_list(list), m_clipboard(clipboard), m_reporter(reporter), m_texts(texts), m_clock(clock)
    {
    }

    // Slot n (1..51) with its placeholders expanded, to the clipboard; any other n does nothing.
    // Each delivery answers whether the clipboard took the text.
    bool DeliverSlot(int n, ClipboardTarget target = ClipboardTarget::Clipboard);
    // Slot n (1..51) of another set (a hit of find), as DeliverSlot delivers the active set's.
    bool DeliverSlotOf(const SnippetSet& set, int n, ClipboardTarget target = ClipboardTarget::Clipboard);

    // The snippet list's selected line without its five-character prefix (the header line when
    // none is selected); slot 51's line goes unexpanded, every other line expanded.
    bool DeliverSelectedLine(ClipboardTarget target = ClipboardTarget::Clipboard);

    // The list double-click: the selected line, prefix dropped, always expanded (line 51 too).
    void DeliverDoubleClickedLine();

    // Completes a number entry: one digit 0 delivers the selected line, 1..9 or 10..50 that
    // slot, 51 slot 51 (unexpanded when asked), 0 and 52..99 the wrong-input info line.
    // The target says where a delivered text goes. With zeroNeedsSelection, a 0 while no line is
    // selected is wrong input too (rather than the header line). Answers whether a text was
    // handed to the clipboard.
    bool DeliverEnteredNumber(EntryPhase phase, int firstDigit, int secondDigit, bool slot51Unexpanded,
                              ClipboardTarget target = ClipboardTarget::Clipboard,
                              bool zeroNeedsSelection = false);

    // The Left arrow presses that bring an editor's caret back to where "@@cursor@@" stood in the
    // text the last delivery handed to the clipboard, once it is pasted; 0: none.
    int caretLeftPresses() const { return m_caretLeft; }

    // Says that a text went to the clipboard: one information line "copied #NN: " with the first
    // characters of the text (CopiedPreviewLength at most), then the copied-observer, told the
    // line and whether it is a line of the active set's list (a hit in another set is not).
    // Every delivery above calls it once its text was taken; other ways of delivering call it
    // too. `line` is the snippet list's line: 0 the header, 1..51 a slot.
    void Copied(int line, const QString& text, bool inActiveSet = true);
    // Who shows a copy beyond the information list (the window: its title, the list's selection).
    using CopiedObserver = std::function<void(int line, bool inActiveSet, const QString& notice)>;
    void setCopiedObserver(CopiedObserver observer) { m_copiedObserver = std::move(observer); }
    static constexpr int CopiedPreviewLength = 40;

    // What the clipboard and the PRIMARY selection hold now, to put it back after a paste.
    ClipboardContents clipboardContents() { return m_clipboard.contents(); }
    void restoreClipboard(const ClipboardContents& contents) { m_clipboard.restore(contents); }

private:
    // Whether n names an empty slot (1..51); if so, says so in the information list.
    bool emptySlot(int n);
    bool deliverExpanded(int line, const QString& text, ClipboardTarget target = ClipboardTarget::Clipboard,
                         bool inActiveSet = true);
    void wrongInput(int number);
    // Puts the text of list line `line` on the clipboard; taken, it is said as copied (of the
    // active set's list unless told otherwise), and `caretLeft` kept for the gesture's paste.
    bool put(int line, const QString& text, ClipboardTarget target, int caretLeft = 0, bool inActiveSet = true);

    const SnippetList& m_list;
    ClipboardService& m_clipboard;
    Reporter& m_reporter;
    const TextTables& m_texts;
    const Clock& m_clock;
    int m_caretLeft = 0;
    CopiedObserver m_copiedObserver;
};

// The first characters of a copied text for the information list: at most `length` characters
// (a pair of surrogates never split), "…" when more follow.
QString CopiedPreview(const QString& text, int length);
