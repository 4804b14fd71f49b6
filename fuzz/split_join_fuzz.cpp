// Split and join: the lines hold no break, joining puts CR LF after each, and splitting the
// joined text gives the same lines back; the checks of joined form agree with them.

#include "core/line_list.h"
#include "fuzz/fuzz_input.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = tvfuzz::TextOf(data, size);
    const QStringList lines = tv::LineList::split(text);
    for (const QString& line : lines)
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));
    const QString joined = tv::LineList::join(lines);
    FUZZ_CHECK(joined.size() ==
               text.size() + lines.size() * 2 - text.count(u'\r') - text.count(u'\n'));
    FUZZ_CHECK(tv::LineList::split(joined) == lines);

    tv::LineList list;
    list.setText(text);
    FUZZ_CHECK(list.lines() == lines && list.text() == joined);

    // The form checks answer what splitting and joining show, on the text and on its UTF-8.
    const bool isJoined = joined == text;
    const bool trimmed = std::all_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.isEmpty() || line.back().unicode() > 0x20;
    });
    FUZZ_CHECK(tv::LineList::isJoined(text) == isJoined);
    FUZZ_CHECK(tv::LineList::isJoinedAndTrimmed(text) == (isJoined && trimmed));
    FUZZ_CHECK(tv::LineList::isJoinedAndTrimmed(QByteArrayView(text.toUtf8())) ==
               (isJoined && trimmed));
    return 0;
}
