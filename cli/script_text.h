#pragma once

// Script text in and out of the command line.

#include "core/line_list.h"
#include "core/mnemo.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace tv::cli {

// The lines of text (split at CR LF, lone CR or lone LF), each without its trailing code units
// <= U+0020 as the window's panes hand their lines on, and each followed by lineBreak.
QString StripLineEnds(QStringView text, QStringView lineBreak);
// The same, handing text back shared where it already has that form.
QString StripLineEnds(const QString& text, QStringView lineBreak);

// Lines joined as LineList::text() joins them, as the command line writes them: UTF-8 without a
// byte-order mark, LF (or CR LF) after every line.
QByteArray EncodeJoined(const QString& joined, bool crlf);

// Every $(Name) in text whose name is no path variable of vars (MacrosLeft), as warnings on the
// line it stands on (lines counted from firstLine).
std::vector<WalkWarning> LeftoverMacros(QStringView text, const LineList& vars,
                                        const QString& script, qsizetype firstLine = 1);

} // namespace tv::cli
