#pragma once

// What the tests make that each system makes its own way (test_platform_posix.cpp,
// test_platform_windows.cpp). Paths are UTF-8. Each returns false where the system cannot make
// the thing at all; a test that needs it then fails, and scripts/windows.sh lists it, with the
// reason, among those not run under Wine.

#include <QByteArray>
#include <QProcess>
#include <optional>

namespace tvtest {

bool MakeSymlink(const QByteArray& target, const QByteArray& link);
bool MakeHardLink(const QByteArray& existing, const QByteArray& link);
bool MakeFifo(const QByteArray& path);
// Sets the file's size, leaving a hole where it grows.
bool SetFileSize(const QByteArray& path, qint64 size);
// The POSIX permission bits of the file, set and read.
bool SetPermissions(const QByteArray& path, unsigned mode);
std::optional<unsigned> PermissionsOf(const QByteArray& path);
// Limits the size of the files this process writes from now on; a write past it fails rather
// than ending the process.
bool LimitOwnFileSize(qint64 bytes);
// The same for the child once it starts.
bool LimitChildFileSize(QProcess& child, qint64 bytes);

} // namespace tvtest
