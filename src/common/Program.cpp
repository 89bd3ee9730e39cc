/*
 * Builds the text of file errors and limits how many messages interrupt the user with a box.
 */
#include "common/Program.h"

#include "common/FileNames.h"

#include "platform/MessageBoxService.h"

void LimitedMessageBox(Program& program, const QString& text)
{
    // Counted before the test, so calls one to five show a box and the sixth goes to the list.
    ++program.ErrorBoxCount;
    if (program.ErrorBoxCount <= 5)
        program.services.boxes.showOk(text);
    else
        program.info.AppendInfoLine(text);
}

QString FileOpenErrorText(const Program& program, const QString& path, int errorNumber)
{
    return program.texts.message(Msg::FileOpenError) + displayFileName(path) + program.texts.message(Msg::WindowsErrorCode) +
           QString::number(errorNumber);
}
