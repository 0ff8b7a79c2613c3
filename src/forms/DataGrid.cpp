/*
 * Shows the rows of a data control's recordset as an editable table with its own current row,
 * selection and pending row edit. Qt's view asks GridModel for text, and the model asks the grid,
 * which reads rows on demand through a clone of the recordset and caches them by row number and
 * bookmark. Clicks and keys come in through GridView and RecordSelectors; a changed row is stored
 * before the grid moves to another one. Moves to existing rows go through the data control, whose
 * reposition signal brings the grid along. The first changed cell opens an edit or addition on the
 * control, which then ends in storeRow or cancelRow; m_busy marks the grid's own calls, so that
 * their signals are ignored.
 */
#include "forms/DataGrid.h"

#include "engine/Recordset.h"
#include "engine/sql/Conversions.h"
#include "engine/sql/DateText.h"
#include "engine/sql/DbError.h"
#include "forms/DataControl.h"
#include "forms/MessageBox.h"
#include "forms/Screen.h"
#include "forms/Twips.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace bx::forms {

namespace {

// Used for columns whose spec gives no positive width. A twip is 1/1440 inch, so this is a little
// over one inch.
constexpr int kDefaultColumnWidth = 1500;   // twips
constexpr int kFetchStep = 256;             // rows read at a time when looking for one

} // namespace

// ---------------------------------------------------------------- BookmarkList

void BookmarkList::add(const QByteArray &bookmark)
{
    // The list keeps the order of selection and the set answers contains quickly; both must hold
    // the same bookmarks. Empty and duplicate bookmarks are dropped without a change notice, so
    // callers may add a range that overlaps what is already selected.
    if (bookmark.isEmpty() || m_set.contains(bookmark))
        return;
    m_items.append(bookmark);
    m_set.insert(bookmark);
    if (m_changed)
        m_changed();
}

void BookmarkList::removeAt(int index)
{
    if (index < 0 || index >= count())
        return;
    // takeAt hands the removed bookmark straight to the set, which keeps the two containers in
    // step.
    m_set.remove(m_items.takeAt(index));
    if (m_changed)
        m_changed();
}

void BookmarkList::remove(const QByteArray &bookmark)
{
    // The set is asked first, so the linear indexOf runs just for a bookmark that is present and
    // cannot return -1 here.
    if (m_set.contains(bookmark))
        removeAt(int(m_items.indexOf(bookmark)));
}

void BookmarkList::clear()
{
    // Clearing an empty list stays silent, so no repaint is asked for.
    if (m_items.isEmpty())
        return;
    m_items.clear();
    m_set.clear();
    if (m_changed)
        m_changed();
}

// ---------------------------------------------------------------- the model

// The grid's rows as Qt's view asks for them; everything is the grid's.
class GridModel : public QAbstractTableModel
{
public:
    GridModel(DataGrid &grid, QObject *parent) : QAbstractTableModel(parent), m_grid(grid) {}

    // The table is flat: a valid parent has no children, as Qt requires of table models. The count
    // includes the blank new row when additions are allowed.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_grid.shownRows(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_grid.columnCount(); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const int row = index.row();
        switch (role) {
        case Qt::DisplayRole:
        // The editor starts from the same text the cell shows, so editCell can compare the two and
        // treat an unchanged text as no edit.
        case Qt::EditRole:
            return m_grid.cellText(row, index.column());
        case Qt::BackgroundRole:
            // Selection is painted through the model's colours because Qt's own selection is
            // switched off. The Active palette group is used whatever the focus, so selected rows
            // look the same when the grid is not focused.
            if (m_grid.rowSelected(row))
                return m_grid.view()->palette().brush(QPalette::Active, QPalette::Highlight);
            return {};
        case Qt::ForegroundRole:
            if (m_grid.rowSelected(row))
                return m_grid.view()->palette().brush(QPalette::Active, QPalette::HighlightedText);
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::TextAlignmentRole)
            return orientation == Qt::Horizontal ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
        if (role != Qt::DisplayRole)
            return {};
        return orientation == Qt::Horizontal ? m_grid.columnCaption(section) : m_grid.rowMarker(section);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags flags = Qt::ItemIsEnabled;
        const bool newRow = m_grid.isNewRow(index.row());
        // The new row follows the right to add and existing rows the right to update, so a grid
        // may allow one without the other. A column without a field has nowhere to store text and
        // stays read-only.
        const bool editable = newRow ? m_grid.m_allowAddNew : m_grid.m_allowUpdate;
        if (editable && !m_grid.columnField(index.column()).isEmpty())
            flags |= Qt::ItemIsEditable;
        return flags;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // No dataChanged is emitted here; editCell calls rowChanged itself, both after a change
        // and when it has to bring the old text back.
        return role == Qt::EditRole && m_grid.editCell(index.row(), index.column(), value.toString());
    }

    void rowChanged(int row)
    {
        // Callers may pass the result of row(), which is -1 without a current row; that is ignored
        // here. The header is refreshed too, because its marker changes when an edit starts or
        // ends.
        if (row < 0 || row >= rowCount())
            return;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, row, row);
    }

    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endResetModel;

