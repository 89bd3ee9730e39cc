/*
 * Words failures and save outcomes for the user and sends them to a message box or the information
 * list. A failed write goes from reportWrite through reportFileError to LimitedMessageBox, while
 * remarks on a successful save become information lines only.
 */
#include "texts/Reporter.h"

#include "common/FileNames.h"
#include "platform/MessageBoxService.h"
#include "texts/TextTables.h"

void Reporter::LimitedMessageBox(const QString& text)
{
    // The count goes on rising past the limit: requests 1 to 5 show a box, the sixth is written to
    // the list.
    ++m_errorBoxCount;
    if (m_errorBoxCount <= 5)
        m_boxes.showOk(text);
    else
        info.AppendInfoLine(text);
}

QString Reporter::FileOpenErrorText(const QString& path, int errorNumber) const
{
    return m_texts.message(Msg::FileOpenError) + displayFileName(path) +
           m_texts.message(Msg::WindowsErrorCode) + QString::number(errorNumber);
}

void Reporter::reportFileError(const QString& path, int errorNumber)
{
    LimitedMessageBox(FileOpenErrorText(path, errorNumber));
}

const QString& Reporter::notice(Notice key) const
{
    return m_texts.notice(key);
}

bool Reporter::reportWrite(const QString& path, const FileResult& result)
{
    if (!result.ok) {
        reportFileError(path, result.error);
        if (!result.inPlaceCopy.isEmpty())
            AppendInfoLine(notice(Notice::InPlaceSaveFailed)
                               .arg(displayFileName(path), displayFileName(result.inPlaceCopy)));
        return false;
    }
    // Both remarks can apply to one save, so they are tested separately and the answer stays true.
    if (result.savedInPlace)
        AppendInfoLine(notice(Notice::SavedInPlace).arg(displayFileName(path)));
    if (result.folderSyncError != 0)
        AppendInfoLine(
            notice(Notice::FolderNotSynced).arg(displayFileName(path)).arg(result.folderSyncError));
    return true;
}

void Reporter::showOk(const QString& text)
{
    m_boxes.showOk(text);
}

bool Reporter::askYesNo(const QString& text)
{
    return m_boxes.askYesNo(text);
}
