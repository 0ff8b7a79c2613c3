#pragma once
#include <QtGlobal>
#include <cstddef>
#include <span>

// The stored-query catalogue that every database carries: 94 named statements
// of the engine's dialect, written into the open database by DB_Create_Queries.
namespace bx::database {

// One stored query: its name and its statement exactly as stored.
struct StoredQueryText
{
    const char *name;
    const char *text;
};

inline constexpr std::size_t kInvoicingQueryCount = 55;
inline constexpr std::size_t kRecordQueryCount = 39;
inline constexpr std::size_t kCatalogueSize = kInvoicingQueryCount + kRecordQueryCount;

// All 94 in the order of creation: the invoicing queries, then the rest.
std::span<const StoredQueryText> storedQueryCatalogue();
// The 55 that DB_Create_Invoicing_Queries writes.
std::span<const StoredQueryText> invoicingQueries();
// The 39 that DB_Create_Queries writes itself, after the invoicing ones.
std::span<const StoredQueryText> recordQueries();

} // namespace bx::database

// Writes the whole catalogue into Main_Database: the invoicing queries first,
// then the rest. Each definition is deleted and created again; a failure is
// reported and the next query still written. True (-1) when every step
// succeeded, else False (0).
qint16 DB_Create_Queries();

// Writes the 55 invoicing queries into Main_Database in the same way; True
// (-1) when all of them were written, else False (0).
qint16 DB_Create_Invoicing_Queries();
