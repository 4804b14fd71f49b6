#include "ui/editor_pane.h"

#include "core/strings.h"
#include "ui/find_bar.h"
#include "ui/focus_keys.h"
#include "ui/layout_parts.h"
#include "ui/pascal_lexer.h"
#include "ui/reference_marks.h"

#include <QLabel>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>
#include <algorithm>

namespace tv {
namespace {

using Sci = QsciScintillaBase;

enum Marker { BookmarkMarker = 0, ActiveLineMarker = 1 };
constexpr int GutterMargin = 0;
constexpr int GutterWidth = 16;

// CR LF between lines and none after the last, so editor line i is pane line i.
QByteArray editorBytes(const QStringList& lines) {
    QString joined;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined.append(QLatin1StringView("\r\n"));
        joined.append(lines[i]);
    }
    return joined.toUtf8();
}

// The bytes the editor shows; valid until its text next changes.
const char* shownBytes(const QsciScintilla* editor) {
    return static_cast<const char*>(editor->SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
}

} // namespace

EditorPane::EditorPane(const EditorSettings& settings, QWidget* parent)
    : QWidget(parent), editor_(new QsciScintilla(this)), footer_(new QLabel(this)) {
    const QPalette& colours = palette();

    editor_->setUtf8(true);
    editor_->setEolMode(QsciScintilla::EolWindows);
    editor_->setLexer(MakePascalLexer(settings, colours, editor_));
    editor_->setMarginType(GutterMargin, QsciScintilla::SymbolMargin);
    editor_->setMarginWidth(GutterMargin, GutterWidth);
    editor_->setMarginSensitivity(GutterMargin, true);
    editor_->setMarginMarkerMask(GutterMargin, (1 << BookmarkMarker) | (1 << ActiveLineMarker));
    for (int margin = GutterMargin + 1; margin < editor_->margins(); ++margin)
        editor_->setMarginWidth(margin, 0);
    editor_->setMarginsBackgroundColor(colours.color(QPalette::Button));
    editor_->markerDefine(QsciScintilla::Bookmark, BookmarkMarker);
    editor_->setMarkerBackgroundColor(QColor(0, 0, 128), BookmarkMarker);
    editor_->markerDefine(QsciScintilla::RightTriangle, ActiveLineMarker);
    editor_->setMarkerBackgroundColor(colours.color(QPalette::WindowText), ActiveLineMarker);
    editor_->setSelectionBackgroundColor(colours.color(QPalette::Highlight));
    editor_->setSelectionForegroundColor(colours.color(QPalette::HighlightedText));
    editor_->setCaretForegroundColor(colours.color(QPalette::WindowText));
    editor_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    editor_->setFocusPolicy(Qt::StrongFocus);
    PassFocusOnCtrlTab(editor_);
    // Focusing the pane focuses its editor, the widget a screen reader reads.
    setFocusProxy(editor_);
    // The horizontal scroll range follows the widest line shown, not a fixed 2000 pixels.
    editor_->SendScintilla(Sci::SCI_SETSCROLLWIDTH, 1);
    editor_->SendScintilla(Sci::SCI_SETSCROLLWIDTHTRACKING, 1);
    // A paint that meets a wider line widens the range at once but shows it on the scroll bar
    // only 50 ms later, repainting the editor then; the scroll bar takes it as soon as the paint
    // is done instead, so a window that has painted is settled.
    connect(editor_, &QsciScintillaBase::SCN_PAINTED, this, [this] {
        if (editor_->SendScintilla(Sci::SCI_GETSCROLLWIDTH) != shownScrollWidth_)
            QMetaObject::invokeMethod(this, &EditorPane::showScrollWidth, Qt::QueuedConnection);
    });
    editor_->setReadOnly(settings.readOnly);

    footer_->setAutoFillBackground(true);
    QPalette footerColours = footer_->palette();
    footerColours.setColor(QPalette::Window, colours.color(QPalette::Button));
    footer_->setPalette(footerColours);
    footer_->setContentsMargins(4, 1, 4, 1);

    auto* layout = EdgeToEdge<QVBoxLayout>(this);
    layout->addWidget(editor_, 1);
    layout->addWidget(footer_);
    findBar_ = new FindBar(this);
    if (settings.marksUnresolved)
        marks_ = new ReferenceMarks(this);

    connect(editor_, &QsciScintilla::textChanged, this, [this] {
        if (!showing_)
            userEdited_ = true;
    });
    connect(editor_, &QsciScintilla::cursorPositionChanged, this, [this] { showCaret(); });
    connect(editor_, &QsciScintilla::marginClicked, this,
            [this](int, int line, Qt::KeyboardModifiers) { toggleBookmark(line); });

    // The new editor already shows the one empty line.
    lines_.add(QString());
    lines_.setObserver(this);
    showCaret();
}

EditorPane::~EditorPane() {
    editor_->disconnect(this);
    lines_.setObserver(nullptr);
}

LineList& EditorPane::lines() {
    const bool pulled = userEdited_;
    QStringList current = pulled ? editorLines() : lines_.lines();
    userEdited_ = false;
    bool stripped = false;
    for (QString& line : current) {
        if (!line.isEmpty() && line.back() <= QChar(u' ')) {
            line = TrimRight(line);
            stripped = true;
        }
    }
    if (stripped) {
        lines_.assign(std::move(current)); // shown as a change by the program
    } else if (pulled) {
        // The editor already shows these lines; taking them must not touch its undo history.
        lines_.setObserver(nullptr);
        lines_.assign(std::move(current));
        lines_.setObserver(this);
    }
    return lines_;
}

QString EditorPane::text() {
    return lines().text();
}

void EditorPane::setText(const QString& text) {
    lines();
    lines_.setText(text);
}

void EditorPane::clear() {
    lines();
    lines_.clear();
}

// Scintilla puts a range on the scroll bars only when it changes; setting the width it found
// one unit wider and back again puts it there now.
void EditorPane::showScrollWidth() {
    const long width = editor_->SendScintilla(Sci::SCI_GETSCROLLWIDTH);
    if (width == shownScrollWidth_)
        return;
    shownScrollWidth_ = width;
    editor_->SendScintilla(Sci::SCI_SETSCROLLWIDTH, width + 1);
    editor_->SendScintilla(Sci::SCI_SETSCROLLWIDTH, width);
}

void EditorPane::linesChanged(LineList& lines) {
    if (lines.count() == 0) {
        lines.add(QString()); // notifies again, with the one empty line
        return;
    }
    showLines();
}

// Writes the lines into the editor as a change by the program. QsciScintilla::setText stops
// at U+0000, so the bytes go in with their length; Scintilla positions are UTF-8 offsets.
void EditorPane::showLines() {
    const long oldCaret = editor_->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long oldLine = editor_->SendScintilla(Sci::SCI_LINEFROMPOSITION, oldCaret);
    const qsizetype column = columnOf(oldCaret);

    const QByteArray bytes = editorBytes(lines_.lines());
    const bool readOnly = editor_->isReadOnly();
    showing_ = true;
    editor_->setReadOnly(false);
    editor_->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0);
    editor_->SendScintilla(Sci::SCI_CLEARALL);
    editor_->SendScintilla(Sci::SCI_APPENDTEXT, uintptr_t(bytes.size()), bytes.constData());
    editor_->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 1);
    editor_->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    editor_->setReadOnly(readOnly);

    const long lineCount = editor_->SendScintilla(Sci::SCI_GETLINECOUNT);
    const long caret = positionOf(std::min(oldLine, lineCount - 1), column);
    editor_->SendScintilla(Sci::SCI_SETEMPTYSELECTION, caret);
    editor_->SendScintilla(Sci::SCI_CHOOSECARETX);
    showing_ = false;
    userEdited_ = false;
    showCaret();
}

