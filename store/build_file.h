#pragma once

// The file a store is built in and its move into place: what each system does its own way
// (build_file_posix.cpp, build_file_windows.cpp).

#include <QString>

namespace tv::store {

// Creates a new empty hidden file beside path, under a name nothing else has; its path.
// Raises "Cannot create file "<path>". <reason>".
QString CreateBuildTemporary(const QString& path);

// Flushes the built file at from to disk and puts it at to: over whatever stands there when
// replace is set, and only where nothing does otherwise; then flushes the folder's entry where
// the system lets it. Raises "Cannot create file "<to>". <reason>", leaving both as they were.
void PlaceBuiltFile(const QString& from, const QString& to, bool replace);

// Removes a build file that is not to be placed.
void RemoveBuildTemporary(const QString& path);

} // namespace tv::store
