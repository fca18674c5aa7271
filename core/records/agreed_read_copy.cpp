#include "records/agreed_read_copy.h"

#include "base/errors.h"
#include "platform/atomic_file.h"
#include "platform/file_reader.h"
#include "platform/file_system.h"
#include "platform/user_folders.h"
#include "records/agreed_state.h"
#include "records/byte_stream.h"
#include "records/table_mirror.h"

#include <algorithm>
#include <array>
#include <optional>

namespace tarvela {
namespace {

// The head of the file compared with the copy's: the header (magic, version, generation, folder
// texts, zone rules, record count) and the first records, one page of the drive.
constexpr std::size_t kHeadCompared = 4096;
constexpr std::size_t kChecksum = 4;

std::string copyPathOf(const std::string& path) {
    const std::string folder = platform::userDataFolder();
    return folder.empty() ? std::string() : folder + "agreed/" + localTableCopyName(path) + ".dat";
}

// The file as the copy's whole part followed by what the medium holds from that part's checksum
// on; nothing where the copy is not sound or the medium's file does not begin as the copy does.
std::optional<std::vector<unsigned char>> throughCopy(const std::string& path, const std::string& copyPath) {
    platform::FileReader copy(copyPath);
    platform::FileReader medium(path);
    const std::int64_t whole = copy.size();
    const std::int64_t size = medium.size();
    if (whole <= static_cast<std::int64_t>(kChecksum) || whole > size ||
        static_cast<std::uint64_t>(size) > kMaxAgreedStateBytes)
        return std::nullopt;
    const std::size_t from = static_cast<std::size_t>(whole) - kChecksum;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    // Only sound whole parts are kept, so its checksum is the copy's own check.
    if (copy.read(bytes.data(), static_cast<std::size_t>(whole)) != static_cast<std::size_t>(whole) ||
        fnv1a32(ConstBytes(bytes).first(from)) != storedChecksum(ConstBytes(bytes).first(from + kChecksum)))
        return std::nullopt;
    std::array<unsigned char, kChecksum> sum{};
    std::copy_n(bytes.data() + from, kChecksum, sum.begin());
    // Seeking first: the system reads nothing ahead of the parts asked for.
    medium.seek(0);
    std::vector<unsigned char> head(std::min(from, kHeadCompared));
    if (medium.read(head.data(), head.size()) != head.size() || !std::equal(head.begin(), head.end(), bytes.begin()))
        return std::nullopt;
    medium.seek(static_cast<std::int64_t>(from));
    const std::size_t rest = bytes.size() - from;
    if (medium.read(bytes.data() + from, rest) != rest || !std::equal(sum.begin(), sum.end(), bytes.data() + from))
        return std::nullopt;
    return bytes;
}

void keepWholePart(const std::string& copyPath, ConstBytes whole) {
    try {
        platform::createFolders(copyPath.substr(0, copyPath.rfind('/')));
        platform::writeFileAtomically(copyPath, whole.data(), whole.size());
    } catch (const FileError&) {
        platform::removeFile(copyPath);
    }
}

} // namespace

std::vector<unsigned char> readAgreedFile(const std::string& path, bool keepCopy) {
    const std::string copyPath = keepCopy ? copyPathOf(path) : std::string();
    if (copyPath.empty() || !platform::fileExists(path))
        return readWholeFileOrNothing(path, kMaxAgreedStateBytes);
    try {
        if (auto bytes = throughCopy(path, copyPath))
            return std::move(*bytes);
    } catch (const FileError&) {
    }
    std::vector<unsigned char> bytes = readWholeFileOrNothing(path, kMaxAgreedStateBytes);
    if (const auto whole = agreedWholePartSize(bytes))
        keepWholePart(copyPath, ConstBytes(bytes).first(*whole));
    return bytes;
}

void keepAgreedWholePart(const std::string& path, ConstBytes whole) {
    if (const std::string copyPath = copyPathOf(path); !copyPath.empty())
        keepWholePart(copyPath, whole);
}

} // namespace tarvela
