#pragma once
#include "reportengine/Template.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace bx::engine {
class Database;
}

namespace bx::report {

// The rows of one data element of a template, its joins applied, each
// column exposed as Name.Column (and under its aliases).
struct RowSet
{
    QString name;
    QStringList columns;          // exposed names, as Name.Column
    QHash<QString, int> index;    // lower-case exposed names and aliases
    std::vector<QVariantList> rows;

    int column(const QString &field) const { return index.value(field.toLower(), -1); }
};

// Reads one data element of a template, read-only. A source that cannot be
// read fails with DataSourceFailed (the source, the engine's text and where
// the template names it); a join or alias naming an unknown field with
// UnknownField.
RowSet fetchRows(engine::Database &database, const DataSpec &spec, const QString &file);

// Fails with UnknownField: the field, named where the template gives it,
// is not among the names of the report's data.
[[noreturn]] void unknownField(const QString &field, const QString &file, const Where &where);

// The key under which a value matches another in joins, links and groups
// (Null has the empty key; text without regard to case; numbers by value).
QString matchKey(const QVariant &value);

} // namespace bx::report
