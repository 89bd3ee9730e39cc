#pragma once

#include <QString>
#include <QStringList>

// Keys of the message table, in table order.
enum class Msg {
    AltGrRecognized,
    WindowCoversEditor,
    FoundSnippetFiles,
    WrongInputHead,
    WrongInputTail,
    FileModifiedQuestion,
    FileOpenError,
    WindowsErrorCode,
    ShellExecuteError,
    StartXCorrected,
    StartYCorrected,
    SeparatorSelected,
};

// Keys of the command table: the ten fixed entries of the commands box, then the load prefix.
enum class Cmd {
    OpenHelpPdf,
    OpenHilfePdf,
    CommandSeparator,
    OpenAppFolder,
    OpenHelpFolder,
    OpenSettingsFolder,
    OpenSnippetFilesFolder,
    OpenUserFilesFolder,
    CommandSeparator2,
    RereadSnippetFiles,
    LoadSnippetFilePrefix,
};

// Keys of the notice table: the program's own lines and boxes beyond the message table.
enum class Notice {
    NotPastedEditorGone,
    NotPastedEditorNotInFront,
    AltGrUnavailable,
    NoX11Display,
    WaylandWithoutX,
    DisplayCannotBeOpened, // %1: the display's name
    DisplayLacksXTest,
    NotX11, // %1: the display system
    ClipboardCannotOpen,
    ClipboardCannotEmpty,
    ClipboardCannotSet,
    FolderNotSynced, // %1: the file, %2: the error number
    NotPastedFocusMoved,
    SetTooLarge,              // %1: the file, %2: its size, %3: the limit (MiB)
    SavedInPlace,             // %1: the file
    NoSnippetEntries,         // %1: the file
    SetReadAgain,             // %1: the file
    ChangedOnDiskAndInWindow, // %1: the file
    SetFileGone,              // %1: the file
    SetFileUnreadable,        // %1: the file, %2: the error number
    KeepWhichVersionQuestion, // %1: the file
    DiskVersionCopied,        // %1: the copy
    WindowVersionCopied,      // %1: the copy
    PdfViewerNeeded,          // %1: the guide's file name
    SnippetOnClipboardOnly,
    XWaylandSession,
    WaylandPastesThroughVirtualKeyboard,
    WaylandPastesIntoX11Only,
    InPlaceSaveFailed, // %1: the file, %2: the copy of its previous version
    WaylandPastesThroughPortal,
    WaylandPastePermissionRefused,
    EntryShortcutName,
    EntryShortcutBound, // %1: its key, as the desktop names it
    EntryShortcutWithoutKey,
    PastePermissionEnded,
    KeyboardHeldElsewhere,
    RestoreUnsavedQuestion, // %1: the set's file, %2: when it was changed
    UnsavedChangesRestored, // %1: the set's file
    AppFolderInUse,         // %1: the folder
    EntryNoCopyRunning,
    EntryNotRunningIn,   // %1: the folder
    EntrySeveralRunning, // %1: the folders, %2: one of them
    FolderCannotBeMade,  // %1: the folder, %2: why (the system's words), %3: the error number
    MoreEntriesThanSlots,          // %1: the file, %2: its number of entries, %3: the window's slots
    EmptySlotNotDelivered,         // %1: the slot's two digits
    InPlaceSaveIncompleteQuestion, // %1: the file, %2: when its kept version was saved
    PreviousVersionRestored,       // %1: the file
    SavedInStandardFormat,         // %1: the file
    FocusNotBackSnippetOnClipboard,
    PastePermissionAskedEachStart,
    PastePermissionWithoutAsking,
    EntryShortcutNotBound,
    SwitchToSetQuestion, // %1: the set's name
    SnippetCopied,     // %1: the line's two digits, %2: the first characters of the text
    LastSetNotOpened,  // %1: the set's name as kept, %2: the set opened instead
    EditedTextIsEmpty, // %1: the slot's two digits
};

// Keys of the label table: the window's labels and the names screen readers give its controls.
enum class Lbl {
    SnippetsLabel,
    CommandsLabel,
    InformationLabel,
    MoveLabel,
    PasteLabel,
    StopInfoBox,
    SnippetListName,
    InfoListName,
    CommandsName,
    MoveFieldName,
    PasteFieldName,
    UpName,
    DownName,
    InsertName,
    ReplaceName,
    SaveName,
    StopInfoName,
    SelectName,
    ClearInfoName,
    TopName,
    LanguageName,
    LampName,
    AltGrName,
    NumberButtonName, // %1: the snippet's number, two digits
    ArrowButtonName,  // %1: the snippet's number, two digits
    EntryFieldName,
    EntryPrompt,
    RestoreClipboardBox,
    RestoreClipboardName,
    RestoreClipboardTip,
    FindFieldPlaceholder,
    FindFieldName,
    FindHitsName,
    TrayKeepRunning,
    TrayQuit,
    EditSlotAction,
    ClearSlotAction,
    UndoAction,
    RedoAction,
    EditorTitle, // %1: the snippet's number, two digits; %2: the set's name
    EditorName,
    EditorHint,
};

constexpr int MessageTableSize = 12;
constexpr int CommandTableSize = 11;
constexpr int FixedCommandCount = 10;
constexpr int ToolTipTableSize = 15;
constexpr int CaptionTableSize = 8;
constexpr int NoticeTableSize = 56;
constexpr int LabelTableSize = 42;

// One language's version of the tables.
struct TextTableSet {
    QStringList MessageTable;
    QStringList CommandTable;
    QStringList ToolTipTable;
    QStringList CaptionTable;
    QStringList NoticeTable;
    QStringList LabelTable;
};

const TextTableSet& EnglishTables();
const TextTableSet& GermanTables();

// The interface language and the active copies of the tables.
struct TextTables {
    QString InterfaceLanguage = QStringLiteral("English");
    // English from the first moment: a file error at start-up comes before the language
    // is applied and must still be shown.
    TextTableSet active = EnglishTables();

    bool isEnglish() const { return InterfaceLanguage == QLatin1String("English"); }
    const QString& message(Msg key) const { return active.MessageTable.at(int(key)); }
    const QString& command(Cmd key) const { return active.CommandTable.at(int(key)); }
    const QString& toolTip(int k) const { return active.ToolTipTable.at(k); }
    const QString& caption(int k) const { return active.CaptionTable.at(k); }
    const QString& notice(Notice key) const { return active.NoticeTable.at(int(key)); }
    const QString& label(Lbl key) const { return active.LabelTable.at(int(key)); }

    // Copies the English tables into the active ones when the language is exactly
    // "English", the German ones otherwise. Button captions are the window's part.
    void ApplyLanguage();
    // "German" if it was exactly "English", else "English"; then ApplyLanguage.
    void ToggleLanguage();
};
