#pragma once
#include "engine/sql/Ast.h"
#include "engine/sql/Translator.h"

#include <QString>
#include <vector>

namespace bx::sql {

// "name" with inner quotes doubled: every name in the emitted SQL is quoted.
QString quoteName(const QString &name);
// 'text' with inner quotes doubled, for the few texts of our own (never user data).
QString quoteText(const QString &text);

// Writes SQLite text from a bound statement. Constants and parameters become
// numbered placeholders, collected in bindings().
class Emitter
{
public:
    explicit Emitter(int firstPlaceholder = 1) : m_first(firstPlaceholder) {}

    QString select(const ast::Select &select);
    QString insert(const ast::Insert &insert, const TableInfo &target);
    QString update(const ast::Update &update, const TableInfo &target, const ast::Source &targetSource);
    QString del(const ast::Delete &del, const TableInfo &target, const ast::Source &targetSource);
    // A condition over a pseudo-source whose columns are written unqualified.
    QString criterion(const ast::Expr &criterion, const ast::Select &scope);

    std::vector<Binding> &bindings() { return m_bindings; }

    // The value written into a column of the given type, converted as the
    // original engine converts on assignment (money rounded, text to date, ...).
    static QString convertForColumn(const QString &sql, const ast::Expr *value, DataType valueType,
                                    DataType target);

private:
    QString selectBody(const ast::Select &select, const std::vector<DataType> *targets);
    QString fromList(const std::vector<ast::FromItemPtr> &from, const ast::Select &select);
    QString fromItem(const ast::FromItem &item, const ast::Select &select);
    QString value(const ast::Expr &e);
    QString condition(const ast::Expr &e);
    QString raw(const ast::Expr &e, bool *predicate);
    QString binary(const ast::Expr &e, bool *predicate);
    QString function(const ast::Expr &e, bool *predicate);
    QString text(const ast::Expr &e);
    QString collated(const ast::Expr &e);
    QString columnRef(const ast::Expr &e) const;
    QString subquery(const ast::Select &select);
    QString bind(Binding binding);
    QString constant(const QVariant &value);

    int m_first;
    std::vector<Binding> m_bindings;
    std::vector<const ast::Select *> m_scopes;   // the selects being written, innermost last
    const ast::Source *m_wrapRowId = nullptr;     // UPDATE/DELETE over joins: the target's copy
};

} // namespace bx::sql
