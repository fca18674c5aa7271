#pragma once
// A pair's agreed state held compactly, as a receive keeps it beside both tables of a folder of a
// million files: the names and checksums in one block, 32 bytes of numbers per record. An
// AgreedState spends 80 bytes per record and a heap block per name longer than 15 bytes; this
// spends about half. Records are read as views (AgreedRecordView), or made whole one at a time
// where a step keeps one.

#include "records/agreed_state.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvela {

class PackedAgreedState {
public:
    // An empty state of no folders.
    PackedAgreedState() = default;
    // The records of `state`, in its order, with its folder texts, generation and zones.
    explicit PackedAgreedState(const AgreedState& state);

    // Reads the file as readAgreedState does (an empty state of the given folder texts where that
    // reads one); `end` (when given) gets where the file ends, when it holds a sound state of them.
    static PackedAgreedState read(const std::string& path, std::string_view workFolder, std::string_view homeFolder,
                                  std::optional<AgreedFileEnd>* end = nullptr);
    // The same from the file's bytes (as records/agreed_read_copy.h reads them).
    static PackedAgreedState read(ConstBytes file, std::string_view workFolder, std::string_view homeFolder,
                                  std::optional<AgreedFileEnd>* end = nullptr);

    // The folder texts, generation and zones; its own records are always empty.
    const AgreedState& head() const { return head_; }
    void setZone(Side side, std::string zone) { head_.setZone(side, std::move(zone)); }

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    // Whether a record is of a file (not only folders).
    bool listsAFile() const;

    // Record i; its texts are valid as long as this state is not changed.
    AgreedRecordView operator[](std::size_t i) const;
    std::string_view nameOf(std::size_t i) const;
    // Record i made whole (with a name of its own).
    AgreedRecord record(std::size_t i) const;

    // Adds a record after the others. A name longer than 65 535 bytes (never written by this
    // program) throws std::length_error; a checksum longer than 15 bytes is kept as unknown, as
    // AgreedRecord keeps it.
    void add(const AgreedRecordView& record);
    // Room for `records` records and `textBytes` bytes of names and checksums, taken at once.
    void reserve(std::size_t records, std::size_t textBytes);
    // Takes `side`'s time of every record again (a change of zone rules).
    void retimeAll(Side side, const std::function<double(double)>& retimed);

    // The whole state as an AgreedState, for a write of it whole.
    AgreedState unpacked() const;

private:
    struct Record {
        // bits 0..15 name size, 16..19 checksum size, 20..21 nature, 22..63 where the name starts in
        // texts_ (its checksum follows it)
        std::uint64_t place;
        std::int64_t size;
        double workTime;
        double homeTime;
    };
    static_assert(sizeof(Record) == 32);
    static constexpr int kChecksumShift = 16;
    static constexpr int kNatureShift = 20;
    static constexpr int kStartShift = 22;

    AgreedState head_;
    std::string texts_;
    std::vector<Record> records_;
};

} // namespace tarvela
