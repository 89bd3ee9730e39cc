#pragma once

#include "app/DialogParts.h"
#include "common/AppFolders.h"
#include "delivery/AltGrEntry.h"
#include "delivery/Delivery.h"
#include "delivery/OwnWindowEntry.h"
#include "delivery/WindowEntry.h"
#include "settings/Settings.h"
#include "snippets/RecoveryCopy.h"
#include "snippets/SnippetFiles.h"
#include "snippets/SnippetList.h"
#include "snippets/SnippetModel.h"
#include "texts/Reporter.h"
#include "texts/TextTables.h"
#include "window/CommandsBox.h"
#include "window/DialogState.h"
#include "window/FindBox.h"
#include "window/TickEngine.h"
#include "window/ToolTips.h"

class ClipboardService;
class Clock;
class DesktopService;
class FileWatchService;
class InputPlatform;
class MessageBoxService;
class MonotonicClock;

// The outside world, handed in by the application (real) or a test (fakes).
struct Services {
    Clock& clock;
    MessageBoxService& boxes;
    ClipboardService& clipboard;
    DesktopService& desktop;
    InputPlatform& input;
    FileWatchService& fileWatch;
    MonotonicClock& monotonicClock; // the delays of the entry window and its paste
};

// The parts of one run, each made once here and handed only to the parts that use it. Nothing
// else holds them all: the window gets what it shows and drives (dialogParts()), every other
// part its own few.
class ProgramParts {
public:
    ProgramParts(Services services, const QString& appFolder);
    ProgramParts(const ProgramParts&) = delete;
    ProgramParts& operator=(const ProgramParts&) = delete;

    Services services;
    AppFolders folders;
    TextTables texts;
    Reporter reporter;
    Settings settings;
    SnippetModel snippets;
    SnippetList list;
    SnippetFiles files;
    Delivery delivery;
    WindowEntry windowEntry;
    AltGrEntry altGrEntry;
    OwnWindowEntry ownWindowEntry;
    DialogState dialog;
    ToolTips toolTips;
    CommandsBox commands;
    TickEngine tick;
    RecoveryCopy recovery;
    FindBox find;

    // What the window shows and drives.
    DialogParts dialogParts();
};
