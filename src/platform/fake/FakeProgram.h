#pragma once

#include "common/Program.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeInputPlatform.h"
#include "platform/fake/FakeMessageBoxService.h"
#include "platform/fake/FakeViews.h"

#include <QTemporaryDir>

// A Program wired to fakes and recording views, with a fresh application folder.
// The clock stands at 5 March 2024 14:07:09 until a test moves it; the language is applied.
struct FakeProgram {
    FakeProgram() : program(Services{clock, boxes, clipboard, desktop, input})
    {
        program.folders.appFolder = dir.path();
        program.texts.ApplyLanguage();
        program.snippetList = &list;
        program.commandsBox = &commands;
        program.toolTips = &toolTips;
        program.dialogView = &dialog;
    }

    QTemporaryDir dir;
    FakeClock clock;
    FakeMessageBoxService boxes;
    FakeClipboard clipboard;
    FakeDesktop desktop;
    FakeInputPlatform input;
    FakeSnippetListView list;
    FakeCommandsBoxView commands;
    FakeToolTipView toolTips;
    FakeDialogView dialog;
    Program program;
};
