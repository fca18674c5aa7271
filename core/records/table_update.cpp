#include "records/table_update.h"

#include "base/errors.h"
#include "base/messages.h"
#include "platform/file_patch.h"
#include "platform/file_system.h"
#include "records/crc32.h"
#include "records/table_record.h"
#include "records/table_changes.h"
#include "records/table_check.h"
#include "records/zone_rules.h"

#include <algorithm>

namespace tarvela {
namespace {

constexpr std::size_t kRecord = TNameAtribFile::kSize;
// Old records read at a time (about 80 KB).
constexpr std::int64_t kChunkRecords = 256;
// Changed records kept to be written in place: 4 MB, some 13 000 records. Past that (a folder
// renamed near the top of the scan shifts every record after it) the table is written whole.
constexpr std::size_t kMaxChangedBytes = std::size_t{4} << 20;

} // namespace

TableUpdate::TableUpdate(std::string path, KnownRecords known, std::int64_t knownCount, LocalCopy localCopy)
    : path_(std::move(path)), mirror_(localCopy == LocalCopy::Keep ? path_ : std::string()), oldPath_(path_) {
    if (platform::pathKindNoFollow(path_) == platform::PathKind::File &&
        readTableCheck(path_, oldCheck_) == TableCheckState::Read) {
        try {
            old_.emplace(path_);
        } catch (const FileError&) {
            old_.reset();
        }
        if (old_ && old_->size() != oldCheck_.records * static_cast<std::int64_t>(kRecord)) old_.reset();
    }
    mirrorIsOld_ = old_ && mirror_.standsFor(oldCheck_.records, old_->size());
    if (mirrorIsOld_ && !known) {
        // The table on the medium is only measured: its records are compared with the copy's (a
        // copy that cannot be opened leaves none to compare with: the table is written whole).
        old_.reset();
        try {
            old_.emplace(mirror_.path());
            oldPath_ = mirror_.path();
        } catch (const FileError&) {
            mirrorIsOld_ = false;
        }
    }
    if (!mirrorIsOld_) startMirrorCopy();
    if (!old_) {
        whole_.emplace(path_);
        return;
    }
    if (known && knownCount == oldCheck_.records) {
        known_ = std::move(known);
        old_.reset(); // the records are compared with the known ones; the file is only measured
    }
}

bool TableUpdate::loadOldRecord(std::int64_t index) {
    if (index < oldChunkStart_ + static_cast<std::int64_t>(oldChunk_.size() / kRecord)) return true;
    if (index >= oldCheck_.records || index != oldLoaded_) return false;
    const std::int64_t records = std::min(kChunkRecords, oldCheck_.records - oldLoaded_);
    oldChunk_.resize(static_cast<std::size_t>(records) * kRecord);
    std::size_t got = oldChunk_.size();
    if (known_) {
        for (std::int64_t i = 0; i < records; ++i)
            known_(oldLoaded_ + i, oldChunk_.data() + static_cast<std::size_t>(i) * kRecord);
    } else {
        got = old_->read(oldChunk_.data(), oldChunk_.size());
    }
    oldCrc_ = crc32Update(oldCrc_, oldChunk_.data(), got);
    oldChunkStart_ = oldLoaded_;
    oldLoaded_ += static_cast<std::int64_t>(got / kRecord);
    // The file shrank since it was measured: it is not the table its check file describes.
    if (got != oldChunk_.size()) {
        oldChunk_.clear();
        return false;
    }
    return true;
}

ConstBytes TableUpdate::previous() {
    if (whole_ || !loadOldRecord(count_)) return {};
    return ConstBytes(oldChunk_).subspan(static_cast<std::size_t>(count_ - oldChunkStart_) * kRecord, kRecord);
}

bool TableUpdate::startMirrorCopy() {
    if (!mirror_.available()) return false;
    try {
        platform::createFolders(mirror_.path().substr(0, mirror_.path().rfind('/')));
        mirrorOut_.emplace(mirror_.path());
    } catch (const FileError&) {
        mirrorOut_.reset(); // the copy is a convenience: the table is written without it
    }
    return mirrorOut_.has_value();
}

void TableUpdate::writeToMirrorCopy(const unsigned char* record) {
    if (!mirrorOut_) return;
    try {
        mirrorOut_->write(record, kRecord);
    } catch (const FileError&) {
        mirrorOut_.reset();
    }
}

// Once the table and its check file are written: the copy made to stand for the table again.
void TableUpdate::finishMirror(bool tableChanged) {
    bool copyWritten = false;
    try {
        if (mirrorOut_) {
            mirrorOut_->commit();
            copyWritten = true;
        } else if (mirrorIsOld_ && tableChanged) {
            platform::FilePatch patch(mirror_.path());
            patch.resize(count_ * static_cast<std::int64_t>(kRecord));
            for (std::size_t i = 0; i < changedAt_.size(); ++i)
                patch.writeAt(changedAt_[i] * static_cast<std::int64_t>(kRecord), changedBytes_.data() + i * kRecord,
                              kRecord);
            patch.commit();
            copyWritten = true;
        }
    } catch (const FileError&) {
        mirror_.remove();
        copyWritten = false;
    }
    mirrorOut_.reset();
    if (copyWritten) mirror_.stamp();
}

void TableUpdate::append(ConstBytes record) {
    crc_ = crc32Update(crc_, record.data(), kRecord);
    writeToMirrorCopy(record.data());
    if (whole_) {
        whole_->write(record.data(), kRecord);
        ++count_;
        return;
    }
    const ConstBytes old = previous();
    if (old.empty() || !std::equal(old.begin(), old.end(), record.begin())) {
        changedAt_.push_back(count_);
        changedBytes_.insert(changedBytes_.end(), record.begin(), record.begin() + kRecord);
    }
    ++count_;
    if (changedBytes_.size() > kMaxChangedBytes) writeWhole();
}

bool TableUpdate::readRestOfOld() {
    while (oldLoaded_ < oldCheck_.records) {
        if (!loadOldRecord(oldLoaded_)) return false;
    }
    return oldCrc_ == oldCheck_.crc32;
}

// From comparing to writing whole: the records appended so far are the old ones where they did not
// differ, read again from the start of the old table.
void TableUpdate::writeWhole() {
    whole_.emplace(path_);
    old_.reset();
    oldChunk_.clear();
    std::optional<platform::FileReader> again;
    if (count_ > static_cast<std::int64_t>(changedAt_.size()) && !known_) again.emplace(oldPath_);
    // A copy that stood for the old table is written whole too, from the records so far.
    const bool copyAgain = mirrorIsOld_ && startMirrorCopy();
    mirrorIsOld_ = false;
    // With known records, an unchanged record is the known one (whatever the file holds).
    std::vector<unsigned char> knownRecord(known_ ? kRecord : 0);
    std::vector<unsigned char> chunk;
    std::size_t chunkPos = 0;
    std::size_t changed = 0;
    for (std::int64_t i = 0; i < count_; ++i) {
        const unsigned char* bytes = nullptr;
        if (i < oldCheck_.records && known_) {
            known_(i, knownRecord.data());
            bytes = knownRecord.data();
        } else if (i < oldCheck_.records && again) {
            if (chunkPos == chunk.size()) {
                const std::int64_t records = std::min(kChunkRecords, oldCheck_.records - i);
                chunk.resize(static_cast<std::size_t>(records) * kRecord);
                const std::size_t got = again->read(chunk.data(), chunk.size());
                chunk.resize(got - got % kRecord);
                chunkPos = 0;
                if (chunk.empty()) again.reset(); // cut short: what follows was all appended as changed
            }
            if (again) {
                bytes = chunk.data() + chunkPos;
                chunkPos += kRecord;
            }
        }
        if (changed < changedAt_.size() && changedAt_[changed] == i) {
            bytes = changedBytes_.data() + changed * kRecord;
            ++changed;
        }
        // An unchanged record that is no longer there to copy: the table changed under this run.
        if (bytes == nullptr) throw FileError(msg::kCannotReadFile, path_, 0);
        whole_->write(bytes, kRecord);
        if (copyAgain) writeToMirrorCopy(bytes);
    }
    changedAt_ = {};
    changedBytes_ = {};
    known_ = nullptr;
}

void TableUpdate::commit(std::vector<std::string> unreadableFolders, std::vector<std::string> masks) {
    TableCheck check;
    check.records = count_;
    check.crc32 = crc_;
    check.unreadableFolders = std::move(unreadableFolders);
    // The local times of the table were taken under this computer's zone rules now.
    check.zone = thisComputersZone().text();
    check.masks = std::move(masks);
    if (!whole_ && !readRestOfOld()) writeWhole();
    const bool tableChanges = whole_ || !changedAt_.empty() || count_ != oldCheck_.records;
    // From the first change of the table until the copy is written again, the copy stands for
    // nothing: a half stopped in between leaves it without its stamp.
    if (tableChanges && !mirror_.unstamp()) {
        mirrorIsOld_ = false;
        mirrorOut_.reset();
    }
    if (whole_) {
        whole_->commit();
        whole_.reset();
        written_ = Written::Whole;
        removeTableChanges(path_);
        writeTableCheck(path_, check);
        finishMirror(true);
        return;
    }
    old_.reset();
    if (tableChanges) {
        platform::FilePatch patch(path_);
        if (count_ != oldCheck_.records) patch.resize(count_ * static_cast<std::int64_t>(kRecord));
        // Records that follow each other go in one write.
        for (std::size_t i = 0; i < changedAt_.size();) {
            std::size_t run = 1;
            while (i + run < changedAt_.size() && changedAt_[i + run] == changedAt_[i] + static_cast<std::int64_t>(run))
                ++run;
            patch.writeAt(changedAt_[i] * static_cast<std::int64_t>(kRecord), changedBytes_.data() + i * kRecord,
                          run * kRecord);
            i += run;
        }
        patch.commit();
        written_ = Written::InPlace;
        // Readers holding a copy of the old table read only these records (before the check file
        // vouches for the new table, so that no reader takes the new state without them).
        recordTableChange(path_, {{oldCheck_.records, oldCheck_.crc32}, {count_, crc_}, changedAt_});
    }
    if (!(check == oldCheck_)) writeTableCheck(path_, check);
    finishMirror(tableChanges);
}

} // namespace tarvela
