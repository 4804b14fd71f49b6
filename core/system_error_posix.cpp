/*
 * Words errno, so call it before another library call changes errno.
 */
#include "core/system_error.h"

#include <cerrno>
#include <cstring>

namespace tv {

QString LastSystemErrorText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace tv
