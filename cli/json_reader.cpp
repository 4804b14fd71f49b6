/*
 * Hands out JSON tokens from a window of bytes that is either the caller's whole text or a block
 * refilled through a callback. Tokens begin with peek, which skips blanks and counts lines, and
 * have makes sure that enough bytes stand at hand before they are looked at. Since have can move
 * the unread bytes and change data_ and at_, the readers copy what they have scanned before
 * calling it and use the pointers anew afterwards. Strings and numbers are checked in full before
 * they are returned.
 */
#include "cli/json_reader.h"

#include "core/error.h"
#include "core/utf8.h"

#include <cstring>

namespace tv::cli {
namespace {

constexpr qsizetype BlockBytes = 256 << 10;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether text is a number as JSON writes one:
// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(QByteArrayView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < n && isDigit(text[i]))
            ++i;
        return i > start;
    };
    if (i < n && text[i] == '-')
        ++i;
    // A leading zero ends the integer part, so "01" leaves i at 1 while n is 2, and the last
    // comparison refuses it.
    if (i < n && text[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < n && text[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == n;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// U+20AC takes the three-byte branch and gives E2 82 AC. c must not be a surrogate half, which
// string() has ruled out before it calls this.
void appendUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

// The text is not copied, so its bytes must outlive the reader. atEnd_ starts true, which keeps
// have from calling the empty fill_.
JsonReader::JsonReader(QByteArrayView text, const QString& path)
    : path_(path), data_(text.data()), end_(text.size()), atEnd_(true) {}

JsonReader::JsonReader(Fill fill, const QString& path) : fill_(std::move(fill)), path_(path) {}

void JsonReader::fail(const QString& what, qsizetype line) const {
    // One substitution for all three: a path may hold "%1" itself.
    throw Error(path_ + u':' + QString::number(line ? line : line_) + QStringLiteral(": ") + what);
}

bool JsonReader::have(qsizetype n) {
    // fill_ may give fewer bytes than asked, hence the loop; a result of zero or less marks the
    // end for good. The bytes kept move to the front so that the n bytes asked for lie side by
    // side.
    while (end_ - at_ < n) {
        if (atEnd_)
            return false;
        // The bytes not yet read move to the front of the block, which grows only for a token
        // longer than itself.
        const qsizetype kept = end_ - at_;
        if (block_.size() < std::max(BlockBytes, 2 * n))
            block_.resize(std::max(BlockBytes, 2 * n));
        if (kept > 0 && data_ + at_ != block_.constData())
            std::memmove(block_.data(), data_ + at_, size_t(kept));
        data_ = block_.constData();
        at_ = 0;
        end_ = kept;
        const qsizetype got = fill_(block_.data() + end_, block_.size() - end_);
        if (got <= 0)
            atEnd_ = true;
        else
            end_ += got;
    }
    return true;
}

void JsonReader::skipBlanks() {
    for (;;) {
        while (at_ < end_) {
            const char c = data_[at_];
            if (c == '\n')
                ++line_;
            else if (c != ' ' && c != '\t' && c != '\r')
                return;
            ++at_;
        }
        if (!have(1))
            return;
    }
}

char JsonReader::peek() {
    skipBlanks();
    return at_ < end_ ? data_[at_] : '\0';
}

bool JsonReader::take(char c) {
    // peek gives 0 at the end and also for a NUL byte in the text, so the position is compared as
    // well.
    if (peek() != c || at_ >= end_)
        return false;
    ++at_;
    return true;
}

void JsonReader::expect(char c) {
    if (!take(c))
        fail(QStringLiteral("expected \"%1\"").arg(QLatin1Char(c)));
}

bool JsonReader::word(const char* w) {
    const qsizetype n = qsizetype(std::strlen(w));
    // have must run before data_ + at_ is formed, because it may move the block. What follows the
    // word is not looked at: "nullx" takes null and leaves x for the next token.
    if (peek() != w[0] || !have(n) || std::memcmp(data_ + at_, w, size_t(n)) != 0)
        return false;
    at_ += n;
    return true;
}

void JsonReader::end() {
    // A NUL byte left in the text makes peek return 0 too; the second test tells it from the real
    // end.
    if (peek() != '\0' || at_ < end_)
        fail(QStringLiteral("text after the end of the manifest"));
}

QByteArray JsonReader::number(const QString& what) {
    peek();
    QByteArray text;
    for (;;) {
        const qsizetype start = at_;
        // strchr also finds the zero that ends its list, so a NUL byte is excluded separately.
        while (at_ < end_ && std::strchr("0123456789+-.eE", data_[at_]) && data_[at_] != '\0')
            ++at_;
        // Saved before have refills the block, so a number may span two blocks. With no number
        // character at all, text stays empty and the grammar check refuses it.
        text.append(data_ + start, at_ - start);
        if (at_ < end_ || !have(1))
            break;
    }
    if (!isJsonNumber(text))
        fail(what + QStringLiteral(": \"") + QString::fromLatin1(text) +
             QStringLiteral("\" is not a number"));
    return text;
}

char32_t JsonReader::hex4() {
    if (!have(4))
        fail(QStringLiteral("an escape \\u without four hex digits"));
    char32_t unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(data_[at_ + i]);
        if (digit < 0)
            fail(QStringLiteral("an escape \\u without four hex digits"));
        unit = unit << 4 | char32_t(digit);
    }
    at_ += 4;
    return unit;
}

QByteArray JsonReader::string(qsizetype maxBytes) {
    if (peek() != '"')
        fail(QStringLiteral("expected a string"));
    ++at_;
    QByteArray out;
    for (;;) {
        const qsizetype start = at_;
        while (at_ < end_) {
            const auto c = static_cast<unsigned char>(data_[at_]);
            if (c == '"' || c == '\\' || c < 0x20)
                break;
            ++at_;
        }
        // Raw bytes are appended span by span, before have can move them. The limit is checked
        // after each span, so an overlong string fails without being read to its end.
        out.append(data_ + start, at_ - start);
        if (out.size() > maxBytes)
            fail(QStringLiteral("a string longer than %1 bytes").arg(maxBytes));
        if (at_ == end_) {
            if (!have(1))
                fail(QStringLiteral("a string without its closing quote"));
            continue;
        }
        const char c = data_[at_++];
        if (c == '"')
            break;
        if (c != '\\')
            fail(QStringLiteral("a control character inside a string (write it as an escape)"));
        if (!have(1))
            fail(QStringLiteral("a string without its closing quote"));
        const char e = data_[at_++];
        switch (e) {
        case '"':
        case '\\':
        case '/':
            out += e;
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            char32_t unit = hex4();
            if (unit >= 0xD800 && unit < 0xDC00 && have(2) && data_[at_] == '\\' &&
                data_[at_ + 1] == 'u') {
                at_ += 2;
                const char32_t low = hex4();
                if (low < 0xDC00 || low >= 0xE000)
                    fail(QStringLiteral("an unpaired surrogate in a string"));
                // The halves D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A half
                // that stands alone is refused, since UTF-8 has no form for it.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            } else if (unit >= 0xD800 && unit < 0xE000) {
                fail(QStringLiteral("an unpaired surrogate in a string"));
            }
            appendUtf8(out, unit);
            break;
        }
        default:
            fail(QStringLiteral("an unknown escape in a string"));
        }
    }
    // An escape always gives whole characters, so the bytes written raw are UTF-8 exactly when
    // the whole is.
    if (!IsValidUtf8(out))
        fail(QStringLiteral("a string that is not UTF-8"));
    return out;
}

} // namespace tv::cli
