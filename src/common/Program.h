#pragma once

#include "common/AppFolders.h"
#include "common/DialogState.h"
#include "common/Views.h"
#include "delivery/EngineState.h"
#include "settings/InfoList.h"
#include "settings/Settings.h"
#include "settings/TextTables.h"
#include "snippets/SnippetSet.h"

#include <QStringList>

class Clock;
class MessageBoxService;
class ClipboardService;
class DesktopService;
class InputPlatform;

// The outside world, handed in by the application (real) or a test (fakes).
struct Services {
    Clock& clock;
    MessageBoxService& boxes;
    ClipboardService& clipboard;
    DesktopService& desktop;
    InputPlatform& input;
};

// The program-wide data of one run, owned by the application and passed to the logic.
// Views are null until the window attaches itself; the logic then skips them.
class Program {
public:
    explicit Program(Services services) : services(services) {}

    Services services;
    AppFolders folders;
    SnippetSet snippets;
    QStringList SnippetFileNames;
    TextTables texts;
    Settings settings;
    InfoList info;
    int ErrorBoxCount = 0;
    int MoveNumber = 51;
    int PasteNumber = 51;
    DialogState dialog;
    EngineState engine;

    DialogView* dialogView = nullptr;

    SnippetListView* snippetList = nullptr;
    CommandsBoxView* commandsBox = nullptr;
    ToolTipView* toolTips = nullptr;
};

// Shows an error box with OK unless five were requested before in this run. A message past
// the limit still reaches the information list, so no failure passes in silence.
void LimitedMessageBox(Program& program, const QString& text);

// FileOpenError + path + WindowsErrorCode + error number, in the interface language.
QString FileOpenErrorText(const Program& program, const QString& path, int errorNumber);
