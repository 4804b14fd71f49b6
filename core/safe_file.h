#pragma once

// Writing a whole file so that it lands in its own folder, complete, or not at all.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace tv {

// Replaces (or creates) the file at path with bytes. The bytes go to an unnamed file in the same
// folder (or, where the system cannot name an open file, a new hidden temporary there, created
// exclusively and never through a link), are flushed to disk (or, while a FlushBatch is active,
// left to its flush), and the file is then linked at path where nothing stands there, or renamed
// over it. Whatever stood at path (a file, a link, a FIFO) is replaced without being opened or
// followed, and stays as it was until the rename. Raises "Cannot create file "<path>". <reason>"
// when the temporary cannot be made, when an existing file at path may not be written, or when the
// rename fails; "Stream write error" when a write fails part way (its detail "Cannot write file
// "<path>". <reason>"). The temporary never outlives a failure.
void WriteFileReplacing(const QString& path, const QByteArray& bytes);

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
    void commit();

private:
    // Links the open file under name in its folder (0), or -1 with errno set.
    int linkAt(const QByteArray& name) const;
    // Names the unnamed file as a new temporary; false with errno set when it cannot.
    bool linkTemporary();
    // Before a file standing at the name is replaced: refuses one the user may not write, and
    // gives the new file its permissions.
    void takeOverReplaced();

    QString path_;
    int folder_ = -1;         // the target's folder, open; every call below names files in it
    bool ownsFolder_ = false; // opened for this file alone, with no batch to keep it
    QByteArray name_;         // the target's name in its folder
    QByteArray temporary_;    // the temporary's name in the folder
    int fd_ = -1;
    bool committed_ = false;
};

// One device flush for many files: while a batch is active on its thread, a replacing write
// writes and renames each file as it comes but leaves the flush to the batch, which flushes
// every file system it wrote to once (syncfs), with the renames; where the system has no such
// flush (Windows), it flushes each file written, all at the same time. A run that writes
// many files thus pays one flush instead of one per file. Until the flush, a crash may lose what
// was written since the last one; a write that fails keeps the old file whole, as ever. The batch
// also keeps each folder written to open, so that a file's calls name it within its folder
// rather than by its whole path; a ReplacingFile made under a batch ends before the batch.
class FlushBatch {
public:
    // Active from now until destroyed, in place of the batch active before it.
    FlushBatch();
    // Flushes what is left, quietly: a run stopped by an error still keeps, on disk, the files
    // written before it.
    ~FlushBatch();
    FlushBatch(const FlushBatch&) = delete;
    FlushBatch& operator=(const FlushBatch&) = delete;

    // Flushes what was written since the last flush. Raises "Stream write error" when the
    // system reports that the data could not be written.
    void flush();

    // The active batch of this thread; null when there is none. For ReplacingFile.
    static FlushBatch* active();
    // The folder at path, open (kept until the batch ends); -1 with errno set when it cannot be
    // opened.
    int folder(const QByteArray& path);
    // Takes note of a file just written, open as fd in the folder open as folderFd, whose flush
    // is now this batch's.
    void written(int fd, int folderFd);
    // The same for a file just put at path, closed: where the system flushes no whole file
    // system (Windows), the batch opens each such file again at the flush. Kept open instead,
    // a file could not be replaced by a later one of the run, which Windows refuses for an
    // open file.
    void writtenAt(const QString& path);

private:
    struct Folder {
        QByteArray path;
        int fd = -1;
        bool flushed = false; // its file system is among the devices to flush
    };

    bool flushAll();
    // Adds the file system of the open file fd to the devices to flush; false when unknown.
    bool track(int fd);

    FlushBatch* outer_;
    // The folders written to; on Windows, the files put in place since the last flush, by path.
    std::vector<Folder> folders_;
    // One open file per file system written to since the last flush: syncfs needs one.
    std::vector<std::pair<dev_t, int>> devices_;
};

// A temporary's name beside the target: hidden, and not ending in the target's extension, so
// nothing that lists the folder's library files ever takes it for one.
QByteArray ReplacingTemporaryName();

// Writes all of bytes to the open file fd, going on after interrupted and partial writes; false
// when a write fails (errno tells why).
bool WriteAll(int fd, QByteArrayView bytes);

} // namespace tv
