// The other computer's table read through this computer's copy of it: only the records changed
// since the last read come from the medium, and whatever the copy, the changes file or the medium
// hold, what is loaded is what a whole read of the table gives.
#include "records/table_changes.h"
#include "records/table_check.h"
#include "records/table_file.h"
#include "records/table_read_copy.h"
#include "records/table_update.h"
#include "scan/other_table_load.h"
#include "recording_host.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvela {
namespace {

using test::TempDir;
using Records = std::vector<TNameAtribFile>;

const std::string kFolder = "/w/folder/";

TNameAtribFile recordOf(int i, std::int64_t size = -2) {
    TNameAtribFile r;
    r.Nature = 1;
    r.FName = ShortString<255>::fromText(kFolder + "file" + std::to_string(i) + ".txt");
    r.FDataTime = 45000.5;
    r.SizeFile = size == -2 ? i : size;
    r.FNameTmp = ShortString<25>::fromText("ABCDEFGHIJKL.txt");
    return r;
}

Records recordsOf(int count) {
    Records out;
    for (int i = 0; i < count; ++i)
        out.push_back(recordOf(i));
    return out;
}

// Writes the table as the other computer's half does.
TableUpdate::Written write(const std::string& path, const Records& records) {
    TableUpdate table(path, {}, -1, TableUpdate::LocalCopy::None);
    for (const TNameAtribFile& r : records) {
        std::array<unsigned char, TNameAtribFile::kSize> bytes{};
        encodeTableRecord(r, bytes);
        table.append(bytes);
    }
    table.commit({}, {});
    return table.written();
}

// Overwrites one byte of a file where it stands.
void spoilByte(const std::string& path, std::int64_t offset) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(offset);
    f.put('#');
}

struct Loaded {
    TableLoad load;
    std::vector<std::string> keys;
    std::vector<std::int64_t> sizes;
    std::vector<std::string> lines;
};

Loaded loaded(PackedFileList& list, const TableLoad& load, const test::RecordingHost& host) {
    Loaded out{load, {}, {}, {}};
    for (std::size_t i = 0; i < list.count(); ++i) {
        out.keys.emplace_back(list.key(i));
        out.sizes.push_back(list.object(i)->SizeFile);
    }
    for (const auto& line : host.lines)
        out.lines.push_back(line.text);
    return out;
}

Loaded throughCopy(const std::string& table, bool keepCopy = true) {
    PackedFileList list;
    test::RecordingHost host;
    const TableLoad load = loadOtherTable(list, table, kFolder, &host, keepCopy);
    return loaded(list, load, host);
}

Loaded fromMedium(const std::string& table) {
    PackedFileList list;
    test::RecordingHost host;
    const TableLoad load = CreateListOfFiles(list, table, kFolder, &host, true);
    return loaded(list, load, host);
}

void expectSame(const Loaded& a, const Loaded& b) {
    EXPECT_EQ(a.load.records, b.load.records);
    EXPECT_EQ(a.load.wholeRecords, b.load.wholeRecords);
    EXPECT_EQ(a.load.crc32, b.load.crc32);
    EXPECT_EQ(a.load.refused, b.load.refused);
    EXPECT_EQ(a.keys, b.keys);
    EXPECT_EQ(a.sizes, b.sizes);
    EXPECT_EQ(a.lines, b.lines);
}

// This computer's copies live in the test's own data folder.
class OtherTableLoad : public ::testing::Test {
protected:
    TempDir data_;
    test::ScopedEnvironment dataHome_{"XDG_DATA_HOME", data_ / ""};
    TempDir dir_;
};

TEST_F(OtherTableLoad, OnlyTheRecordsChangedSinceTheLastReadComeFromTheMedium) {
    const std::string table = dir_ / "Task/ID/HTabFile_1.dat";
    std::filesystem::create_directories(dir_ / "Task/ID");
    Records records = recordsOf(300);
    write(table, records);
    expectSame(throughCopy(table), fromMedium(table)); // the copy is made from a whole read

    // Two updates in place before the next read: a few records changed, some added, one cut.
    records[7] = recordOf(7, 70);
    records.push_back(recordOf(300));
    ASSERT_EQ(write(table, records), TableUpdate::Written::InPlace);
    records[250] = recordOf(250, 2500);
    records.push_back(recordOf(301));
    records.push_back(recordOf(302));
    ASSERT_EQ(write(table, records), TableUpdate::Written::InPlace);
    ASSERT_EQ(readTableChanges(table).size(), 2u);

    // A record the updates did not touch, spoilt on the medium afterwards: a whole read finds the
    // table damaged, the copy brought up to date still holds the table the check file vouches for.
    const Loaded medium = fromMedium(table);
    spoilByte(table, 100 * TNameAtribFile::kSize + 5);
    const Loaded copied = throughCopy(table);
    expectSame(copied, medium);
    EXPECT_EQ(copied.keys.size(), 303u);
    EXPECT_EQ(copied.sizes[7], 70);
    EXPECT_EQ(copied.sizes[250], 2500);
    EXPECT_EQ(copied.keys[302], "file302.txt");

    // The table shrinks: the copy is cut with it.
    records.resize(290);
    write(table, records); // the spoilt record differs from the new one there: written anew
    expectSame(throughCopy(table), fromMedium(table));

    // Read again unchanged: the stamp stands as it is (not written again with a flush).
    const std::string stamp = TableReadCopy(table).path() + ".stamp";
    const auto inodeOf = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    const ino_t before = inodeOf(stamp);
    ASSERT_NE(before, ino_t{0});
    expectSame(throughCopy(table), fromMedium(table));
    EXPECT_EQ(inodeOf(stamp), before);
}

