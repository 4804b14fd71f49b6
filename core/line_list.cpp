#include "core/line_list.h"

#include "core/error.h"
#include "core/safe_file.h"
#include "core/strings.h"

#include <QHash>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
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

namespace {

// Whether every line of text ends in CR LF, with no other line break, and (when trimmed) no line
// ends in a unit <= U+0020. In that form the LFs stand exactly one unit after the CRs.
bool joinedForm(QStringView text, bool trimmed) {
    if (!text.isEmpty() && !text.endsWith(u"\r\n"))
        return false;
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    bool afterCr = false;
    bool afterBlank = false; // after a unit <= U+0020 that ends no line
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi16(short(u'\r'));
    const __m128i lf = _mm_set1_epi16(short(u'\n'));
    const __m128i space = _mm_set1_epi16(0x20);
    const __m128i zero = _mm_setzero_si128();
    for (; n - i >= 8; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned crs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(units, cr)));
        const unsigned lfs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(units, lf)));
        if (lfs != (((crs << 2) | (afterCr ? 3u : 0u)) & 0xFFFFu))
            return false;
        afterCr = (crs & 0x8000u) != 0;
        if (!trimmed)
            continue;
        const unsigned blanks =
            unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(units, space), zero))) & ~lfs;
        if ((crs & (((blanks << 2) | (afterBlank ? 3u : 0u)) & 0xFFFFu)) != 0)
            return false;
        afterBlank = (blanks & 0x8000u) != 0;
    }
#endif
    for (; i < n; ++i) {
        const char16_t c = p[i];
        if (afterCr != (c == u'\n') || (trimmed && afterBlank && c == u'\r'))
            return false;
        afterCr = c == u'\r';
        afterBlank = c <= 0x20 && c != u'\n';
    }
    return true;
}

} // namespace

bool LineList::isJoined(QStringView text) {
    return joinedForm(text, false);
}

bool LineList::isJoinedAndTrimmed(QStringView text) {
    return joinedForm(text, true);
}

QString LineList::joined(QStringView text) {
    return isJoined(text) ? text.toString() : join(split(text));
}

QString LineList::joined(const QString& text) {
    return isJoined(text) ? text : join(split(text));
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
