/*
 * Searches the text the pane shows and moves the editor's selection to what it finds. The
 * constructor only hooks an empty bar into the pane; the fields come from built(), which open()
 * and find() call before they touch them. No search position is kept: each search starts from the
 * editor's current selection, so it goes on from the last match or from wherever the user has
 * clicked since. One event filter, on the editor and on the text field, catches Escape.
 */
#include "ui/find_bar.h"

#include "core/text_find.h"
#include "ui/editor_pane.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>
#include <algorithm>

namespace tv {
namespace {

using Sci = QsciScintillaBase;

// A check box that a narrow pane does not widen: its text is cut with an ellipsis instead.
class ElidingCheckBox : public QCheckBox {
public:
    explicit ElidingCheckBox(const QString& text) : QCheckBox(text) {
        // A check box will not shrink below its text by default.
        setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    }

    // Leaves room for the indicator and its spacing alone, so the layout may squeeze the label
    // away entirely. The height stays that of the size hint.
    QSize minimumSizeHint() const override {
        QSize least = sizeHint();
        least.setWidth(style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) +
                       style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this));
        return least;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // The contents rectangle is what the style leaves for the label beside the indicator, so
        // the text is cut to that and not to the whole width.
        const int room =
            style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).width();
        option.text = fontMetrics().elidedText(text(), Qt::ElideRight, room);
        painter.drawControl(QStyle::CE_CheckBox, option);
    }
};

// The text to find keeps room for a word or two while the check boxes give up their texts.
class FindField : public QLineEdit {
public:
    QSize minimumSizeHint() const override {
        QSize least = QLineEdit::minimumSizeHint();
        // Half the preferred width, unless the line edit's own minimum is larger: with a preferred
        // width of 140 pixels the field keeps at least 70.
        least.setWidth(std::max(least.width(), sizeHint().width() / 2));
        return least;
    }
};

QToolButton* makeButton(const char* name, const QString& hint) {
    auto* button = new QToolButton;
    button->setObjectName(QLatin1StringView(name));
    button->setAutoRaise(true);
    // A click on a button leaves the focus where it is, so the user can go on typing in the field.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(hint);
    return button;
}

} // namespace

FindBar::FindBar(EditorPane* pane) : QFrame(pane), pane_(pane) {
    setObjectName(QStringLiteral("findBar"));
    setFrameStyle(QFrame::NoFrame);
    // The pane's width is the layout's and the user's: the bar asks for none and fits its fields
    // into what the pane has.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The editor and the pane's layout are used here, so the pane must have made both before it
    // makes its bar.
    pane->editor()->installEventFilter(this);
    hide();
    pane->layout()->addWidget(this);
}

// text_ doubles as the sign that the fields exist: they are made together, once, and later calls
// return at once.
FindBar& FindBar::built() {
    if (text_)
        return *this;
    text_ = new FindField;
    text_->setObjectName(QStringLiteral("findText"));
    text_->setClearButtonEnabled(true);
    matchCase_ = new ElidingCheckBox(QStringLiteral("Учитывать регистр"));
    matchCase_->setObjectName(QStringLiteral("findMatchCase"));
    wholeWord_ = new ElidingCheckBox(QStringLiteral("Слово целиком"));
    wholeWord_->setObjectName(QStringLiteral("findWholeWord"));
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("findStatus"));

    QToolButton* next = makeButton("findNext", QStringLiteral("Найти далее (F3)"));
    next->setArrowType(Qt::DownArrow);
    QToolButton* previous = makeButton("findPrevious", QStringLiteral("Найти назад (Shift+F3)"));
    previous->setArrowType(Qt::UpArrow);
    QToolButton* closer = makeButton("findClose", QStringLiteral("Закрыть (Esc)"));
    closer->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(new QLabel(QStringLiteral("Найти:")));
    layout->addWidget(text_, 1);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(matchCase_);
    layout->addWidget(wholeWord_);
    layout->addWidget(status_);
    layout->addWidget(closer);

    connect(text_, &QLineEdit::returnPressed, this, &FindBar::findNext);
    auto* back = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Return), text_);
    // Limits Shift+Enter to the moments when the text field itself has the focus.
    back->setContext(Qt::WidgetShortcut);
    connect(back, &QShortcut::activated, this, &FindBar::findPrevious);
    // textEdited comes from the user's typing and not from setText(), which is why open() clears
    // the status itself.
    connect(text_, &QLineEdit::textEdited, status_, &QLabel::clear);
    connect(next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(closer, &QToolButton::clicked, this, &FindBar::close);
    text_->installEventFilter(this);
    return *this;
}

void FindBar::open() {
    built();
    const QString selected = pane_->editor()->selectedText();
    // A selection that spans lines cannot be searched for in a one-line field. In that case, or
    // with nothing selected, the text of the last search stays.
    if (!selected.isEmpty() && !selected.contains(u'\n') && !selected.contains(u'\r'))
        text_->setText(selected);
    status_->clear();
    show();
    text_->setFocus(Qt::ShortcutFocusReason);
    text_->selectAll();
}

void FindBar::close() {
    hide();
    pane_->editor()->setFocus(Qt::OtherFocusReason);
}

bool FindBar::findNext() {
    return find(true);
}

bool FindBar::findPrevious() {
    return find(false);
}

bool FindBar::find(bool forward) {
    // A search can be asked for before the bar was ever opened; the fields are then made here,
    // with an empty text.
    built();
    QsciScintilla* editor = pane_->editor();
    // The selection's byte positions become UTF-16 offsets for the search, and the match is
    // converted back below. In "Привет мир" the last word starts at position 13 (six letters of
    // two bytes and a space) but at offset 7.
    const TextMatch match =
        FindInText(pane_->shownText(), text_->text(),
                   pane_->unitsBefore(editor->SendScintilla(Sci::SCI_GETSELECTIONSTART)),
                   pane_->unitsBefore(editor->SendScintilla(Sci::SCI_GETSELECTIONEND)), forward,
                   {matchCase_->isChecked(), wholeWord_->isChecked()});
    if (!match.found()) {
        // An empty field is not reported as a failed search; the status just stays blank.
        status_->setText(text_->text().isEmpty() ? QString() : QStringLiteral("Не найдено"));
        return false;
    }
    status_->clear();
    // The anchor goes to the start of the match and the caret to its end; Scintilla also scrolls
    // the caret into view.
    editor->SendScintilla(Sci::SCI_SETSEL, pane_->positionAfter(match.start),
                          pane_->positionAfter(match.start + match.length));
    return true;
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    // The editor takes Escape for itself; while the bar is open, Escape is the bar's.
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && isVisible()) {
        // Accepting the ShortcutOverride claims the key, so Qt delivers it as a key press instead
        // of running a shortcut bound to Escape. The bar closes only at that key press. With the
        // bar hidden, Escape goes on to the editor.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            close();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace tv
