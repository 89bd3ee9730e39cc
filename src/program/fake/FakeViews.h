/*
 * Keeps what the program's logic sends to its views in public fields, so a test can read it back
 * and can set in advance what the views answer. A later call overwrites the earlier value for the
 * same control; only lamp paints and hook installs are counted as well. None of it needs a window.
 */
#pragma once

#include "snippets/SnippetListView.h"
#include "window/CommandsBox.h"
#include "window/DialogState.h"
#include "window/ToolTips.h"

#include <QHash>
#include <QStringList>

// Recording stand-ins for the window's controls, for logic tests.

class FakeSnippetListView final : public SnippetListView {
public:
    void setLines(const QStringList& newLines) override
    {
        lines = newLines;
        // New lines drop the selection, so a test picks its line after the list was filled, not
        // before.
        selected = -1;
    }
    void showMoveField(int number) override { moveField = QString::number(number); }
    void showPasteField(int number) override { pasteField = QString::number(number); }
    QString moveFieldText() const override { return moveField; }
    QString pasteFieldText() const override { return pasteField; }
    int selectedLine() const override { return selected; }

    QStringList lines;
    QString moveField;
    QString pasteField;
    int selected = -1;
};

class FakeCommandsBoxView final : public CommandsBoxView {
public:
    void setEntries(const QStringList& newEntries) override
    {
        entries = newEntries;
        // Entry 0 counts as selected even when the list is empty; -1 is the state before the first
        // fill.
        selected = 0;
    }
    QStringList entries;
    int selected = -1;
};

class FakeToolTipView final : public ToolTipView {
public:
    void setToolTip(int controlId, const QString& text) override { tips.insert(controlId, text); }
    QHash<int, QString> tips;
};

class FakeDialogView final : public DialogView {
public:
    bool isActiveWindow() const override { return active; }
    void paintLamp(Rgb colour) override
    {
        lamp = colour;
        // Counts a repeat in the same colour too, which `lamp` alone could not show.
        ++lampPaints;
    }
    void showLampText(const QString& text) override { lampText = text; }
    void paintButton(int buttonIndex, Rgb colour) override { buttonColours.insert(buttonIndex, colour); }
    void setButtonCaption(int buttonIndex, const QString& caption) override
    {
        captions.insert(buttonIndex, caption);
    }
    QPoint cursorPos() const override { return cursor; }
    void installMouseHook() override
    {
        hookInstalled = true;
        ++hookInstalls;
    }

    bool active = false;
    QPoint cursor;
    bool hookInstalled = false;
    int hookInstalls = 0;
    Rgb lamp{-1, -1, -1}; // not painted yet
    int lampPaints = 0;
    QString lampText;
    QHash<int, Rgb> buttonColours;
    QHash<int, QString> captions;
};
