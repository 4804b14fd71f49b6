#pragma once

#include "store/query.h"
#include "ui/query_model.h"

#include <QTableView>

namespace tv {

// The grid of a query: read-only, one current cell (selected, and still highlighted without
// the focus), an indicator column that marks the current row, column and row lines, columns
// that the user resizes and reorders by their titles, titles that highlight under the mouse and
// sort nothing, Tab moving between cells (Ctrl+Tab moving the focus on). Typing does not search,
// and a double-click on a column border does not fit the column to its contents.
//
// Its current row and the query's stay together: a move by the user (a click on a cell or on
// the indicator, a key, a notch of the mouse wheel) moves the query, which runs its
// after-scroll event once per step; a move of the query (an opening, a move by the program)
// moves the grid without moving the query back.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // Shows model (or nothing) and gives every column its width (ColumnWidth).
    void setQueryModel(QueryModel* model);
    QueryModel* queryModel() const { return model_; }

    void keyboardSearch(const QString& search) override;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QModelIndex cellInRow(int row) const;
    void followQuery(int row);
    void goToRow(int row);
    void moveQuery(const QModelIndex& current);

    QueryModel* model_ = nullptr;
    QMetaObject::Connection fromQuery_;
    QMetaObject::Connection fromGrid_;
    bool following_ = false; // the grid is being moved to the query's row
    int wheelRest_ = 0;      // wheel angle short of a whole notch
};

} // namespace tv