private:
    DataGrid &m_grid;
};

// ---------------------------------------------------------------- the view

// Qt's table view with the grid's own gestures: clicks, keys and the end of a
// cell edit go to the grid instead of Qt's selection.
class GridView : public QTableView
{
public:
    GridView(DataGrid &grid, QWidget *parent) : QTableView(parent), m_grid(grid) {}

    // One row less than fits, so a page move keeps a row of context: a viewport of 200 pixels with
    // rows of 20 gives 200 / 20 - 1 = 9. The result is at least 1, even in a very low grid.
    int pageRows() const { return qMax(1, viewport()->height() / qMax(1, verticalHeader()->defaultSectionSize()) - 1); }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (event->button() != Qt::LeftButton)
            return;
        // Taking the focus makes an open editor commit its text while its row is still the current
        // one. After clicked had moved the grid, editCell would refuse that text as belonging to
        // another row.
        setFocus(Qt::MouseFocusReason);   // an open cell edit ends here
        const QModelIndex at = indexAt(event->position().toPoint());
        if (at.isValid())
            m_grid.clicked(at.row(), at.column(), event->modifiers());
    }
    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void keyboardSearch(const QString &) override {}   // typing never moves the current row
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        event->accept();
        const QModelIndex at = indexAt(event->position().toPoint());
        // The first press of the double click has already tried to move here. If the changed row
        // could not be stored, the grid is still on the old row and no editor opens on this one.
        if (at.isValid() && at.row() == m_grid.row())
            edit(at);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const int count = m_grid.shownRows();
        const int row = m_grid.row();
        int target = -2;
        switch (event->key()) {
        case Qt::Key_Up: target = row - 1; break;
        case Qt::Key_Down: target = row + 1; break;
        case Qt::Key_PageUp: target = row - pageRows(); break;
        case Qt::Key_PageDown: target = row + pageRows(); break;
        case Qt::Key_Home:
            // Without Ctrl, Home and End are left to Qt, which moves along the row.
            if (event->modifiers() & Qt::ControlModifier)
                target = 0;
            break;
        case Qt::Key_End:
            if (event->modifiers() & Qt::ControlModifier)
                target = count - 1;
            break;
        case Qt::Key_Delete:
            // When deleting is not allowed the key goes on to Qt like an unhandled one.
            if (m_grid.allowDelete()) {
                event->accept();
                m_grid.deleteRow();
                return;
            }
            break;
        case Qt::Key_Escape:
            // Drops the whole changed row, not one cell. While a cell editor is open, Qt's
            // delegate handles Escape first and closes just that editor.
            if (m_grid.rowPending()) {
                event->accept();
                m_grid.cancelRow();
                return;
            }
            break;
        default:
            break;
        }
        if (target != -2) {
            event->accept();
            // The target is clamped to the shown rows: with 5 rows, Down on row 4 asks for 5, gets
            // 4, and keyMove ignores it as the current row. With no current row, Down goes from -1
            // to row 0.
            if (count > 0)
                m_grid.keyMove(qBound(0, row < 0 && target < 0 ? 0 : target, count - 1));
            return;
        }
        QTableView::keyPressEvent(event);
    }

    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // Tab in a cell moves along the row, never to another row.
        const bool along = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
        // NoHint stops Qt from choosing the next cell itself, which could wrap into another row;
        // the loop below picks it instead.
        QTableView::closeEditor(editor, along ? QAbstractItemDelegate::NoHint : hint);
        if (!along || !currentIndex().isValid())
            return;
        const int step = hint == QAbstractItemDelegate::EditNextItem ? 1 : -1;
        // Hidden columns are skipped: with column 2 hidden, Tab in column 1 goes to column 3. At
        // either end of the row the loop finds nothing and the current cell stays.
        for (int c = currentIndex().column() + step; c >= 0 && c < model()->columnCount(); c += step) {
            if (!isColumnHidden(c)) {
                selectionModel()->setCurrentIndex(model()->index(currentIndex().row(), c), QItemSelectionModel::NoUpdate);
                break;
            }
        }
    }

private:
    DataGrid &m_grid;
};

namespace {

// The record selectors: clicks there act on the row, with their modifiers.
class RecordSelectors : public QHeaderView
{
public:
    // The header knows nothing of the grid; it reports row and modifiers through the callback, and
    // a click below the last row is not reported.
    RecordSelectors(std::function<void(int, Qt::KeyboardModifiers)> clicked, QWidget *parent)
        : QHeaderView(Qt::Vertical, parent), m_clicked(std::move(clicked))
    {
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (event->button() != Qt::LeftButton)
            return;
        const int row = logicalIndexAt(event->position().toPoint());
        if (row >= 0)
            m_clicked(row, event->modifiers());
    }
    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }

private:
    std::function<void(int, Qt::KeyboardModifiers)> m_clicked;
};

