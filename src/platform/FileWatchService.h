#pragma once

#include <QString>

#include <functional>

// Tells when a file changes on disk, and runs work after a pause: the two things a program needs to
// follow a file that other programs edit. Everything runs from the event loop.
class FileWatchService {
public:
    virtual ~FileWatchService() = default;

    // Watches the file and the folder that holds it, so a save that renames a new file over it is
    // seen as well as a write in place; `changed` runs after each change to either (a burst of
    // them runs it as often). A file that is replaced or comes back is watched again. Watching
    // another file ends the earlier watch; an empty path watches nothing.
    virtual void watch(const QString& file, std::function<void()> changed) = 0;

    // Runs `due` once, after `milliseconds`.
    virtual void runLater(int milliseconds, std::function<void()> due) = 0;
};
