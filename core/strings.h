#pragma once

// String primitives over UTF-16 text. A character is one code unit; positions count from 1.

#include <QString>

namespace tv {

// Removes leading and trailing code units <= U+0020.
QString Trim(const QString& s);
// The same, as a view into s.
QStringView TrimView(QStringView s);
// Removes trailing code units <= U+0020 only.
QString TrimRight(const QString& s);

// Simple one-to-one case mapping per code unit; the length never changes.
QString UpperCase(const QString& s);
QString LowerCase(const QString& s);

// Equality of two strings, code unit by code unit after upper-casing both.
bool SameText(QStringView a, QStringView b);
// The simple upper-case mapping of every UTF-16 code unit, indexed by the unit.
const char16_t* UpperTable();

// 0-based index of the first unit c in text at or after from, -1 when none. Vectorised.
qsizetype IndexOfUnit(QStringView text, char16_t c, qsizetype from);

// 1-based index of the first exact occurrence of pattern in text, 0 when none or either is empty.
qsizetype Pos(const QString& pattern, const QString& text);
// Code units index .. index + count - 1, clipped; index below 1 counts as 1.
QString Copy(const QString& s, qsizetype index, qsizetype count);
// Removes count code units from index on, clipped; ignores an index out of range.
void Delete(QString& s, qsizetype index, qsizetype count);

// Replaces every occurrence of Srch in S by Replace in one left-to-right scan; never overlaps,
// never searches inserted text. Linear in the length of S.
QString Replace_In_String(const QString& S, const QString& Srch, const QString& Replace,
                          bool CaseIgnore);
// The number of occurrences Replace_In_String would replace, found the same way.
qsizetype Count_In_String(const QString& S, const QString& Srch, bool CaseIgnore);
// Sx without its first Index code units (unchanged for empty Sx or Index <= 0).
QString Delete_start_String(const QString& Sx, qsizetype Index);
// Sx cut from position Index to its end (unchanged for empty Sx or Index <= 0).
QString Delete_end_String(const QString& Sx, qsizetype Index);

} // namespace tv
