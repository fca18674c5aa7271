#include "scan/other_table_load.h"

#include "base/errors.h"
#include "base/run_host.h"
#include "records/table_read_copy.h"

#include <utility>
#include <vector>

namespace tarvela {
namespace {

// Holds what a load from the copy says until the load is known to stand for the table: a copy
// found wrong is read no further and the table's own lines come from its load from the medium.
class HeldEchoes : public QuietRunHost {
public:
    void echo(std::string_view text, std::uint32_t color) override { lines_.emplace_back(text, color); }
    void replay(RunHost& host) const {
        for (const auto& [text, color] : lines_)
            host.echo(text, color);
    }

private:
    std::vector<std::pair<std::string, std::uint32_t>> lines_;
};

bool gives(const TableLoad& load, const TableState& state) {
    return load.wholeRecords && load.records == state.records && load.crc32 == state.crc32;
}

} // namespace

TableLoad loadOtherTable(PackedFileList& list, const std::string& table, std::string_view pathShab, RunHost* checked,
                         bool keepCopy) {
    const TableReadCopy copy(keepCopy ? table : std::string());
    const auto now = copy.available() ? copy.tableState() : std::nullopt;
    if (!now) {
        copy.remove();
        return CreateListOfFiles(list, table, pathShab, checked, true);
    }
    if (copy.bringUpTo(*now)) {
        try {
            HeldEchoes held;
            PackedFileList fromCopy;
            const TableLoad load =
                CreateListOfFilesFromCopy(fromCopy, copy.path(), table, pathShab, checked != nullptr ? &held : nullptr);
            if (gives(load, *now)) {
                copy.stamp(*now);
                if (checked != nullptr)
                    held.replay(*checked);
                list = std::move(fromCopy);
                return load;
            }
        } catch (const FileError&) {
        }
    }
    // The table read whole, through a fresh copy: what is loaded is what the medium holds (also a
    // table its check file does not vouch for, which its reader finds damaged as ever).
    if (copy.takeWhole()) {
        try {
            const TableLoad load = CreateListOfFilesFromCopy(list, copy.path(), table, pathShab, checked);
            if (gives(load, *now))
                copy.stamp(*now);
            else
                copy.remove();
            return load;
        } catch (const FileError&) {
            copy.remove();
            list = PackedFileList();
        }
    }
    return CreateListOfFiles(list, table, pathShab, checked, true);
}

} // namespace tarvela
