#pragma once

#include "core/save_encoding.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <utility>

namespace tv {

class LineList;

// Told after each change of a line list's lines (one observer per list).
class LineListObserver {
public:
    virtual ~LineListObserver() = default;
    virtual void linesChanged(LineList& lines) = 0;
};

// An ordered list of lines: the container of every script text and of the path variables.
// Joined with CR LF after every line; name=value lines; saved in the system's 8-bit encoding.
class LineList {
public:
    LineList() = default;
    explicit LineList(QStringList lines) : lines_(std::move(lines)) {}
    LineList(const LineList&) = delete;
    LineList& operator=(const LineList&) = delete;

    void setObserver(LineListObserver* observer) { observer_ = observer; }

    qsizetype count() const { return lines_.size(); }
    // Index in 0 .. count - 1; an index out of range raises tv::Error and changes nothing.
    const QString& get(qsizetype index) const;
    void put(qsizetype index, const QString& line);
    void add(const QString& line);
    void clear();
    const QStringList& lines() const { return lines_; }

    // Every line followed by CR LF.
    QString text() const;
    // Split at CR LF, lone CR or lone LF; a break at the end adds no line. Notifies once.
    void setText(QStringView text);
    // Replaces all lines without splitting; notifies once.
    void assign(QStringList lines);

    // Text before the first "=", empty when the line has none.
    QString nameOf(qsizetype index) const;
    // Value after "=" of the first line whose name equals name, ignoring case; else empty.
    QString valueOf(QStringView name) const;
    // Replaces (or appends) name=value; an empty value deletes the first matching line.
    void setValue(const QString& name, const QString& value);
    // setValue for each pair in turn, in time linear in the lines and the pairs; notifies once.
    void setValues(const QList<std::pair<QString, QString>>& pairs);

    // Writes the joined text to a new or replaced file, atomically (WriteFileReplacing). Raises
    // "Cannot create file ..." or "Stream write error".
    // Returns the number of bytes written.
    qint64 saveToFile(const QString& path) const {
        return saveToFile(path, SaveEncoding::system());
    }
    qint64 saveToFile(const QString& path, const SaveEncoding& encoding) const;

    // Split and join on their own, for text that needs no list.
    static QStringList split(QStringView text);
    static QString join(const QStringList& lines);
    // Whether text has the form join gives: every line ended by CR LF, no other line break.
    static bool isJoined(QStringView text);
    // The same, with no line ending in a unit <= U+0020.
    static bool isJoinedAndTrimmed(QStringView text);
    // The same of text as UTF-8 bytes.
    static bool isJoinedAndTrimmed(QByteArrayView utf8);
    // join(split(text)), without splitting where text already has that form (isJoined); a
    // QString in that form comes back shared, not copied.
    static QString joined(QStringView text);
    static QString joined(const QString& text);
    // Where the line that starts at start ends (its length from start) and where the next one
    // starts, by the line breaks split knows: CR LF, a lone CR, a lone LF.
    static qsizetype lineEnd(QStringView text, qsizetype start, qsizetype* next);

private:
    qsizetype find(QStringView name) const;
    void notify();

    QStringList lines_;
    LineListObserver* observer_ = nullptr;
};

} // namespace tv