QStringList EditorPane::editorLines() const {
    const QString text = shownText();
    QStringList lines = LineList::split(text);
    // Scintilla counts the empty line after a final break (and the one line of no text).
    if (text.isEmpty() || text.back() == u'\r' || text.back() == u'\n')
        lines.append(QString());
    return lines;
}

QString EditorPane::shownText() const {
    return QString::fromUtf8(shownBytes(editor_), editor_->SendScintilla(Sci::SCI_GETLENGTH));
}

qsizetype EditorPane::unitsBefore(long position) const {
    return QString::fromUtf8(shownBytes(editor_), position).size();
}

long EditorPane::positionAfter(qsizetype units) const {
    // No UTF-16 code unit is made of more than three bytes, so the first units come from the
    // first 3 * units bytes: a long text is not decoded whole to find a place near its start.
    const long length = editor_->SendScintilla(Sci::SCI_GETLENGTH);
    const QString head =
        QString::fromUtf8(shownBytes(editor_), std::min<qsizetype>(length, 3 * units));
    return long(QStringView(head).first(std::min(units, head.size())).toUtf8().size());
}

qsizetype EditorPane::columnOf(long position) const {
    const long lineStart = editor_->SendScintilla(
        Sci::SCI_POSITIONFROMLINE, editor_->SendScintilla(Sci::SCI_LINEFROMPOSITION, position));
    return QString::fromUtf8(shownBytes(editor_) + lineStart, position - lineStart).size();
}

long EditorPane::positionOf(long line, qsizetype column) const {
    const long lineStart = editor_->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const long lineEnd = editor_->SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    const QString text = QString::fromUtf8(shownBytes(editor_) + lineStart, lineEnd - lineStart);
    qsizetype keep = std::min(column, text.size());
    if (keep > 0 && text[keep - 1].isHighSurrogate())
        --keep;
    return lineStart + long(QStringView(text).first(keep).toUtf8().size());
}

void EditorPane::showCaret() {
    int line = 0;
    int index = 0;
    editor_->getCursorPosition(&line, &index);
    footer_->setText(QStringLiteral("%1: %2").arg(line + 1).arg(index + 1));
    editor_->markerDeleteAll(ActiveLineMarker);
    editor_->markerAdd(line, ActiveLineMarker);
}

void EditorPane::toggleBookmark(int line) {
    if (editor_->markersAtLine(line) & (1u << BookmarkMarker))
        editor_->markerDelete(line, BookmarkMarker);
    else
        editor_->markerAdd(line, BookmarkMarker);
}

} // namespace tv
