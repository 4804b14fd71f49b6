#pragma once

#include "ui/editor_settings.h"

class QObject;
class QPalette;
class QsciLexer;

namespace tv {

// The Pascal highlighter with the pane's fonts and colours: plain text and keywords in the
// window-text colour (keywords bold), comments italic in the comment colour, strings in the
// string colour, all on the window colour.
QsciLexer* MakePascalLexer(const EditorSettings& settings, const QPalette& palette,
                           QObject* parent);

} // namespace tv
