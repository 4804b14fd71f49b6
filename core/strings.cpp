#include "core/strings.h"

#include <array>
#include <cstdint>
#include <memory>

namespace tv {
namespace {

bool isBlank(QChar c) {
    return c.unicode() <= 0x20;
}

// One-to-one case tables over every UTF-16 code unit, built once. Surrogate halves and
// units whose simple mapping leaves the BMP map to themselves.
struct CaseTables {
    std::array<char16_t, 65536> upper{};
    std::array<char16_t, 65536> lower{};
    // For each upper-case image, how many code units upper-case to it (saturating).
    std::array<std::uint8_t, 65536> upperPreimages{};

    CaseTables() {
        for (char32_t u = 0; u < 65536; ++u) {
            const bool surrogate = QChar::isSurrogate(u);
            const char32_t up = surrogate ? u : QChar::toUpper(u);
            const char32_t lo = surrogate ? u : QChar::toLower(u);
            upper[u] = char16_t(up <= 0xFFFF ? up : u);
            lower[u] = char16_t(lo <= 0xFFFF ? lo : u);
        }
        for (char32_t u = 0; u < 65536; ++u) {
            auto& n = upperPreimages[upper[u]];
            if (n < 255)
                ++n;
        }
    }
};

const CaseTables& caseTables() {
    static const auto tables = std::make_unique<CaseTables>();
    return *tables;
}

QString mapEach(const QString& s, const std::array<char16_t, 65536>& table) {
    QString out(s.size(), Qt::Uninitialized);
    const QChar* src = s.constData();
    QChar* dst = out.data();
    for (qsizetype i = 0; i < s.size(); ++i)
        dst[i] = QChar(table[src[i].unicode()]);
    return out;
}

// Finds a pattern in a text the way the upper-cased pattern is found in the upper-cased text,
// without upper-casing the text when the pattern's first unit has no other case.
class CaseInsensitiveFinder {
public:
    CaseInsensitiveFinder(const QString& text, const QString& pattern)
        : text_(text), pattern_(UpperCase(pattern)), tables_(caseTables()) {
        const char16_t first = pattern_.front().unicode();
        uniqueFirst_ = tables_.upperPreimages[first] == 1 && tables_.upper[first] == first;
        if (!uniqueFirst_)
            upperText_ = UpperCase(text);
    }

    // 0-based index of the first match at or after from, or -1.
    qsizetype find(qsizetype from) const {
        const qsizetype n = pattern_.size();
        if (!uniqueFirst_)
            return QStringView(upperText_).indexOf(pattern_, from);
        const QStringView text(text_);
        while (true) {
            const qsizetype i = text.indexOf(pattern_.front(), from);
            if (i < 0 || i + n > text.size())
                return -1;
            if (restMatches(i))
                return i;
            from = i + 1;
        }
    }

private:
    bool restMatches(qsizetype i) const {
        const QChar* t = text_.constData() + i;
        const QChar* p = pattern_.constData();
        for (qsizetype k = 1; k < pattern_.size(); ++k)
            if (tables_.upper[t[k].unicode()] != p[k].unicode())
                return false;
        return true;
    }

    const QString& text_;
    QString pattern_;
    QString upperText_;
    const CaseTables& tables_;
    bool uniqueFirst_ = false;
};

} // namespace

QString Trim(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return (b == 0 && e == s.size()) ? s : s.mid(b, e - b);
}

QString TrimRight(const QString& s) {
    qsizetype e = s.size();
    while (e > 0 && isBlank(s[e - 1]))
        --e;
    return e == s.size() ? s : s.left(e);
}

QChar UpperChar(QChar c) {
    return QChar(caseTables().upper[c.unicode()]);
}
QChar LowerChar(QChar c) {
    return QChar(caseTables().lower[c.unicode()]);
}
QString UpperCase(const QString& s) {
    return mapEach(s, caseTables().upper);
}
QString LowerCase(const QString& s) {
    return mapEach(s, caseTables().lower);
}

bool SameText(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    const auto& upper = caseTables().upper;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (upper[a[i].unicode()] != upper[b[i].unicode()])
            return false;
    return true;
}

qsizetype Pos(const QString& pattern, const QString& text) {
    if (pattern.isEmpty() || text.isEmpty() || pattern.size() > text.size())
        return 0;
    return text.indexOf(pattern) + 1;
}

QString Copy(const QString& s, qsizetype index, qsizetype count) {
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

    std::unique_ptr<CaseInsensitiveFinder> finder;
    if (CaseIgnore)
        finder = std::make_unique<CaseInsensitiveFinder>(S, Srch);
    auto find = [&](qsizetype from) { return finder ? finder->find(from) : S.indexOf(Srch, from); };

    qsizetype at = find(0);
    if (at < 0)
        return S;
    QString result;
    result.reserve(S.size() + (Replace.size() > Srch.size() ? S.size() / 4 : 0));
    qsizetype done = 0;
    while (at >= 0) {
        result.append(QStringView(S).mid(done, at - done));
        result.append(Replace);
        done = at + Srch.size();
        at = done < S.size() ? find(done) : -1;
    }
    result.append(QStringView(S).mid(done));
    return result;
}

QString Delete_start_String(const QString& Sx, qsizetype Index) {
    if (Sx.isEmpty() || Index <= 0)
        return Sx;
    return Index >= Sx.size() ? QString() : Sx.mid(Index);
}

QString Delete_end_String(const QString& Sx, qsizetype Index) {
    if (Sx.isEmpty() || Index <= 0)
        return Sx;
    return Index > Sx.size() ? Sx : Sx.left(Index - 1);
}

} // namespace tv
