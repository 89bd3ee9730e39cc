/*
 * Builds the application object and returns InitInstance's result as exit code.
 */
#include "program/CQuillboxApp.h"

int main(int argc, char* argv[])
{
    CQuillboxApp app(argc, argv);
    return app.InitInstance();
}
