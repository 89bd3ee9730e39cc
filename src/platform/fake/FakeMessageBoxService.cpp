/*
 * Stands in for real message boxes: each call is recorded before anything else, then answered at
 * once from the button set or the scripted queue.
 */
#include "platform/fake/FakeMessageBoxService.h"

BoxAnswer FakeMessageBoxService::show(const QString& text, BoxIcon icon, BoxButtons buttons)
{
    m_boxes.append({text, icon, buttons});
    if (whileOpen)
        whileOpen();
    // An Ok box takes nothing from the script, so scripted answers line up with the questions
    // alone.
    if (buttons == BoxButtons::Ok)
        return BoxAnswer::Ok;
    return m_script.isEmpty() ? BoxAnswer::No : m_script.takeFirst();
}

QStringList FakeMessageBoxService::texts() const
{
    QStringList out;
    for (const Box& b : m_boxes)
        out << b.text;
    return out;
}
