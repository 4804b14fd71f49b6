#pragma once

#include <QString>

class QWidget;

namespace tv {

// Where the window asks the user for a file to open or to save into. The window supplies the
// real dialogs; tests answer without one.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen file's path; empty when the user cancels.
    virtual QString openFileName(QWidget* owner) = 0;
    // The chosen path; empty when the user cancels. Replacing an existing file is confirmed
    // by the dialog itself.
    virtual QString saveFileName(QWidget* owner) = 0;
};

// The toolkit's file dialogs, starting in the folder chosen last.
class SystemFileDialogs : public FileDialogs {
public:
    QString openFileName(QWidget* owner) override;
    QString saveFileName(QWidget* owner) override;

private:
    QString remember(const QString& path);
    QString folder_;
};

} // namespace tv
