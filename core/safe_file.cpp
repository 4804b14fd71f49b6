/*
 * Names temporaries at random and replaces a file in one call.
 */
#include "core/safe_file.h"

#include <QRandomGenerator>

namespace tv {

QByteArray ReplacingTemporaryName() {
    // 64 bits need at most 13 base-36 digits; padding keeps the length fixed.
    const QByteArray suffix =
        QByteArray::number(QRandomGenerator::global()->generate64(), 36).rightJustified(13, '0');
    return ".trelvane-" + suffix + ".tmp";
}

void WriteFileReplacing(const QString& path, const QByteArray& bytes) {
    ReplacingFile file(path);
    file.write(bytes);
    file.commit();
}

} // namespace tv
