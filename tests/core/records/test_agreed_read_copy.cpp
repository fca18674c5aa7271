// The agreed-state file read through this computer's copy of its whole part: only the head, the
// whole part's checksum and the updates come from the medium, and wherever the copy or the medium
// differ from each other, what is read is exactly what the medium holds.
#include "platform/atomic_file.h"
#include "records/agreed_read_copy.h"
#include "records/agreed_state.h"
#include "records/byte_stream.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace tarvela {
namespace {

using test::TempDir;
using Bytes = std::vector<unsigned char>;

// Some 45 KB written whole: its middle lies well past the head compared with the copy.
AgreedState stateOf(std::uint64_t generation, int records, double homeTime = 2.0) {
    AgreedState s{"/w/", "/h/", generation, {}};
    for (int i = 0; i < records; ++i)
        s.records.push_back({"folder/file" + std::to_string(i) + ".txt", 1, i, 1.0, homeTime, {}});
    return s;
}

Bytes medium(const std::string& path) { return readWholeFileOrNothing(path, kMaxAgreedStateBytes); }

void overwrite(const std::string& path, std::int64_t offset, unsigned char byte) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(offset);
    f.put(static_cast<char>(byte));
}

std::size_t wholePartOf(const std::string& path) {
    const auto whole = agreedWholePartSize(medium(path));
    return whole ? *whole : 0;
}

// Written by the other computer: the medium's file changes, this computer's copy does not.
void writeElsewhere(const std::string& path, const Bytes& bytes) {
    platform::writeFileAtomically(path, bytes.data(), bytes.size());
}

// This computer's copies live in the test's own data folder.
class AgreedReadCopy : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(dir_ / "Task/ID"); }
    // The one copy kept, if any.
    std::optional<std::string> copy() const {
        const std::filesystem::path folder = data_ / "tarvela/agreed";
        if (!std::filesystem::exists(folder))
            return std::nullopt;
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            files.push_back(e.path().string());
        if (files.size() != 1)
            return std::nullopt;
        return files.front();
    }
    // Written whole by this computer, then one update appended: the copy holds the whole part.
    void writeHere() {
        const AgreedState state = stateOf(3, 1000);
        writeAgreedState(path_, state);
        ASSERT_EQ(medium(path_), encodeAgreedState(state)) << "written whole";
        AgreedChanges changes;
        changes.set.push_back(state.records[500]);
        changes.set.back().homeTime = 9.0;
        ASSERT_TRUE(appendAgreedChanges(path_, state, 3, 4, changes));
        ASSERT_TRUE(copy());
        ASSERT_EQ(medium(*copy()).size(), wholePartOf(path_));
    }

    TempDir data_;
    test::ScopedEnvironment dataHome_{"XDG_DATA_HOME", data_ / ""};
    TempDir dir_;
    const std::string path_ = dir_ / "Task/ID/Agreed_1.dat";
};

TEST_F(AgreedReadCopy, OnlyTheHeadAndWhatFollowsTheWholePartComeFromTheMedium) {
    writeHere();
    const Bytes written = medium(path_);
    EXPECT_EQ(readAgreedFile(path_, true), written);

    // A byte of the whole part spoilt on the medium after this computer wrote it, far from the
    // head: read whole, the file is damaged; through the copy it reads as it was written.
    overwrite(path_, static_cast<std::int64_t>(wholePartOf(path_) / 2), '#');
    const AgreedState damaged = readAgreedState(path_, "/w/", "/h/");
    EXPECT_TRUE(damaged.records.empty());
    const AgreedState throughCopy = readAgreedState(ConstBytes(readAgreedFile(path_, true)), "/w/", "/h/");
    EXPECT_EQ(throughCopy.records.size(), 1000u);
    EXPECT_EQ(throughCopy.generation, 4u);
    // A dry run reads the medium alone.
    EXPECT_EQ(readAgreedFile(path_, false), medium(path_));
}

// Every way the copy and the medium may part: the file read is the medium's, byte for byte, and
// where the medium's whole part is sound the copy holds it afterwards.
TEST_F(AgreedReadCopy, AnyDifferenceReadsTheMediumWhole) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path, const std::string& copy)> change;
    };
    const std::vector<Case> cases = {
        {"no copy", [](const std::string&, const std::string& copy) { std::filesystem::remove(copy); }},
        {"the copy spoilt",
         [](const std::string&, const std::string& copy) {
             overwrite(copy, static_cast<std::int64_t>(medium(copy).size() / 2), '#');
         }},
        {"the copy cut short",
         [](const std::string&, const std::string& copy) {
             std::filesystem::resize_file(copy, medium(copy).size() - 1);
         }},
        {"the copy empty", [](const std::string&, const std::string& copy) { std::ofstream{copy}; }},
        {"written whole elsewhere (a new generation)",
         [](const std::string& path, const std::string&) { writeElsewhere(path, encodeAgreedState(stateOf(5, 1000))); }},
        {"written whole elsewhere, the same head and length",
         [](const std::string& path, const std::string&) {
             AgreedState other = stateOf(3, 1000);
             other.records[900].homeTime = 3.0;
             writeElsewhere(path, encodeAgreedState(other));
         }},
        {"written whole elsewhere, longer", [](const std::string& path,
                                               const std::string&) { writeElsewhere(path, encodeAgreedState(stateOf(3, 1200))); }},
        {"the medium's head spoilt", [](const std::string& path, const std::string&) { overwrite(path, 30, '#'); }},
        {"the whole part's checksum spoilt on the medium",
         [](const std::string& path, const std::string&) {
             overwrite(path, static_cast<std::int64_t>(wholePartOf(path)) - 2, '#');
         }},
        {"the medium's file cut inside the whole part",
         [](const std::string& path, const std::string&) { std::filesystem::resize_file(path, 20000); }},
        {"the medium's file gone", [](const std::string& path, const std::string&) { std::filesystem::remove(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(data_ / "tarvela");
        std::filesystem::remove(path_);
        writeHere();
        c.change(path_, *copy());
        const Bytes now = medium(path_);
        EXPECT_EQ(readAgreedFile(path_, true), now);
        if (const auto whole = agreedWholePartSize(now)) {
            ASSERT_TRUE(copy());
            EXPECT_EQ(medium(*copy()), Bytes(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(*whole)));
        }
        EXPECT_EQ(readAgreedFile(path_, true), now);
    }
}

TEST_F(AgreedReadCopy, ADryRunKeepsNoCopy) {
    writeElsewhere(path_, encodeAgreedState(stateOf(3, 1000)));
    EXPECT_EQ(readAgreedFile(path_, false), medium(path_));
    EXPECT_FALSE(std::filesystem::exists(data_ / "tarvela/agreed"));
    EXPECT_EQ(readAgreedFile(path_, true), medium(path_));
    EXPECT_TRUE(copy());
}

} // namespace
} // namespace tarvela
