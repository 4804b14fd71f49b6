// Name=value lines: a value is found only under a line whose name matches ignoring case, the
// first such line wins, and setting a value changes that line alone.

#include "core/line_list.h"
#include "core/strings.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList parts = tvfuzz::PartsOf(data, size);
    if (parts.size() < 3)
        return 0;
    tv::LineList list(tv::LineList::split(parts[0]));
    const QString name = parts[1];
    const QString value = parts[2];

    qsizetype first = -1;
    for (qsizetype i = 0; i < list.count() && first < 0; ++i)
        if (list.get(i).contains(u'=') && tv::SameText(list.nameOf(i), name))
            first = i;
    const QString found = list.valueOf(name);
    if (first < 0)
        FUZZ_CHECK(found.isEmpty());
    else
        FUZZ_CHECK(found == list.get(first).mid(list.get(first).indexOf(u'=') + 1));

    if (name.contains(u'=') || name.contains(u'\r') || name.contains(u'\n') ||
        value.contains(u'\r') || value.contains(u'\n'))
        return 0;
    const QStringList before = list.lines();
    list.setValue(name, value);
    if (value.isEmpty()) {
        FUZZ_CHECK(list.count() == before.size() - (first >= 0 ? 1 : 0));
    } else {
        FUZZ_CHECK(list.valueOf(name) == value);
        FUZZ_CHECK(list.count() == before.size() + (first < 0 ? 1 : 0));
        for (qsizetype i = 0; i < before.size(); ++i)
            FUZZ_CHECK(i == first || list.get(i) == before[i]);
    }
    return 0;
}
