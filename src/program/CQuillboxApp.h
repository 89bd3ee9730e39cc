#pragma once

#include "program/StartUp.h"

#include <QString>

#include <memory>

class SingleInstance;

// Owns the QApplication, the services and the program-wide data, and runs the dialog.
class CQuillboxApp {
public:
    CQuillboxApp(int& argc, char** argv);
    ~CQuillboxApp();
    // Answers the command line, chooses the application folder and the display, makes sure only
    // one copy runs per folder, then runs the dialog until it ends; the process exit code.
    int InitInstance();

private:
    // Without a display: the command line, and whether the program runs at all. -1: go on.
    int prepare();
    int runDialog();
    // `quillbox --entry`: asks the running copy to start an entry (the one in `chosen` when the
    // folder was named, else the user's one copy); the process exit code.
    int requestEntry(const QString& chosen, bool folderNamed);

    int& m_argc;
    char** m_argv;
    StartRequest m_request;
    QString m_appFolder;
    QString m_startUpInfoLine;
    // The one copy per folder, from the lock taken before the window opens to the end of the run.
    std::unique_ptr<SingleInstance> m_instance;
};
