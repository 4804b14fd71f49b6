#pragma once

#include <QLabel>
#include <QStringList>

namespace tv {

// The free left part of the bottom strip: what the last parse on the database tab wrote into
// the library folder. Empty until such a parse, and again after clear().
class ExportReport : public QLabel {
public:
    ExportReport();

    // "Выгружено файлов: <count> в <folder>"; the tooltip lists the files. A file written
    // several times counts once, in the place of its first write.
    void showWritten(const QStringList& paths, const QString& libraryFolder);
};

} // namespace tv
