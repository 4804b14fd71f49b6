#pragma once

// What the program says on standard error, and the bytes it writes to its outputs.

#include "core/notifier.h"
#include "core/safe_file.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace tv::cli {

// Each line of text on standard error, after "trelvane-cli: ".
void PrintMessage(const QString& text);

// The store's message boxes (the failed statement of a lookup) as lines on standard error.
class StderrNotifier : public Notifier {
public:
    void showMessage(const QString& text, int x = -1, int y = -1) override;
    void showError(const QString& text) override;
};

// Standard output, written as it comes; or a file, written safely (into a temporary renamed
// over it by finish()), so that a failed run leaves the file as it was. Raises "Cannot write
// to standard output" with the system's reason, and what ReplacingFile raises.
class Output {
public:
    explicit Output(std::optional<QString> path = std::nullopt);

    void write(QByteArrayView bytes);
    // Puts the file in place (empty when nothing came); nothing more for standard output.
    void finish();

private:
    std::optional<ReplacingFile> file_;
};

// An input read as it is needed ("-" is standard input), in blocks of whole lines, so that
// memory stays at about one block however long the input is (one line, when a line is longer).
// Raises "Cannot open file ..." or "Cannot read file ..." with the system's reason, and an
// error for a line longer than MaxLineBytes.
class Input {
public:
    static constexpr qsizetype BlockBytes = 256 << 10;
    static constexpr qsizetype MaxLineBytes = qsizetype(256) << 20;

    explicit Input(const QString& path);
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input();

    // The next block: whole lines (each up to and including its LF; the input's last line may
    // have none), valid until the next call; empty at the end of the input.
    QByteArrayView next();

private:
    // Reads more into the buffer; false at the end of the input.
    bool fill();

    QString path_;
    int fd_ = -1;
    bool ownFd_ = false;
    bool atEnd_ = false;
    QByteArray buffer_;
    qsizetype start_ = 0; // the bytes not yet handed out: start_ .. end_
    qsizetype end_ = 0;
};

} // namespace tv::cli
