/*
 * Draws a parse's unresolved references as squiggles and explains them on hover. show() replaces
 * the whole set, storing each tooltip in a list and its one-based place there as the indicator's
 * value over the marked bytes. When the mouse rests, showTip() has tipAt() read that value back
 * and look up the text.
 */
#include "ui/reference_marks.h"

#include "ui/editor_pane.h"

#include <QToolTip>
#include <Qsci/qsciscintilla.h>

namespace tv {
namespace {

using Sci = QsciScintillaBase;

constexpr int DwellMilliseconds = 400;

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

QString ReferenceMarks::tipText(const TextMark& mark) {
    switch (mark.kind) {
    case MarkKind::MissingLibrary:
        return QStringLiteral("Нет библиотечного скрипта \"%1\" в БД").arg(mark.name);
    case MarkKind::RefusedFileName:
        return QStringLiteral("Имя \"%1\" не годится для файла").arg(mark.name);
    case MarkKind::UnknownVariable:
        // Leaves the switch for the shared return below, which a kind without a case would reach
        // too.
        break;
    }
    return QStringLiteral("Нет переменной окружения \"%1\"").arg(mark.name);
}

void ReferenceMarks::show(const std::vector<TextMark>& marks) {
    QsciScintilla* editor = pane_->editor();
    // The clearing, value and fill messages below act on whichever indicator is current, so this
    // must come first.
    editor->SendScintilla(Sci::SCI_SETINDICATORCURRENT, indicator_);
    editor->SendScintilla(Sci::SCI_INDICATORCLEARRANGE, 0,
                          editor->SendScintilla(Sci::SCI_GETLENGTH));
    tips_.clear();
    const long lineCount = editor->SendScintilla(Sci::SCI_GETLINECOUNT);
    for (const TextMark& mark : marks) {
        if (mark.line >= lineCount)
            continue;
        const long line = long(mark.line);
        const qsizetype end = mark.start + mark.length;
        // Skips a mark that runs past its line: start 8 and length 3 end at 11, too far for a line
        // of 10 columns.
        if (end > pane_->columnOf(editor->SendScintilla(Sci::SCI_GETLINEENDPOSITION, line)))
            continue;
        // Columns become byte positions, and the length is their difference, since a Cyrillic
        // letter takes two bytes in UTF-8.
        const long start = pane_->positionOf(line, mark.start);
        const long length = pane_->positionOf(line, end) - start;
        tips_.append(tipText(mark));
        // The first mark gets value 1, read back as tips_[0]; 0 is left to mean no mark.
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
