#pragma once

// JSON text (RFC 8259) read one token at a time, as its reader asks for them, from a block that
// is refilled as it is used up: a caller that knows the shape it expects reads a file of any
// length in memory that does not grow with it, and in one pass. Every failure names the file and
// the line it was met on.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

namespace tv::cli {

class JsonReader {
public:
    // Puts up to size bytes into buffer; 0 at the end of the input. May raise.
    using Fill = std::function<qsizetype(char* buffer, qsizetype size)>;

    // The whole text at hand.
    JsonReader(QByteArrayView text, const QString& path);
    // Text read block by block through fill.
    JsonReader(Fill fill, const QString& path);

    // The first byte of the next token, blanks skipped; 0 at the end of the text.
    char peek();
    // Takes c as the next token when it is; false otherwise.
    bool take(char c);
    // Takes c as the next token or fails with "expected "c"".
    void expect(char c);
    // A string from its opening quote (the next token must be one), unescaped, as UTF-8. Fails on
    // an unknown or short escape, an unpaired surrogate, a raw control character, bytes that are
    // not UTF-8, a missing closing quote, or more than maxBytes bytes.
    QByteArray string(qsizetype maxBytes = qsizetype(1) << 30);
    // A number as written, checked against JSON's grammar (no leading zero, no "+", digits on
    // both sides of a point and after an exponent's sign). Fails with "<what>: "..." is not a
    // number".
    QByteArray number(const QString& what);
    // Takes the word (null, true or false) when it stands next; false otherwise.
    bool word(const char* w);
    // Fails unless nothing but blanks is left.
    void end();

    // The line of the next token (after peek) or of the last one read.
    qsizetype line() const { return line_; }
    const QString& path() const { return path_; }

    // Raises "<path>:<line>: <what>"; line 0 stands for the current line.
    [[noreturn]] void fail(const QString& what, qsizetype line = 0) const;

private:
    // At least n bytes from at_ on in the block, refilling it as needed; false when the text
    // ends first.
    bool have(qsizetype n);
    void skipBlanks();
    char32_t hex4();

    Fill fill_;
    QString path_;
    QByteArray block_;
    const char* data_ = nullptr; // the bytes at hand: data_[at_ .. end_)
    qsizetype at_ = 0;
    qsizetype end_ = 0;
    bool atEnd_ = false; // fill_ has nothing more
    qsizetype line_ = 1;
};

} // namespace tv::cli
