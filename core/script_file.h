#pragma once

// Reading a script that the user opens from disk.

#include "core/save_encoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>
#include <optional>

namespace tv {

// The one reading of a script file's bytes, for the window and the command line alike: valid
// UTF-8 as such (a leading byte-order mark dropped); otherwise in the user's character set when
// that is a single-byte set, the set library files are written in; otherwise UTF-8 with each
// invalid byte replaced by U+FFFD. Fed block by block (each block ending between characters,
// after a line break say), it decides at the first block that is not UTF-8 and keeps to that
// for the rest, so a file read whole and one read in blocks agree unless UTF-8 comes before
// the bytes that are not.
class ScriptTextDecoder {
public:
    explicit ScriptTextDecoder(const SaveEncoding& locale = SaveEncoding::system())
        : locale_(locale) {}

    QString decode(QByteArrayView block);
    // Whether a byte was read as U+FFFD.
    bool substituted() const { return substituted_; }

private:
    SaveEncoding locale_;
    bool first_ = true;
    bool inLocale_ = false;
    bool substituted_ = false;
};

// The text of a whole script file's bytes, read by ScriptTextDecoder.
QString DecodeScriptText(QByteArrayView bytes, const SaveEncoding& locale = SaveEncoding::system());

// The largest script file a pane takes: 64 MiB. The editor holds several times a text's size,
// so a larger file would cost gigabytes and long seconds before it showed.
inline constexpr qint64 MaxScriptFileBytes = qint64(64) << 20;

// The whole content of the regular file at path; nothing, with the system's description of the
// failure in reason, when it cannot be read (missing, a folder, access denied, not a regular
// file, larger than maxBytes). Never blocks on a FIFO or reads a device; reads nothing of a file
// that is too large.
std::optional<QByteArray> ReadWholeFile(const QString& path, QString& reason,
                                        qint64 maxBytes = MaxScriptFileBytes);

// The message of a script file that cannot be read: "Не удалось прочитать файл "<name>".
// <reason>".
QString ReadFailedText(const QString& name, const QString& reason);

// The file a dropped URL names, or nothing with the message to show when its name is not UTF-8
// (decoded, it would name another file).
std::optional<QString> DroppedFilePath(const QUrl& url, QString& message);

} // namespace tv
