#include "app/CQuillboxApp.h"

#include <QApplication>
#include <QDialog>

CQuillboxApp::CQuillboxApp(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

CQuillboxApp::~CQuillboxApp() = default;

int CQuillboxApp::InitInstance()
{
    QApplication app(m_argc, m_argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Quillbox v1.10 (a)"));
    dialog.exec();
    return 0;
}