TEST_F(OtherTableLoad, WhateverGoesWrongWhatIsLoadedIsWhatTheMediumHolds) {
    struct Case {
        const char* what;
        std::function<void(const std::string& table, const TableReadCopy& copy)> spoil;
    };
    const std::vector<Case> cases = {
        {"the copy changed on the local disk",
         [](const std::string&, const TableReadCopy& copy) { spoilByte(copy.path(), 3 * TNameAtribFile::kSize + 9); }},
        {"the copy is gone", [](const std::string&, const TableReadCopy& copy) { copy.remove(); }},
        {"the copy's stamp names the new state",
         [](const std::string& table, const TableReadCopy& copy) { copy.stamp(*copy.tableState()); (void)table; }},
        {"the changes file leaves out a record it changed",
         [](const std::string& table, const TableReadCopy&) {
             auto steps = readTableChanges(table);
             ASSERT_EQ(steps.size(), 1u);
             ASSERT_FALSE(steps[0].rewritten.empty());
             steps[0].rewritten.erase(steps[0].rewritten.begin());
             removeTableChanges(table);
             recordTableChange(table, steps[0]);
         }},
        {"the changes file is garbage",
         [](const std::string& table, const TableReadCopy&) {
             std::ofstream(tableChangesPath(table), std::ios::binary) << "tarvela table changes 1\nstep 1 2 3";
         }},
        {"the table was cut short on the medium",
         [](const std::string& table, const TableReadCopy&) {
             std::filesystem::resize_file(table, 200 * TNameAtribFile::kSize + 17);
         }},
        {"a changed record was spoilt on the medium",
         [](const std::string& table, const TableReadCopy&) { spoilByte(table, 40 * TNameAtribFile::kSize + 9); }},
        {"the check file is gone (an older program's table)",
         [](const std::string& table, const TableReadCopy&) { std::filesystem::remove(tableCheckPath(table)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string table = dir_ / "Task/ID/WTabFile_1.dat";
        std::filesystem::create_directories(dir_ / "Task/ID");
        Records records = recordsOf(300);
        write(table, records);
        throughCopy(table);
        records[40] = recordOf(40, 4000);
        records[41] = recordOf(41, 4100);
        ASSERT_EQ(write(table, records), TableUpdate::Written::InPlace);
        const TableReadCopy copy(table);
        c.spoil(table, copy);

        expectSame(throughCopy(table), fromMedium(table));
        // Read once more, the copy (made anew where it was found wrong) gives the table again.
        expectSame(throughCopy(table), fromMedium(table));
        std::filesystem::remove_all(dir_ / "Task");
        copy.remove();
    }
}

TEST_F(OtherTableLoad, ADryRunReadsTheMediumAndKeepsNoCopy) {
    const std::string table = dir_ / "Task/ID/WTabFile_1.dat";
    std::filesystem::create_directories(dir_ / "Task/ID");
    write(table, recordsOf(20));
    expectSame(throughCopy(table, false), fromMedium(table));
    EXPECT_FALSE(std::filesystem::exists(TableReadCopy(table).path()));
}

TEST(TableChanges, StepsChainUntilTheyNameMoreThanIsWorthReading) {
    TempDir dir;
    const std::string table = dir / "T.dat";
    const TableState a{10000, 1}, b{10000, 2}, c{10001, 3}, d{10001, 4};
    recordTableChange(table, {a, b, {5, 9}});
    recordTableChange(table, {b, c, {9, 10000}});
    auto steps = readTableChanges(table);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(recordsChangedBetween(steps, a, c), (std::vector<std::int64_t>{5, 9, 10000}));
    EXPECT_EQ(recordsChangedBetween(steps, b, c), (std::vector<std::int64_t>{9, 10000}));
    EXPECT_EQ(recordsChangedBetween(steps, c, c), std::vector<std::int64_t>{});
    EXPECT_EQ(recordsChangedBetween(steps, a, b), std::nullopt) << "the steps end elsewhere";
    EXPECT_EQ(recordsChangedBetween(steps, d, c), std::nullopt) << "a state the steps never held";

    // A step that does not start where the last one ended starts the file anew.
    recordTableChange(table, {d, a, {1}});
    ASSERT_EQ(readTableChanges(table).size(), 1u);

    // Past an eighth of the table (4096 records at least) the oldest steps go.
    std::vector<std::int64_t> many;
    for (std::int64_t i = 0; i < 3000; ++i)
        many.push_back(i * 3);
    recordTableChange(table, {a, b, many});
    recordTableChange(table, {b, c, many});
    steps = readTableChanges(table);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].from, b);

    // A table written whole leaves no changes file behind.
    write(table, recordsOf(3));
    EXPECT_TRUE(readTableChanges(table).empty());
    EXPECT_FALSE(std::filesystem::exists(tableChangesPath(table)));
}

} // namespace
} // namespace tarvela