// A null widget counts as outside, and the outer widget itself as inside.
bool isInside(const QWidget *outer, const QWidget *w) { return w && (w == outer || outer->isAncestorOf(w)); }

} // namespace

// ---------------------------------------------------------------- DataGrid

DataGrid::DataGrid(Screen &screen, const ControlSpec &spec, QWidget *parent)
    : Control(screen, spec, new QFrame(parent)),
      m_allowAddNew(spec.allowAddNew),
      m_allowDelete(spec.allowDelete),
      m_allowUpdate(spec.allowUpdate)
{
    // The columns must be complete before the model is set on the view below, since the model
    // takes its column count from them.
    for (const GridColumn &c : spec.columns)
        m_columns.push_back({QString::fromUtf8(c.caption), QString::fromUtf8(c.field), QString::fromUtf8(c.format),
                             c.width > 0 ? c.width : kDefaultColumnWidth, c.visible});
    // Runs parallel to m_columns: the recordset's field index for each column, or -1 when there is
    // none. reload fills it in.
    m_fieldIndex.assign(m_columns.size(), -1);

    auto *frame = static_cast<QFrame *>(m_widget);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // What the rows and heads leave empty shows the heads' colour, not the screen's.
    QPalette empty = frame->palette();
    empty.setColor(QPalette::Window, empty.color(QPalette::Button));
    frame->setPalette(empty);
    frame->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    m_caption = new QLabel(QString::fromUtf8(spec.caption), frame);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_caption->setAutoFillBackground(true);
    // The first character decides: an empty caption hides the label. spec.caption must therefore
    // point to a string, even if an empty one.
    m_caption->setVisible(*spec.caption);
    layout->addWidget(m_caption);

    m_view = new GridView(*this, frame);
    m_view->setObjectName(m_widget->objectName() + QLatin1String("_view"));
    m_view->setFrameStyle(QFrame::NoFrame);
    // Replaces Qt's row header, so it has to come before the row heights and header width are set
    // further down. The column -1 passed to clicked means "keep the current column".
    m_view->setVerticalHeader(new RecordSelectors(
        [this](int row, Qt::KeyboardModifiers modifiers) {
            m_view->setFocus(Qt::MouseFocusReason);   // an open cell edit ends here
            clicked(row, -1, modifiers);
        },
        m_view));
    // The view is the model's parent, so deleting the view in the destructor takes the model
    // along.
    m_model = new GridModel(*this, m_view);
    m_view->setModel(m_model);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);   // the grid keeps its own, in order
    m_view->setTabKeyNavigation(false);                          // Tab leaves the grid
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_view->setWordWrap(false);
    m_view->setCornerButtonEnabled(false);
    m_view->setAlternatingRowColors(false);
    const int rowHeight = m_view->fontMetrics().height() + 4;
    QHeaderView *rows = m_view->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(rowHeight);
    rows->setMinimumSectionSize(rowHeight);
    rows->setFixedWidth(m_view->fontMetrics().horizontalAdvance(QStringLiteral("MM")) + 4);
    QHeaderView *heads = m_view->horizontalHeader();
    heads->setSectionResizeMode(QHeaderView::Fixed);
    heads->setSectionsMovable(false);
    heads->setSectionsClickable(true);
    heads->setHighlightSections(false);
    heads->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Widths and hidden flags belong to header sections, which exist only once the model is set;
    // applied earlier they would have no effect.
    for (int c = 0; c < columnCount(); ++c) {
        m_view->setColumnWidth(c, twipsToPixels(m_columns[size_t(c)].width));
        m_view->setColumnHidden(c, !m_columns[size_t(c)].visible);
    }
    layout->addWidget(m_view);
    QObject::connect(heads, &QHeaderView::sectionClicked, m_view, [this](int column) { headClicked(column); });

    // Focus given to the control as a whole lands in the view, where the keys are handled.
    frame->setFocusProxy(m_view);
    frame->setFocusPolicy(Qt::StrongFocus);
    // Any change to the selection, from code or by the user, repaints the rows, as the colours are
    // worked out while painting.
    m_selected.m_changed = [this] { repaintRows(); };

    // Leaving the grid for another control of the screen stores the changed row.
    QObject::connect(qApp, &QApplication::focusChanged, m_view, [this](QWidget *old, QWidget *now) {
        // A move to another window, or to no widget at all, leaves the edit open; just a move
        // within the same window counts as leaving. The call is queued because storing may show a
        // message, which should wait until the focus change is complete.
        if (m_pending && isInside(m_widget, old) && now && !isInside(m_widget, now) && now->window() == m_widget->window())
            QMetaObject::invokeMethod(m_view, [this] { leftGrid(); }, Qt::QueuedConnection);
    });
}

