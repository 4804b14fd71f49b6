/*
 * Words the thread's last error; call it before another API call.
 */
#include "core/system_error.h"

#include "core/windows_text.h"

#include <windows.h>

namespace tv {

QString LastSystemErrorText() {
    return WindowsErrorText(GetLastError());
}

} // namespace tv
