/*
 * Builds the DbError values that the dialect reports, from an error number and up to two names.
 * The number picks a fixed text from a table, and make puts the names where the text holds "|"
 * markers, from left to right. The result carries the number beside the finished text. For a
 * function that fails while a statement runs, functionErrorText flattens the same result into one
 * byte string with the number in front. The table is built once and then only read, so the calls
 * need no particular order.
 */
#include "engine/sql/Errors.h"

#include <QHash>

namespace bx::sql::errors {

namespace {

// The table sits inside a function so that it is built on the first call, not at program start,
// where another static object might ask for an error text before the table exists. Callers get a
// reference to the one shared table, which stays valid until the program ends.
const QHash<int, QString> &texts()
{
    // The keys are the Number constants converted to int. A text may hold no more than two "|"
    // markers, because make takes two arguments, and a "|" can't be used as ordinary punctuation
    // here since make would replace the first two it finds. A number listed twice would keep only
    // its later text.
    static const QHash<int, QString> table = {
        {InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument")},
        {DivisionByZero, QStringLiteral("Division by zero")},
        {TooFewParameters, QStringLiteral("Too few parameters. Expected |.")},
        {SyntaxInQueryExpression, QStringLiteral("Syntax error (missing operator) in query expression '|'.")},
        {SyntaxInExpression, QStringLiteral("Syntax error (missing operator) in expression.")},
        {CannotFindInput, QStringLiteral("The database engine cannot find the input table or query '|'. "
                                         "Make sure it exists and that its name is spelled correctly.")},
        {AmbiguousField, QStringLiteral("The specified field '|' could refer to more than one table "
                                        "listed in the FROM clause of your SQL statement.")},
        {UndefinedFunction, QStringLiteral("Undefined function '|' in expression.")},
        {CouldNotDelete, QStringLiteral("Could not delete from specified tables.")},
        {AggregateInWhere, QStringLiteral("Cannot have aggregate function in WHERE clause (|).")},
        {CircularReference, QStringLiteral("Circular reference caused by '|'.")},
        {UnknownInsertField, QStringLiteral("The INSERT INTO statement contains the following unknown field "
                                            "name: '|'. Make sure you have typed the name correctly, and try "
                                            "the operation again.")},
        {SpecifyDeleteTable, QStringLiteral("Specify the table containing the records you want to delete.")},
        {InvalidStatement, QStringLiteral("Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', "
                                          "'SELECT', or 'UPDATE'.")},
        {SyntaxInDelete, QStringLiteral("Syntax error in DELETE statement.")},
        {SyntaxInFrom, QStringLiteral("Syntax error in FROM clause.")},
        {SyntaxInGroupBy, QStringLiteral("Syntax error in GROUP BY clause.")},
        {SyntaxInHaving, QStringLiteral("Syntax error in HAVING clause.")},
        {SyntaxInInsert, QStringLiteral("Syntax error in INSERT INTO statement.")},
        {SyntaxInJoin, QStringLiteral("Syntax error in JOIN operation.")},
        {SyntaxInOrderBy, QStringLiteral("Syntax error in ORDER BY clause.")},
        {SyntaxInParameters, QStringLiteral("Syntax error in PARAMETER clause.")},
        {SelectSyntax, QStringLiteral("The SELECT statement includes a reserved word or an argument name "
                                      "that is misspelled or missing, or the punctuation is incorrect.")},
        {CharactersAfterEnd, QStringLiteral("Characters found after end of SQL statement.")},
        {SyntaxInUpdate, QStringLiteral("Syntax error in UPDATE statement.")},
        {SyntaxInWhere, QStringLiteral("Syntax error in WHERE clause.")},
        {NotUpdatable, QStringLiteral("Operation must use an updateable query.")},
        {FieldDefinedTwice, QStringLiteral("Cannot define field more than once.")},
        {CannotFindOutputTable, QStringLiteral("Could not find output table '|'.")},
        {TableExists, QStringLiteral("Table '|' already exists.")},
        {ItemNotFound, QStringLiteral("Item not found in this collection.")},
        {FieldInIndex, QStringLiteral("Cannot delete a field that is part of an index or is needed by the system.")},
        {SyntaxInConstraint, QStringLiteral("Syntax error in CONSTRAINT clause.")},
        {SyntaxInCreateTable, QStringLiteral("Syntax error in CREATE TABLE statement.")},
        {SyntaxInCreateIndex, QStringLiteral("Syntax error in CREATE INDEX statement.")},
        {SyntaxInFieldDefinition, QStringLiteral("Syntax error in field definition.")},
        {SyntaxInAlterTable, QStringLiteral("Syntax error in ALTER TABLE statement.")},
        {SyntaxInDrop, QStringLiteral("Syntax error in DROP TABLE or DROP INDEX.")},
        {NumericOverflow, QStringLiteral("Numeric field overflow.")},
        {CannotFindConstraint, QStringLiteral("Cannot find table or constraint.")},
        {IndexExists, QStringLiteral("Table '|' already has an index named '|'.")},
        {TableDoesNotExist, QStringLiteral("Table '|' does not exist.")},
        {FieldExists, QStringLiteral("Field '|' already exists in table '|'.")},
        {TypeMismatch, QStringLiteral("Data type mismatch in criteria expression.")},
        {SubqueryFields, QStringLiteral("You have written a subquery that can return more than one field "
                                        "without using the EXISTS reserved word in the main query's FROM "
                                        "clause. Revise the SELECT statement of the subquery to request "
                                        "only one field.")},
        {PrimaryKeyExists, QStringLiteral("Primary key already exists.")},
        {RelatedRecordRequired, QStringLiteral("You cannot add or change a record because a related record "
                                               "is required in table '|'.")},
        {NullInIndex, QStringLiteral("Index or primary key cannot contain a Null value.")},
    };
    return table;
}

} // namespace

// Works on its own copy of the text, so the table keeps its markers. For IndexExists with "Orders"
// and "ByDate" the result reads: Table 'Orders' already has an index named 'ByDate'. An argument
// left out is empty, so its marker vanishes, and an argument without a marker is ignored.
DbError make(int number, const QString &a, const QString &b)
{
    // A number that is not in the table gives an empty text. No marker is found in it, and the
    // error goes out with its number and an empty description.
    QString text = texts().value(number);
    const int first = int(text.indexOf(u'|'));
    if (first >= 0) {
        text.replace(first, 1, a);
        // The search resumes behind the inserted argument. A name that itself contains "|" is
        // therefore kept as written, and the second argument still lands on the table's own
        // marker.
        const int second = int(text.indexOf(u'|', first + a.size()));
        if (second >= 0)
            text.replace(second, 1, b);
    }
    return DbError{number, text};
}

// No arguments are passed on to make, so a "|" in the chosen text is replaced by nothing; numbers
// whose text needs no name fit best here. DivisionByZero gives "bx11: Division by zero". The
// description is encoded as UTF-8.
QByteArray functionErrorText(int number)
{
    return "bx" + QByteArray::number(number) + ": " + make(number).description.toUtf8();
}

} // namespace bx::sql::errors
