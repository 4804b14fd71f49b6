/*
 * Derives the title from the path string alone, without looking at the file system.
 */
#include "ui/app_title.h"

#include "core/folders.h"
#include "core/strings.h"

namespace tv {

QString ApplicationTitle(const QString& exeFilePath) {
    // Without a delimiter lastIndexOf gives -1, so the whole string is kept.
    QString name = exeFilePath.mid(exeFilePath.lastIndexOf(PathDelim) + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    return name.left(1) + LowerCase(name.mid(1));
}

} // namespace tv
