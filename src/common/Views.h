#pragma once

#include <QString>
#include <QStringList>

// What the logic asks of the window. The window implements these; logic tests record them.

class SnippetListView {
public:
    virtual ~SnippetListView() = default;
    // Replaces every line (as shown, cut for display); no line is selected afterwards and the
    // last lines are in view.
    virtual void setLines(const QStringList& lines) = 0;
    virtual void showMoveField(int number) = 0;
    virtual void showPasteField(int number) = 0;
    virtual QString moveFieldText() const = 0;
    virtual QString pasteFieldText() const = 0;
    virtual int selectedLine() const = 0; // -1 when none
};

class CommandsBoxView {
public:
    virtual ~CommandsBoxView() = default;
    // Replaces the entries and selects the first without running it.
    virtual void setEntries(const QStringList& entries) = 0;
};

class ToolTipView {
public:
    virtual ~ToolTipView() = default;
    virtual void setToolTip(int controlId, const QString& text) = 0;
};
