#pragma once

// A file opened for reading only when it is a regular file standing at its name: a link at the
// name is not followed, and a FIFO, a device or a socket is never read (opening a FIFO does not
// wait for a writer). For input named by a folder that someone else may have prepared.

#include <QByteArray>
#include <QString>

namespace tv {

class RegularFile {
public:
    enum class Status { Opened, Link, Folder, Special, Failed };

    explicit RegularFile(const QString& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    Status status() const { return status_; }
    // The system's reason when status() is Failed (a missing file, say).
    QString reason() const;
    // The file's size when opened.
    qint64 size() const { return size_; }

    // Up to size bytes into buffer; 0 at the end. Raises "Cannot read file "<path>". <reason>".
    qsizetype read(char* buffer, qsizetype size);
    // The rest of the file, but at most limit + 1 bytes: a caller that refuses a file larger
    // than limit sees one that grew past it after opening too.
    QByteArray readAll(qint64 limit);

private:
    QString path_;
    int fd_ = -1;
    Status status_ = Status::Failed;
    int error_ = 0;
    qint64 size_ = 0;
};

} // namespace tv
