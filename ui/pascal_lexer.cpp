/*
 * Builds a Pascal lexer in layers: one plain look for every style first, then the exceptions for
 * comments, keywords and strings on top.
 */
#include "ui/pascal_lexer.h"

#include "ui/fonts.h"

#include <QPalette>
#include <Qsci/qscilexerpascal.h>

namespace tv {

QsciLexer* MakePascalLexer(const EditorSettings& settings, const QPalette& palette,
                           QObject* parent) {
    auto* lexer = new QsciLexerPascal(parent);

    QFont plain(settings.fontFamily);
    plain.setPointSizeF(PointsFromPixels(settings.fontPixelHeight)); // Scintilla takes points
    // Copied once the size is set, so all three fonts share family and size.
    QFont italic = plain;
    italic.setItalic(true);
    QFont bold = plain;
    bold.setBold(true);

    // Naming the Active group keeps the colours independent of whether the window is active at
    // this moment.
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    const QColor paper = palette.color(QPalette::Active, QPalette::Base);

    lexer->setDefaultFont(plain);
    lexer->setDefaultColor(text);
    lexer->setDefaultPaper(paper);
    // These three calls overwrite every style, so they must stay ahead of the per-style settings
    // below.
    lexer->setFont(plain, -1); // -1: every style
    lexer->setColor(text, -1);
    lexer->setPaper(paper, -1);

    for (int style : {QsciLexerPascal::Comment, QsciLexerPascal::CommentParenthesis,
                      QsciLexerPascal::CommentLine}) {
        lexer->setFont(italic, style);
        lexer->setColor(settings.commentColor, style);
    }
    // Only the font differs here; the colour stays the one given to every style.
    lexer->setFont(bold, QsciLexerPascal::Keyword);
    for (int style : {QsciLexerPascal::SingleQuotedString, QsciLexerPascal::UnclosedString,
                      QsciLexerPascal::Character})
        lexer->setColor(settings.stringColor, style);
    return lexer;
}

} // namespace tv
