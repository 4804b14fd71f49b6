// The library files' encoder: one byte per code unit in a single-byte set ("?" for what it
// cannot hold), a byte-order mark and the UTF-8 form otherwise.

#include "core/save_encoding.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const tv::SaveEncoding cp1251 = tv::SaveEncoding::singleByte("CP1251");
    static const tv::SaveEncoding koi8 = tv::SaveEncoding::singleByte("KOI8-R");
    const QString text = tvfuzz::TextOf(data, size);
    for (const tv::SaveEncoding* encoding : {&cp1251, &koi8}) {
        const QByteArray bytes = encoding->encode(text);
        FUZZ_CHECK(bytes.size() == text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].unicode() < 0x80) // ASCII stays itself in both sets
                FUZZ_CHECK(bytes[i] == char(text[i].unicode()));
            else
                FUZZ_CHECK(static_cast<unsigned char>(bytes[i]) >= 0x80 || bytes[i] == '?');
        }
    }
    const QByteArray utf8 = tv::SaveEncoding::utf8().encode(text);
    FUZZ_CHECK(utf8 == QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    return 0;
}
