#include "ui/export_report.h"

#include <QFileInfo>
#include <QSet>

namespace tv {

ExportReport::ExportReport() {
    setObjectName(QStringLiteral("exportReport"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setIndent(8);
    // It takes what the site note leaves, and never pushes the note aside.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ExportReport::showWritten(const std::vector<WrittenFile>& written,
                               const QString& libraryFolder) {
    QStringList files;
    QSet<QString> seen;
    for (const WrittenFile& file : written)
        if (!seen.contains(file.path)) {
            seen.insert(file.path);
            files.append(file.path);
        }
    setText(QStringLiteral("Выгружено файлов: %1 в %2")
                .arg(QString::number(files.size()), libraryFolder));
    QStringList lines;
    for (const QString& path : files)
        lines.append(QFileInfo(path).fileName().toHtmlEscaped());
    // As rich text, so that a file name is never read as markup.
    setToolTip(lines.isEmpty() ? QString()
                               : QStringLiteral("<p style='white-space:pre'>%1</p>")
                                     .arg(lines.join(QStringLiteral("<br>"))));
}

void ExportReport::reset() {
    clear();
    setToolTip(QString());
}

} // namespace tv
