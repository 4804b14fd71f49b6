/*
 * Turns a column's declared type into a field kind with a length, and answers questions about
 * kinds. KindOfDeclaredType normalizes the text, cuts off the parentheses and the UNSIGNED word,
 * and looks the rest up in typeNames or, failing that, asks byAffinity. Then unsignedOf, the
 * autoIncrement flag and sized adjust the result, in that order. The other public functions work
 * on finished kinds and keep no state.
 */
#include "store/field_kind.h"

#include "core/strings.h"

#include <QHash>
#include <utility>

namespace tv::store {
namespace {

// Declared type names without their parentheses, upper case, single blanks.
const QHash<QString, FieldKind>& typeNames() {
    // Built on the first call and kept from then on. A name missing here is no error: it falls
    // through to byAffinity, which knows only the broad classes and may choose another kind.
    static const QHash<QString, FieldKind> names = {
        {QStringLiteral("BIT"), FieldKind::Boolean},
        {QStringLiteral("BOOL"), FieldKind::Boolean},
        {QStringLiteral("BOOLEAN"), FieldKind::Boolean},
        {QStringLiteral("LOGICAL"), FieldKind::Boolean},
        {QStringLiteral("YESNO"), FieldKind::Boolean},
        {QStringLiteral("TINYINT"), FieldKind::ShortInt},
        {QStringLiteral("SHORTINT"), FieldKind::ShortInt},
        {QStringLiteral("INT8"), FieldKind::ShortInt},
        {QStringLiteral("BYTE"), FieldKind::Byte},
        {QStringLiteral("UINT8"), FieldKind::Byte},
        {QStringLiteral("SMALLINT"), FieldKind::SmallInt},
        {QStringLiteral("INT16"), FieldKind::SmallInt},
        {QStringLiteral("WORD"), FieldKind::Word},
        {QStringLiteral("UINT16"), FieldKind::Word},
        {QStringLiteral("MEDIUMINT"), FieldKind::Integer},
        {QStringLiteral("INTEGER"), FieldKind::Integer},
        {QStringLiteral("INT"), FieldKind::Integer},
        {QStringLiteral("INT32"), FieldKind::Integer},
        {QStringLiteral("LONGWORD"), FieldKind::LongWord},
        {QStringLiteral("UINT"), FieldKind::LongWord},
        {QStringLiteral("UINT32"), FieldKind::LongWord},
        {QStringLiteral("BIGINT"), FieldKind::LargeInt},
        {QStringLiteral("INT64"), FieldKind::LargeInt},
        {QStringLiteral("UINT64"), FieldKind::LargeInt},
        {QStringLiteral("COUNTER"), FieldKind::LargeInt},
        {QStringLiteral("IDENTITY"), FieldKind::LargeInt},
        {QStringLiteral("REAL"), FieldKind::Float},
        {QStringLiteral("FLOAT"), FieldKind::Float},
        {QStringLiteral("DOUBLE"), FieldKind::Float},
        {QStringLiteral("DOUBLE PRECISION"), FieldKind::Float},
        {QStringLiteral("SINGLE"), FieldKind::Single},
        {QStringLiteral("SINGLE PRECISION"), FieldKind::Single},
        {QStringLiteral("MONEY"), FieldKind::Currency},
        {QStringLiteral("SMALLMONEY"), FieldKind::Currency},
        {QStringLiteral("CURRENCY"), FieldKind::Currency},
        {QStringLiteral("DECIMAL"), FieldKind::FMTBcd},
        {QStringLiteral("DEC"), FieldKind::FMTBcd},
        {QStringLiteral("NUMERIC"), FieldKind::FMTBcd},
        {QStringLiteral("NUMBER"), FieldKind::FMTBcd},
        {QStringLiteral("DATE"), FieldKind::Date},
        {QStringLiteral("TIME"), FieldKind::Time},
        {QStringLiteral("DATETIME"), FieldKind::DateTime},
        {QStringLiteral("SMALLDATETIME"), FieldKind::DateTime},
        {QStringLiteral("TIMESTAMP"), FieldKind::TimeStamp},
        {QStringLiteral("VARCHAR"), FieldKind::String},
        {QStringLiteral("VARCHAR2"), FieldKind::String},
        {QStringLiteral("CHAR VARYING"), FieldKind::String},
        {QStringLiteral("CHARACTER VARYING"), FieldKind::String},
        {QStringLiteral("TINYTEXT"), FieldKind::String},
        {QStringLiteral("CHAR"), FieldKind::FixedChar},
        {QStringLiteral("CHARACTER"), FieldKind::FixedChar},
        {QStringLiteral("NVARCHAR"), FieldKind::WideString},
        {QStringLiteral("NVARCHAR2"), FieldKind::WideString},
        {QStringLiteral("NATIONAL CHAR VARYING"), FieldKind::WideString},
        {QStringLiteral("NATIONAL CHARACTER VARYING"), FieldKind::WideString},
        {QStringLiteral("NCHAR"), FieldKind::FixedWideChar},
        {QStringLiteral("NATIONAL CHAR"), FieldKind::FixedWideChar},
        {QStringLiteral("NATIONAL CHARACTER"), FieldKind::FixedWideChar},
        {QStringLiteral("TEXT"), FieldKind::WideMemo},
        {QStringLiteral("NTEXT"), FieldKind::WideMemo},
        {QStringLiteral("WTEXT"), FieldKind::WideMemo},
        {QStringLiteral("NCLOB"), FieldKind::WideMemo},
        {QStringLiteral("NMEMO"), FieldKind::WideMemo},
        {QStringLiteral("HTML"), FieldKind::WideMemo},
        {QStringLiteral("LONG NTEXT"), FieldKind::WideMemo},
        {QStringLiteral("LONG WTEXT"), FieldKind::WideMemo},
        {QStringLiteral("NATIONAL TEXT"), FieldKind::WideMemo},
        {QStringLiteral("MEMO"), FieldKind::Memo},
        {QStringLiteral("CLOB"), FieldKind::Memo},
        {QStringLiteral("LONGTEXT"), FieldKind::Memo},
        {QStringLiteral("LONG TEXT"), FieldKind::Memo},
        {QStringLiteral("MEDIUMTEXT"), FieldKind::Memo},
        {QStringLiteral("LONGCHAR"), FieldKind::Memo},
        {QStringLiteral("LONG CHAR"), FieldKind::Memo},
        {QStringLiteral("LONG VARCHAR"), FieldKind::Memo},
        {QStringLiteral("BLOB"), FieldKind::Blob},
        {QStringLiteral("TINYBLOB"), FieldKind::Blob},
        {QStringLiteral("MEDIUMBLOB"), FieldKind::Blob},
        {QStringLiteral("LONGBLOB"), FieldKind::Blob},
        {QStringLiteral("IMAGE"), FieldKind::Blob},
        {QStringLiteral("LONG BINARY"), FieldKind::Blob},
        {QStringLiteral("LONG RAW"), FieldKind::Blob},
        {QStringLiteral("LONGVARBINARY"), FieldKind::Blob},
        {QStringLiteral("GENERAL"), FieldKind::Blob},
        {QStringLiteral("OLEOBJECT"), FieldKind::Blob},
        {QStringLiteral("BINARY"), FieldKind::Bytes},
        {QStringLiteral("VARBINARY"), FieldKind::VarBytes},
        {QStringLiteral("GUID"), FieldKind::Guid},
        {QStringLiteral("UNIQUEIDENTIFIER"), FieldKind::Guid},
    };
    return names;
}

// Every kind's name as messages print it.
constexpr std::pair<FieldKind, const char*> KindNames[] = {
    {FieldKind::Variant, "Variant"},
    {FieldKind::Boolean, "Boolean"},
    {FieldKind::ShortInt, "ShortInt"},
    {FieldKind::Byte, "Byte"},
    {FieldKind::SmallInt, "SmallInt"},
    {FieldKind::Word, "Word"},
    {FieldKind::Integer, "Integer"},
    {FieldKind::LongWord, "LongWord"},
    {FieldKind::LargeInt, "LargeInt"},
    {FieldKind::AutoInc, "AutoInc"},
    {FieldKind::Float, "Float"},
    {FieldKind::Single, "Single"},
    {FieldKind::Currency, "Currency"},
    {FieldKind::FMTBcd, "FMTBcd"},
    {FieldKind::Date, "Date"},
    {FieldKind::Time, "Time"},
    {FieldKind::DateTime, "DateTime"},
    {FieldKind::TimeStamp, "TimeStamp"},
    {FieldKind::String, "String"},
    {FieldKind::FixedChar, "FixedChar"},
    {FieldKind::WideString, "WideString"},
    {FieldKind::FixedWideChar, "FixedWideChar"},
    {FieldKind::Memo, "Memo"},
    {FieldKind::WideMemo, "WideMemo"},
    {FieldKind::Blob, "Blob"},
    {FieldKind::Bytes, "Bytes"},
    {FieldKind::VarBytes, "VarBytes"},
    {FieldKind::Guid, "Guid"},
};

// Gives the unsigned kind of the same width. LargeInt has no such partner and stays, so BIGINT
// UNSIGNED is still LargeInt; kinds that are not integers pass through too.
FieldKind unsignedOf(FieldKind kind) {
    switch (kind) {
    case FieldKind::ShortInt:
        return FieldKind::Byte;
    case FieldKind::SmallInt:
        return FieldKind::Word;
    case FieldKind::Integer:
        return FieldKind::LongWord;
    default:
        return kind;
    }
}

// A length only makes a fixed string out of a memo kind; without one, a string becomes a memo.
ColumnKind sized(FieldKind kind, int size, bool hasSize) {
    // The flag hasSize decides, not the number: VARCHAR(0) stays a String of size 0, while plain
    // VARCHAR becomes a Memo.
    switch (kind) {
    case FieldKind::String:
    case FieldKind::WideString:
        if (!hasSize)
            return {kind == FieldKind::String ? FieldKind::Memo : FieldKind::WideMemo, 0};
        return {kind, size};
    case FieldKind::FixedChar:
    case FieldKind::FixedWideChar:
        // A bare CHAR or NCHAR holds one character.
        return {kind, hasSize ? size : 1};
    case FieldKind::WideMemo:
        // TEXT(50) becomes a WideString of size 50; plain TEXT stays a WideMemo.
        return hasSize ? ColumnKind{FieldKind::WideString, size} : ColumnKind{kind, 0};
    case FieldKind::Memo:
        return hasSize ? ColumnKind{FieldKind::String, size} : ColumnKind{kind, 0};
    case FieldKind::Bytes:
    case FieldKind::VarBytes:
        // Binary kinds follow the same idea: VARBINARY(16) keeps its kind and length, plain
        // VARBINARY becomes a Blob.
        return hasSize ? ColumnKind{kind, size} : ColumnKind{FieldKind::Blob, 0};
    // Lengths of other kinds are dropped: DECIMAL(10,2) gives FMTBcd with size 0.
    default:
        return {kind, 0};
    }
}

// The engine's own affinity rules, for type names nobody listed.
FieldKind byAffinity(const QString& name) {
    // The order of the tests matters when a name matches more than one. FLOATING POINT contains
    // both INT and FLOA, and the earlier INT test makes it LargeInt. The searches are
    // case-sensitive and count on the upper-case name the caller prepared.
    if (name.contains(u"INT"))
        return FieldKind::LargeInt;
    if (name.contains(u"CHAR") || name.contains(u"CLOB") || name.contains(u"TEXT"))
        return FieldKind::WideMemo;
    if (name.contains(u"BLOB"))
        return FieldKind::Blob;
    if (name.contains(u"REAL") || name.contains(u"FLOA") || name.contains(u"DOUB"))
        return FieldKind::Float;
    // What matches nothing counts as numeric: a column declared STRING ends up here, not among the
    // text kinds.
    return FieldKind::FMTBcd;
}

} // namespace

QString KindName(FieldKind kind) {
    for (const auto& [known, name] : KindNames)
        if (known == kind)
            return QString::fromLatin1(name);
    // Reached only by a kind without a row in KindNames, so a new enumerator needs one there to
    // have a name in messages.
    return QString();
}

ColumnKind KindOfDeclaredType(const QString& declaredType, bool autoIncrement) {
    // Besides trimming the ends, simplified() turns each run of white space into one blank. The
    // table's two-word names and the UNSIGNED tests below depend on that.
    QString name = UpperCase(declaredType).simplified();
    // KindOfColumn passes an empty string when the engine reports no declared type, as for an
    // expression.
    if (name.isEmpty())
        return {FieldKind::Variant, 0};

    bool hasSize = false;
    int size = 0;
    if (const qsizetype open = name.indexOf(u'('); open >= 0) {
        const qsizetype close = name.indexOf(u')', open);
        // Without a closing parenthesis the length -1 makes mid() take everything to the end.
        const QString inside = name.mid(open + 1, close < 0 ? -1 : close - open - 1);
        // Only the part before the first comma counts, so (10,2) gives 10. For (MAX) toInt()
        // returns 0 and sets hasSize to false, so NVARCHAR(MAX) is treated like plain NVARCHAR and
        // becomes a WideMemo.
        size = inside.section(u',', 0, 0).trimmed().toInt(&hasSize);
        name = name.left(open).trimmed();
    }

    bool isUnsigned = false;
    // The blank belongs to the match, and the 9 characters removed include it. UNSIGNED BIG INT
    // leaves BIG INT, which is not in the table and becomes LargeInt by affinity.
    if (name.startsWith(u"UNSIGNED ")) {
        isUnsigned = true;
        name = name.mid(9);
    } else if (name.endsWith(u" UNSIGNED")) {
        isUnsigned = true;
        name.chop(9);
    }

    const auto found = typeNames().constFind(name);
    FieldKind kind = found != typeNames().cend() ? *found : byAffinity(name);
    if (isUnsigned)
        kind = unsignedOf(kind);
    // The flag counts for integer kinds only and replaces whichever one was found. KindOfColumn
    // first asks with false, to learn whether the type is an integer one, before it looks the flag
    // up in the table's metadata.
    if (autoIncrement && IsIntegerKind(kind))
        return {FieldKind::AutoInc, 0};
    return sized(kind, size, hasSize);
}

// The relation has a direction: an Integer field accepts a SmallInt column, but a SmallInt field
// does not accept an Integer column. Keep the argument order when calling it.
bool Accepts(FieldKind field, FieldKind column) {
    if (field == column)
        return true;
    switch (field) {
    case FieldKind::Integer:
        // LongWord is left out because its values reach 4294967295, beyond the 2147483647 of a
        // signed 32-bit integer; Word ends at 65535 and fits.
        return column == FieldKind::ShortInt || column == FieldKind::Byte ||
               column == FieldKind::SmallInt || column == FieldKind::Word ||
               column == FieldKind::AutoInc;
    case FieldKind::AutoInc:
        return column == FieldKind::Integer; // a key without AUTOINCREMENT
    case FieldKind::String:
        return column == FieldKind::FixedChar;
    case FieldKind::WideString:
        return column == FieldKind::FixedWideChar;
    // Wide text takes in narrow text here, but a Memo field does not accept a WideMemo column.
    case FieldKind::WideMemo:
        return column == FieldKind::Memo;
    default:
        return false;
    }
}

// ReadValue fetches these kinds with sqlite3_column_int64, so adding or removing one changes how
// its values are read, and also whether KindOfDeclaredType can turn it into AutoInc.
bool IsIntegerKind(FieldKind kind) {
    switch (kind) {
    case FieldKind::ShortInt:
    case FieldKind::Byte:
    case FieldKind::SmallInt:
    case FieldKind::Word:
    case FieldKind::Integer:
    case FieldKind::LongWord:
    case FieldKind::LargeInt:
    case FieldKind::AutoInc:
        return true;
    default:
        return false;
    }
}

// Currency and FMTBcd belong here too, so ReadValue delivers DECIMAL and MONEY values as doubles,
// with about 15 significant decimal digits. Date and time kinds are in neither group and are read
// as text.
bool IsFloatKind(FieldKind kind) {
    return kind == FieldKind::Float || kind == FieldKind::Single || kind == FieldKind::Currency ||
           kind == FieldKind::FMTBcd;
}

} // namespace tv::store
