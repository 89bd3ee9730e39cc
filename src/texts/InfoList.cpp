/*
 * Keeps the information lines and passes each accepted change to the sink, if set.
 */
#include "texts/InfoList.h"

void InfoList::AppendInfoLine(const QString& text)
{
    if (InfoListStopped)
        return;
    m_lines.append(text);
    if (m_sink)
        m_sink->addLine(text);
}

void InfoList::Clear()
{
    m_lines.clear();
    if (m_sink)
        m_sink->clearLines();
}
