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
    std::optional<QByteArray> bytes = ReadWholeFile(path, reason);
    if (!bytes) {
        notifier_->showMessage(ReadFailedText(path, reason), -1, -1);
        return;
    }
    QString text = DecodeScriptText(*bytes);
    bytes.reset(); // the bytes and their text are never held beside the editor's own copy
    filesTab_.fsSyntaxMemo1->setText(text);
}

void TfMain::OpenDroppedFile(const QUrl& url) {
    QString message;
    if (const std::optional<QString> path = DroppedFilePath(url, message))
        OpenScriptFile(*path);
    else
        notifier_->showMessage(message, -1, -1);
}

void TfMain::SaveResult() {
    EditorPane* result =
        pcMain->currentWidget() == dbTab_.page ? dbTab().fsSyntaxMemo4 : filesTab_.fsSyntaxMemo2;
    const QString path = dialogs_->saveFileName(this);
    if (!path.isEmpty())
        result->lines().saveToFile(path);
}

} // namespace tv
