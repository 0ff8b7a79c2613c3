#pragma once
#include "engine/sql/Ast.h"
#include "engine/sql/Lexer.h"

#include <QString>
#include <vector>

namespace bx::sql {

// Recursive-descent parser of the dialect. Throws DbException with the
// original engine's syntax error numbers (3075, 3131, 3134, 3144, 3129, ...).
class Parser
{
public:
    explicit Parser(const QString &text);

    // One statement, optionally ended by ";"; anything after it is refused (3142).
    ast::Statement parseStatement();
    // A criterion: the whole text is one expression (3077 otherwise).
    ast::ExprPtr parseCriterion();

    // Data types of PARAMETERS and of column definitions; Unknown when the word is none.
    static DataType typeFromWord(const QString &word, bool *sized);

private:
    const Token &peek(int ahead = 0) const;
    const Token &next();
    bool acceptKeyword(const char *word);
    bool acceptSymbol(const char *symbol);
    void expectKeyword(const char *word, int error);
    void expectSymbol(const char *symbol, int error);
    QString expectName(int error);
    [[noreturn]] void fail(int error) const;
    [[noreturn]] void failExpression(int start) const;
    bool atStatementEnd() const;
    static bool isReserved(const Token &token);

    void parseParameters(ast::Statement &statement);
    std::unique_ptr<ast::Select> parseSelect();
    void parseFromList(std::vector<ast::FromItemPtr> &list, int error);
    ast::FromItemPtr parseFromTerm(int error);
    ast::FromItemPtr parseFromPrimary(int error);
    QString parseAlias(int error);
    std::unique_ptr<ast::Insert> parseInsert();
    std::unique_ptr<ast::Update> parseUpdate();
    std::unique_ptr<ast::Delete> parseDelete();
    void parseCreate(ast::Statement &statement);
    void parseAlter(ast::Statement &statement);
    void parseDrop(ast::Statement &statement);
    ast::ColumnDef parseColumnDef();
    void parseColumnType(ast::ColumnDef &column);
    bool parseTableConstraint(ast::ConstraintDef &constraint);
    QStringList parseNameList(int error, QList<bool> *descending = nullptr);

    ast::ExprPtr parseExpression();
    ast::ExprPtr parseOr();
    ast::ExprPtr parseAnd();
    ast::ExprPtr parseNot();
    ast::ExprPtr parseComparison();
    ast::ExprPtr parseConcat();
    ast::ExprPtr parseAdditive();
    ast::ExprPtr parseMod();
    ast::ExprPtr parseIntDiv();
    ast::ExprPtr parseMultiplicative();
    ast::ExprPtr parseUnary();
    ast::ExprPtr parsePower();
    ast::ExprPtr parsePrimary();
    ast::ExprPtr parseName();
    ast::ExprPtr makeBinary(const QString &op, ast::ExprPtr left, ast::ExprPtr right);
    ast::ExprPtr balanced(const QString &op, std::vector<ast::ExprPtr> &terms, size_t first, size_t count);
    ast::ExprPtr finish(ast::ExprPtr e);

    QString m_text;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    int m_expressionStart = 0;  // where the expression being read began, for 3075
    int m_depth = 0;            // nesting, against runaway input
};

} // namespace bx::sql