DataGrid::~DataGrid()
{
    // The data control may outlive the grid, so its signals are cut before the members they use go
    // away.
    if (m_data)
        QObject::disconnect(m_data, nullptr, m_view, nullptr);
    // The callback repaints m_view, which is deleted next.
    m_selected.m_changed = nullptr;
    // The view and its model call back into the grid: they go with it, not with the screen's widgets.
    delete m_view;
}

QTableView *DataGrid::view() const { return m_view; }

QString DataGrid::caption() const { return m_caption->text(); }

void DataGrid::setCaption(const QString &caption)
{
    // The label hides when the caption is emptied, which gives its space to the rows.
    m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
}

void DataGrid::setDataControl(DataControl *data)
{
    // The connections are made with m_view as receiver, so this one call removes all of them for
    // the previous control.
    if (m_data)
        QObject::disconnect(m_data, nullptr, m_view, nullptr);
    m_data = data;
    if (data) {
        QObject::connect(data, &DataControl::rowsReplaced, m_view, [this] { rowsReplaced(); });
        QObject::connect(data, &DataControl::reposition, m_view, [this] { repositioned(); });
        // The data control moving from code stores the grid's changed row first;
        // a row that cannot be stored (already reported) goes with the move.
        QObject::connect(data, &DataControl::validate, m_view, [this](DataAction, bool &) {
            // m_busy is tested so that a validate raised by one of the grid's own calls does not
            // start a second store inside the first.
            if (m_pending && !m_busy && !storeRow())
                cancelRow();
        });
    }
    // Resets edit, selection and cache to the new control's rows; with a null control the grid
    // becomes empty.
    rowsReplaced();
}

// ---------------------------------------------------------------- columns

QString DataGrid::columnCaption(int column) const
{
    return column >= 0 && column < columnCount() ? m_columns[size_t(column)].caption : QString();
}

QString DataGrid::columnField(int column) const
{
    return column >= 0 && column < columnCount() ? m_columns[size_t(column)].field : QString();
}

bool DataGrid::columnVisible(int column) const
{
    return column >= 0 && column < columnCount() && m_columns[size_t(column)].visible;
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= columnCount())
        return;
    m_columns[size_t(column)].visible = visible;
    m_view->setColumnHidden(column, !visible);
}

int DataGrid::firstShownColumn() const
{
    // The search stops at the last column, so if all are hidden that one is returned although it
    // is hidden. With columns 0 and 1 hidden the result is 2.
    int column = 0;
    while (column < columnCount() - 1 && m_view->isColumnHidden(column))
        ++column;
    return column;
}

int DataGrid::columnWidth(int column) const
{
    return column >= 0 && column < columnCount() ? m_columns[size_t(column)].width : 0;
}

void DataGrid::setColumnWidth(int column, int twips)
{
    if (column < 0 || column >= columnCount())
        return;
    // The width is kept in twips, so columnWidth returns exactly what was set and not a value
    // rounded by the conversion to pixels.
    m_columns[size_t(column)].width = twips;
    m_view->setColumnWidth(column, twipsToPixels(twips));
}

// ---------------------------------------------------------------- reading the rows

void DataGrid::reload()
{
    // Rebuilds the row cache from nothing. Everything up to endResetModel happens inside one model
    // reset, because the row count and the meaning of each row number change together.
    m_model->beginResetModel();
    m_reader.reset();
    m_bookmarks.clear();
    m_values.clear();
    m_rowOf.clear();
    m_readAll = true;
    m_rowCount = 0;
    m_fieldIndex.assign(m_columns.size(), -1);
    // The error is kept until the reset has ended: a message box runs an event loop, and the view
    // must not paint from a half-reset model.
    std::optional<DbError> failure;
    if (m_data && m_data->recordset()) {
        engine::Recordset &rows = *m_data->recordset();
        try {
            // The clone has its own position, so reading rows for display does not move the data
            // control's current record.
            m_reader = rows.clone();
            // The count alone fixes how many rows are shown; their contents are read later by
            // fetchTo. With a count of 0, m_readAll is set at once and the reader is never moved.
            m_rowCount = rows.recordCount();
            m_readAll = m_rowCount == 0;
            const QStringList names = rows.fieldNames();
            for (size_t c = 0; c < m_columns.size(); ++c) {
                const QString &field = m_columns[c].field;
                if (field.isEmpty())
                    continue;
                for (int i = 0; i < names.size(); ++i) {
                    // The first name that matches, ignoring case, wins. A field the recordset
                    // lacks leaves -1, and its column shows blank.
                    if (names[i].compare(field, Qt::CaseInsensitive) == 0) {
                        m_fieldIndex[c] = i;
                        break;
                    }
                }
            }
        } catch (const DbException &e) {
            failure = e.error();   // rows that cannot be walked (forward-only) show none
            // Without a reader, m_readAll must be true, because fetchTo uses m_reader unchecked
            // while it is false.
            m_reader.reset();
            m_rowCount = 0;
            m_readAll = true;
        }
    }
    m_model->endResetModel();
    if (failure)
        raiseError(failure->number, failure->description);
}

