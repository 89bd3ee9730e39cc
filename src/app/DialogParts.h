#pragma once

class AltGrEntry;
class ClipboardService;
class CommandsBox;
class Delivery;
class FindBox;
class InputPlatform;
class Reporter;
class SnippetFiles;
class SnippetList;
class TickEngine;
class ToolTips;
struct AppFolders;
struct DialogState;
struct Settings;
struct TextTables;

// What the window shows and drives, each part owned by the program and handed in.
struct DialogParts {
    const AppFolders& folders;
    TextTables& texts;
    Reporter& reporter;
    Settings& settings;
    SnippetList& list;
    SnippetFiles& files;
    ClipboardService& clipboard;
    InputPlatform& input;
    Delivery& delivery;
    AltGrEntry& altGrEntry;
    DialogState& dialog;
    ToolTips& toolTips;
    CommandsBox& commands;
    TickEngine& tick;
    FindBox& find;
};
