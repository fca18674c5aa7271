/*
 * Loads a table file of records into a file list and answers lookups by name. TFileList keeps its
 * items in the order added, with a case-folded index and an exact index that are built lazily and
 * dropped whenever an erase shifts positions. TableEntryForm turns each record into a key relative
 * to pathShab and an entry. When given a RunHost it refuses records not under that folder,
 * unacceptable records and names this file system cannot hold, and the first record decides
 * whether the whole table belongs to other folders. loadTable runs TableReader over the records
 * for either list type and gathers counts, CRC and refusals into a TableLoad.
 */
#include "scan/file_list.h"

#include "base/echo_color.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/run_host.h"
#include "platform/file_reader.h"
#include "platform/file_system.h"
#include "records/cp1251.h"
#include "records/path_form.h"
#include "records/store_layout.h"
#include "records/table_file.h"
#include "scan/case_fold.h"
#include "scan/packed_file_list.h"
#include "scan/table_entry_check.h"

#include <array>

namespace tarvela {

// TAction::None, and any value not listed, gives an empty string.
std::string_view actionText(TAction action) {
    switch (action) {
    case TAction::Copy: return "copy";
    case TAction::Skip: return "skip";
    case TAction::Del: return "del";
    case TAction::None: break;
    }
    return "";
}

// The returned index is the item's position. try_emplace keeps the first index stored for a key,
// so of duplicate keys lookups find the earliest. When the indexes are not live nothing is
// recorded here; the next lookup rebuilds them.
std::size_t TFileList::add(std::string key, std::unique_ptr<TAtrib> object) {
    const std::size_t index = items_.size();
    if (indexed_) {
        foldedIndex_.try_emplace(foldCase(key), index);
        exactIndex_.try_emplace(key, index);
    }
    items_.push_back({std::move(key), std::move(object)});
    return index;
}

// Every later item shifts down by one, so the stored indexes are stale; they are dropped and
// rebuilt on the next lookup.
void TFileList::erase(std::size_t index) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    indexed_ = false;
    foldedIndex_.clear();
    exactIndex_.clear();
}

// Filled in item order with try_emplace, so a rebuilt index picks the same earliest item that
// incremental add() would have picked.
void TFileList::rebuildIndexes() const {
    foldedIndex_.clear();
    exactIndex_.clear();
    foldedIndex_.reserve(items_.size());
    exactIndex_.reserve(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) {
        foldedIndex_.try_emplace(foldCase(items_[i].key), i);
        exactIndex_.try_emplace(items_[i].key, i);
    }
    indexed_ = true;
}

// Returns -1 when no key folds to the same form; keys differing only in case match.
std::ptrdiff_t TFileList::indexOf(std::string_view key) const {
    if (!indexed_) rebuildIndexes();
    const auto it = foldedIndex_.find(foldCase(key));
    return it == foldedIndex_.end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
}

std::ptrdiff_t TFileList::indexOfExact(std::string_view key) const {
    if (!indexed_) rebuildIndexes();
    const auto it = exactIndex_.find(std::string(key));
    return it == exactIndex_.end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
}

namespace {

// All four must hold: under the folder, a relative name acceptable for the entry's nature, a plain
// store name and a non-negative size.
bool acceptable(const TNameAtribFile& record, bool underFolder, std::string_view key) {
    return underFolder && isAcceptableRelativeName(key, record.Nature) &&
           isPlainStoreName(record.FNameTmp.bytes()) && record.SizeFile >= 0;
}

// The entry's name without the "/.." of a folder entry.
std::string_view entryName(std::string_view key) {
    // ".." alone gives an empty name; for example "a/b/.." gives "a/b".
    if (key == "..")
        return {};
    return key.ends_with("/..") ? key.substr(0, key.size() - 3) : key;
}

// The key is taken (a list of strings) or copied (a packed list, leaving its room for the next).
void addEntry(TFileList& list, std::string& key, const TAtrib& atrib) {
    // The moved-from key is left for the caller to refill on the next record.
    list.add(std::move(key), std::make_unique<TAtrib>(atrib));
}
void addEntry(PackedFileList& list, std::string& key, const TAtrib& atrib) { list.add(key, atrib); }

template <typename List>
TableLoad loadTable(List& list, const std::string& readFrom, const std::string& pathFiles, std::string_view pathShab,
                    RunHost* checked, bool checksum) {
    TableLoad load;
    TableEntryForm form(pathShab, checked);
    TableReader reader(readFrom, checksum);
    // Reserves room for the count TableReader reports, on top of the items already listed.
    list.reserve(list.count() + static_cast<std::size_t>(reader.recordCount()));
    TNameAtribFile record;
    std::string key;
    TAtrib atrib;
    // record, key and atrib are reused for every record, so no allocation is made per loop.
    while (reader.next(record)) {
        if (form(record, key, atrib))
            addEntry(list, key, atrib);
    }
    load.records = reader.recordCount();
    load.wholeRecords = reader.wholeRecords();
    load.crc32 = reader.crc32();
    load.refused = form.refused();
    load.otherFolders = form.otherFolders();
    // otherFolders can only be true when checked is non-null, because the form sets it only then.
    if (load.otherFolders)
        checked->echo(std::string(msg::kTableForOtherFolders) + pathFiles, color::kOrange);
    return load;
}

} // namespace

