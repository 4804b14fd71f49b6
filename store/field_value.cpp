/*
 * Converts a field value to a truth value, display text or an integer by testing which alternative
 * it holds. Null gives false, a null string or 0.
 */
#include "store/field_value.h"

namespace tv::store {

bool AsBoolean(const FieldValue& value) {
    if (const auto* i = std::get_if<qint64>(&value))
        return *i != 0;
    if (const auto* d = std::get_if<double>(&value))
        return *d != 0;
    if (const auto* s = std::get_if<QString>(&value)) {
        if (s->isEmpty())
            return false;
        const QChar first = s->front();
        // Apart from "on", the first character decides: "Yes" and "10" are true, "01" is false.
        return first == u'1' || first == u'T' || first == u't' || first == u'Y' || first == u'y' ||
               s->compare(u"on", Qt::CaseInsensitive) == 0;
    }
    return false;
}

QString DisplayText(FieldKind kind, const FieldValue& value) {
    if (std::holds_alternative<std::monostate>(value))
        return QString();
    if (kind == FieldKind::Boolean)
        return AsBoolean(value) ? QStringLiteral("True") : QStringLiteral("False");
    if (const auto* i = std::get_if<qint64>(&value))
        return QString::number(*i);
    // Fifteen digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
    if (const auto* d = std::get_if<double>(&value))
        return QString::number(*d, 'g', 15);
    return std::get<QString>(value);
}

qint64 AsInt64(const FieldValue& value) {
    if (const auto* i = std::get_if<qint64>(&value))
        return *i;
    if (const auto* d = std::get_if<double>(&value)) {
        // NaN fails both comparisons, so the negation catches it too. Casting a double beyond the
        // 64-bit range is undefined; the limits lie just inside it.
        if (!(*d > -9.2e18 && *d < 9.2e18))
            return 0; // out of range or not a number
        return qint64(*d);
    }
    if (const auto* s = std::get_if<QString>(&value))
        return s->trimmed().toLongLong();
    return 0;
}

} // namespace tv::store
