#pragma once

// Reading a script that the user opens from disk.

#include "core/save_encoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace tv {

// The text of a script file's bytes: valid UTF-8 as such (a leading byte-order mark dropped);
// otherwise in the user's character set when that is a single-byte set, the set library files
// are written in; otherwise UTF-8 with each invalid byte replaced by U+FFFD.
QString DecodeScriptText(QByteArrayView bytes, const SaveEncoding& locale = SaveEncoding::system());

// The whole content of the regular file at path; nothing, with the system's description of the
// failure in reason, when it cannot be read (missing, a folder, access denied, not a regular
// file). Never blocks on a FIFO or reads a device.
std::optional<QByteArray> ReadWholeFile(const QString& path, QString& reason);

} // namespace tv
