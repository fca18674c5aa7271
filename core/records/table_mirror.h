#pragma once
// This computer's own copy of a table it wrote on the medium, kept in its per-user data folder. A
// table update compares the new records with the copy instead of reading the table back from the
// medium: a slow drive reads each byte of a large table in seconds, the local disk in a blink.
//
// The copy never decides what the table holds. A record found equal to the copy's is the new
// record either way, and the table on the medium is changed in place only when the whole copy
// gives the count and checksum that the table's check file vouches for; otherwise it is written
// whole. The copy stands for the table only while the table is as this computer left it: beside
// the copy, a stamp holds the table's last-write time and length from when the copy was made. The
// stamp goes before the table is touched and comes back once the table, its check file and the
// copy are written, so a half stopped in between, a table changed by anything else, or another
// drive's table leaves the copy unused, and the update compares with the medium itself (a table
// torn or changed on the medium is then found, as without a copy).

#include <cstdint>
#include <string>

namespace tarvela {

// The name (without folder and extension) of this computer's copies of the table at `tablePath`,
// in the "tables" folder of its per-user data folder.
std::string localTableCopyName(const std::string& tablePath);

class TableMirror {
public:
    // The copy for the table file at `tablePath`; none when this user has no data folder or the
    // path is empty.
    explicit TableMirror(std::string tablePath);

    bool available() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

    // Whether the copy stands for the table, which its check file says holds `records` records and
    // which is `tableLength` bytes long now: the copy is of that many records and its stamp matches
    // the table as it is now.
    bool standsFor(std::int64_t records, std::int64_t tableLength) const;

    // Takes the stamp away before the table changes; false when it could not be taken away.
    bool unstamp() const;
    // Stamps the copy with the table as it is now, once the copy holds its records.
    void stamp() const;
    // Removes the copy and its stamp.
    void remove() const;

private:
    std::string tableStamp(std::int64_t length) const;

    std::string table_;
    std::string path_;
    std::string stamp_;
};

} // namespace tarvela