bool DataGrid::fetchTo(int row) const
{
    // Reads forward until the given row is cached and tells whether it is. Rows are read strictly
    // in order, so the cache size is the number of the next row: with 10 cached, fetchTo(12) reads
    // rows 10, 11 and 12. A negative row reads nothing and gives false.
    while (int(m_bookmarks.size()) <= row && !m_readAll) {
        try {
            // The reader always stands on the last row cached, which is why one moveNext gives the
            // next row. Nothing else may move it.
            if (m_bookmarks.empty())
                m_reader->moveFirst();
            else
                m_reader->moveNext();
            // The recordset can end before the count taken in reload; the remaining rows are then
            // blank.
            if (m_reader->eof()) {
                m_readAll = true;
                break;
            }
            const QByteArray bookmark = m_reader->bookmark();
            QVariantList values;
            values.reserve(qsizetype(m_fieldIndex.size()));
            try {
                for (const int index : m_fieldIndex)
                    values.append(index >= 0 ? m_reader->value(index) : QVariant());
            } catch (const DbException &) {
                values = QVariantList(qsizetype(m_fieldIndex.size()));   // a row deleted elsewhere shows blank
            }
            // The map, the bookmarks and the values grow together, and the new row's number is the
            // size before the append. A blank row is added as well, so that later row numbers do
            // not shift.
            m_rowOf.insert(bookmark, int(m_bookmarks.size()));
            m_bookmarks.push_back(bookmark);
            m_values.push_back(values);
        } catch (const DbException &) {
            // An error ends the reading until the next reload; without this the loop would try the
            // same row forever.
            m_readAll = true;
        }
    }
    return row >= 0 && row < int(m_bookmarks.size());
}

// With 5 records and additions allowed, 6 rows are shown and row 5 is the new row. Without a
// recordset there is no new row.
int DataGrid::shownRows() const { return m_rowCount + (m_allowAddNew && m_data && m_data->recordset() ? 1 : 0); }

bool DataGrid::isNewRow(int row) const { return m_allowAddNew && row == m_rowCount; }

int DataGrid::rowCount() const { return m_rowCount; }

int DataGrid::row() const
{
    // The new row has no bookmark, so it is told apart by this flag. Otherwise the number is
    // looked up from the bookmark, and -1 means no current row.
    if (m_onNewRow)
        return m_rowCount;
    return m_current.isEmpty() ? -1 : rowOf(m_current);
}

// False on the new row, so deleting and bookmark() do not apply there.
bool DataGrid::hasCurrentRow() const { return !m_current.isEmpty() && !m_onNewRow && rowOf(m_current) >= 0; }

QByteArray DataGrid::bookmark() const { return hasCurrentRow() ? m_current : QByteArray(); }

QByteArray DataGrid::rowBookmark(int row) const
{
    // The first test keeps the new row out, and fetchTo turns down a negative row; both give an
    // empty bookmark.
    return row < m_rowCount && fetchTo(row) ? m_bookmarks[size_t(row)] : QByteArray();
}

int DataGrid::rowOf(const QByteArray &bookmark) const
{
    if (bookmark.isEmpty())
        return -1;
    // Looks in the map, reads a further block and looks again. Each round either adds rows or sets
    // m_readAll, so the loop ends; a bookmark that is not in the recordset costs a read of all
    // remaining rows.
    for (;;) {
        const auto found = m_rowOf.constFind(bookmark);
        if (found != m_rowOf.constEnd())
            return found.value();
        if (m_readAll)
            return -1;
        fetchTo(int(m_bookmarks.size()) + kFetchStep);
    }
}

QVariant DataGrid::value(int column) const
{
    const QString field = columnField(column);
    // A new row being typed has no bookmark, yet the control already holds its values, hence the
    // test of m_pending. The value comes from the control and not from the display cache.
    if (field.isEmpty() || !m_data || !(hasCurrentRow() || m_pending))
        return {};
    return m_data->value(field);
}

QString DataGrid::cellText(int row, int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    // Text typed into the pending row is shown as typed until the row is stored; untouched cells
    // still come from the cache.
    if (m_pending && row == this->row()) {
        const auto typed = m_pendingText.constFind(column);
        if (typed != m_pendingText.constEnd())
            return typed.value();
    }
    if (isNewRow(row) || !fetchTo(row))
        return {};
    const int index = m_fieldIndex[size_t(column)];
    // Cached values are ordered by grid column, not by field index; the field index just tells
    // whether the column is bound.
    return index < 0 ? QString() : formatted(m_values[size_t(row)].value(column), m_columns[size_t(column)]);
}

