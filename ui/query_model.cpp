#include "ui/query_model.h"

#include "ui/boxes.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QScopedValueRollback>

namespace tv {
namespace {

// The current row's mark: a small black triangle pointing at the row.
QIcon rowMarker() {
    QPixmap picture(7, 9);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygon({QPoint(1, 0), QPoint(5, 4), QPoint(1, 8)}));
    return QIcon(picture);
}

} // namespace

QueryModel::QueryModel(store::Query& query, std::vector<GridColumn> columns, Notifier& notifier,
                       QObject* parent)
    : QAbstractTableModel(parent), query_(query), notifier_(notifier), columns_(std::move(columns)),
      marker_(rowMarker()) {
    resolveFields();
    rows_ = int(query_.recordCount());
    markedRow_ = int(query_.currentRow());
    query_.setObserver(this);
}

QueryModel::~QueryModel() {
    query_.setObserver(nullptr);
}

void QueryModel::resolveFields() {
    fields_.clear();
    for (const GridColumn& column : columns_)
        fields_.push_back(query_.fieldIndex(column.field));
}

const store::FieldDef& QueryModel::columnField(int column) const {
    static const store::FieldDef none;
    const int field = column >= 0 && column < columnCount() ? fields_[std::size_t(column)] : -1;
    return field >= 0 ? query_.fieldDef(field) : none;
}

int QueryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int QueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(fields_.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int field = fields_[std::size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return query_.displayText(index.row(), field);
    case Qt::TextAlignmentRole:
        // Numbers line up on the right, as in any table of figures.
        return field >= 0 && store::IsIntegerKind(query_.fieldDef(field).kind)
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < columnCount())
            return columnField(section).label();
        return {};
    }
    // The vertical header is the indicator column: no numbers, only the current row's mark.
    if (role == Qt::DecorationRole && section == markedRow_ && section >= 0)
        return marker_;
    return {};
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// Views and testers ask for more rows while they handle a change of rows, too; a batch is
// fetched only once that change has ended, so changes never nest.
bool QueryModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !changing_ && query_.canFetchMore();
}

void QueryModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || changing_)
        return;
    RunHandler(notifier_, [this] {
        // The rows are fetched first and announced after, so no insertion is left open when
        // the engine fails; rows fetched before a failure are still shown.
        try {
            query_.fetchMore();
        } catch (...) {
            announceFetchedRows();
            throw;
        }
        announceFetchedRows();
    });
}

void QueryModel::announceFetchedRows() {
    const int fetched = int(query_.recordCount());
    if (fetched <= rows_)
        return;
    const QScopedValueRollback<bool> inChange(changing_, true);
    beginInsertRows({}, rows_, fetched - 1);
    rows_ = fetched;
    endInsertRows();
}

void QueryModel::queryOpened(store::Query&) {
    {
        const QScopedValueRollback<bool> inChange(changing_, true);
        beginResetModel();
        resolveFields();
        rows_ = int(query_.recordCount());
        markedRow_ = int(query_.currentRow());
        endResetModel();
    }
    emit currentRowMoved(markedRow_);
}

void QueryModel::queryClosed(store::Query&) {
    const QScopedValueRollback<bool> inChange(changing_, true);
    beginResetModel();
    rows_ = 0;
    markedRow_ = -1;
    endResetModel();
}

void QueryModel::currentRowChanged(store::Query&) {
    announceFetchedRows();
    const int previous = markedRow_;
    markedRow_ = int(query_.currentRow());
    if (previous >= 0 && previous < rows_)
        emit headerDataChanged(Qt::Vertical, previous, previous);
    if (markedRow_ >= 0)
        emit headerDataChanged(Qt::Vertical, markedRow_, markedRow_);
    emit currentRowMoved(markedRow_);
}

} // namespace tv
