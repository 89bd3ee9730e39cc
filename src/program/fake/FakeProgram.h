#pragma once

#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeFileWatch.h"
#include "platform/fake/FakeInputPlatform.h"
#include "platform/fake/FakeMessageBoxService.h"
#include "platform/ManualClock.h"
#include "program/ProgramParts.h"
#include "program/fake/FakeViews.h"

#include <QDir>
#include <QTemporaryDir>

// The program's parts wired to fakes and recording views, in a fresh application folder.
// The clock stands at 5 March 2024 14:07:09 until a test moves it, and so does the time the entry
// window's delays run on (monotonicClock); the language is applied.
struct FakeProgram {
    FakeProgram()
        // The folder in the system's spelling, as the program keeps it.
        : parts(Services{clock, boxes, clipboard, desktop, input, fileWatch, monotonicClock},
                QDir::toNativeSeparators(dir.path()))
    {
        parts.texts.ApplyLanguage();
        parts.list.attach(&list);
        parts.commands.attach(&commands);
        parts.toolTips.attach(&toolTips);
        parts.dialog.view = &dialog;
    }

    QTemporaryDir dir;
    FakeClock clock;
    FakeMessageBoxService boxes;
    FakeClipboard clipboard;
    FakeDesktop desktop;
    FakeInputPlatform input;
    FakeFileWatch fileWatch;
    ManualClock monotonicClock;
    FakeSnippetListView list;
    FakeCommandsBoxView commands;
    FakeToolTipView toolTips;
    FakeDialogView dialog;
    ProgramParts parts;
};

// The dialog as the window leaves it after the first paint, without a window: 108 buttons in a
// grid of 10 per row (20 x 20 pixels, 30 apart) inside a 400 x 500 main window at 0, 0.
inline void LayOutButtonGrid(DialogState& d)
{
    d.mainRect = ScreenRect{0, 0, 400, 500};
    for (int i = 1; i <= ButtonCount; ++i) {
        ButtonRecord& b = d.buttons[size_t(i)];
        b.controlId = ButtonControlId(i);
        b.face = StandardFaceColour(i);
        b.hover = HoverColour;
        const int left = 10 + ((i - 1) % 10) * 30;
        const int top = 10 + ((i - 1) / 10) * 30;
        b.rect = ScreenRect{left, top, left + 20, top + 20};
    }
    d.buttonMapBuilt = true;
}

// The files' start-up as the window runs it: the snippet files, the settings and the language,
// then the commands box.
inline void StartUp(ProgramParts& parts)
{
    parts.files.StartUpFiles(parts.settings, parts.texts);
    parts.commands.FillCommandsBox();
}

// The commands box's re-read entry: the snippet files found again, reported, and the box refilled.
inline void RereadSnippetFiles(ProgramParts& parts)
{
    parts.files.RereadSnippetFiles();
    parts.commands.FillCommandsBox();
}
