/*
 * Keeps this computer's copy of a table in step with the medium, under a stamp naming the state
 * the copy holds. bringUpTo() compares that state with the one the check file vouches for and
 * reads only the records the changes file names. takeWhole() copies the whole table instead. Both
 * take the stamp away first and leave it away, and the caller stamps once the records are checked.
 */
#include "records/table_read_copy.h"

#include "base/errors.h"
#include "platform/atomic_file.h"
#include "platform/file_copy.h"
#include "platform/file_patch.h"
#include "platform/file_reader.h"
#include "platform/file_system.h"
#include "platform/user_folders.h"
#include "records/byte_stream.h"
#include "records/table_check.h"
#include "records/table_mirror.h"
#include "records/table_record.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

namespace tarvela {
namespace {

constexpr std::int64_t kRecord = TNameAtribFile::kSize;
// Records read from the table in one piece at most, and the gap between two changed records that
// is read with them rather than sought over (less than a page of the drive: it is read anyway).
constexpr std::int64_t kMaxRunRecords = 256;
constexpr std::int64_t kGapRecords = 8;

// For example, 3 records with CRC 0xab give "3 000000ab\n".
std::string stampText(const TableState& state) {
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(state.crc32));
    return std::to_string(state.records) + " " + crc + "\n";
}

} // namespace

TableReadCopy::TableReadCopy(std::string tablePath) : table_(std::move(tablePath)) {
    const std::string folder = table_.empty() ? std::string() : platform::userDataFolder();
    if (folder.empty())
        return;
    path_ = folder + "tables/" + localTableCopyName(table_) + ".read.dat";
    stamp_ = path_ + ".stamp";
}

std::optional<TableState> TableReadCopy::tableState() const {
    TableCheck check;
    if (readTableCheck(table_, check) != TableCheckState::Read)
        return std::nullopt;
    return TableState{check.records, check.crc32};
}

// The stamp must read back exactly as stampText() writes it, so "3 ab\n", "03 000000ab\n" and
// negative counts all give nullopt.
std::optional<TableState> TableReadCopy::stamped() const {
    const std::vector<unsigned char> bytes = readWholeFileOrNothing(stamp_, 64);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos || !text.ends_with('\n'))
        return std::nullopt;
    TableState state;
    const char* end = text.data() + text.size() - 1;
    const auto a = std::from_chars(text.data(), text.data() + space, state.records);
    const auto b = std::from_chars(text.data() + space + 1, end, state.crc32, 16);
    if (a.ec != std::errc() || a.ptr != text.data() + space || b.ec != std::errc() || b.ptr != end ||
        state.records < 0 || stampText(state) != text)
        return std::nullopt;
    return state;
}

bool TableReadCopy::unstamp() const {
    platform::removeFile(stamp_);
    return !platform::fileExists(stamp_);
}

TableReadCopy::Reach TableReadCopy::bringUpTo(const TableState& now) const {
    if (path_.empty())
        return Reach::Unusable;
    const auto held = stamped();
    // A stamp of 10 records needs a copy of exactly 3120 bytes; any other size means the copy is
    // not used.
    if (!held || platform::querySize(path_, false).size != held->records * kRecord)
        return Reach::Unusable;
    if (*held == now)
        return Reach::Stamped;
    const auto records = recordsChangedBetween(readTableChanges(table_), *held, now);
    // The stamp goes before any record is written, so a stop partway through leaves a copy that
    // later calls find Unusable.
    if (!records || !unstamp())
        return Reach::Unusable;
    try {
        platform::FileReader from(table_);
        if (from.size() != now.records * kRecord)
            return Reach::Unusable;
        platform::FilePatch to(path_);
        // Shrinking cuts records off the end. Growing leaves room that the changed records fill,
        // since those include the added ones.
        if (held->records != now.records)
            to.resize(now.records * kRecord);
        std::vector<unsigned char> buffer;
        for (std::size_t i = 0; i < records->size();) {
            // One read for records close to each other.
            const std::int64_t first = (*records)[i];
            std::int64_t last = first;
            std::size_t j = i + 1;
            // For changed records 5, 9 and 20, record 9 joins the run (gap 4) but 20 starts a new
            // one (gap 11). Records 5 to 9 are then read as one piece of 1560 bytes, and record 20
            // alone.
            while (j < records->size() && (*records)[j] - last <= kGapRecords && (*records)[j] - first < kMaxRunRecords)
                last = (*records)[j++];
            buffer.resize(static_cast<std::size_t>((last - first + 1) * kRecord));
            from.seek(first * kRecord);
            // A table shorter than it was measured leaves the copy unstamped.
            if (from.read(buffer.data(), buffer.size()) != buffer.size())
                return Reach::Unusable;
            to.writeAt(first * kRecord, buffer.data(), buffer.size());
            i = j;
        }
        to.commit();
        return Reach::Brought;
    } catch (const FileError&) {
        return Reach::Unusable;
    }
}

// The copy is left unstamped here; the caller checks its records and then calls stamp().
bool TableReadCopy::takeWhole() const {
    if (path_.empty() || !unstamp())
        return false;
    try {
        platform::createFolders(path_.substr(0, path_.rfind('/')));
        platform::FileReader from(table_);
        platform::AtomicFileWriter to(path_);
        std::vector<unsigned char> buffer(std::size_t{1} << 20);
        while (const std::size_t got = from.read(buffer.data(), buffer.size()))
            to.write(buffer.data(), got);
        to.commit();
        return true;
    } catch (const FileError&) {
        remove();
        return false;
    }
}

// If the stamp cannot be written, the copy is removed along with it.
void TableReadCopy::stamp(const TableState& held) const {
    if (path_.empty())
        return;
    const std::string text = stampText(held);
    try {
        platform::writeFileAtomically(stamp_, text.data(), text.size());
    } catch (const FileError&) {
        remove();
    }
}

void TableReadCopy::remove() const {
    if (path_.empty())
        return;
    platform::removeFile(stamp_);
    platform::removeFile(path_);
}

} // namespace tarvela
