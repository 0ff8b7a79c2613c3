#pragma once

namespace bx::engine {

// Kinds of recordset, numbered as the original engine numbered them.
enum class RecordsetType {
    Table = 1,       // treated as a dynaset over the table
    Dynaset = 2,     // keyset: keys taken at open, rows read fresh by key
    Snapshot = 4,    // a copy, read-only
    ForwardOnly = 8, // a copy read forward once, read-only
};

// Option bits of statements and recordsets, as the original engine numbered them.
namespace option {
inline constexpr int ReadOnly = 4;
inline constexpr int AppendOnly = 8;
inline constexpr int Inconsistent = 16;
inline constexpr int Consistent = 32;   // without FailOnError: rows that cannot be changed are skipped
inline constexpr int FailOnError = 128; // a row that cannot be changed fails the statement, which changes nothing
inline constexpr int ForwardOnly = 256;
inline constexpr int SeeChanges = 512;
} // namespace option

// Edit modes of a recordset.
inline constexpr int EditNone = 0;
inline constexpr int EditInProgress = 1;
inline constexpr int EditAdd = 2;

} // namespace bx::engine
