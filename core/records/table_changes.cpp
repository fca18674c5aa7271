/*
 * Keeps, beside a table file, a text file of the steps the table went through, each naming its
 * record count and crc32 before and after and the indices rewritten in between; each step must
 * start where the one before ended. recordTableChange appends and trims the chain,
 * readTableChanges parses it and rejects it whole on any flaw, and recordsChangedBetween turns it
 * into the indices a reader holding an older table must read again, or nothing when it must read
 * the whole table.
 */
#include "records/table_changes.h"

#include "base/errors.h"
#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "records/byte_stream.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace tarvela {
namespace {

constexpr std::string_view kFirstLine = "tarvela table changes 1";
constexpr std::string_view kStep = "step ";
// Steps kept at most: a reader reads the other computer's table once a run, so it is rarely more
// than a step or two behind; one further behind reads the table whole. The file is written again
// with every update in place, so what it keeps is written each time.
constexpr std::size_t kMaxSteps = 4;
// A changes file names a part of its table; anything much larger is not one of ours.
constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;

// Records worth reading one by one rather than the table whole: an eighth of it (a few thousand
// at least, so that a small table keeps its steps too).
std::size_t recordsWorthReading(std::int64_t tableRecords) {
    // Example: 100 000 records give 12 500; 10 000 give 1 250, raised to 4 096; a negative count
    // counts as zero.
    return std::max<std::size_t>(4096, static_cast<std::size_t>(std::max<std::int64_t>(tableRecords, 0) / 8));
}

template <class Number>
bool takeNumber(std::string_view& rest, Number& out, int base = 10) {
    // A token ends at the next space or at the text's end; an empty one (a doubled space, or no
    // text left) fails, and from_chars must use all of it.
    const std::size_t end = std::min(rest.find(' '), rest.size());
    if (end == 0)
        return false;
    const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + end, out, base);
    if (ec != std::errc() || ptr != rest.data() + end)
        return false;
    // Drops the token and the one space after it; the last token leaves rest empty.
    rest.remove_prefix(end == rest.size() ? end : end + 1);
    return true;
}

std::optional<TableChangeStep> parseStep(std::string_view line) {
    if (!line.starts_with(kStep))
        return std::nullopt;
    line.remove_prefix(kStep.size());
    TableChangeStep step;
    std::size_t count = 0;
    // Each index takes at least one character, so a count above the characters left is refused
    // before reserve allocates for it.
    if (!takeNumber(line, step.from.records) || !takeNumber(line, step.from.crc32, 16) ||
        !takeNumber(line, step.to.records) || !takeNumber(line, step.to.crc32, 16) || !takeNumber(line, count) ||
        step.from.records < 0 || step.to.records < 0 || count > line.size())
        return std::nullopt;
    step.rewritten.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::int64_t index = 0;
        // Indices must rise strictly and lie below the step's new record count, so none repeats or
        // points past the table.
        if (!takeNumber(line, index) || index < 0 || index >= step.to.records ||
            (!step.rewritten.empty() && index <= step.rewritten.back()))
            return std::nullopt;
        step.rewritten.push_back(index);
    }
    if (!line.empty())
        return std::nullopt;
    return step;
}

std::string textOf(const std::vector<TableChangeStep>& steps) {
    std::string text(kFirstLine);
    text += '\n';
    char crc[2][9];
    for (const TableChangeStep& step : steps) {
        std::snprintf(crc[0], sizeof crc[0], "%08x", static_cast<unsigned>(step.from.crc32));
        std::snprintf(crc[1], sizeof crc[1], "%08x", static_cast<unsigned>(step.to.crc32));
        text += kStep;
        // Example line: "step 1000 0000abcd 1002 00ff0012 2 5 1001", the crc32 values zero-padded
        // to eight hex digits.
        text += std::to_string(step.from.records) + ' ' + crc[0] + ' ' + std::to_string(step.to.records) + ' ' +
                crc[1] + ' ' + std::to_string(step.rewritten.size());
        for (const std::int64_t index : step.rewritten) {
            text += ' ';
            text += std::to_string(index);
        }
        text += '\n';
    }
    return text;
}

} // namespace