QString DataGrid::formatted(const QVariant &value, const Column &column) const
{
    if (!value.isValid() || value.isNull())
        return {};
    if (column.format.isEmpty())
        return DataControl::displayText(value);
    // Currency is a custom type without a case of its own in the switch, so it is tested first.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return sql::formatValue(value.value<Currency>().toDouble(), false, column.format);
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        // Dates are formatted by their serial number; the true flag tells formatValue that the
        // number is a date.
        return sql::formatValue(toSerialDate(value.toDateTime()), true, column.format);
    case QMetaType::Bool:
        // True is passed as -1, the Basic convention, so number formats see a negative value.
        return sql::formatValue(value.toBool() ? -1 : 0, false, column.format);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return sql::formatValue(value.toDouble(), false, column.format);
    default:
        return sql::formatText(value.toString(), column.format);
    }
}

QString DataGrid::rowMarker(int row) const
{
    // The current row is tested first, so a new row shows the star just while the grid stands
    // elsewhere. The pencil means there are changes not yet stored.
    if (row == this->row())
        return m_pending ? QStringLiteral("\u270E") : QStringLiteral("\u25B6");
    return isNewRow(row) ? QStringLiteral("*") : QString();
}

bool DataGrid::rowSelected(int row) const
{
    // The empty test comes first because this runs for each cell painted, and without a selection
    // no bookmark has to be fetched.
    return !m_selected.m_items.isEmpty() && row < m_rowCount && fetchTo(row)
           && m_selected.contains(m_bookmarks[size_t(row)]);
}

void DataGrid::repaintRows()
{
    // Selection colours and markers are computed on painting, so an update of both viewports is
    // enough and no model signal is needed.
    m_view->viewport()->update();
    m_view->verticalHeader()->viewport()->update();
}

void DataGrid::showCurrent(int column)
{
    const int r = row();
    if (r < 0) {
        // NoUpdate moves Qt's current cell without touching Qt's selection, here and below.
        m_view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        repaintRows();
        return;
    }
    // A negative column keeps the one the view is on. After a model reset the view has none, and
    // the first visible column is taken.
    if (column < 0)
        column = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : -1;
    if (column < 0 || m_view->isColumnHidden(column))
        column = firstShownColumn();
    const QModelIndex at = m_model->index(r, column);
    m_view->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    m_view->scrollTo(at);
    repaintRows();
}

// ---------------------------------------------------------------- following the data control

void DataGrid::rowsReplaced()
{
    // m_pending says an edit is open on the control, m_adding that this edit is an addition, and
    // m_onNewRow that the grid stands on the blank row, with or without one. All belong to the old
    // rows and are dropped before the reload, along with the selection.
    m_pending = false;
    m_adding = false;
    m_pendingText.clear();
    m_onNewRow = false;
    m_selected.clear();
    reload();
    m_current.clear();
    if (m_data && m_data->hasCurrentRecord()) {
        try {
            // The current row is taken over from the control. No row change is raised for this.
            m_current = m_data->bookmark();
        } catch (const DbException &) {
        }
    }
    showCurrent();
}

void DataGrid::repositioned()
{
    if (m_busy || m_adding)
        return;   // the grid is moving the control itself, or shows the new row it is adding
    QByteArray now;
    if (m_data && m_data->hasCurrentRecord()) {
        try {
            now = m_data->bookmark();
        } catch (const DbException &) {
        }
    }
    // Leaving the new row counts as a move even when the control returns the same bookmark,
    // because the control had not moved when the grid went there. The handler then gets an empty
    // previous bookmark.
    const bool moved = now != m_current || m_onNewRow;
    const QByteArray previous = m_onNewRow ? QByteArray() : m_current;
    m_current = now;
    m_onNewRow = false;
    // The row may have been changed through the control: show what it holds now.
    if (m_data && m_data->editMode() == engine::EditNone)
        rereadCurrent();
    // The grid shows the new row before the handler runs, so a handler that asks for the current
    // row gets the new one.
    showCurrent();
    if (moved)
        raiseRowChange(previous);
}

void DataGrid::rereadCurrent()
{
    // Refreshes one cached row from the control's own recordset, not from the clone, so the
    // control must stand on m_current. rowOf has cached the row whenever it gives a number, which
    // makes the index into m_values valid.
    const int r = rowOf(m_current);
    if (r < 0 || !m_data || !m_data->recordset())
        return;
    try {
        engine::Recordset &rows = *m_data->recordset();
        for (size_t c = 0; c < m_fieldIndex.size(); ++c)
            if (m_fieldIndex[c] >= 0)
                m_values[size_t(r)][qsizetype(c)] = rows.value(m_fieldIndex[c]);
    } catch (const DbException &) {
    }
    m_model->rowChanged(r);
}

void DataGrid::raiseRowChange(const QByteArray &previous)
{
    // Held back while m_guards is not zero.
    if (m_guards == 0 && m_rowChange) {
        const auto handler = m_rowChange;   // a handler may replace itself
        handler(previous);
    }
}

