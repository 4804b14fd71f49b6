#pragma once

#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstring>

namespace tv {

// Builds a string from runs of UTF-16 text in one buffer that grows geometrically (a QString
// with reserved capacity grows by exactly what each append needs, copying every time).
class TextBuilder {
public:
    explicit TextBuilder(qsizetype capacity) : out_(capacity, Qt::Uninitialized) {}

    void append(const char16_t* p, qsizetype n) {
        if (n == 0)
            return; // p may be null for an empty string
        if (len_ + n > out_.size())
            out_.resize(std::max(len_ + n, out_.size() * 2));
        std::memcpy(static_cast<void*>(out_.data() + len_), p, size_t(n) * sizeof(char16_t));
        len_ += n;
    }
    void append(QStringView text) { append(text.utf16(), text.size()); }
    qsizetype size() const { return len_; }

    QString take() {
        out_.truncate(len_);
        return std::move(out_);
    }

private:
    QString out_;
    qsizetype len_ = 0;
};

} // namespace tv
