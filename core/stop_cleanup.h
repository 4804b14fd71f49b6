#pragma once

// Files that must not outlive the program when it is stopped by Ctrl-C, SIGTERM or SIGHUP: a
// hidden temporary can be hundreds of megabytes, and nothing else would ever remove it.

#include <QByteArray>

namespace tv {

// Makes SIGINT, SIGTERM and SIGHUP remove every file noted below, then end the program by the
// same signal, so that its exit status still tells which one stopped it. A signal the program
// was started ignoring stays ignored. Installed once, at the start of a program that writes
// temporaries.
void RemoveNotedFilesOnStop();

// One file noted for removal on a stop, from construction until forget() or destruction. The
// path should be absolute: the handler cannot know what a relative one was relative to. A few
// notes at a time fit; one more is quietly not noted.
class StopCleanupNote {
public:
    explicit StopCleanupNote(const QByteArray& path);
    ~StopCleanupNote();
    StopCleanupNote(const StopCleanupNote&) = delete;
    StopCleanupNote& operator=(const StopCleanupNote&) = delete;

    // The file is no longer the note's to remove: it was removed, or renamed into place.
    void forget();

private:
    int slot_ = -1;
};

} // namespace tv
