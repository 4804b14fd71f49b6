#pragma once

#include "core/mnemo.h"

#include <QLabel>
#include <vector>

namespace tv {

// The free left part of the bottom strip: what the last parse on the database tab wrote into
// the library folder. Empty until such a parse, and again after reset().
class ExportReport : public QLabel {
public:
    ExportReport();

    // "Выгружено файлов: <count> в <folder>"; the tooltip lists the files. A file written
    // several times counts once, in the place of its first write.
    void showWritten(const std::vector<WrittenFile>& files, const QString& libraryFolder);
    // No text and no tooltip.
    void reset();
};

} // namespace tv