void DataGrid::raiseError(int number, const QString &description)
{
    // The handler gets the response preset to display and can change it to keep the message box
    // away. Without a handler the message is shown.
    int response = DataErrDisplay;
    if (m_error) {
        const auto handler = m_error;
        handler(number, response);
    }
    if (response == DataErrDisplay)
        messageBox(description, MsgStop, QGuiApplication::applicationDisplayName());
}

void DataGrid::setBookmark(const QByteArray &bookmark)
{
    // m_current is not set here; the grid follows when the control signals its reposition.
    if (m_data)
        m_data->setBookmark(bookmark);
}

// ---------------------------------------------------------------- the user's doing

void DataGrid::clicked(int row, int column, Qt::KeyboardModifiers modifiers)
{
    if (row < 0 || row >= shownRows())
        return;
    const bool toNewRow = isNewRow(row);
    if (row != this->row() && !storeRow())
        return;   // the changed row stays for correction
    if (toNewRow)
        row = m_rowCount;   // a stored new row has pushed the new row down

    // Kept for comparison, so one click raises at most one selection change. A plain click on the
    // sole selected row clears and adds the same bookmark, the lists are equal, and nothing is
    // raised.
    const QList<QByteArray> before = m_selected.toList();
    // Empty for the new row, which cannot be selected; a click there leaves the selection as it
    // was.
    const QByteArray target = rowBookmark(row);
    if (!target.isEmpty()) {
        if (modifiers & Qt::ControlModifier) {
            if (m_selected.contains(target))
                m_selected.remove(target);
            else
                m_selected.add(target);
        } else if (modifiers & Qt::ShiftModifier) {
            // The range runs from the current row, read before moveTo changes it. With row 2
            // current, Shift and a click on row 5 add rows 2 to 5; row 5 then becomes current and
            // starts the next range. Rows selected earlier stay selected.
            const int anchor = hasCurrentRow() ? this->row() : row;
            for (int r = qMin(anchor, row); r <= qMax(anchor, row); ++r)
                m_selected.add(rowBookmark(r));
        } else {
            m_selected.clear();
            m_selected.add(target);
        }
    }
    // The move comes before the selection event, so a row change reaches its handler first.
    moveTo(row, column);
    if (m_selected.toList() != before && m_selectionChange) {
        const auto handler = m_selectionChange;
        handler();
    }
}

void DataGrid::keyMove(int row)
{
    if (row == this->row())
        return;
    const bool toNewRow = isNewRow(row);
    // A row that cannot be stored holds the grid in place. Unlike a click, a move by key leaves
    // the selection alone.
    if (!storeRow())
        return;
    moveTo(toNewRow ? m_rowCount : row, -1);
}

void DataGrid::moveTo(int row, int column)
{
    if (row == this->row()) {
        showCurrent(column);
        return;
    }
    // Going to the new row does not touch the data control; addNew waits until a cell is really
    // changed. Passing over the blank row therefore creates nothing.
    if (isNewRow(row)) {
        const QByteArray previous = m_current;
        m_current.clear();
        m_onNewRow = true;
        showCurrent(column);
        raiseRowChange(previous);
        return;
    }
    const QByteArray target = rowBookmark(row);
    if (target.isEmpty() || !m_data)
        return;
    try {
        m_data->setBookmark(target);   // its reposition moves the grid and raises the row change
    } catch (const DbException &e) {
        raiseError(e.number(), e.description());
    }
    // repositioned has shown the row without knowing the clicked column, so it is applied here.
    // After an error this brings the view back to the row the grid is still on.
    showCurrent(column);
}

bool DataGrid::editCell(int row, int column, const QString &text)
{
    const QString field = columnField(column);
    // The control edits its current record, so a text for another row is refused; otherwise it
    // would end up in the wrong record.
    if (!m_data || !m_data->recordset() || field.isEmpty() || row != this->row())
        return false;
    const bool newRow = isNewRow(row);
    if (!(newRow ? m_allowAddNew : m_allowUpdate))
        return false;
    const QString oldText = cellText(row, column);
    // Opening and closing an editor without a change starts no edit on the control.
    if (text == oldText)
        return true;
    bool cancel = false;
    if (m_beforeColumnUpdate) {
        const auto handler = m_beforeColumnUpdate;
        handler(column, oldText, text, cancel);
    }
    if (cancel) {
        m_model->rowChanged(row);   // the old text comes back
        return false;
    }
    try {
        // The first changed cell opens the edit, and later cells of the row join it. m_pending is
        // set once the control has accepted, so a refused edit leaves nothing to store or cancel.
        if (!m_pending) {
            m_busy = true;
            if (newRow)
                m_data->addNew();
            else
                m_data->edit();
            m_busy = false;
            m_pending = true;
            m_adding = newRow;
        }
        m_data->setValue(field, typedValue(field, text));
        // Recorded after setValue has succeeded, so a refused text does not stay in the cell.
        m_pendingText[column] = text;
    } catch (const DbException &e) {
        m_busy = false;
        raiseError(e.number(), e.description());
        m_model->rowChanged(row);
        return false;
    }
    m_model->rowChanged(row);
    return true;
}

