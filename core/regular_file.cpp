#include "core/regular_file.h"

#include <algorithm>

namespace tv {

QByteArray RegularFile::readAll(qint64 limit) {
    QByteArray out;
    // The size known at opening in one piece; a file that grows meanwhile in further ones.
    out.resize(qsizetype(std::min(size_, limit) + 1));
    qsizetype filled = 0;
    for (;;) {
        if (filled > limit)
            break;
        if (filled == out.size())
            out.resize(qsizetype(std::min<qint64>(out.size() * 2, limit + 1)));
        const qsizetype got = read(out.data() + filled, out.size() - filled);
        if (got == 0)
            break;
        filled += got;
    }
    out.truncate(filled);
    return out;
}

} // namespace tv
