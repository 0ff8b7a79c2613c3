#pragma once
#include <QString>
#include <QtGlobal>

// Makes a new, empty file of the current schema at path (a file that does
// not exist yet): every table, key and index in one transaction, then the
// stored-query catalogue and the system row. The new file is closed again and
// Main_Database is left on the database that was open before. On failure the
// half-built file (and the side files this creation made) is removed. -1 / 0.
qint16 DB_Create_Database(const QString &path);

// Creates the invoice and work tables on Main_Database inside the caller's
// transaction, passing over a table that exists (3010). Empty when all went
// well, else the label of the statement that failed (already reported).
QString DB_Create_Invoice_Tables();
