/*
 * Carries messages to standard error, results to standard output or a file, and input in blocks of
 * whole lines. Messages and standard output both clear the progress line before they write. On the
 * input side, next() hands out views into one buffer and calls fill() for more bytes when it holds
 * no block to give; the two share the start_ and end_ offsets and the atEnd_ flag.
 */
#include "cli/console.h"

#include "cli/progress.h"
#include "cli/std_streams.h"
#include "core/error.h"
#include "core/line_list.h"
#include "core/safe_file.h"
#include "core/system_error.h"

#include <algorithm>
#include <cstring>

namespace tv::cli {
namespace {

QString systemReason() {
    return LastSystemErrorText();
}

} // namespace

void PrintMessage(const QString& text) {
    QByteArray out;
    const QStringList lines = LineList::split(text);
    for (const QString& line : lines)
        out += "trelvane-cli: " + line.toUtf8() + '\n';
    // Text without lines still gives one line, the bare prefix.
    if (lines.isEmpty())
        out = "trelvane-cli: \n";
    ClearProgressLine();     // the message takes the progress line's place
    WriteStandardError(out); // when that fails there is nowhere left to say so
}

void StderrNotifier::showMessage(const QString& text, int, int) {
    PrintMessage(text);
}

void StderrNotifier::showError(const QString& text) {
    PrintMessage(text);
}

Output::Output(std::optional<QString> path) {
    if (path)
        file_.emplace(*path);
}

void Output::write(QByteArrayView bytes) {
    if (file_) {
        file_->write(bytes);
        return;
    }
    ClearProgressLine(); // standard output may be the same terminal
    if (!WriteStandardOutput(bytes))
        throw Error(QStringLiteral("Cannot write to standard output. %1").arg(systemReason()));
}

void Output::finish() {
    if (file_)
        file_->commit();
}

Input::Input(const QString& path) : path_(path) {
    if (path == u"-") {
        fd_ = StandardInput();
        return;
    }
    fd_ = OpenInputFile(path);
    if (fd_ < 0)
        throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, systemReason()));
    // Set only for a descriptor opened here, so the destructor leaves standard input open.
    ownFd_ = true;
}

Input::~Input() {
    if (ownFd_)
        CloseInputFile(fd_);
}

bool Input::fill() {
    if (atEnd_)
        return false;
    if (start_ > 0) { // what was handed out is done with
        std::memmove(buffer_.data(), buffer_.constData() + start_, size_t(end_ - start_));
        end_ -= start_;
        start_ = 0;
    }
    // A buffer of 262144 bytes, full and without an LF, grows to 524288 here; a line already at
    // MaxLineBytes raises instead.
    if (buffer_.size() - end_ < BlockBytes) {
        if (end_ >= MaxLineBytes)
            throw Error(QStringLiteral("\"%1\" has a line longer than %2 bytes")
                            .arg(path_, QString::number(MaxLineBytes)));
        buffer_.resize(std::max<qsizetype>(2 * buffer_.size(), end_ + BlockBytes));
    }
    const qint64 got = ReadInput(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (got < 0)
        throw Error(QStringLiteral("Cannot read file \"%1\". %2").arg(path_, systemReason()));
    if (got == 0) {
        // Stays set, so the input is not read again after its end.
        atEnd_ = true;
        return false;
    }
    end_ += got;
    return true;
}

QByteArrayView Input::next() {
    for (;;) {
        const QByteArrayView held(buffer_.constData() + start_, end_ - start_);
        // Short reads gather until BlockBytes are held; only then, or at the end, is the last LF
        // looked for. With "a\nb" as the whole input, the calls give "a\n", then "b", then an
        // empty view.
        const qsizetype lf = held.size() >= BlockBytes || atEnd_ ? held.lastIndexOf('\n') : -1;
        if (lf >= 0 || (atEnd_ && !held.isEmpty())) {
            const qsizetype size = atEnd_ && lf < 0 ? held.size() : lf + 1;
            start_ += size;
            return held.first(size);
        }
        // At the end with bytes still held, the loop goes round once more to hand them out.
        if (!fill() && start_ == end_)
            return QByteArrayView();
    }
}

} // namespace tv::cli
