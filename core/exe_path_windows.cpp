#include "core/exe_path.h"

#include <vector>
#include <windows.h>

namespace tv {

QByteArray ExeFilePathBytes() {
    // The buffer grows until the whole path fits: a folder deep below a long-path prefix may
    // be far longer than MAX_PATH.
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return QByteArray();
        if (length < path.size()) {
            QString text = QString::fromWCharArray(path.data(), qsizetype(length));
            if (text.startsWith(QStringLiteral("\\\\?\\UNC\\")))
                text = QStringLiteral("\\\\") + text.mid(8);
            else if (text.startsWith(QStringLiteral("\\\\?\\")))
                text = text.mid(4);
            return Utf8KeepingLoneSurrogates(text);
        }
        path.resize(path.size() * 2);
    }
}

} // namespace tv
