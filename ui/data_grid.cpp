#include "ui/data_grid.h"

#include "ui/boxes.h"
#include "ui/focus_keys.h"
#include "ui/grid_columns.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QScopedValueRollback>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

namespace tv {
namespace {

constexpr int IndicatorWidth = 12;
constexpr int WheelNotch = 120; // angle delta of one notch, in eighths of a degree
constexpr int HoverAlpha = 48;

// Column titles that light up under the mouse, whatever the style draws for hovering.
class TitleHeader : public QHeaderView {
public:
    explicit TitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        viewport()->setAttribute(Qt::WA_Hover);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        // The base leaves the painter clipped to nothing; its state is kept for the light.
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        if (logicalIndex == hovered_) {
            QColor light = palette().color(QPalette::Highlight);
            light.setAlpha(HoverAlpha);
            painter->fillRect(rect, light);
        }
    }
    bool viewportEvent(QEvent* event) override {
        switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
            setHovered(logicalIndexAt(static_cast<QHoverEvent*>(event)->position().toPoint()));
            break;
        case QEvent::HoverLeave:
        case QEvent::Leave:
            setHovered(-1);
            break;
        default:
            break;
        }
        return QHeaderView::viewportEvent(event);
    }

    // A double-click is a second click: on a border it starts a drag like any press and does
    // not fit the column to its contents, since only the user's drag changes a width.
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }

private:
    void setHovered(int logicalIndex) {
        if (logicalIndex == hovered_)
            return;
        const int previous = hovered_;
        hovered_ = logicalIndex;
        for (int section : {previous, hovered_})
            if (section >= 0)
                updateSection(section);
    }

    int hovered_ = -1;
};

} // namespace

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setShowGrid(true);
    setSortingEnabled(false);
    setWordWrap(false);

    // The current cell keeps its colours when the focus leaves the grid.
    QPalette colours = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    setPalette(colours);

    QHeaderView* titles = new TitleHeader(this);
    setHorizontalHeader(titles);
    titles->setSectionsMovable(true);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setSectionsClickable(true); // looks pressed; with one selected cell, selects nothing
    titles->setHighlightSections(false);
    titles->setSortIndicatorShown(false);
    titles->setStretchLastSection(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    QHeaderView* indicator = verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setSectionsClickable(true); // a click there is a click on its row
    indicator->setHighlightSections(false);
    indicator->setFixedWidth(IndicatorWidth);
    indicator->setDefaultAlignment(Qt::AlignCenter);
    connect(indicator, &QHeaderView::sectionPressed, this, &DataGrid::goToRow);

    PassFocusOnCtrlTab(this);
}

DataGrid::~DataGrid() {
    disconnect(fromQuery_);
    disconnect(fromGrid_);
}

void DataGrid::setQueryModel(QueryModel* model) {
    disconnect(fromQuery_);
    disconnect(fromGrid_);
    model_ = model;
    setModel(model);
    if (!model)
        return;
    fromQuery_ = connect(model, &QueryModel::currentRowMoved, this, &DataGrid::followQuery);
    fromGrid_ = connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                        [this](const QModelIndex& current) { moveQuery(current); });

    // Rows as high as a line of the grid's font, not the style's roomier default.
    const int rowHeight = fontMetrics().height() + CellPadding;
    verticalHeader()->setMinimumSectionSize(rowHeight);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    for (int column = 0; column < model->columnCount(); ++column)
        setColumnWidth(column,
                       ColumnWidth(model->column(column), model->columnField(column).label(),
                                   font(), horizontalHeader()->font()));
    followQuery(int(model->query().currentRow()));
}

// The cell of row on the current column (the first shown one when there is none); invalid
// when the grid shows no such row.
QModelIndex DataGrid::cellInRow(int row) const {
    if (!model_ || row < 0 || row >= model_->rowCount())
        return {};
    const int column = currentIndex().isValid() ? currentIndex().column()
                                                : std::max(0, horizontalHeader()->logicalIndex(0));
    return model_->index(row, column);
}

// The query moved: the grid follows, on the column it was on.
void DataGrid::followQuery(int row) {
    const QModelIndex cell = cellInRow(row);
    if (!cell.isValid())
        return;
    const QScopedValueRollback<bool> guard(following_, true);
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
}

// The user moved the grid to another row: the query follows, which runs its after-scroll
// event. A change of cell within the row does not come here.
void DataGrid::moveQuery(const QModelIndex& current) {
    if (following_ || !model_ || !current.isValid())
        return;
    RunHandler(model_->notifier(),
               [this, row = current.row()] { model_->query().setCurrentRow(row); });
}

// A click on a row's indicator cell is a click on that row, on the current column.
void DataGrid::goToRow(int row) {
    const QModelIndex cell = cellInRow(row);
    if (!cell.isValid())
        return;
    setFocus(Qt::MouseFocusReason);
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
}

// The grid is read-only and its rows are found by moving, not by typing: a typed character
// changes nothing.
void DataGrid::keyboardSearch(const QString&) {}

// Each notch of the wheel moves the current row one step, as the arrow keys do.
void DataGrid::wheelEvent(QWheelEvent* event) {
    const int angle = event->angleDelta().y();
    if (!model_ || angle == 0 || !currentIndex().isValid()) {
        QTableView::wheelEvent(event);
        return;
    }
    event->accept();
    wheelRest_ += angle;
    const int steps = wheelRest_ / WheelNotch;
    wheelRest_ -= steps * WheelNotch;
    const CursorAction action = steps > 0 ? MoveUp : MoveDown;
    for (int step = 0; step < std::abs(steps); ++step) {
        const QModelIndex next = moveCursor(action, Qt::NoModifier);
        if (!next.isValid() || next == currentIndex())
            break;
        selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
    }
}

} // namespace tv
