#pragma once

// Owns the QApplication, the services and the program-wide data, and runs the dialog.
class CQuillboxApp {
public:
    CQuillboxApp(int& argc, char** argv);
    // Runs the dialog in the current folder until it ends; the process exit code.
    int InitInstance();

private:
    int& m_argc;
    char** m_argv;
};
