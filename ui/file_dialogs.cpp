/*
 * Asks for a path with the toolkit's open and save dialogs. Both pass their answer through
 * remember(), so they share one starting folder.
 */
#include "ui/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace tv {
namespace {

const QString ScriptFilter = QStringLiteral("Скрипты (*.pas *.fs *.txt);;Все файлы (*)");

} // namespace

QString SystemFileDialogs::openFileName(QWidget* owner) {
    return remember(QFileDialog::getOpenFileName(owner, QStringLiteral("Открыть скрипт"), folder_,
                                                 ScriptFilter));
}

QString SystemFileDialogs::saveFileName(QWidget* owner) {
    return remember(QFileDialog::getSaveFileName(owner, QStringLiteral("Сохранить результат"),
                                                 folder_, ScriptFilter));
}

QString SystemFileDialogs::remember(const QString& path) {
    // A cancelled dialog gives an empty path, which must not wipe out the folder remembered so
    // far.
    if (!path.isEmpty())
        folder_ = QFileInfo(path).absolutePath();
    return path;
}

} // namespace tv
