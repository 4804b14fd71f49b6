#pragma once

#include "ui/file_dialogs.h"

#include <QString>

namespace tvtest {

// Answers the window's file dialogs with preset paths (empty: the user cancels) and counts
// how often each was asked.
class ScriptedDialogs : public tv::FileDialogs {
public:
    QString openFileName(QWidget*) override {
        ++opens;
        return openPath;
    }
    QString saveFileName(QWidget*) override {
        ++saves;
        return savePath;
    }

    QString openPath;
    QString savePath;
    int opens = 0;
    int saves = 0;
};

} // namespace tvtest
