/*
 * Keeps bound boxes and the current row of an engine recordset in step, in both directions. A move
 * or find first raises validate, whose handler can have the changed boxes stored in the row being
 * left; then the recordset moves, and currentChanged() refills the boxes and announces the row.
 * Box signals set a changed flag on their binding, m_filling stops refills from setting it, and
 * storing writes flagged boxes only. refresh() or setRecordset() has to supply the rows first,
 * since the methods that work on them raise an error when there are none.
 */
#include "forms/DataControl.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Recordset.h"
#include "engine/Workspace.h"
#include "forms/Controls.h"
#include "forms/MessageBox.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <optional>

namespace bx::forms {

namespace {

// Only the space character counts as blank: a tab or a line break makes the text non-blank. Empty
// text never enters the loop and is blank.
bool isBlank(const QString &text)
{
    for (const QChar c : text)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

} // namespace

DataControl::DataControl(const QString &name, const QString &caption, QObject *parent)
    : QObject(parent), m_caption(caption)
{
    setObjectName(name);
}

DataControl::~DataControl()
{
    // The boxes' signals must not reach a control that is going.
    for (const Binding &binding : m_bindings)
        if (binding.widget)
            QObject::disconnect(binding.widget, nullptr, this, nullptr);
    // The rows go before the database they were opened on. No validate is raised here, unlike in
    // close().
    m_rows.reset();
    m_database.reset();
}

engine::Recordset &DataControl::rows() const
{
    // The dereference below relies on raise() throwing.
    if (!m_rows)
        engine::raise(engine::err::ObjectClosed);
    return *m_rows;
}

// ---------------------------------------------------------------- the record source

void DataControl::refresh()
{
    // No validate is raised, so edits still in the boxes are not stored.
    if (m_rows) {
        m_rows->close();
        m_rows.reset();
    }
    try {
        // An open database is kept when its name still matches the setting, so refreshing after a
        // change of record source alone does not open the file again.
        if (!m_database || !m_database->isOpen() || m_database->name() != m_databaseName)
            m_database = engine::Workspace::defaultWorkspace().openDatabase(m_databaseName);
        m_rows = m_database->openRecordset(m_recordSource, m_type,
                                           m_options | (m_readOnly ? engine::option::ReadOnly : 0));
    } catch (...) {
        emit rowsReplaced();   // the old rows are gone in any case
        throw;
    }
    emit rowsReplaced();
    currentChanged();
}

void DataControl::requery()
{
    rows().requery();
    emit rowsReplaced();
    currentChanged();
}

void DataControl::setRecordset(std::unique_ptr<engine::Recordset> newRows)
{
    // Null is accepted: the control then counts as empty and the refill blanks the boxes.
    // m_database is left as it was.
    if (m_rows)
        m_rows->close();
    m_rows = std::move(newRows);
    emit rowsReplaced();
    currentChanged();
}

void DataControl::close()
{
    if (m_rows) {
        // Validate has to come while the rows are still open, because a handler that answers save
        // needs them for storing.
        validateBefore(DataAction::Close);
        m_rows->close();
        m_rows.reset();
        emit rowsReplaced();
    }
    // A closed control holds nothing on the file.
    m_database.reset();
}

bool DataControl::isOpen() const
{
    return m_rows && m_database && m_database->isOpen();
}

// ---------------------------------------------------------------- the current row

bool DataControl::bof() const { return !m_rows || m_rows->bof(); }
bool DataControl::eof() const { return !m_rows || m_rows->eof(); }
// Without rows both ends are reported as reached, so a closed control is empty too.
bool DataControl::isEmpty() const { return bof() && eof(); }

bool DataControl::hasCurrentRecord() const
{
    // The end tests come before isDeleted(), which is asked only when there is a row to ask about.
    return m_rows && !m_rows->bof() && !m_rows->eof() && !m_rows->isDeleted();
}

int DataControl::recordCount() const { return m_rows ? m_rows->recordCount() : 0; }

QVariant DataControl::value(const QString &column) const { return rows().value(column); }

void DataControl::setValue(const QString &column, const QVariant &value) { rows().setValue(column, value); }

void DataControl::moveFirst()
{
    // Validated before the move, so that saved boxes go into the row being left. On a closed
    // control this does nothing and rows() raises the error.
    validateBefore(DataAction::MoveFirst);
    rows().moveFirst();
    currentChanged();
}

void DataControl::moveLast()
{
    validateBefore(DataAction::MoveLast);
    rows().moveLast();
    currentChanged();
}

void DataControl::moveNext()
{
    validateBefore(DataAction::MoveNext);
    rows().moveNext();
    currentChanged();
}

void DataControl::movePrevious()
{
    validateBefore(DataAction::MovePrevious);
    rows().movePrevious();
    currentChanged();
}

bool DataControl::findFirst(const QString &column, const QVariant &value)
{
    validateBefore(DataAction::Find);
    rows().findFirst(column, value);
    // A failed find neither refills the boxes nor raises reposition, so text typed but not saved
    // stays in them with its flag.
    if (rows().noMatch())
        return false;
    currentChanged();
    return true;
}

bool DataControl::findNext(const QString &column, const QVariant &value)
{
    validateBefore(DataAction::Find);
    rows().findNext(column, value);
    if (rows().noMatch())
        return false;
    currentChanged();
    return true;
}

bool DataControl::findFirst(const QString &criteria)
{
    validateBefore(DataAction::Find);
    rows().findFirst(criteria);
    if (rows().noMatch())
        return false;
    currentChanged();
    return true;
}

bool DataControl::findNext(const QString &criteria)
{
    validateBefore(DataAction::Find);
    rows().findNext(criteria);
    if (rows().noMatch())
        return false;
    currentChanged();
    return true;
}

QByteArray DataControl::bookmark() const { return rows().bookmark(); }

void DataControl::setBookmark(const QByteArray &bookmark)
{
    validateBefore(DataAction::Bookmark);
    rows().setBookmark(bookmark);
    currentChanged();
}

std::unique_ptr<engine::Recordset> DataControl::clone() const { return rows().clone(); }

// ---------------------------------------------------------------- changes

int DataControl::editMode() const { return m_rows ? m_rows->editMode() : engine::EditNone; }

void DataControl::addNew()
{
    validateBefore(DataAction::AddNew);
    rows().addNew();
    // The edit mode is now adding, so the refill reads the pending new row rather than the one
    // that was current.
    currentChanged();
}

void DataControl::edit() { rows().edit(); }

void DataControl::storeBoundValues()
{
    engine::Recordset &target = rows();
    for (const Binding &binding : m_bindings) {
        // The widget pointer turns null when the widget is destroyed; binding.box must not be used
        // after that.
        if (!binding.widget || !binding.changed)
            continue;
        if (target.fieldType(binding.column) == DataType::Counter)
            continue;   // the engine gives it
        // Left invalid, this stands for Null: a text box holding two spaces stores Null, while "
        // a" is stored with its leading space.
        QVariant value;
        if (binding.checkBox) {
            // State 1 stores true and 0 stores false; 2, greyed, leaves the value Null.
            const int state = static_cast<CheckBox *>(binding.box)->value();
            if (state != 2)
                value = state == 1;
        } else {
            const QString text = static_cast<TextBox *>(binding.box)->text();
            if (!isBlank(text))
                value = text;
        }
        target.setValue(binding.column, value);
    }
}

void DataControl::update()
{
    // Read before storing, which ends the edit mode. An addition changes which row is current and
    // so needs reposition; an edit stays on its row and only needs the refill.
    const bool adding = editMode() == engine::EditAdd;
    rows().update();
    if (adding)
        currentChanged();
    else
        updateControls();
}

void DataControl::cancelUpdate()
{
    const bool adding = editMode() == engine::EditAdd;
    rows().cancelUpdate();
    if (adding)
        currentChanged();
    else
        updateControls();
}

void DataControl::updateRecord()
{
    // Called only for its check: a closed control raises the error before any handler is asked.
    rows();
    bool save = false;
    emit validate(DataAction::Update, save);
    if (save)
        storeFromBoxes();
}

void DataControl::deleteRecord()
{
    validateBefore(DataAction::Delete);
    // The boxes are not refilled, so they go on showing the deleted row until the next move.
    rows().deleteRecord();
}

QVariant DataControl::lastInsertId() const { return rows().lastInsertId(); }

void DataControl::validateBefore(DataAction action)
{
    if (!m_rows)
        return;
    bool save = false;
    emit validate(action, save);
    if (!save)
        return;
    try {
        storeFromBoxes();
    } catch (const DbException &e) {
        // A failed store is reported through the error signal instead of thrown, and the action
        // that asked for validation still goes ahead.
        raiseError(e.number(), e.description());
    }
}

void DataControl::storeFromBoxes()
{
    // With an addition or edit already pending, the boxes go into that row. Otherwise the current
    // row is put into edit mode first, and with no current row there is nothing to store into.
    if (editMode() == engine::EditNone) {
        if (!hasCurrentRecord())
            return;
        rows().edit();
    }
    storeBoundValues();
    update();
}

void DataControl::raiseError(int number, const QString &description)
{
    // Handlers change this through the reference; with none connected it stays as it is and the
    // message box appears.
    int response = DataErrDisplay;
    emit error(number, response);
    if (response == DataErrDisplay)
        messageBox(description, MsgStop, QGuiApplication::applicationDisplayName());
}

// ---------------------------------------------------------------- bound boxes

void DataControl::bind(TextBox &box, const QString &column)
{
    QWidget *widget = box.lineEdit() ? static_cast<QWidget *>(box.lineEdit()) : box.textEdit();
    // Binding does not fill the box; it gets its value at the next refill.
    addBinding(box, widget, column, false);
    if (box.lineEdit())
        connect(box.lineEdit(), &QLineEdit::textChanged, this, [this, widget] { boxChanged(widget); });
    else
        connect(box.textEdit(), &QPlainTextEdit::textChanged, this, [this, widget] { boxChanged(widget); });
}

void DataControl::bind(CheckBox &box, const QString &column)
{
    addBinding(box, box.checkBox(), column, true);
    connect(box.checkBox(), &QCheckBox::stateChanged, this,
            [this, widget = static_cast<QWidget *>(box.checkBox())] { boxChanged(widget); });
}

void DataControl::addBinding(Control &box, QWidget *widget, const QString &column, bool checkBox)
{
    // A box has one binding at most here: binding it again only changes the column.
    if (Binding *existing = bindingOf(box)) {
        existing->column = column;
        return;
    }
    m_bindings.push_back({&box, widget, column, checkBox, false});
}

DataControl::Binding *DataControl::bindingOf(const Control &box)
{
    for (Binding &binding : m_bindings)
        if (binding.widget && binding.box == &box)
            return &binding;
    return nullptr;
}

const DataControl::Binding *DataControl::bindingOf(const Control &box) const
{
    return const_cast<DataControl *>(this)->bindingOf(box);
}

QString DataControl::boundColumn(const Control &box) const
{
    const Binding *binding = bindingOf(box);
    return binding ? binding->column : QString();
}

void DataControl::boxChanged(QWidget *widget)
{
    // Refills raise the same signals as typing does, and must not mark a box as changed.
    if (m_filling)
        return;
    for (Binding &binding : m_bindings)
        if (binding.widget == widget)
            binding.changed = true;
}

bool DataControl::dataChanged(const Control &box) const
{
    const Binding *binding = bindingOf(box);
    return binding && binding->changed;
}

void DataControl::setDataChanged(const Control &box, bool changed)
{
    if (Binding *binding = bindingOf(box))
        binding->changed = changed;
}

void DataControl::updateControls()
{
    // A pending row can be read even without a current one, as when adding to an empty table.
    const bool fromRow = editMode() != engine::EditNone || hasCurrentRecord();
    // Held back until the loop is done and m_filling is off, so that box changes made by an error
    // handler, or while the message box is open, are flagged as usual.
    std::optional<DbError> failure;
    m_filling = true;
    for (Binding &binding : m_bindings) {
        if (!binding.widget)
            continue;
        QVariant value;
        if (fromRow && !failure) {
            try {
                value = rows().value(binding.column);
            } catch (const DbException &e) {
                failure = e.error();   // the rest of the boxes are left blank
            }
        }
        if (binding.checkBox) {
            // Null shows as unchecked, but with its flag cleared the box does not overwrite that
            // Null with false unless it is changed later. Setting a different value also runs the
            // check box's Click.
            static_cast<CheckBox *>(binding.box)->setValue(!value.isNull() && value.toBool() ? 1 : 0);
        } else {
            static_cast<TextBox *>(binding.box)->setText(displayText(value));
        }
        binding.changed = false;
    }
    m_filling = false;
    if (failure)
        raiseError(failure->number, failure->description);
}

void DataControl::currentChanged()
{
    // The boxes are filled first, so reposition handlers see the new row in them, and whatever
    // they then change is flagged for storing.
    updateControls();
    emit reposition();
}

QString DataControl::displayText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Tested by meta type because Currency is not a built-in type with a constant for the switch
    // below.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().toString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3. From 1e15
        // upwards the exponent form appears.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDateTime: {
        // As the engine reads text back: English month names whatever the locale.
        const QDateTime when = value.toDateTime();
        const QLocale c = QLocale::c();
        const QString time = c.toString(when.time(), when.time().second() ? QStringLiteral("hh:mm:ss")
                                                                          : QStringLiteral("hh:mm"));
        // The zero date marks a time without a date: 14:30:00 gives "14:30" and 14:30:05 gives
        // "14:30:05".
        if (when.date() == zeroDate().date())
            return time;
        const QString date = c.toString(when.date(), QStringLiteral("dd MMM yyyy"));
        // Midnight counts as no time: 5 March 2024 at 00:00 gives "05 Mar 2024", while at 14:30 it
        // gives "05 Mar 2024 14:30:00", with seconds even when they are zero.
        if (when.time() == QTime(0, 0))
            return date;
        return date + QLatin1Char(' ') + c.toString(when.time(), QStringLiteral("hh:mm:ss"));
    }
    default:
        return value.toString();
    }
}

} // namespace bx::forms
