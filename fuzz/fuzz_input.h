#pragma once

// Turning a fuzzer's bytes into the system's inputs: UTF-16 text with every code unit possible
// (U+0000 and unpaired surrogates included).

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tvfuzz {

inline QString TextOf(const uint8_t* data, size_t size) {
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(static_cast<void*>(text.data()), data, size / 2 * 2);
    return text;
}

// The text cut into parts at U+FFFF, which no test text holds.
inline QStringList PartsOf(const uint8_t* data, size_t size) {
    return TextOf(data, size).split(QChar(0xFFFF));
}

// Stops the run on a broken property; libFuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            __builtin_trap();                                                                      \
    } while (0)

} // namespace tvfuzz
