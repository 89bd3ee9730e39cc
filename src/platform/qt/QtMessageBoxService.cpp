/*
 * Shows a modal warning or question box and blocks the caller in a nested event loop until a
 * button or Escape closes it.
 */
#include "platform/qt/QtMessageBoxService.h"

#include <QMessageBox>

BoxAnswer QtMessageBoxService::show(const QString& text, BoxIcon icon, BoxButtons buttons)
{
    QMessageBox box(icon == BoxIcon::Question ? QMessageBox::Question : QMessageBox::Warning,
                    QStringLiteral("Quillbox"), text,
                    buttons == BoxButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok,
                    m_parent);
    // Texts come from files and snippets: never interpret them as markup.
    box.setTextFormat(Qt::PlainText);
    const int answer = box.exec();
    if (buttons == BoxButtons::Ok)
        return BoxAnswer::Ok;
    // Anything but Yes counts as No, so leaving the question with Escape declines it.
    return answer == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
}
