#include "ui/reference_marks.h"

#include "ui/editor_pane.h"

#include <QToolTip>
#include <Qsci/qsciscintilla.h>

namespace tv {
namespace {

using Sci = QsciScintillaBase;

constexpr int DwellMilliseconds = 400;

// The UTF-8 bytes of a line as the editor holds them.
QByteArray lineBytes(QsciScintilla* editor, long line) {
    const long start = editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const long end = editor->SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    const auto* doc =
        static_cast<const char*>(editor->SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
    return QByteArray(doc + start, end - start);
}

} // namespace

ReferenceMarks::ReferenceMarks(EditorPane* pane)
    : QObject(pane), pane_(pane),
      indicator_(pane->editor()->indicatorDefine(QsciScintilla::SquiggleIndicator)) {
    setObjectName(QStringLiteral("referenceMarks"));
    QsciScintilla* editor = pane->editor();
    editor->setIndicatorForegroundColor(QColor(220, 0, 0), indicator_);
    editor->SendScintilla(Sci::SCI_SETMOUSEDWELLTIME, DwellMilliseconds);
    connect(editor, &QsciScintillaBase::SCN_DWELLSTART, this, &ReferenceMarks::showTip);
    connect(editor, &QsciScintillaBase::SCN_DWELLEND, this, [] { QToolTip::hideText(); });
}

ReferenceMarks* ReferenceMarks::of(const EditorPane* pane) {
    return pane->findChild<ReferenceMarks*>(QStringLiteral("referenceMarks"),
                                            Qt::FindDirectChildrenOnly);
}

QString ReferenceMarks::tipText(const TextMark& mark) {
    switch (mark.kind) {
    case MarkKind::MissingLibrary:
        return QStringLiteral("Нет библиотечного скрипта \"%1\" в БД").arg(mark.name);
    case MarkKind::RefusedFileName:
        return QStringLiteral("Имя \"%1\" не годится для файла").arg(mark.name);
    case MarkKind::UnknownVariable:
        break;
    }
    return QStringLiteral("Нет переменной окружения \"%1\"").arg(mark.name);
}

void ReferenceMarks::show(const std::vector<TextMark>& marks) {
    QsciScintilla* editor = pane_->editor();
    editor->SendScintilla(Sci::SCI_SETINDICATORCURRENT, indicator_);
    editor->SendScintilla(Sci::SCI_INDICATORCLEARRANGE, 0,
                          editor->SendScintilla(Sci::SCI_GETLENGTH));
    tips_.clear();
    const long lineCount = editor->SendScintilla(Sci::SCI_GETLINECOUNT);
    for (const TextMark& mark : marks) {
        if (mark.line >= lineCount)
            continue;
        // The mark counts UTF-16 code units; the editor's positions are UTF-8 byte offsets.
        const QString line = QString::fromUtf8(lineBytes(editor, long(mark.line)));
        if (mark.start + mark.length > line.size())
            continue;
        const long start = editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, long(mark.line)) +
                           long(QStringView(line).first(mark.start).toUtf8().size());
        const long length = long(QStringView(line).sliced(mark.start, mark.length).toUtf8().size());
        tips_.append(tipText(mark));
        editor->SendScintilla(Sci::SCI_SETINDICATORVALUE, long(tips_.size()));
        editor->SendScintilla(Sci::SCI_INDICATORFILLRANGE, start, length);
    }
}

QString ReferenceMarks::tipAt(long position) const {
    if (position < 0)
        return QString();
    const long value =
        pane_->editor()->SendScintilla(Sci::SCI_INDICATORVALUEAT, indicator_, position);
    return value > 0 && value <= tips_.size() ? tips_[value - 1] : QString();
}

void ReferenceMarks::showTip(int position, int x, int y) {
    const QString tip = tipAt(position);
    if (tip.isEmpty())
        return;
    QWidget* viewport = pane_->editor()->viewport();
    QToolTip::showText(viewport->mapToGlobal(QPoint(x, y)), tip, viewport);
}

} // namespace tv