QVariant DataGrid::typedValue(const QString &field, const QString &text) const
{
    // Blanks alone count as emptied too.
    if (text.trimmed().isEmpty())
        return {};   // an emptied cell is Null, as a bound box stores it
    // A date is read as the dialect reads dates, so that what the grid shows
    // ("15-Mar-26") can be typed back; the engine refuses what is no date.
    if (m_data->recordset()->fieldType(field) == DataType::DateTime) {
        // Text that does not parse as a date falls through and is passed on unchanged.
        if (const auto serial = sql::parseDateText(text))
            return fromSerialDate(*serial);
    }
    return text;
}

bool DataGrid::storeRow()
{
    // Returns true when nothing is left pending, which includes having had nothing to store. False
    // means the engine refused and the row is still being edited, so callers must not move away.
    if (!m_pending)
        return true;
    if (!m_data || !m_data->recordset()) {
        m_pending = m_adding = false;
        m_pendingText.clear();
        return true;
    }
    // This happens when addNew succeeded but the first setValue was refused: an addition is open
    // with no accepted text.
    if (m_adding && m_pendingText.isEmpty()) {
        cancelRow();   // nothing was typed into the new row
        return true;
    }
    // Remembered because the flags are cleared before the two cases part.
    const bool adding = m_adding;
    // Stays set through the update and, for an addition, through the return to the added row, so
    // repositioned does not react to moves that are set by hand below.
    m_busy = true;
    try {
        m_data->update();
    } catch (const DbException &e) {
        m_busy = false;
        raiseError(e.number(), e.description());
        return false;   // the row stays as typed, for correction
    }
    m_pending = m_adding = false;
    m_pendingText.clear();
    if (adding) {
        // The control is back on the row before the addition; the grid stays on the row added.
        QByteArray added;
        try {
            // Asked before reload and the move, while the recordset's last change is still this
            // addition.
            added = m_data->recordset()->lastModified();
        } catch (const DbException &) {
        }
        reload();
        m_onNewRow = false;
        // Set directly, because repositioned is silent while m_busy is set. If no bookmark was
        // obtained, the grid has no current row.
        m_current = added;
        try {
            if (!added.isEmpty())
                m_data->setBookmark(added);
        } catch (const DbException &e) {
            // Cleared before the error is raised, since the handler may call back into the grid.
            m_busy = false;
            raiseError(e.number(), e.description());
        }
        m_busy = false;
        showCurrent();
        return true;
    }
    m_busy = false;
    rereadCurrent();   // what the engine stored is shown
    return true;
}

void DataGrid::cancelRow()
{
    if (!m_pending)
        return;
    // Taken before the flags are cleared, to repaint the row that was being edited. m_onNewRow
    // stays as it is, so a cancelled addition leaves the grid on the new row, blank again.
    const int r = row();
    m_busy = true;
    try {
        m_data->cancelUpdate();
    } catch (const DbException &) {
    }
    m_busy = false;
    m_pending = m_adding = false;
    m_pendingText.clear();
    m_model->rowChanged(r);
}

void DataGrid::deleteRow()
{
    if (!m_allowDelete || !m_data || !hasCurrentRow())
        return;
    bool cancel = false;
    // The handler is asked before anything changes; if it cancels, even a pending edit remains.
    if (m_beforeDelete) {
        const auto handler = m_beforeDelete;
        handler(cancel);
    }
    if (cancel)
        return;
    // An open edit is dropped first, as its changes would go with the record anyway.
    cancelRow();
    const QByteArray gone = m_current;
    try {
        m_data->deleteRecord();
    } catch (const DbException &e) {
        raiseError(e.number(), e.description());
        return;
    }
    // A deleted row must not linger in the selection. The reload follows at once, so the move
    // below meets a cache without that row.
    m_selected.remove(gone);
    reload();
    // The row after it becomes current, or the last one when it was the last.
    try {
        // With rows 0 to 4 and row 4 deleted, moveNext reaches the end and moveLast goes to row 3.
        // After the last remaining record is deleted the count is 0 and no move follows.
        m_data->moveNext();
        if (m_data->eof() && m_data->recordCount() > 0)
            m_data->moveLast();
    } catch (const DbException &e) {
        raiseError(e.number(), e.description());
    }
}

void DataGrid::leftGrid()
{
    // This runs later than the focus change that asked for it, so both tests are repeated: the row
    // may have been stored, or the focus may be back in the grid.
    if (m_pending && !m_widget->isAncestorOf(QApplication::focusWidget()))
        storeRow();
}

void DataGrid::headClicked(int column)
{
    if (m_headClick) {
        // Copied first, as with the other handlers, so that it may replace itself while running.
        const auto handler = m_headClick;
        handler(column);
    }
}

} // namespace bx::forms
