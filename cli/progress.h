#pragma once

// One line on standard error that a long run rewrites in place: done of total, rate and time
// left. Drawn only when standard error is a terminal and --quiet is not given, so logs and
// pipelines see nothing of it; erased at the end, so what stays on the terminal is what the run
// would print without it.

#include "cli/options.h"

#include <QByteArray>
#include <QtGlobal>
#include <chrono>

namespace tv::cli {

class Progress {
public:
    explicit Progress(const Options& o);
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    ~Progress() { finish(); }

    // Whether the line is shown at all: a total worth counting.
    bool enabled() const { return enabled_; }
    // Shows "0 of total"; a total of 0 shows nothing.
    void start(qint64 total);
    // One more done; redrawn at most a few times a second.
    void step();
    // Erases the line. Also done on destruction, so an error leaves no line behind.
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    void draw();

    bool enabled_;
    bool shown_ = false;
    qint64 total_ = 0;
    qint64 done_ = 0;
    Clock::time_point started_;
    Clock::time_point drawn_;
};

// Erases the progress line, if one is shown, so that a message can take its place; the next
// step draws it again below the message.
void ClearProgressLine();

} // namespace tv::cli
