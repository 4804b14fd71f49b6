/*
 * Trims, case-maps, compares, searches, cuts and replaces in UTF-16 text. Case mapping turns one
 * code unit into one code unit, so a mapped text keeps its length and a position found in it holds
 * in the original; the case-blind search relies on this. Short texts are mapped directly, longer
 * ones through tables built on first use, with the same result. Replacing and counting share one
 * finder and rule out empty input before building it. Pos, Copy and Delete work with 1-based
 * positions, IndexOfUnit with 0-based ones.
 */
#include "core/strings.h"

#include "core/case_map.h"
#include "core/text_builder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tv {
namespace {

// Space and every unit below it, so tabs, line breaks and NUL too; a no-break space (U+00A0) is
// not blank.
bool isBlank(QChar c) {
    return c.unicode() <= 0x20;
}

// The tables' entries, for texts too short to pay for building them.
char16_t upperOf(char16_t u) {
    return QChar::isSurrogate(u) ? u : UpperCaseUnit(u);
}
char16_t lowerOf(char16_t u) {
    return QChar::isSurrogate(u) ? u : LowerCaseUnit(u);
}

// One-to-one case tables over every UTF-16 code unit, built once. Surrogate halves and
// units whose simple mapping leaves the BMP map to themselves.
struct CaseTables {
    std::array<char16_t, 65536> upper{};
    std::array<char16_t, 65536> lower{};
    // For each upper-case image, how many code units upper-case to it (saturating).
    std::array<std::uint8_t, 65536> upperPreimages{};

    CaseTables() {
        // The counter is wider than a code unit: a char16_t would wrap from 65535 to 0 and the
        // loop would never end.
        for (char32_t u = 0; u < 65536; ++u) {
            upper[u] = upperOf(char16_t(u));
            lower[u] = lowerOf(char16_t(u));
        }
        for (char32_t u = 0; u < 65536; ++u) {
            auto& n = upperPreimages[upper[u]];
            // Stops at 255, since a wrapped count could come round to 1 and pass for a unique
            // preimage.
            if (n < 255)
                ++n;
        }
    }
};

// Below this length a text is mapped unit by unit without the tables.
constexpr qsizetype ShortText = 256;

const CaseTables& caseTables() {
    // Initialising a local static is thread-safe: concurrent first callers wait for one build.
    static const auto tables = std::make_unique<CaseTables>();
    return *tables;
}

// map: a function from code unit to code unit.
template <class Map> QString mapEach(const QString& s, Map map) {
    QString out(s.size(), Qt::Uninitialized);
    const QChar* src = s.constData();
    QChar* dst = out.data();
    for (qsizetype i = 0; i < s.size(); ++i)
        dst[i] = QChar(map(src[i].unicode()));
    return out;
}

// The first position at or after p, below end, that holds c; end when none.
const char16_t* findUnit(const char16_t* p, const char16_t* end, char16_t c) {
#ifdef __SSE2__
    const __m128i needle = _mm_set1_epi16(short(c));
    for (; end - p >= 8; p += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // The mask has one bit per byte, two per unit: a match in unit 3 sets bits 6 and 7, and
        // the lowest, 6, halved gives 3.
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(units, needle));
        if (mask != 0)
            return p + (__builtin_ctz(unsigned(mask)) >> 1);
    }
#endif
    // Finishes the last units, fewer than 8 after the vector loop, or does the whole search
    // without SSE2.
    while (p < end && *p != c)
        ++p;
    return p;
}

// Finds a pattern in a text. Ignoring case, it finds what the upper-cased pattern finds in the
// upper-cased text, without upper-casing the text when the pattern's first unit has no other
// case (a macro's "$", for one).
class Finder {
public:
    // The pattern must not be empty, as its first unit is read here. The text must outlive the
    // finder, which may point into it rather than copy it.
    Finder(const QString& text, const QString& pattern, bool caseIgnore)
        : pattern_(caseIgnore ? UpperCase(pattern) : pattern) {
        const auto& tables = caseTables();
        const char16_t first = pattern_.front().unicode();
        if (caseIgnore) {
            // Only the unit itself upper-cases to it, so scanning the raw text misses nothing. "A"
            // fails this, because "a" maps to it as well.
            if (tables.upperPreimages[first] == 1 && tables.upper[first] == first)
                upper_ = tables.upper.data(); // search the text itself, compare mapped
            else
                upperText_ = UpperCase(text); // search the upper-cased copy exactly
        }
        const QString& searched = upperText_.isNull() ? text : upperText_;
        text_ = QStringView(searched).utf16();
        size_ = searched.size();
    }

    // 0-based index of the first match at or after from, or -1.
    qsizetype find(qsizetype from) const {
        const qsizetype m = pattern_.size();
        if (from > size_ - m)
            return -1;
        const char16_t* pat = QStringView(pattern_).utf16();
        // One past the last start where the pattern still fits: for 10 units and a pattern of 3,
        // starts run from 0 to 7 and end is at 8.
        const char16_t* end = text_ + size_ - m + 1;
        for (const char16_t* q = findUnit(text_ + from, end, pat[0]); q < end;
             q = findUnit(q + 1, end, pat[0])) {
            if (restMatches(q, pat, m))
                return q - text_;
        }
        return -1;
    }

private:
    bool restMatches(const char16_t* q, const char16_t* pat, qsizetype m) const {
        // Without the table both sides are compared as they stand: either case matters, or both
        // are already upper-cased.
        if (!upper_)
            return std::memcmp(q + 1, pat + 1, size_t(m - 1) * sizeof(char16_t)) == 0;
        for (qsizetype k = 1; k < m; ++k)
            if (upper_[q[k]] != pat[k])
                return false;
        return true;
    }

