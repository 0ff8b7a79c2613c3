#pragma once
#include "engine/sql/Ast.h"
#include "engine/sql/Translator.h"

#include <QString>

namespace bx::sql {

// The declared type that a column of the engine's type is stored with: it
// gives SQLite the right affinity and lets readTable() read type and size back.
QString declaredType(DataType type, int size);
DataType typeFromDeclared(const QString &declared, int *size);

// CREATE TABLE, CREATE INDEX, ALTER TABLE, DROP TABLE, DROP INDEX.
Translation translateDataDefinition(const ast::Statement &statement, const Catalog &catalog);

} // namespace bx::sql
