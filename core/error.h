#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace tv {

// The one error class of the system: carries the message shown to the user.
class Error : public std::exception {
public:
    explicit Error(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// Raised only to cancel an operation; the default error box shows nothing for it. Nothing
// raises it yet: it stays because the error box's rule covers a silent cancel.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "operation cancelled"; }
};

} // namespace tv
