#pragma once

#include "platform/FileWatchService.h"

#include <utility>
#include <vector>

// A file watch that a test drives: it says when the file changed and when the pause is over.
class FakeFileWatch final : public FileWatchService {
public:
    void watch(const QString& file, std::function<void()> changed) override
    {
        m_file = file;
        m_changed = std::move(changed);
    }
    void runLater(int milliseconds, std::function<void()> due) override
    {
        m_waiting.push_back({milliseconds, std::move(due)});
    }

    // The watched file, as last asked for.
    const QString& file() const { return m_file; }
    // A change to the file or its folder, as the system reports one.
    void change()
    {
        if (m_changed)
            m_changed();
    }
    // How much work waits, and for how long the first of it waits.
    int waiting() const { return int(m_waiting.size()); }
    int firstDelay() const { return m_waiting.empty() ? -1 : m_waiting.front().first; }
    // The pause is over for all work waiting now (work it starts waits for the next call).
    void runWaiting()
    {
        std::vector<std::pair<int, std::function<void()>>> due;
        due.swap(m_waiting);
        for (auto& [milliseconds, work] : due)
            work();
    }

private:
    QString m_file;
    std::function<void()> m_changed;
    std::vector<std::pair<int, std::function<void()>>> m_waiting;
};
