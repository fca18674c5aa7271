/*
 * Keeps an agreed state as one text block plus a 32-byte Record per entry, whose place word packs
 * the name length, checksum length, nature and the name's offset in texts_, with the checksum
 * bytes following the name. Records are only appended by add, so offsets never move; operator[]
 * and nameOf slice texts_ by decoding place, while record and unpacked copy the slices out.
 * Reading runs through visitAgreedState, so no record is added from a file that fails its checks.
 */
#include "records/packed_agreed_state.h"

#include "records/byte_stream.h"
#include "records/table_record.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace tarvela {

PackedAgreedState::PackedAgreedState(const AgreedState& state)
    : head_{state.workFolder, state.homeFolder, state.generation, {}, state.workZone, state.homeZone} {
    // Summing the text bytes first lets texts_ be allocated once.
    std::size_t text = 0;
    for (const AgreedRecord& r : state.records)
        text += r.name.size() + r.checksum.size();
    reserve(state.records.size(), text);
    for (const AgreedRecord& r : state.records)
        add(r);
}

PackedAgreedState PackedAgreedState::read(const std::string& path, std::string_view workFolder,
                                          std::string_view homeFolder, std::optional<AgreedFileEnd>* end) {
    const std::vector<unsigned char> bytes = readWholeFileOrNothing(path, kMaxAgreedStateBytes);
    return read(ConstBytes(bytes), workFolder, homeFolder, end);
}

PackedAgreedState PackedAgreedState::read(ConstBytes bytes, std::string_view workFolder, std::string_view homeFolder,
                                          std::optional<AgreedFileEnd>* end) {
    PackedAgreedState state;
    // The given folder texts and generation 0 remain when visitAgreedState rejects the file and
    // calls neither callback.
    state.head_ = AgreedState{std::string(workFolder), std::string(homeFolder), 0, {}};
    if (end != nullptr)
        *end = agreedFileEnd(bytes, workFolder, homeFolder);
    visitAgreedState(
        bytes, workFolder, homeFolder,
        [&](std::uint64_t generation, std::uint32_t count) {
            state.head_.generation = generation;
            // The texts take less than the file: one block, never grown (the room left over is
            // never touched, so it takes no memory).
            state.reserve(count, bytes.size());
        },
        [&](const AgreedRecordView& v) { state.add(v); });
    // Zones are taken from the header only when a record was read; a state with no records keeps
    // empty zones.
    if (!state.empty())
        std::tie(state.head_.workZone, state.head_.homeZone) = agreedStateZones(bytes);
    return state;
}

bool PackedAgreedState::listsAFile() const {
    return std::any_of(records_.begin(), records_.end(), [](const Record& r) {
        return ((r.place >> kNatureShift) & 3) == kNatureFile;
    });
}

std::string_view PackedAgreedState::nameOf(std::size_t i) const {
    const std::uint64_t place = records_[i].place;
    return std::string_view(texts_).substr(place >> kStartShift, place & 0xFFFF);
}

AgreedRecordView PackedAgreedState::operator[](std::size_t i) const {
    const Record& r = records_[i];
    AgreedRecordView v;
    v.nature = static_cast<std::uint8_t>((r.place >> kNatureShift) & 3);
    v.size = r.size;
    v.workTime = r.workTime;
    v.homeTime = r.homeTime;
    v.name = nameOf(i);
    // The checksum starts where the name ends; its 4-bit length field allows at most 15 bytes,
    // AgreedChecksum's capacity.
    v.checksum = std::string_view(texts_).substr((r.place >> kStartShift) + v.name.size(),
                                                 (r.place >> kChecksumShift) & 0xF);
    return v;
}

AgreedRecord PackedAgreedState::record(std::size_t i) const {
    const AgreedRecordView v = (*this)[i];
    return AgreedRecord{std::string(v.name), v.nature, v.size, v.workTime, v.homeTime, v.checksum};
}

void PackedAgreedState::add(const AgreedRecordView& r) {
    // The length fields in place have 16 bits for the name and 4 for the checksum, so a longer
    // name throws and a longer checksum is stored as empty, meaning unknown.
    if (r.name.size() > 0xFFFF)
        throw std::length_error("an agreed name longer than a file holds");
    const std::string_view checksum = r.checksum.size() <= AgreedChecksum::kCapacity ? r.checksum : std::string_view();
    // The start is texts_'s size before the appends below. Example: nature 1, an 8-byte checksum
    // and a 7-byte name added when texts_ holds 40 bytes give 40 << 22 | 1 << 20 | 8 << 16 | 7,
    // and nameOf then slices bytes 40 to 47.
    const std::uint64_t place = (std::uint64_t{texts_.size()} << kStartShift) |
                                (std::uint64_t{r.nature & 3u} << kNatureShift) |
                                (std::uint64_t{checksum.size()} << kChecksumShift) | r.name.size();
    records_.push_back({place, r.size, r.workTime, r.homeTime});
    texts_.append(r.name);
    texts_.append(checksum);
}

void PackedAgreedState::reserve(std::size_t records, std::size_t textBytes) {
    records_.reserve(records);
    texts_.reserve(textBytes);
}

void PackedAgreedState::retimeAll(Side side, const std::function<double(double)>& retimed) {
    for (Record& r : records_)
        (side == Side::Work ? r.workTime : r.homeTime) = retimed(side == Side::Work ? r.workTime : r.homeTime);
}

AgreedState PackedAgreedState::unpacked() const {
    // head_ holds no records, so the copy starts with an empty list.
    AgreedState state = head_;
    state.records.reserve(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i)
        state.records.push_back(record(i));
    return state;
}

} // namespace tarvela
