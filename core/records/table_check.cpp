/*
 * Writes and reads a table's check file, the text beside the table that vouches for its record
 * count and CRC-32 and also carries its unreadable folders, zone and masks. writeTableCheck puts
 * the lines in a fixed order and writes them in one piece. readTableCheck reads the file back
 * under a size limit, and parse() accepts it only as a whole: the right first line, every line
 * known and well formed, and records and crc32 present once each. Folder and mask texts are
 * escaped so that no value can break its line.
 */
#include "records/table_check.h"

#include "base/errors.h"
#include "platform/atomic_file.h"
#include "platform/file_reader.h"
#include "platform/file_system.h"
#include "records/table_changes.h"

#include <charconv>
#include <string_view>

namespace tarvela {
namespace {

constexpr std::string_view kFirstLine = "tarvela table check 1";
constexpr std::string_view kRecords = "records ";
constexpr std::string_view kCrc = "crc32 ";
constexpr std::string_view kUnreadable = "unreadable\t";
constexpr std::string_view kZone = "zone ";
constexpr std::string_view kMasks = "masks ";
constexpr std::string_view kMask = "mask\t";
// A check file is a few lines; anything much larger is not one of ours.
constexpr std::int64_t kMaxCheckSize = std::int64_t{16} << 20;

// A backslash becomes "\\", LF becomes "\n" and CR becomes "\r", so a value never ends its line
// early; a folder "a\b" is written as "a\\b".
std::string escaped(std::string_view s) {
    std::string out;
    for (const char c : s) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out;
}

// Returns false on a lone backslash at the end or on any escape other than those three, and
// parse() then rejects the whole file.
bool unescaped(std::string_view s, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i == s.size()) return false;
        if (s[i] == '\\') {
            out += '\\';
        } else if (s[i] == 'n') {
            out += '\n';
        } else if (s[i] == 'r') {
            out += '\r';
        } else {
            return false;
        }
    }
    return true;
}

// Only text that is a number to its last character passes: "", "12x" and " 12" all fail. A leading
// minus passes for signed types, which is why the callers check for negative values.
template <typename T>
bool parseNumber(std::string_view text, T& value, int base) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return ec == std::errc() && end == text.data() + text.size();
}

// Lines after the first may come in any order, and an unknown line rejects the file. The mask
// lines must follow their "masks N" line: "masks 2" with one mask line fails at the end, and with
// three it fails at the third.
bool parse(std::string_view text, TableCheck& out) {
    out = {};
    bool haveRecords = false;
    bool haveCrc = false;
    std::int64_t masksAnnounced = 0;
    bool first = true;
    while (!text.empty()) {
        const auto lf = text.find('\n');
        // A file cut short, whose last line has no LF, is rejected. An empty text skips the loop
        // and fails at the end for want of records and crc32.
        if (lf == std::string_view::npos) return false; // every line ends with LF
        const std::string_view line = text.substr(0, lf);
        text.remove_prefix(lf + 1);
        if (first) {
            if (line != kFirstLine) return false;
            first = false;
        } else if (line.starts_with(kRecords)) {
            if (haveRecords || !parseNumber(line.substr(kRecords.size()), out.records, 10) || out.records < 0)
                return false;
            haveRecords = true;
        } else if (line.starts_with(kCrc)) {
            const std::string_view hex = line.substr(kCrc.size());
            if (haveCrc || hex.size() != 8 || !parseNumber(hex, out.crc32, 16)) return false;
            haveCrc = true;
        } else if (line.starts_with(kUnreadable)) {
            std::string folder;
            if (!unescaped(line.substr(kUnreadable.size()), folder)) return false;
            out.unreadableFolders.push_back(std::move(folder));
        } else if (line.starts_with(kZone)) {
            if (!out.zone.empty()) return false;
            out.zone = line.substr(kZone.size());
        } else if (line.starts_with(kMasks)) {
            if (out.masks || !parseNumber(line.substr(kMasks.size()), masksAnnounced, 10) || masksAnnounced < 0)
                return false;
            out.masks.emplace();
        } else if (line.starts_with(kMask)) {
            std::string mask;
            if (!out.masks || static_cast<std::int64_t>(out.masks->size()) >= masksAnnounced ||
                !unescaped(line.substr(kMask.size()), mask))
                return false;
            out.masks->push_back(std::move(mask));
        } else {
            return false;
        }
    }
    if (out.masks && static_cast<std::int64_t>(out.masks->size()) != masksAnnounced) return false;
    return haveRecords && haveCrc;
}

} // namespace

// "WTabFile_1.dat" gives "WTabFile_1.chk". A path that does not end in ".dat" keeps its whole
// name, so "x.tmp" gives "x.tmp.chk".
std::string tableCheckPath(const std::string& tablePath) {
    std::string path = tablePath;
    if (path.ends_with(".dat")) path.resize(path.size() - 4);
    return path + ".chk";
}

void writeTableCheck(const std::string& tablePath, const TableCheck& check) {
    std::string text(kFirstLine);
    text += '\n';
    text += kRecords;
    text += std::to_string(check.records);
    text += '\n';
    char hex[9];
    // to_chars writes lower-case hex without leading zeros; they are added in front to make the
    // eight digits parse() demands, so 0x1a2b becomes "00001a2b".
    const auto end = std::to_chars(hex, hex + 8, check.crc32, 16).ptr;
    text += kCrc;
    text.append(static_cast<std::size_t>(8 - (end - hex)), '0');
    text.append(hex, end);
    text += '\n';
    for (const std::string& folder : check.unreadableFolders) {
        text += kUnreadable;
        text += escaped(folder);
        text += '\n';
    }
    if (!check.zone.empty()) {
        text += kZone;
        // The zone is not escaped, and parse() takes the rest of its line as it stands.
        text += check.zone;
        text += '\n';
    }
    if (check.masks) {
        text += kMasks;
        text += std::to_string(check.masks->size());
        text += '\n';
        for (const std::string& mask : *check.masks) {
            text += kMask;
            text += escaped(mask);
            text += '\n';
        }
    }
    platform::writeFileAtomically(tableCheckPath(tablePath), text.data(), text.size());
}

TableCheckState readTableCheck(const std::string& tablePath, TableCheck& out) {
    const std::string path = tableCheckPath(tablePath);
    // The path is not followed: a link or folder there counts as Damaged.
    const platform::PathKind kind = platform::pathKindNoFollow(path);
    if (kind == platform::PathKind::Missing) return TableCheckState::Missing;
    if (kind != platform::PathKind::File) return TableCheckState::Damaged;
    try {
        platform::FileReader reader(path);
        if (reader.size() > kMaxCheckSize) return TableCheckState::Damaged;
        std::string text(static_cast<std::size_t>(reader.size()), '\0');
        // A read that returns fewer bytes than were measured leaves a shorter text for parse() to
        // judge.
        text.resize(reader.read(text.data(), text.size()));
        return parse(text, out) ? TableCheckState::Read : TableCheckState::Damaged;
    } catch (const FileError&) {
        return TableCheckState::Damaged;
    }
}

void removeTableFile(const std::string& tablePath) {
    platform::removeFile(tablePath);
    platform::removeFile(tableCheckPath(tablePath));
    removeTableChanges(tablePath);
}

} // namespace tarvela
