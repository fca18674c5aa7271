/*
 * Shared helpers for a pair's receive: the constructor derives the pair's folders and starts
 * `agreedWritten` at the previous state's generation with no changes, the lookups pick a row's
 * local name and find the sender's entry in the store list by name, size and time, and `record`
 * plus `agreedChangesSoFar` turn finished rows into the agreed-state changes that the checkpoint
 * writes.
 */
#include "sync/pair_receive.h"

#include "platform/file_system.h"
#include "records/table_record.h"

#include <algorithm>

namespace tarvela {

PairReceive::PairReceive(SyncContext& context, const TProfilLine& profile, Side ownSide, int pair,
                         const PackedAgreedState& agreed, std::optional<AgreedFileEnd> agreedEnd)
    : ctx(context), host(context.host), task(profile), own(ownSide), sender(otherSide(ownSide)), n(pair),
      previous(agreed), agreedWritten{agreed.head().generation, std::move(agreedEnd), {}}, ownFolder(tarvela::ownFolder(profile, ownSide, pair)),
      senderFolder(tarvela::ownFolder(profile, otherSide(ownSide), pair)),
      storeFolder(tarvela::storeFolder(context.PathTask, otherSide(ownSide), pair)), rooted(ownFolder),
      plan(context.plan) {}

// Tries the sources in a fixed order and falls back to the agreed record's name only when neither
// table has the row, which needs `r.a` to be valid there.
std::string_view PairReceive::localName(const ReceiveRow& r) const {
    // A respelt row takes the sender's spelling even when a local item exists.
    if (r.respelt)
        return S.key(static_cast<std::size_t>(r.s));
    if (r.l >= 0)
        return L.key(static_cast<std::size_t>(r.l));
    if (r.s >= 0)
        return S.key(static_cast<std::size_t>(r.s));
    return previous.nameOf(static_cast<std::size_t>(r.a));
}

std::string PairReceive::storedCopy(const ReceiveRow& r) const {
    if (!storeList)
        return {};
    const TAtrib& s = *sItem(r);
    const StoredFile* f = storeList->find(senderName(r), s.SizeFile, s.FileDataTime);
    // Only a plain store name counts as a copy; a listed copy missing from the store folder also
    // yields "".
    if (f == nullptr || !isPlainStoreName(f->storeName))
        return {};
    const std::string path = storeFolder + f->storeName;
    return platform::fileExists(path) ? path : std::string();
}

bool PairReceive::storeCarries(const ReceiveRow& r) const {
    if (!storeList)
        return false;
    const TAtrib& s = *sItem(r);
    return storeList->find(senderName(r), s.SizeFile, s.FileDataTime) != nullptr;
}

std::optional<std::uint64_t> PairReceive::storedChecksum(const ReceiveRow& r) const {
    if (!storeList)
        return std::nullopt;
    const TAtrib& s = *sItem(r);
    const StoredFile* f = storeList->find(senderName(r), s.SizeFile, s.FileDataTime);
    return f == nullptr ? std::nullopt : f->checksum;
}

void PairReceive::showProgress(std::size_t i) {
    host.setFolderProgress(static_cast<std::int64_t>(i + 1), static_cast<std::int64_t>(rows.size()));
    host.setTaskProgress(static_cast<std::int64_t>(i + 1));
}

void PairReceive::record(ReceiveRow& r, double ownTime, std::optional<std::uint64_t> checksum) {
    const TAtrib& s = *sItem(r);
    // Folders get size 0. Both side times are set right after, so the zero placeholders never
    // last. An absent checksum is stored as empty bytes.
    r.record = std::make_unique<AgreedRecord>(AgreedRecord{std::string(localName(r)),
                                                           s.Nature,
                                                           s.Nature == kNatureFile ? s.SizeFile : 0,
                                                           0,
                                                           0,
                                                           checksum ? checksumBytes(*checksum) : std::string()});
    r.record->setTime(sender, s.FileDataTime);
    r.record->setTime(own, ownTime);
    // Flags the row, so `checkpointIfDue` writes once the interval has passed.
    recordedSinceCheckpoint = true;
}

AgreedChanges PairReceive::agreedChangesSoFar() const {
    AgreedChanges changes;
    for (const ReceiveRow& r : rows) {
        // A row that was set aside or not done contributes nothing.
        if (r.setAside || !r.done)
            continue; // the old record stays
        const std::optional<AgreedRecordView> old = aRecord(r);
        switch (r.decision.after) {
        case AgreedAfter::Keep:
            // Keep changes the state only for a respelt row whose local name differs from the old
            // one: the old name is dropped and the old record is set again under the new name.
            if (old && r.respelt && localName(r) != old->name) {
                changes.dropped.emplace_back(old->name);
                changes.set.push_back(previous.record(static_cast<std::size_t>(r.a)));
                changes.set.back().name = localName(r);
            }
            break;
        case AgreedAfter::Record:
            // Every step that records and was done made its record; a dry run makes none (and
            // its state is never written).
            if (r.record) {
                // A record under a new name drops the old name, so the state never holds both.
                if (old && old->name != r.record->name)
                    changes.dropped.emplace_back(old->name);
                changes.set.push_back(*r.record);
            }
            break;
        case AgreedAfter::Drop:
            if (old)
                changes.dropped.emplace_back(old->name);
            break;
        }
    }
    return changes;
}

std::string withoutFolderMark(std::string_view name) {
    // "a/b/.." gives "a/b", and ".." (size 2, min gives 2) gives "".
    return std::string(isFolderName(name) ? name.substr(0, name.size() - std::min<std::size_t>(name.size(), 3))
                                          : name);
}

} // namespace tarvela
