#pragma once
// The changes file of a table: which records the last updates written in place rewrote, so that a
// reader holding a copy of the table as it was (records/table_read_copy.h) reads only those from a
// slow drive instead of the whole table again.
//
// The file never decides what the table holds. A reader patches its copy with the records named
// here, read from the table itself, and uses the result only when it gives the count and CRC-32 that
// the table's check file vouches for; a file that is missing, damaged, stale or lying only costs a
// whole read of the table.
//
// Name: the table's name with ".chg" for ".dat" (PathTask/WTabFile_1.chg beside WTabFile_1.dat).
// Format: UTF-8 text, lines ending with LF:
//
//   tarvela table changes 1
//   step <from records> <from crc32> <to records> <to crc32> <count> <index>...
//
// One step per update in place, oldest first, each starting where the one before ended. A step's
// state is the count of 312-byte records and the CRC-32 (8 lower-case hex digits) of the table;
// its indexes (decimal, ascending) are the records the update wrote, those it added included. A
// table written whole has no changes file: every record may have changed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvela {

// A table as its check file names it.
struct TableState {
    std::int64_t records = 0;
    std::uint32_t crc32 = 0;
    friend bool operator==(const TableState&, const TableState&) = default;
};

struct TableChangeStep {
    TableState from;
    TableState to;
    std::vector<std::int64_t> rewritten; // ascending
    friend bool operator==(const TableChangeStep&, const TableChangeStep&) = default;
};

// The changes file of the table at tablePath.
std::string tableChangesPath(const std::string& tablePath);

// The steps of the table's changes file; none when it is missing or is not one of ours.
std::vector<TableChangeStep> readTableChanges(const std::string& tablePath);

// Adds an update written in place to the table's changes file: after the steps there when the last
// of them ends where this one starts, else as the only step. The oldest steps go once the file
// would name more records than are worth reading one by one. A file that cannot be written is
// removed: readers then read the table whole.
void recordTableChange(const std::string& tablePath, const TableChangeStep& step);

// Removes the table's changes file (a table written whole); a failure is ignored.
void removeTableChanges(const std::string& tablePath);

// The records, ascending, that a reader holding the table in state `held` reads to have it in
// state `now`, by the steps; nullopt when the steps do not lead from one to the other.
std::optional<std::vector<std::int64_t>> recordsChangedBetween(const std::vector<TableChangeStep>& steps,
                                                               const TableState& held, const TableState& now);

} // namespace tarvela
