#pragma once
#include "engine/sql/DbError.h"

#include <QString>

// The error numbers and texts of the original engine that the dialect raises.
namespace bx::sql::errors {

enum Number : int {
    InvalidProcedureCall = 5,         // a function given an argument it cannot use
    DivisionByZero = 11,
    TooFewParameters = 3061,          // a name that is neither a column nor a declared parameter
    SyntaxInQueryExpression = 3075,
    SyntaxInExpression = 3077,        // a criterion text
    CannotFindInput = 3078,           // unknown table or query in FROM
    AmbiguousField = 3079,
    UndefinedFunction = 3085,
    CouldNotDelete = 3086,
    AggregateInWhere = 3096,
    CircularReference = 3103,
    UnknownInsertField = 3127,
    SpecifyDeleteTable = 3128,
    InvalidStatement = 3129,
    SyntaxInDelete = 3130,
    SyntaxInFrom = 3131,
    SyntaxInGroupBy = 3132,
    SyntaxInHaving = 3133,
    SyntaxInInsert = 3134,
    SyntaxInJoin = 3135,
    SyntaxInOrderBy = 3138,
    SyntaxInParameters = 3139,
    SelectSyntax = 3141,
    CharactersAfterEnd = 3142,
    SyntaxInUpdate = 3144,
    SyntaxInWhere = 3145,
    NotUpdatable = 3073,
    FieldDefinedTwice = 3191,
    CannotFindOutputTable = 3192,
    TableExists = 3010,
    ItemNotFound = 3265,
    FieldInIndex = 3280,
    SyntaxInConstraint = 3289,
    SyntaxInCreateTable = 3290,
    SyntaxInCreateIndex = 3291,
    SyntaxInFieldDefinition = 3292,
    SyntaxInAlterTable = 3293,
    SyntaxInDrop = 3295,
    NumericOverflow = 3349,
    CannotFindConstraint = 3371,
    IndexExists = 3375,
    TableDoesNotExist = 3376,
    FieldExists = 3380,
    TypeMismatch = 3464,
    SubqueryFields = 3306,
    PrimaryKeyExists = 3283,
    RelatedRecordRequired = 3201,
    NullInIndex = 3058,
};

// The text of an error number, with each "|" replaced by the next argument.
DbError make(int number, const QString &a = {}, const QString &b = {});

inline DbError syntaxInExpression(const QString &expression)
{
    return make(SyntaxInQueryExpression, expression);
}

// A function called with too few or too many arguments (numbered as a syntax error).
inline DbError wrongArgumentCount(const QString &function)
{
    return DbError{SyntaxInQueryExpression,
                   QStringLiteral("Wrong number of arguments used with function in query expression '%1'.")
                       .arg(function)};
}

// Errors raised by the dialect's functions while a statement runs travel in
// SQLite's error text as "bx<number>: <text>"; this is that text.
QByteArray functionErrorText(int number);

} // namespace bx::sql::errors
