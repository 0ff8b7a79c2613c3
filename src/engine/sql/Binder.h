#pragma once
#include "engine/sql/Ast.h"
#include "engine/sql/Translator.h"

#include <QSet>
#include <QStringList>
#include <vector>

namespace bx::sql {

// Type rules of the dialect, shared by the binder and the emitter.
namespace types {
bool isIntegral(DataType t);   // Yes/No, Byte, Integer, Long, Counter
bool isNumeric(DataType t);    // integral, Currency, Single, Double
bool isTextual(DataType t);    // Text, Memo
// Text comparisons, sorting and grouping need the collation (Unknown may be text).
inline bool mayBeText(DataType t) { return isTextual(t) || t == DataType::Unknown; }
DataType arithmetic(DataType a, DataType b);
DataType common(DataType a, DataType b);
} // namespace types

// Resolves the names of a parsed statement against the catalog: FROM
// entries to tables or inlined stored queries, * to columns, every name to
// a column or a declared parameter; gives every expression its type and
// every result column its name. Unknown names end in 3061, as the original
// engine counted them as parameters it was not given.
class Binder
{
public:
    Binder(const Catalog &catalog, std::vector<Parameter> &parameters);

    void bind(ast::Statement &statement);
    // A criterion over one pseudo-source (the columns given).
    void bindCriterion(ast::Expr &criterion, ast::Select &scope);

    // For UPDATE / DELETE: the base table that a statement changes.
    static const ast::Source *sourceOf(const ast::Select &scope, const ast::Expr &name);

private:
    struct Scope
    {
        ast::Select *select;
        const Scope *parent;
    };
    enum class Clause { Value, Where, Having };

    void declareParameters(const std::vector<ast::ParameterDecl> &declared);
    void bindSelect(ast::Select &select, const Scope *parent);
    void bindFrom(ast::FromItem &item, ast::Select &select, const Scope &scope);
    void addTableSource(ast::FromItem &item, ast::Select &select, const TableInfo &table);
    void inlineStoredQuery(ast::FromItem &item, const QString &text);
    void addDerivedSource(ast::FromItem &item, ast::Select &select);
    void expandOutputs(ast::Select &select, const Scope &scope);
    void nameOutputs(ast::Select &select);
    void bindExpr(ast::Expr &e, const Scope &scope, Clause clause = Clause::Value);
    void bindName(ast::Expr &e, const Scope &scope);
    void bindFunction(ast::Expr &e, const Scope &scope, Clause clause);
    void bindSubquery(ast::Select &select, const Scope &scope, bool singleColumn);
    void unknownName(const QString &name);
    QString uniqueSqlName(const QString &name);
    void finish();

    const Catalog &m_catalog;
    std::vector<Parameter> &m_parameters;
    // The parameters visible to the statement being bound: name -> index in m_parameters.
    std::vector<std::pair<QString, int>> m_declared;
    QStringList m_inlining;            // stored queries being inlined, against cycles
    QSet<QString> m_unknown;           // names neither column nor parameter (lower case)
    QSet<QString> m_sqlNames;          // source aliases used so far (lower case)
};

} // namespace bx::sql
