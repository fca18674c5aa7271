#pragma once
// Loads the table the other computer wrote through this computer's copy of it
// (records/table_read_copy.h): from the local disk, with only the records changed since the last
// run read from the medium, where the copy can be brought to what the table's check file vouches
// for; otherwise the table is read from the medium whole (and the copy made anew from that read).
// The list, the lines said and the TableLoad are those of CreateListOfFiles with its checksum.

#include "scan/packed_file_list.h"

#include <string>
#include <string_view>

namespace tarvela {

class RunHost;

// With `keepCopy` false (a dry run) the table is read from the medium and no copy is touched.
TableLoad loadOtherTable(PackedFileList& list, const std::string& table, std::string_view pathShab, RunHost* checked,
                         bool keepCopy);

} // namespace tarvela
