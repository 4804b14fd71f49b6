/*
 * Tells whether a file name holds on both Linux and Windows, and gives the key by which clashing
 * names are found.
 */
#include "cli/portable_name.h"

#include "core/strings.h"

namespace tv::cli {

bool IsPortableFileName(const QString& name) {
    if (name.isEmpty() || name.endsWith(u'.') || name.endsWith(u' '))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || QStringView(u"<>:\"|?*\\/").contains(c))
            return false;
    // Windows takes the part before the first dot, blanks dropped from its end, for a device.
    QString stem = UpperCase(name.left(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.')));
    // "con .txt" has the stem "CON ", which becomes "CON" here and is refused.
    while (stem.endsWith(u' '))
        stem.chop(1);
    if (stem == u"CON" || stem == u"PRN" || stem == u"AUX" || stem == u"NUL")
        return false;
    // Exactly four characters, so "COM10" passes, as does "COM0"; the superscript digits 1 to 3
    // count as digits.
    if (stem.size() == 4 && (stem.startsWith(u"COM") || stem.startsWith(u"LPT")) &&
        ((stem[3] >= u'1' && stem[3] <= u'9') || stem[3] == u'\u00B9' || stem[3] == u'\u00B2' ||
         stem[3] == u'\u00B3'))
        return false;
    return true;
}

// Composing first gives an accented letter and its two-character form one key.
QString PortableNameKey(const QString& name) {
    return LowerCase(name.normalized(QString::NormalizationForm_C));
}

} // namespace tv::cli
