#include "core/windows_text.h"

#include <windows.h>

namespace tv {

std::wstring WidePath(const QString& path) {
    QString native = path;
    native.replace(u'/', u'\\');
    // "\\?\" turns off the length limit and every rewriting of the path by the system: only a
    // full path that holds no "." or ".." step may take it.
    const bool drive = native.size() >= 3 && native[1] == u':' && native[2] == u'\\';
    const bool share = native.startsWith(QStringLiteral("\\\\")) &&
                       !native.startsWith(u"\\\\?\\") && !native.startsWith(u"\\\\.\\");
    const bool plain =
        !native.contains(QStringLiteral("\\.\\")) && !native.contains(QStringLiteral("\\..\\")) &&
        !native.endsWith(QStringLiteral("\\.")) && !native.endsWith(QStringLiteral("\\.."));
    if (plain && drive)
        native.prepend(QStringLiteral("\\\\?\\"));
    else if (plain && share)
        native = QStringLiteral("\\\\?\\UNC\\") + native.mid(2);
    return native.toStdWString();
}

QString WindowsErrorText(unsigned long code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString text = length ? QString::fromWCharArray(buffer, length).trimmed()
                          : QStringLiteral("Error %1").arg(code);
    LocalFree(buffer);
    return text;
}

} // namespace tv
