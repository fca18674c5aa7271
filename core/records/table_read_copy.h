#pragma once
// This computer's copy of a table the other computer wrote, kept in its per-user data folder, so
// that a table read again comes from the local disk, with only the records changed since read from
// the medium (records/table_changes.h): a slow drive takes seconds for each large table read whole.
//
// The copy never decides what the table holds. It is read only once it is brought to the count
// and CRC-32 that the table's check file vouches for, and kept only when the records read from it
// give them again; otherwise the table is read from the medium. A table without a check file (an
// older program's) is always read from the medium. Beside the copy a stamp names the state it
// holds; the stamp goes before the copy changes and comes back once its records were found to
// give that state, so a half stopped in between leaves a copy that is not used.
//
// A table the other computer's half left torn on the medium (killed while it changed records in
// place, before it wrote the new check file) is read as the state the check file still vouches for
// when the copy reaches that state without the torn records: the table as it stood just before that
// half began to write, which a kill one moment earlier leaves on the medium too. Where the copy
// cannot reach it, the torn table is read whole and found damaged, as without a copy.

#include "records/table_changes.h"

#include <optional>
#include <string>

namespace tarvela {

class TableReadCopy {
public:
    // The copy of the table at `tablePath`; none when this user has no data folder.
    explicit TableReadCopy(std::string tablePath);

    bool available() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

    // The state the table's check file vouches for; nullopt without a check file of ours.
    std::optional<TableState> tableState() const;

    // Brings the copy to `now`: nothing to do when its stamp names that state (Stamped), else the
    // records changed since are read from the table into it, the stamp gone until stamp() (Brought).
    // Unusable when the changes file does not lead there from the copy's state, or the copy cannot
    // be changed (the copy is then unstamped).
    enum class Reach { Unusable, Stamped, Brought };
    Reach bringUpTo(const TableState& now) const;
    // Makes the copy anew from the whole table; false when it cannot (nothing is left then).
    bool takeWhole() const;

    // Stamps the copy with the state its records were found to give.
    void stamp(const TableState& held) const;
    // Removes the copy and its stamp.
    void remove() const;

private:
    std::optional<TableState> stamped() const;
    bool unstamp() const;

    std::string table_;
    std::string path_;
    std::string stamp_;
};

} // namespace tarvela
