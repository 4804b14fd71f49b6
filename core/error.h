#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace tv {

// The one error class of the system: carries the message shown to the user, and where the
// window's fixed text says too little for a terminal (which file, the system's reason), the
// fuller detail the command line prints.
class Error : public std::exception {
public:
    explicit Error(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    Error(QString message, QString detail) : Error(std::move(message)) {
        detail_ = std::move(detail);
    }
    const QString& message() const noexcept { return message_; }
    // The detail when there is one, else the message.
    const QString& detail() const noexcept { return detail_.isEmpty() ? message_ : detail_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QString detail_;
    QByteArray utf8_;
};

// Raised only to cancel an operation; the default error box shows nothing for it. Nothing
// raises it yet: it stays because the error box's rule covers a silent cancel.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "operation cancelled"; }
};

} // namespace tv
