#include "cli/std_streams.h"

#include "core/utf8.h"
#include "core/windows_text.h"

#include <QStringDecoder>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

// After windows.h, which it needs.
#include <shellapi.h>

namespace tv::cli {
namespace {

bool isConsole(HANDLE h) {
    DWORD mode = 0;
    return h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

// A console takes text, not bytes: the UTF-8 is decoded (a sequence cut between two writes
// waits for its rest) and written as UTF-16. Anything else gets the bytes as they are.
bool writeStream(DWORD which, QStringDecoder& decoder, QByteArrayView bytes) {
    const HANDLE h = GetStdHandle(which);
    if (isConsole(h)) {
        const QString text = decoder.decode(bytes);
        const wchar_t* data = reinterpret_cast<const wchar_t*>(text.utf16());
        qsizetype left = text.size();
        while (left > 0) {
            DWORD written = 0;
            if (!WriteConsoleW(h, data, DWORD(std::min<qsizetype>(left, 8192)), &written,
                               nullptr) ||
                written == 0)
                return false;
            data += written;
            left -= written;
        }
        return true;
    }
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        DWORD written = 0;
        if (!WriteFile(h, data, DWORD(std::min<qsizetype>(left, 1 << 20)), &written, nullptr))
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

QList<QByteArray> ProgramArguments(int, char*[]) {
    // The narrow argv went through the ANSI code page: the wide command line is the one that
    // holds every name as given.
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    QList<QByteArray> args;
    for (int i = 1; i < count; ++i)
        args << Utf8KeepingLoneSurrogates(QString::fromWCharArray(wide[i]));
    LocalFree(wide);
    return args;
}

bool WriteStandardOutput(QByteArrayView bytes) {
    static QStringDecoder decoder(QStringDecoder::Utf8);
    return writeStream(STD_OUTPUT_HANDLE, decoder, bytes);
}

bool WriteStandardError(QByteArrayView bytes) {
    static QStringDecoder decoder(QStringDecoder::Utf8);
    return writeStream(STD_ERROR_HANDLE, decoder, bytes);
}

bool StandardErrorIsTerminal() {
    return isConsole(GetStdHandle(STD_ERROR_HANDLE));
}

int TerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
        return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

int StandardInput() {
    _setmode(0, _O_BINARY); // bytes as they come, no CR LF turned into LF
    return 0;
}

int OpenInputFile(const QString& path) {
    const HANDLE h = CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    const int fd = _open_osfhandle(intptr_t(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    }
    return fd;
}

qint64 ReadInput(int input, char* buffer, qint64 size) {
    DWORD got = 0;
    if (ReadFile(HANDLE(_get_osfhandle(input)), buffer, DWORD(std::min<qint64>(size, 1 << 30)),
                 &got, nullptr))
        return qint64(got);
    // A pipe whose writer has gone is the end of the input, not a failure.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

void CloseInputFile(int input) {
    _close(input);
}

void FailWritesPastFileSizeLimit() {}

} // namespace tv::cli
