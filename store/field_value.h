#pragma once

// One stored value of a fetched row and the texts the list shows for it.

#include "store/field_kind.h"

#include <QString>
#include <variant>

namespace tv::store {

// Null, a 64-bit integer, a number with a fraction, or UTF-16 text.
using FieldValue = std::variant<std::monostate, qint64, double, QString>;

// What the list shows: decimal integers, text as stored, "True"/"False" for a Boolean, the
// empty text for null.
QString DisplayText(FieldKind kind, const FieldValue& value);

// The value as a 64-bit integer; 0 for null or text that is not a number.
qint64 AsInt64(const FieldValue& value);

// The truth of a Boolean field's stored value: a non-zero number, a text starting with
// 1, T, t, Y or y, or "on" in any letter case.
bool AsBoolean(const FieldValue& value);

} // namespace tv::store
