#pragma once

#include "core/notifier.h"
#include "store/query.h"
#include "ui/grid_columns.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <vector>

namespace tv {

// A query as its grid sees it: one column per grid column's field, the display texts in the
// cells and their labels as titles. Rows arrive in the query's batches: rowCount() is what has
// been fetched so far and fetchMore() steps the next batch, so a large table is never read at
// once. The model follows the query's opening, closing and current row (marked in the vertical
// header); it never moves the query itself.
class QueryModel : public QAbstractTableModel, private store::QueryObserver {
    Q_OBJECT
public:
    // Observes query for its whole life, so it must be destroyed before the query. Errors of
    // fetchMore() go to notifier's error box.
    QueryModel(store::Query& query, std::vector<GridColumn> columns, Notifier& notifier,
               QObject* parent = nullptr);
    ~QueryModel() override;

    store::Query& query() const { return query_; }
    Notifier& notifier() const { return notifier_; }
    // A column as the grid declares it, and the query's field it shows.
    const GridColumn& column(int column) const { return columns_[std::size_t(column)]; }
    const store::FieldDef& columnField(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The query's current row after an opening or a move; -1 when there is none.
    void currentRowMoved(int row);

private:
    void queryOpened(store::Query& query) override;
    void queryClosed(store::Query& query) override;
    void currentRowChanged(store::Query& query) override;
    void resolveFields();
    void announceFetchedRows();

    store::Query& query_;
    Notifier& notifier_;
    std::vector<GridColumn> columns_;
    std::vector<int> fields_; // the query's field index of each column
    int rows_ = 0;            // rows announced to the views
    bool changing_ = false;   // between a begin and an end of a change of rows
    int markedRow_ = -1;
    QIcon marker_;
};

} // namespace tv
