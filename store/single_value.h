#pragma once

// Reading one value from the store, and a library script's text by its mnemocode.

#include "core/notifier.h"
#include "store/query.h"

#include <QList>
#include <QString>
#include <utility>

namespace tv::store {

// Name and text value of a named marker in a filter (":name").
using ParamList = QList<std::pair<QString, QString>>;

// Runs "select fntn from tndb [where sFilter] [order by sOrderBy]" on Q and returns the first
// row's first value as text, or sValDef when there is no row or it is null (trimmed when
// YesTrim). A blank table or column, or no Q, returns sValDef and touches nothing. On failure
// Q is closed, its statement text shown through notifier (when given), the text emptied and
// the error passed on unchanged. Q is always left closed with an empty statement text.
QString DB_Table_Field_AsString(Query* Q, QString tndb, QString fntn, QString sFilter,
                                const QString& sValDef, QString sOrderBy, bool YesTrim,
                                const ParamList& List_Params, Notifier* notifier);

// The key a library script is looked up by: ScrMnemo trimmed and lower-cased.
QString LibraryKey(const QString& ScrMnemo);

// The trimmed fs_script of the first row whose mnemocode_lc equals the lower-cased ScrMnemo
// (and whose its_lib is 1 when ItsLibOnly), or empty. The mnemocode is only ever a bound value.
// A blank ScrMnemo runs nothing. Raises what DB_Table_Field_AsString raises.
QString FS_LoadFromDB(Query* Q, const QString& ScrMnemo, bool ItsLibOnly, Notifier* notifier);

} // namespace tv::store
