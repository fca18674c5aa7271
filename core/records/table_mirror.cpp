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

// The copies are named by the end of the table's path, "Task/<Id>/<table file>" on a drive (FNV-1a,
// 64 bits): the same drive mounted at another place, or under another letter, finds its copies.
// Another drive with the same profile shares them; its tables do not bear their stamps.
std::string nameOf(const std::string& tablePath) {
    std::size_t start = tablePath.size();
    for (int parts = 0; parts < 3 && start > 0; ++parts) {
        const std::size_t separator = tablePath.find_last_of("/\\", start - 1);
        if (separator == std::string::npos) {
            start = 0;
            break;
        }
        start = separator;
    }
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : std::string_view(tablePath).substr(start)) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

std::int64_t lengthOf(const std::string& path) {
    try {
        return platform::FileReader(path).size();
    } catch (const FileError&) {
        return -1;
    }
}

} // namespace

TableMirror::TableMirror(std::string tablePath) : table_(std::move(tablePath)) {
    const std::string folder = table_.empty() ? std::string() : platform::userDataFolder();
    if (folder.empty())
        return;
    path_ = folder + "tables/" + nameOf(table_) + ".dat";
    stamp_ = path_ + ".stamp";
}

// "SECONDS NANOSECONDS LENGTH" of the table now; empty when it cannot be read.
std::string TableMirror::tableStamp() const {
    const auto time = platform::lastWriteTime(table_);
    const std::int64_t length = lengthOf(table_);
    if (!time || length < 0)
        return {};
    return std::to_string(time->seconds) + " " + std::to_string(time->nanoseconds) + " " + std::to_string(length) +
           "\n";
}

bool TableMirror::standsFor(long long records) const {
    if (path_.empty() || platform::pathKindNoFollow(path_) != platform::PathKind::File)
        return false;
    const std::vector<unsigned char> stamped = readWholeFileOrNothing(stamp_, 4096);
    const std::string now = tableStamp();
    return !now.empty() && std::string(stamped.begin(), stamped.end()) == now &&
           lengthOf(path_) == records * static_cast<long long>(TNameAtribFile::kSize);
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
    const std::string now = tableStamp();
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
