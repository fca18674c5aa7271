#include "scan/other_table_load.h"

#include "base/errors.h"
#include "base/run_host.h"
#include "records/table_read_copy.h"

#include <utility>

namespace tarvela {
namespace {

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
    if (const TableReadCopy::Reach reach = copy.bringUpTo(*now); reach != TableReadCopy::Reach::Unusable) {
        try {
            HeldEchoes held;
            PackedFileList fromCopy;
            const TableLoad load =
                CreateListOfFilesFromCopy(fromCopy, copy.path(), table, pathShab, checked != nullptr ? &held : nullptr);
            if (gives(load, *now)) {
                // A copy read again unchanged keeps its stamp: writing it again would cost a flush.
                if (reach == TableReadCopy::Reach::Brought)
                    copy.stamp(*now);
                // The lines of a load found wrong are dropped: the table's own come from the medium.
                if (checked != nullptr)
                    held.replayOn(*checked);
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
