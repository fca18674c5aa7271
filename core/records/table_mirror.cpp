#include "records/table_mirror.h"

#include "base/errors.h"
#include "base/messages.h"
#include "platform/atomic_file.h"
#include "platform/file_reader.h"
#include "platform/file_system.h"
#include "platform/user_folders.h"
#include "records/byte_stream.h"
#include "records/table_record.h"

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace tarvela {
namespace {

std::int64_t lengthOf(const std::string& path) {
    try {
        return platform::FileReader(path).size();
    } catch (const FileError&) {
        return -1;
    }
}

} // namespace

// The copies are named by the end of the table's path, "Task/<Id>/<table file>" on a drive: the same
// drive mounted at another place, or under another letter, finds its copies. Another drive with the
// same profile shares them; its tables do not bear their stamps.
std::string localTableCopyName(const std::string& tablePath) {
    std::size_t start = tablePath.size();
    for (int parts = 0; parts < 3 && start != std::string::npos && start > 0; ++parts)
        start = tablePath.find_last_of("/\\", start - 1);
    const std::string_view end = std::string_view(tablePath).substr(start == std::string::npos ? 0 : start);
    char text[9];
    std::snprintf(
        text, sizeof text, "%08x",
        static_cast<unsigned>(fnv1a32(ConstBytes(reinterpret_cast<const unsigned char*>(end.data()), end.size()))));
    return text;
}

TableMirror::TableMirror(std::string tablePath) : table_(std::move(tablePath)) {
    const std::string folder = table_.empty() ? std::string() : platform::userDataFolder();
    if (folder.empty())
        return;
    path_ = folder + "tables/" + localTableCopyName(table_) + ".dat";
    stamp_ = path_ + ".stamp";
}

// "SECONDS NANOSECONDS LENGTH" of the table now, of `length` bytes; empty when it cannot be read.
std::string TableMirror::tableStamp(std::int64_t length) const {
    const auto time = platform::lastWriteTime(table_);
    if (!time || length < 0)
        return {};
    return std::to_string(time->seconds) + " " + std::to_string(time->nanoseconds) + " " + std::to_string(length) +
           "\n";
}

bool TableMirror::standsFor(std::int64_t records, std::int64_t tableLength) const {
    if (path_.empty())
        return false;
    const std::vector<unsigned char> stamped = readWholeFileOrNothing(stamp_, 4096);
    const std::string now = tableStamp(tableLength);
    return !now.empty() && std::string(stamped.begin(), stamped.end()) == now &&
           lengthOf(path_) == records * static_cast<std::int64_t>(TNameAtribFile::kSize);
}

bool TableMirror::unstamp() const {
    if (path_.empty())
        return false;
    platform::removeFile(stamp_);
    return !platform::fileExists(stamp_);
}

void TableMirror::stamp() const {
    if (path_.empty())
        return;
    const std::string now = tableStamp(lengthOf(table_));
    try {
        if (now.empty())
            throw FileError(msg::kCannotReadFile, table_, 0);
        platform::writeFileAtomically(stamp_, now.data(), now.size());
    } catch (const FileError&) {
        remove();
    }
}

void TableMirror::remove() const {
    if (path_.empty())
        return;
    platform::removeFile(stamp_);
    platform::removeFile(path_);
}

} // namespace tarvela
