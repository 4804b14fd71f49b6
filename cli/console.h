#pragma once

// What the program says on standard error, and the bytes it writes to its outputs.

#include "core/notifier.h"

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

// Standard output, written as it comes; or a file, written whole and safely (a temporary
// renamed over it) by finish(), so that a failed run leaves the file as it was. Raises
// "Stream write error" when standard output fails, and what WriteFileReplacing raises.
class Output {
public:
    explicit Output(std::optional<QString> path = std::nullopt) : path_(std::move(path)) {}

    void write(QByteArrayView bytes);
    // Writes the file (empty when nothing came); nothing more for standard output.
    void finish();

private:
    std::optional<QString> path_;
    QByteArray held_;
};

// The bytes of an input: a regular file mapped into memory, anything else read whole ("-" is
// standard input). Raises "Cannot open file ..." or "Cannot read file ..." with the system's
// reason.
class Input {
public:
    explicit Input(const QString& path);
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input();

    QByteArrayView bytes() const {
        return map_ ? QByteArrayView(map_, size_) : QByteArrayView(read_);
    }

private:
    void readAll(int fd, const QString& path);

    const char* map_ = nullptr;
    qsizetype size_ = 0;
    QByteArray read_;
};

} // namespace tv::cli
