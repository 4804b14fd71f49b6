/*
 * Keeps a list of text lines, converts it to and from CR LF text, and treats lines as name=value
 * pairs. The methods that change lines work on one QStringList and call notify() last, directly or
 * through put, add or assign, so the observer sees the finished change. The static split and join
 * work without a list, and a block scan recognises text already in joined form so that joined()
 * can skip both.
 */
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
#include <type_traits>
#include <vector>

namespace tv {
namespace {

void checkIndex(qsizetype index, qsizetype count) {
    if (index < 0 || index >= count)
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace

// The reference points into the list, so it must not be used after the lines change.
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
    // Clearing an empty list tells the observer nothing, whereas setText and assign notify even if
    // the lines stay the same.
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

// For "a\r\nb" from 0 this returns 1 and sets next to 3; when no break follows, both are the size
// of the text.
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
    // lineEnd moves next past any start inside the text, so the loop ends. "a\r\n\r\nb" gives "a",
    // an empty line and "b".
    for (qsizetype start = 0; start < text.size();) {
        qsizetype next = 0;
        const qsizetype end = lineEnd(text, start, &next);
        lines.append(text.sliced(start, end - start).toString());
        start = next;
    }
    return lines;
}

namespace {

// Whether every line of the n units at p ends in CR LF, with no other line break, and (when
// trimmed) no line ends in a unit <= U+0020. In that form the LFs stand exactly one unit after
// the CRs. Units are UTF-16 code units or UTF-8 bytes: in UTF-8 every byte <= 0x20 is that
// character, and no byte of a longer sequence is.
template <typename Unit> bool joinedForm(const Unit* p, qsizetype n, bool trimmed) {
    // Empty text passes. Settling the last two units first means the loops need no check for a CR
    // still waiting for its LF at the end.
    if (n > 0 && (n < 2 || p[n - 2] != Unit('\r') || p[n - 1] != Unit('\n')))
        return false;
    // char may be signed; without the cast, UTF-8 bytes from 0x80 up would be negative and count
    // as blanks.
    const auto blank = [](Unit c) { return std::make_unsigned_t<Unit>(c) <= 0x20; };
    bool afterCr = false;
    bool afterBlank = false; // after a unit <= U+0020 that ends no line
    qsizetype i = 0;
#ifdef __SSE2__
    // Each unit has sizeof(Unit) bits in a mask of the 16 bytes of a block.
    constexpr qsizetype perBlock = 16 / sizeof(Unit);
    // movemask yields one bit per byte, so a 16-bit unit owns two bits and moving by one unit
    // means shifting by two.
    constexpr unsigned unitBits = sizeof(Unit) == 1 ? 1u : 3u;
    constexpr int shift = int(sizeof(Unit));
    const auto same = [](__m128i a, __m128i b) {
        if constexpr (sizeof(Unit) == 1)
            return _mm_cmpeq_epi8(a, b);
        else
            return _mm_cmpeq_epi16(a, b);
    };
    const auto spread = [](int c) {
        if constexpr (sizeof(Unit) == 1)
            return _mm_set1_epi8(char(c));
        else
            return _mm_set1_epi16(short(c));
    };
    // Saturating subtraction leaves zero exactly where the unit is not above the limit, which
    // gives an unsigned comparison.
    const auto notAbove = [](__m128i units, __m128i limit) { // each unit <= limit's
        if constexpr (sizeof(Unit) == 1)
            return _mm_cmpeq_epi8(_mm_subs_epu8(units, limit), _mm_setzero_si128());
        else
            return _mm_cmpeq_epi16(_mm_subs_epu16(units, limit), _mm_setzero_si128());
    };
    const __m128i cr = spread('\r');
    const __m128i lf = spread('\n');
    const __m128i space = spread(0x20);
    for (; n - i >= perBlock; i += perBlock) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i atCr = same(units, cr);
        const __m128i atLf = same(units, lf);
        // After a pending CR the block must open with an LF, so a block without breaks has to
        // reach the full check and fail there.
        if (!afterCr && _mm_movemask_epi8(_mm_or_si128(atCr, atLf)) == 0) {
            // No line break in these units (most of a script): only the last one tells.
            afterBlank = blank(p[i + perBlock - 1]);
            continue;
        }
        const unsigned crs = unsigned(_mm_movemask_epi8(atCr));
        const unsigned lfs = unsigned(_mm_movemask_epi8(atLf));
        // The LF mask must equal the CR mask moved up one unit, plus a CR carried over from the
        // previous block. With bytes, CRs at 3 and 7 give 0x88, so the LFs must give 0x110. A CR
        // in the last unit is cut off by the mask and carried on in afterCr.
        if (lfs != (((crs << shift) | (afterCr ? unitBits : 0u)) & 0xFFFFu))
            return false;
        afterCr = (crs & 0x8000u) != 0;
        if (!trimmed)
            continue;
        // LFs are taken out of the blanks because an empty line has its CR right after the
        // previous line's LF, and that is no trailing blank.
        const unsigned blanks = unsigned(_mm_movemask_epi8(notAbove(units, space))) & ~lfs;
        if ((crs & (((blanks << shift) | (afterBlank ? unitBits : 0u)) & 0xFFFFu)) != 0)
            return false;
        afterBlank = (blanks & 0x8000u) != 0;
    }
#endif
    // Finishes the units that fill no whole block, or all of them without SSE2, carrying on with
    // the same two flags.
    for (; i < n; ++i) {
        const Unit c = p[i];
        // The first test fails both for an LF without a CR before it and for a CR followed by
        // anything else.
        if (afterCr != (c == Unit('\n')) || (trimmed && afterBlank && c == Unit('\r')))
            return false;
        afterCr = c == Unit('\r');
        afterBlank = blank(c) && c != Unit('\n');
    }
    return true;
}

} // namespace

bool LineList::isJoined(QStringView text) {
    return joinedForm(text.utf16(), text.size(), false);
}

bool LineList::isJoinedAndTrimmed(QStringView text) {
    return joinedForm(text.utf16(), text.size(), true);
}

bool LineList::isJoinedAndTrimmed(QByteArrayView utf8) {
    return joinedForm(utf8.data(), utf8.size(), true);
}

QString LineList::joined(QStringView text) {
    return isJoined(text) ? text.toString() : join(split(text));
}

QString LineList::joined(const QString& text) {
    return isJoined(text) ? text : join(split(text));
}

QString LineList::join(const QStringList& lines) {
    // Counts two extra units a line for its CR LF, so the reserved size is exact.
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
        // Lines without "=" are skipped here, while nameOf gives an empty name for them.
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
    // Only the first "=" separates, so "a=b=c" has the value "b=c".
    return lines_[i].mid(lines_[i].indexOf(u'=') + 1);
}

void LineList::setValue(const QString& name, const QString& value) {
    const qsizetype i = find(name);
    if (value.isEmpty()) {
        // Deleting a name that is not there changes nothing and notifies nobody.
        if (i >= 0) {
            lines_.removeAt(i);
            notify();
        }
        return;
    }
    // The new line takes the caller's spelling of the name, even where find matched another letter
    // case.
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
                // The slot is emptied, not erased, so the indices in byName stay valid. Dropping
                // the front index makes the next duplicate the first match for later pairs.
                kept[found.front()].reset();
                found.pop_front();
            }
        } else if (!found.empty()) {
            kept[found.front()] = name + u'=' + value;
        } else {
            // Recorded at once so that later pairs find the new line. From "A=1", the pairs A with
            // nothing, A with 2 and A with 3 empty slot 0, append slot 1 and then overwrite it,
            // leaving only "A=3".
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
    // The result counts encoded bytes, which can differ from the number of UTF-16 units in the
    // text.
    const QByteArray bytes = encoding.encode(text());
    WriteFileReplacing(path, bytes);
    return bytes.size();
}

void LineList::notify() {
    // The observer is held as a bare pointer, so it must outlive the list or be replaced through
    // setObserver first.
    if (observer_)
        observer_->linesChanged(*this);
}

} // namespace tv
