#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// Lets GoogleTest print QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace tvtest {

// A UTF-16 literal with its full length, U+0000 included.
template <std::size_t N> QString U16(const char16_t (&s)[N]) {
    return QString::fromUtf16(s, qsizetype(N - 1));
}

// A fresh temporary folder with its path ending in "/".
class TempFolder {
public:
    TempFolder();
    QString path() const { return dir_.path() + u'/'; }
    QString file(const QString& name) const { return path() + name; }

private:
    QTemporaryDir dir_;
};

// The message of the tv::Error that run raises, empty when it raises none.
QString ErrorOf(const std::function<void()>& run);

QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);
bool Exists(const QString& path);
// Names of the entries of a folder, sorted.
QStringList Entries(const QString& folder);

} // namespace tvtest
