#pragma once

#include <QStringList>

// Where the information list's lines are shown (the window's list box).
class InfoListSink {
public:
    virtual ~InfoListSink() = default;
    virtual void addLine(const QString& text) = 0; // appends and scrolls it into view
    virtual void clearLines() = 0;
};

// The information list: plain lines in the order they were added.
class InfoList {
public:
    void setSink(InfoListSink* sink) { m_sink = sink; }

    // Appends one line exactly as given, unless "Stop LB2" is checked (then it is dropped).
    void AppendInfoLine(const QString& text);
    // Empties the list whatever "Stop LB2" says.
    void Clear();

    const QStringList& lines() const { return m_lines; }
    bool InfoListStopped = false;

private:
    QStringList m_lines;
    InfoListSink* m_sink = nullptr;
};
