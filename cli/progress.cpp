#include "cli/progress.h"

#include "cli/std_streams.h"

#include <algorithm>

namespace tv::cli {
namespace {

// The width of the line on the terminal now, for the blanks that erase it; whether a message
// has taken its place, so the next step draws it again at once. One line at a time: there is
// one run per process.
qsizetype shownWidth = 0;
bool erased = false;

void writeStderr(const QByteArray& bytes) {
    WriteStandardError(bytes); // a progress line that cannot be written is no failure
}

// Columns of the terminal, less one: a line that reaches the last column wraps on some
// terminals, and a carriage return then no longer goes back to its start. A terminal that
// tells no size is taken for 80 columns.
qsizetype usableColumns() {
    const int columns = TerminalColumns();
    return columns > 0 ? columns - 1 : 79;
}

QByteArray duration(qint64 seconds) {
    if (seconds >= 3600)
        return QByteArray::number(seconds / 3600) + ':' +
               QByteArray::number(seconds / 60 % 60).rightJustified(2, '0') + ':' +
               QByteArray::number(seconds % 60).rightJustified(2, '0');
    return QByteArray::number(seconds / 60) + ':' +
           QByteArray::number(seconds % 60).rightJustified(2, '0');
}

} // namespace

void ClearProgressLine() {
    if (shownWidth == 0)
        return;
    // Blanks rather than a terminal's erase sequence: they work whatever TERM says. Never past
    // the columns the terminal has now, which may be fewer than when the line was drawn.
    writeStderr('\r' + QByteArray(std::min(shownWidth, usableColumns()), ' ') + '\r');
    shownWidth = 0;
    erased = true;
}

Progress::Progress(const Options& o) : enabled_(!o.quiet && StandardErrorIsTerminal()) {}

void Progress::start(qint64 total) {
    total_ = total;
    done_ = 0;
    shown_ = enabled_ && total > 0;
    started_ = Clock::now();
    if (shown_)
        draw();
}

void Progress::step() {
    ++done_;
    if (!shown_)
        return;
    const Clock::time_point now = Clock::now();
    if (now - drawn_ >= std::chrono::milliseconds(200) || erased)
        draw();
}

void Progress::finish() {
    if (!shown_)
        return;
    shown_ = false;
    ClearProgressLine();
}

void Progress::draw() {
    drawn_ = Clock::now();
    QByteArray line =
        "trelvane-cli: " + QByteArray::number(done_) + " of " + QByteArray::number(total_);
    const double seconds = std::chrono::duration<double>(drawn_ - started_).count();
    // The rate once there is something to measure it by.
    if (done_ > 0 && seconds >= 0.05) {
        const double rate = double(done_) / seconds;
        line += ", " + QByteArray::number(rate, 'f', rate < 10 ? 1 : 0) + "/s, " +
                duration(qint64(double(total_ - done_) / rate + 0.5)) + " left";
    }
    const qsizetype columns = usableColumns();
    erased = false;
    if (columns == 0)
        return; // no room for a single character that would not wrap
    line.truncate(columns);
    // Blanks cover what is left of a longer line before, as far as the terminal now reaches.
    const qsizetype width = line.size();
    const qsizetype left = std::min(shownWidth, columns);
    if (width < left)
        line += QByteArray(left - width, ' ');
    writeStderr('\r' + line);
    shownWidth = std::max(width, left);
}

} // namespace tv::cli
