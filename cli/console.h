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

// Standard output, or a file created (or emptied) at its first write. Raises "Cannot create
// file ..." when the file cannot be opened, "Stream write error" when a write fails.
class Output {
public:
    explicit Output(std::optional<QString> path = std::nullopt) : path_(std::move(path)) {}
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output();

    void write(QByteArrayView bytes);
    // Opens (and so empties) the file even when nothing is written.
    void touch();

private:
    std::optional<QString> path_;
    int fd_ = -1;
};

// The whole of standard input, or of the file at path ("-" for standard input). Raises
// "Cannot open file ..." with the system's reason.
QByteArray ReadInput(const QString& path);

} // namespace tv::cli