    QString pattern_;
    QString upperText_;
    const char16_t* upper_ = nullptr;
    const char16_t* text_ = nullptr;
    qsizetype size_ = 0;
};

} // namespace

QString Trim(const QString& s) {
    const QStringView trimmed = TrimView(s);
    return trimmed.size() == s.size() ? s : trimmed.toString();
}

QStringView TrimView(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

QString TrimRight(const QString& s) {
    qsizetype e = s.size();
    while (e > 0 && isBlank(s[e - 1]))
        --e;
    return e == s.size() ? s : s.left(e);
}

const char16_t* UpperTable() {
    return caseTables().upper.data();
}

QString UpperCase(const QString& s) {
    if (s.size() < ShortText)
        return mapEach(s, upperOf);
    return mapEach(s, [&upper = caseTables().upper](char16_t u) { return upper[u]; });
}
QString LowerCase(const QString& s) {
    if (s.size() < ShortText)
        return mapEach(s, lowerOf);
    return mapEach(s, [&lower = caseTables().lower](char16_t u) { return lower[u]; });
}

// Compares unit by unit without regard to case or locale; texts of different lengths are never the
// same.
bool SameText(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    if (a.size() < ShortText) {
        for (qsizetype i = 0; i < a.size(); ++i)
            if (upperOf(a[i].unicode()) != upperOf(b[i].unicode()))
                return false;
        return true;
    }
    const auto& upper = caseTables().upper;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (upper[a[i].unicode()] != upper[b[i].unicode()])
            return false;
    return true;
}

qsizetype IndexOfUnit(QStringView text, char16_t c, qsizetype from) {
    // Covers an empty text as well; from must not be negative.
    if (from >= text.size())
        return -1;
    const char16_t* end = text.utf16() + text.size();
    const char16_t* at = findUnit(text.utf16() + from, end, c);
    return at == end ? -1 : at - text.utf16();
}

// 1-based position of the first match, case-sensitive, or 0 for none: indexOf's -1 becomes 0. An
// empty pattern is never found.
qsizetype Pos(const QString& pattern, const QString& text) {
    if (pattern.isEmpty() || text.isEmpty() || pattern.size() > text.size())
        return 0;
    return text.indexOf(pattern) + 1;
}

QString Copy(const QString& s, qsizetype index, qsizetype count) {
    // A start before the text moves to 1 without shortening count: Copy("abcd", -1, 2) gives "ab".
    // Delete ignores such an index instead.
    if (index < 1)
        index = 1;
    if (index > s.size() || count <= 0)
        return QString();
    return s.mid(index - 1, count);
}

void Delete(QString& s, qsizetype index, qsizetype count) {
    if (index < 1 || index > s.size() || count <= 0)
        return;
    s.remove(index - 1, count);
}

QString Replace_In_String(const QString& S, const QString& Srch, const QString& Replace,
                          bool CaseIgnore) {
    if (Srch.isEmpty() || S.isEmpty() || Srch.size() > S.size())
        return S;
    const Finder finder(S, Srch, CaseIgnore);
    qsizetype at = finder.find(0);
    if (at < 0)
        return S;

    const char16_t* src = QStringView(S).utf16();
    const char16_t* repl = QStringView(Replace).utf16();
    // The size allows an eighth more when the replacement is longer: 800 units replaced by a
    // longer text give 800 + 100 + 16 = 916.
    TextBuilder result(S.size() + (Replace.size() > Srch.size() ? S.size() / 8 : 0) + 16);
    qsizetype done = 0;
    while (at >= 0) {
        result.append(src + done, at - done);
        result.append(repl, Replace.size());
        // The search goes on after the match in S, so replacements are not searched again: "aa" to
        // "a" turns "aaaa" into "aa".
        done = at + Srch.size();
        at = finder.find(done);
    }
    // Unmatched text is copied from S itself, so it keeps its case even when the search ignored
    // it.
    result.append(src + done, S.size() - done);
    return result.take();
}

qsizetype Count_In_String(const QString& S, const QString& Srch, bool CaseIgnore) {
    if (Srch.isEmpty() || S.isEmpty() || Srch.size() > S.size())
        return 0;
    const Finder finder(S, Srch, CaseIgnore);
    qsizetype count = 0;
    // Matches do not overlap: "aa" is counted twice in "aaaaa", at 0 and 2.
    for (qsizetype at = finder.find(0); at >= 0; at = finder.find(at + Srch.size()))
        ++count;
    return count;
}

// Index is the number of units dropped from the front: "abcd" with 1 gives "bcd".
QString Delete_start_String(const QString& Sx, qsizetype Index) {
    if (Sx.isEmpty() || Index <= 0)
        return Sx;
    return Index >= Sx.size() ? QString() : Sx.mid(Index);
}

// Index is the 1-based position of the first unit dropped: "abcd" with 3 gives "ab", and with 5 it
// stays whole.
QString Delete_end_String(const QString& Sx, qsizetype Index) {
    if (Sx.isEmpty() || Index <= 0)
        return Sx;
    return Index > Sx.size() ? Sx : Sx.left(Index - 1);
}

} // namespace tv
