#pragma once

// Field kinds of query columns, derived from the columns' declared types.

#include <QString>

namespace tv::store {

// The kinds a column can deliver. Their names (KindName) appear in the type-mismatch message.
enum class FieldKind {
    Variant, // no declared type: each value keeps its storage class
    Boolean,
    ShortInt,
    Byte,
    SmallInt,
    Word,
    Integer,
    LongWord,
    LargeInt,
    AutoInc,
    Float,
    Single,
    Currency,
    FMTBcd,
    Date,
    Time,
    DateTime,
    TimeStamp,
    String,
    FixedChar,
    WideString,
    FixedWideChar,
    Memo,
    WideMemo,
    Blob,
    Bytes,
    VarBytes,
    Guid,
};

struct ColumnKind {
    FieldKind kind = FieldKind::Variant;
    int size = 0; // the length in parentheses of a string type; 0 when none
};

// The kind's name as messages print it: "Integer", "LargeInt", "WideMemo", ...
QString KindName(FieldKind kind);

// The kind a declared type gives, read without regard to letter case ("VARCHAR(100)" is a
// String of size 100). autoIncrement marks an INTEGER PRIMARY KEY AUTOINCREMENT column.
ColumnKind KindOfDeclaredType(const QString& declaredType, bool autoIncrement);

// Whether a field of kind `field` may bind a column of kind `column`: the same kind, or a
// near kind whose values the field holds without loss.
bool Accepts(FieldKind field, FieldKind column);

// Kinds whose values are read as 64-bit integers.
bool IsIntegerKind(FieldKind kind);
// Kinds whose values are read as numbers with a fraction.
bool IsFloatKind(FieldKind kind);

} // namespace tv::store
