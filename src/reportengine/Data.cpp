/*
 * Reads the data of one report element into memory as a RowSet and builds the keys that decide
 * which values match. fetchRows drives it: readSource copies the main source, addAliases adds
 * further names for its columns, and then the sources to be joined are read in the same way and
 * merged by join. Columns are found by lower-case name through the row set's index, while rows
 * hold their values by position, so both must be extended together. Failures leave as ReportError,
 * naming the place in the template.
 */
#include "reportengine/Data.h"
#include "reportengine/Formula.h"
#include "reportengine/ReportEngine.h"

#include "engine/Database.h"
#include "engine/Recordset.h"
#include "engine/sql/Values.h"

#include <QDateTime>

namespace bx::report {

// The leading letter keeps texts, dates and numbers apart, so the text "5" gives "t5" and the
// number 5 gives "n5". Seventeen significant digits keep different doubles from sharing a key.
QString matchKey(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QString: return u't' + value.toString().toLower();
    case QMetaType::QDate: return u'd' + value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return u'd' + value.toDateTime().toString(Qt::ISODateWithMs);
    // True is keyed as -1 and false as 0, so a yes/no column matches a numeric column that holds
    // -1 or 0.
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("n-1") : QStringLiteral("n0");
    default: break;
    }
    if (value.typeId() == qMetaTypeId<bx::Currency>())
        return u'n' + QString::number(value.value<bx::Currency>().toDouble(), 'g', 17);
    return u'n' + QString::number(value.toDouble(), 'g', 17);
}

void unknownField(const QString &field, const QString &file, const Where &where)
{
    throw ReportError{error::UnknownField, QStringLiteral("The field %1 (%2) is not in the report's data")
                                               .arg(field, placeText(file, where))};
}

namespace {

QString kindText(SourceSpec::Kind kind)
{
    switch (kind) {
    case SourceSpec::Kind::Table: return QStringLiteral("table");
    case SourceSpec::Kind::Query: return QStringLiteral("stored query");
    case SourceSpec::Kind::Select: return QStringLiteral("SELECT");
    }
    return {};
}

[[noreturn]] void sourceFailed(const SourceSpec &spec, const QString &file, const QString &why)
{
    throw ReportError{error::DataSourceFailed, QStringLiteral("The %1 %2 of the report (%3) cannot be read: %4")
                                                   .arg(kindText(spec.kind), spec.source,
                                                        placeText(file, spec.where), why)};
}

bool containsName(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// The kind of source is checked before opening, so a misspelt table or stored query gets its own
// message instead of the engine's. Names are compared without regard to case. A DbException raised
// while opening or reading becomes a DataSourceFailed error that carries the engine's description
// and number.
RowSet readSource(engine::Database &database, const SourceSpec &spec, const QString &file)
{
    RowSet set;
    set.name = spec.name;
    try {
        if (spec.kind == SourceSpec::Kind::Table && !containsName(database.tableNames(), spec.source))
            sourceFailed(spec, file, QStringLiteral("there is no such table"));
        if (spec.kind == SourceSpec::Kind::Query && !containsName(database.queryDefNames(), spec.source))
            sourceFailed(spec, file, QStringLiteral("there is no such stored query"));
        if (spec.kind == SourceSpec::Kind::Select && !spec.source.trimmed().startsWith(u"select", Qt::CaseInsensitive))
            sourceFailed(spec, file, QStringLiteral("only a SELECT can be read"));
        const std::unique_ptr<engine::Recordset> rs =
            database.openRecordset(spec.source, engine::RecordsetType::ForwardOnly, engine::option::ReadOnly);
        const QStringList names = rs->fieldNames();
        for (int i = 0; i < names.size(); ++i) {
            set.columns << spec.name + u'.' + names[i];
            // The index keeps the position i, which is also the position of the value in every row
            // appended below. Should two columns differ only in case, the later one takes the
            // name.
            set.index.insert(set.columns.last().toLower(), i);
        }
        const int count = int(names.size());
        while (!rs->eof()) {
            QVariantList row;
            row.reserve(count);
            for (int i = 0; i < count; ++i)
                row.append(rs->value(i));
            set.rows.push_back(std::move(row));
            rs->moveNext();
        }
    } catch (const DbException &e) {
        sourceFailed(spec, file, QStringLiteral("%1 (%2)").arg(e.description()).arg(e.number()));
    }
    return set;
}

// An alias is one more index entry for an existing column; no value is copied. Inserting replaces,
// so an alias equal to a name already in the index takes that name over.
void addAliases(RowSet &set, const SourceSpec &spec, const QString &file)
{
    for (const Alias &alias : spec.aliases) {
        const int column = set.column(spec.name + u'.' + alias.column);
        if (column < 0)
            unknownField(spec.name + u'.' + alias.column, file, spec.where);
        set.index.insert(alias.field.toLower(), column);
    }
}

// Joins by key in memory: each row with every row of the joined source
// whose key matches; unmatched rows are dropped or kept with Nulls.
void join(RowSet &set, const RowSet &other, const JoinSpec &spec, const QString &file)
{
    const int from = set.column(spec.from);
    if (from < 0)
        unknownField(spec.from, file, spec.where);
    const int to = other.column(spec.to);
    if (to < 0)
        unknownField(spec.to, file, spec.where);
    QMultiHash<QString, int> byKey;
    // QMultiHash hands back the latest insertion first, so inserting from the last row to the
    // first makes equal keys come out in source order: rows 2, 1, 0 go in and 0, 1, 2 come out.
    for (int i = int(other.rows.size()) - 1; i >= 0; --i)
        byKey.insert(matchKey(other.rows[size_t(i)][to]), i);
    // Taken before the columns are appended, because it is the shift for the joined positions:
    // with three columns already present, position 1 of the joined source becomes 4. On a name
    // clash the existing entry stays.
    const int offset = int(set.columns.size());
    for (const QString &c : other.columns)
        set.columns << c;
    for (auto it = other.index.begin(); it != other.index.end(); ++it)
        if (!set.index.contains(it.key()))
            set.index.insert(it.key(), it.value() + offset);
    const int width = int(other.columns.size());
    std::vector<QVariantList> joined;
    joined.reserve(set.rows.size());
    for (QVariantList &row : set.rows) {
        const QString key = matchKey(row[from]);
        bool matched = false;
        // Null has the empty key, so a Null on this side matches nothing, not even a Null in the
        // joined source.
        if (!key.isEmpty()) {
            for (auto it = byKey.find(key); it != byKey.end() && it.key() == key; ++it) {
                QVariantList combined = row;
                combined.append(other.rows[size_t(it.value())]);
                joined.push_back(std::move(combined));
                matched = true;
            }
        }
        if (!matched && spec.keepUnmatched) {
            // The padding gives an unmatched row the same width as a matched one, so that
            // positions from the index stay valid in it.
            for (int i = 0; i < width; ++i)
                row.append(QVariant());
            joined.push_back(std::move(row));
        }
    }
    set.rows = std::move(joined);
}

} // namespace

RowSet fetchRows(engine::Database &database, const DataSpec &spec, const QString &file)
{
    RowSet set = readSource(database, spec.source, file);
    addAliases(set, spec.source, file);
    // Joins run in the template's order on the growing set, so a later join can start from a
    // column that an earlier one brought in. The aliases of the joined source must be added before
    // join, which copies its index.
    for (const JoinSpec &j : spec.joins) {
        RowSet other = readSource(database, j.source, file);
        addAliases(other, j.source, file);
        join(set, other, j, file);
    }
    return set;
}

} // namespace bx::report
