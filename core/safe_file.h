#pragma once

// Writing a whole file so that it lands in its own folder, complete, or not at all.

#include "core/stop_cleanup.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <optional>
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

// A hidden temporary beside a target, for a writer that needs a name to write to (an engine that
// opens files by their path): created exclusively, never through a link, with the permissions
// the user's umask gives a new file; removed when destroyed unplaced, or when the program is
// stopped by a signal (see RemoveNotedFilesOnStop); and put at the target by place(). Raises
// "Cannot create file "<target>". <reason>" when it cannot be made.
class NamedTemporary {
public:
    // In the target's folder; folder, when not -1, is that folder already open, and must stay
    // open while this lives.
    explicit NamedTemporary(const QString& target, int folder = -1);
    ~NamedTemporary();
    NamedTemporary(const NamedTemporary&) = delete;
    NamedTemporary& operator=(const NamedTemporary&) = delete;

    // The open file unnamed (O_TMPFILE) is named as a new temporary beside the target, and is
    // this temporary's from now on; nothing when it cannot be (errno set).
    static std::unique_ptr<NamedTemporary> naming(int unnamed, const QString& target, int folder);

    // The temporary, open for writing, until place().
    int fd() const { return fd_; }
    // Its whole path, for the writer to open.
    const QString& path() const { return path_; }

    // Puts the temporary at the target: renamed over whatever stands there when replace (a
    // regular file's permissions carry over; one the user may not write is refused), otherwise
    // named there only where nothing stands. Raises "Cannot create file ..." or, when closing
    // the file reports a failed write, "Stream write error"; the temporary then goes when this is
    // destroyed.
    void place(bool replace);

private:
    NamedTemporary(const QString& target, int folder, std::nullptr_t);
    // The path of a temporary about to be made under name, noted for removal on a stop before
    // the file exists, so that no moment is left in which a stop would leave it behind.
    void note(const QByteArray& name);
    // Before a file standing at the target is replaced: refuses one the user may not write, and
    // gives the temporary its permissions.
    void takeOverReplaced();

    QString target_;
    QByteArray targetName_; // the target's name in its folder
    int folder_ = -1;       // the target's folder, open; every call below names files in it
    bool ownsFolder_ = false;
    QByteArray name_; // the temporary's name in the folder
    QString path_;
    int fd_ = -1;
    bool placed_ = false;
    std::optional<StopCleanupNote> note_;
};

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
    QString path_;
    int folder_ = -1;         // the target's folder, open; every call below names files in it
    bool ownsFolder_ = false; // opened for this file alone, with no batch to keep it
    QByteArray name_;         // the target's name in its folder
    int unnamed_ = -1;        // the file while it has no name (none when temporary_ stands in)
    std::unique_ptr<NamedTemporary> temporary_;
};

// One device flush for many files: while a batch is active on its thread, a replacing write
// writes and renames each file as it comes but leaves the flush to the batch, which flushes
// every file system it wrote to once (syncfs), with the renames. A run that writes many files
// thus pays one flush instead of one per file. Until the flush, a crash may lose what was
// written since the last one; a write that fails keeps the old file whole, as ever. The batch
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
    std::vector<Folder> folders_;
    // One open file per file system written to since the last flush: syncfs needs one.
    std::vector<std::pair<dev_t, int>> devices_;
};

// Writes all of bytes to the open file fd, going on after interrupted and partial writes; false
// when a write fails (errno tells why).
bool WriteAll(int fd, QByteArrayView bytes);

} // namespace tv