std::string tableChangesPath(const std::string& tablePath) {
    std::string path = tablePath;
    if (path.ends_with(".dat"))
        path.resize(path.size() - 4);
    return path + ".chg";
}

std::vector<TableChangeStep> readTableChanges(const std::string& tablePath) {
    const std::vector<unsigned char> bytes = readWholeFileOrNothing(tableChangesPath(tablePath), kMaxFileSize);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!text.starts_with(kFirstLine) || text.size() == kFirstLine.size() || text[kFirstLine.size()] != '\n')
        return {};
    text.remove_prefix(kFirstLine.size() + 1);
    std::vector<TableChangeStep> steps;
    while (!text.empty()) {
        // Every line must end in a newline; any flaw drops all steps, not only the bad line.
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            return {}; // cut short
        auto step = parseStep(text.substr(0, end));
        if (!step || (!steps.empty() && !(steps.back().to == step->from)))
            return {};
        steps.push_back(std::move(*step));
        text.remove_prefix(end + 1);
    }
    return steps;
}

void recordTableChange(const std::string& tablePath, const TableChangeStep& step) {
    std::vector<TableChangeStep> steps = readTableChanges(tablePath);
    // When the kept chain does not lead to the new step's start, the table changed without a
    // recorded step and the chain is dropped.
    if (!steps.empty() && !(steps.back().to == step.from))
        steps.clear();
    steps.push_back(step);
    std::size_t named = 0;
    for (const TableChangeStep& s : steps)
        named += s.rewritten.size();
    std::size_t drop = 0;
    // Drops the oldest steps until at most kMaxSteps remain and their indices fit under the limit
    // for the new size; a lone step naming too many drops too, leaving none and removing the file.
    while (drop < steps.size() && (steps.size() - drop > kMaxSteps || named > recordsWorthReading(step.to.records)))
        named -= steps[drop++].rewritten.size();
    steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(drop));
    if (steps.empty()) {
        removeTableChanges(tablePath);
        return;
    }
    const std::string text = textOf(steps);
    try {
        platform::writeFileAtomically(tableChangesPath(tablePath), text.data(), text.size());
    } catch (const FileError&) {
        // On a failed write the file is removed rather than keeping the chain from before this
        // step.
        removeTableChanges(tablePath);
    }
}

void removeTableChanges(const std::string& tablePath) { platform::removeFile(tableChangesPath(tablePath)); }

std::optional<std::vector<std::int64_t>> recordsChangedBetween(const std::vector<TableChangeStep>& steps,
                                                               const TableState& held, const TableState& now) {
    if (held == now)
        return std::vector<std::int64_t>{};
    // The earliest step from held is taken; without one, or when the chain ends elsewhere than
    // now, the caller reads the table whole.
    const auto first = std::find_if(steps.begin(), steps.end(), [&](const TableChangeStep& s) { return s.from == held; });
    if (first == steps.end() || !(steps.back().to == now))
        return std::nullopt;
    std::vector<std::int64_t> records;
    for (auto s = first; s != steps.end(); ++s)
        records.insert(records.end(), s->rewritten.begin(), s->rewritten.end());
    // Records past the held table's end are read whatever the steps say.
    for (std::int64_t i = held.records; i < now.records; ++i)
        records.push_back(i);
    // Example: held has 100 records, now 103, and the steps rewrote {5} and {7, 101}: the result
    // is {5, 7, 100, 101, 102}.
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    // An earlier step may name indices that a later shrink removed; they are cut at now.records.
    records.erase(std::lower_bound(records.begin(), records.end(), now.records), records.end());
    return records;
}

} // namespace tarvela
