// The window's handlers that read a script from disk and save a result.

#include "core/script_file.h"
#include "ui/main_window.h"

namespace tv {

void TfMain::OpenScript() {
    if (pcMain->currentWidget() != filesTab_.page)
        return; // the database tab's panes show the store only
    const QString path = dialogs_->openFileName(this);
    if (!path.isEmpty())
        OpenScriptFile(path);
}

void TfMain::OpenScriptFile(const QString& path) {
    QString reason;
    const std::optional<QByteArray> bytes = ReadWholeFile(path, reason);
    if (!bytes) {
        notifier_->showMessage(
            QStringLiteral("Не удалось прочитать файл \"%1\". %2").arg(path, reason), -1, -1);
        return;
    }
    filesTab_.fsSyntaxMemo1->setText(DecodeScriptText(*bytes));
}

void TfMain::SaveResult() {
    EditorPane* result =
        pcMain->currentWidget() == dbTab_.page ? dbTab_.fsSyntaxMemo4 : filesTab_.fsSyntaxMemo2;
    const QString path = dialogs_->saveFileName(this);
    if (!path.isEmpty())
        result->lines().saveToFile(path);
}

} // namespace tv
