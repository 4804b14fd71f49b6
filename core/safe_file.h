#pragma once

// Writing a whole file so that it lands in its own folder, complete, or not at all.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tv {

// Replaces (or creates) the file at path with bytes. The bytes go to a new hidden temporary in
// the same folder, created exclusively and never through a link, are flushed to disk, and the
// temporary is then renamed over path. Whatever stood at path (a file, a link, a FIFO) is
// replaced without being opened or followed, and stays as it was until the rename.
// Raises "Cannot create file "<path>". <reason>" when the temporary cannot be made, when an
// existing file at path may not be written, or when the rename fails; "Stream write error" when
// a write fails part way (its detail "Cannot write file "<path>". <reason>"). The temporary never
// outlives a failure. Without flush the bytes are not flushed before the rename: for a writer of
// many files that flushes their file system once when all are written (FlushFileSystem).
void WriteFileReplacing(const QString& path, const QByteArray& bytes, bool flush = true);

// Flushes everything written to the file system that holds folder; false when that fails.
bool FlushFileSystem(const QString& folder);

// The same written in pieces, for output too large to hold: the temporary is made at once,
// filled by write(), and renamed over path by commit(); destroyed uncommitted, it is removed
// and path stays as it was. Raises as WriteFileReplacing does.
class ReplacingFile {
public:
    explicit ReplacingFile(const QString& path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void write(QByteArrayView bytes);
    void commit(bool flush = true);

private:
    QString path_;
    QByteArray target_;
    QByteArray temporary_;
    int fd_ = -1;
    bool committed_ = false;
};

// Writes all of bytes to the open file fd, going on after interrupted and partial writes; false
// when a write fails (errno tells why).
bool WriteAll(int fd, QByteArrayView bytes);

} // namespace tv