TableEntryForm::TableEntryForm(std::string_view pathShab, RunHost* checked)
    : pathShab_(pathShab), prefixChars_(utf8CharCount(pathShab)), prefix_(utf8ToCp1251(pathShab)),
      folderKey_(folderKey(pathShab)), checked_(checked) {}

bool TableEntryForm::operator()(const TNameAtribFile& record, std::string& key, TAtrib& atrib) {
    // The field holds one byte per character, so cutting bytes cuts characters.
    const std::string& bytes = record.FName.bytes();
    // With prefixChars_ 10 and a 25-byte name, rest is the last 15 bytes; a name of 10 bytes or
    // fewer gives an empty rest.
    const std::string_view rest =
        prefixChars_ < bytes.size() ? std::string_view(bytes).substr(prefixChars_) : std::string_view{};
    cp1251ToUtf8(rest, key);
    toEngineForm(key, pathShab_);
    // Only the first record is judged, and only when there is a host to report to.
    if (checked_ != nullptr && first_) {
        first_ = false;
        // A sound record of a path elsewhere, not garbage (which is refused as unacceptable).
        std::string path;
        cp1251ToUtf8(bytes, path);
        otherFolders_ = !underFolder(bytes) && (path.starts_with('/') || isWindowsFolderText(path)) &&
                        isPlainStoreName(record.FNameTmp.bytes()) && record.SizeFile >= 0;
    }
    // Once the first record belongs elsewhere, every record is dropped without being counted as
    // refused.
    if (otherFolders_)
        return false;
    // Without a host no check is made and every record is taken.
    if (checked_ != nullptr && !acceptable(record, underFolder(bytes), key)) {
        checked_->echo(std::string(msg::kUnacceptableTableEntry) + record.FName.text(), color::kRed);
        ++refused_;
        return false;
    }
    // A name this computer's file system cannot hold (written by the other system) is left out
    // whole: it stays on the other computer and nothing here changes for it.
    if (checked_ != nullptr && !platform::canHoldName(entryName(key))) {
        checked_->echo(std::string(msg::kNameNotHoldable) + record.FName.text(), color::kRed);
        return false;
    }
    // Reset so that no field of the previous record's entry carries over.
    atrib = TAtrib{};
    atrib.FNameTmp = record.FNameTmp;
    atrib.FileDataTime = record.FDataTime;
    atrib.Nature = record.Nature;
    atrib.SizeFile = record.SizeFile;
    return true;
}

bool TableEntryForm::underFolder(const std::string& bytes) const {
    // Fast path on the raw bytes; otherwise the decoded first prefixChars_ characters match when
    // their folderKey equals the folder's.
    if (bytes.starts_with(prefix_))
        return true;
    if (bytes.size() < prefixChars_)
        return false;
    std::string folder;
    cp1251ToUtf8(std::string_view(bytes).substr(0, prefixChars_), folder);
    return folderKey(folder) == folderKey_;
}

// False for a missing file, a first record cut short, or any FileError.
bool tableMadeFor(const std::string& path, std::string_view pathShab) {
    try {
        if (!platform::fileExists(path))
            return false;
        // Only the first record is read: seeking keeps the system from reading ahead of it (a
        // slow drive would read half a megabyte of the table for it).
        platform::FileReader reader(path);
        reader.seek(0);
        std::array<unsigned char, TNameAtribFile::kSize> bytes{};
        if (reader.read(bytes.data(), bytes.size()) != bytes.size())
            return false;
        TNameAtribFile record;
        decodeTableRecord(bytes, record);
        // A form without a host is used only to test the name; it says nothing.
        return TableEntryForm(pathShab, nullptr).underFolder(record.FName.bytes());
    } catch (const FileError&) {
        return false;
    }
}

TableLoad CreateListOfFiles(TFileList& list, const std::string& pathFiles, std::string_view pathShab,
                            RunHost* checked) {
    return loadTable(list, pathFiles, pathFiles, pathShab, checked, true);
}

TableLoad CreateListOfFiles(PackedFileList& list, const std::string& pathFiles, std::string_view pathShab,
                            RunHost* checked, bool checksum) {
    return loadTable(list, pathFiles, pathFiles, pathShab, checked, checksum);
}

TableLoad CreateListOfFilesFromCopy(PackedFileList& list, const std::string& copyPath, const std::string& pathFiles,
                                    std::string_view pathShab, RunHost* checked) {
    // Records come from copyPath, while messages name pathFiles; the checksum is always taken.
    return loadTable(list, copyPath, pathFiles, pathShab, checked, true);
}

} // namespace tarvela
