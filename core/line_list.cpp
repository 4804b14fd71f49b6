#include "core/line_list.h"

#include "core/error.h"
#include "core/safe_file.h"
#include "core/strings.h"

#include <QHash>
#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

namespace tv {
namespace {

void checkIndex(qsizetype index, qsizetype count) {
    if (index < 0 || index >= count)
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// The first CR or LF at or after from; -1 when none.
qsizetype IndexOfLineBreak(QStringView text, qsizetype from) {
    const qsizetype cr = IndexOfUnit(text, u'\r', from);
    const qsizetype lf = IndexOfUnit(text, u'\n', from);
    if (cr < 0 || lf < 0)
        return std::max(cr, lf);
    return std::min(cr, lf);
}

} // namespace

const QString& LineList::get(qsizetype index) const {
    checkIndex(index, lines_.size());
    return lines_[index];
}

void LineList::put(qsizetype index, const QString& line) {
    checkIndex(index, lines_.size());
    lines_[index] = line;
    notify();
}

void LineList::add(const QString& line) {
    lines_.append(line);
    notify();
}

void LineList::clear() {
    if (lines_.isEmpty())
        return;
    lines_.clear();
    notify();
}

QString LineList::text() const {
    return join(lines_);
}

void LineList::setText(QStringView text) {
    lines_ = split(text);
    notify();
}

void LineList::assign(QStringList lines) {
    lines_ = std::move(lines);
    notify();
}

qsizetype LineList::lineEnd(QStringView text, qsizetype start, qsizetype* next) {
    const qsizetype n = text.size();
    qsizetype end = start;
    while (end < n && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    qsizetype after = end;
    if (after < n && text[after] == u'\r') {
        ++after;
        if (after < n && text[after] == u'\n')
            ++after;
    } else if (after < n) {
        ++after; // a lone LF
    }
    *next = after;
    return end;
}

QStringList LineList::split(QStringView text) {
    QStringList lines;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype next = 0;
        const qsizetype end = lineEnd(text, start, &next);
        lines.append(text.sliced(start, end - start).toString());
        start = next;
    }
    return lines;
}

QString LineList::joined(QStringView text) {
    bool joinedForm = text.isEmpty() || text.endsWith(u"\r\n");
    for (qsizetype i = IndexOfLineBreak(text, 0); joinedForm && i >= 0;
         i = IndexOfLineBreak(text, i + 2))
        joinedForm = text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
    return joinedForm ? text.toString() : join(split(text));
}

QString LineList::join(const QStringList& lines) {
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    QString out;
    out.reserve(size);
    for (const QString& line : lines) {
        out.append(line);
        out.append(QLatin1StringView("\r\n"));
    }
    return out;
}

QString LineList::nameOf(qsizetype index) const {
    const QString& line = get(index);
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq);
}

qsizetype LineList::find(QStringView name) const {
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const qsizetype eq = lines_[i].indexOf(u'=');
        if (eq >= 0 && SameText(QStringView(lines_[i]).left(eq), name))
            return i;
    }
    return -1;
}

QString LineList::valueOf(QStringView name) const {
    const qsizetype i = find(name);
    if (i < 0)
        return QString();
    return lines_[i].mid(lines_[i].indexOf(u'=') + 1);
}

void LineList::setValue(const QString& name, const QString& value) {
    const qsizetype i = find(name);
    if (value.isEmpty()) {
        if (i >= 0) {
            lines_.removeAt(i);
            notify();
        }
        return;
    }
    const QString line = name + u'=' + value;
    if (i >= 0)
        put(i, line);
    else
        add(line);
}

void LineList::setValues(const QList<std::pair<QString, QString>>& pairs) {
    // Every line kept in its slot (nothing for a removed one); each upper-cased name leads to its
    // lines' kept in order, the first of which is the one setValue would find.
    std::vector<std::optional<QString>> kept(lines_.begin(), lines_.end());
    QHash<QString, std::deque<size_t>> byName;
    for (size_t i = 0; i < kept.size(); ++i) {
        const qsizetype eq = kept[i]->indexOf(u'=');
        if (eq >= 0)
            byName[UpperCase(kept[i]->left(eq))].push_back(i);
    }
    for (const auto& [name, value] : pairs) {
        std::deque<size_t>& found = byName[UpperCase(name)];
        if (value.isEmpty()) {
            if (!found.empty()) {
                kept[found.front()].reset();
                found.pop_front();
            }
        } else if (!found.empty()) {
            kept[found.front()] = name + u'=' + value;
        } else {
            found.push_back(kept.size());
            kept.push_back(name + u'=' + value);
        }
    }
    QStringList lines;
    lines.reserve(qsizetype(kept.size()));
    for (std::optional<QString>& line : kept)
        if (line)
            lines.append(std::move(*line));
    assign(std::move(lines));
}

qint64 LineList::saveToFile(const QString& path, const SaveEncoding& encoding) const {
    const QByteArray bytes = encoding.encode(text());
    WriteFileReplacing(path, bytes);
    return bytes.size();
}

void LineList::notify() {
    if (observer_)
        observer_->linesChanged(*this);
}

} // namespace tv
