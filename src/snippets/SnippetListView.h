#pragma once

#include <QString>
#include <QStringList>

// What the snippet logic asks of the window's snippet list and its Move and Paste fields. The
// window implements it; logic tests record it.
class SnippetListView {
public:
    virtual ~SnippetListView() = default;
    // Replaces every line (as shown, cut for display); no line is selected afterwards. Another
    // set shows from its first line; the same set redrawn keeps its scroll position.
    virtual void setLines(const QStringList& lines) = 0;
    virtual void showMoveField(int number) = 0;
    virtual void showPasteField(int number) = 0;
    virtual QString moveFieldText() const = 0;
    virtual QString pasteFieldText() const = 0;
    virtual int selectedLine() const = 0; // -1 when none
};

// Whatever shows slots outside the list (the tips of the numbered buttons): told each time a
// slot's text may have changed.
class SlotTextObserver {
public:
    virtual ~SlotTextObserver() = default;
    virtual void slotTextChanged(int slot) = 0;
};
