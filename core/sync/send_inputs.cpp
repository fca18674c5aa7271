/*
 * Reads a pair's agreed state and, when given a table path, the other computer's table on a
 * background task started by the constructor. Each take waits for that task, then moves its result
 * out or rethrows the failure caught while reading.
 */
#include "sync/send_inputs.h"

#include "records/agreed_read_copy.h"
#include "records/agreed_state.h"
#include "records/byte_stream.h"
#include "scan/other_table_load.h"

namespace tarvela {

SendInputs::SendInputs(std::string agreedFile, std::string workFolder, std::string homeFolder, Side side,
                       std::string otherTable, std::string otherFolder, bool keepCopy) {
    // The strings are captured by copy; the destructor's wait keeps this object alive until the
    // read ends.
    done_ = std::async(std::launch::async, [=, this] {
        read(agreedFile, workFolder, homeFolder, side, otherTable, otherFolder, keepCopy);
    });
}

SendInputs::~SendInputs() {
    if (done_.valid())
        done_.wait();
}

void SendInputs::read(const std::string& agreedFile, const std::string& workFolder, const std::string& homeFolder,
                      Side side, const std::string& otherTable, const std::string& otherFolder, bool keepCopy) {
    try {
        // The file's bytes go as soon as the lookup holds what it needs of them.
        const std::vector<unsigned char> file = readAgreedFile(agreedFile, keepCopy);
        agreed_.lookup = AgreedLookup::read(file, workFolder, homeFolder, side, &agreed_.generation);
    } catch (...) {
        agreedFailure_ = std::current_exception();
    }
    if (otherTable.empty())
        return;
    // A separate try, so a failed agreed read does not stop this load; each failure surfaces only
    // from its own take.
    try {
        loadOtherTable(other_, otherTable, otherFolder, &otherLines_, keepCopy);
    } catch (...) {
        otherFailure_ = std::current_exception();
    }
}

SendInputs::Agreed SendInputs::takeAgreed() {
    done_.wait();
    if (agreedFailure_)
        std::rethrow_exception(agreedFailure_);
    return std::move(agreed_);
}

PackedFileList SendInputs::takeOtherTable(RunHost& host) {
    done_.wait();
    // The load's lines reach the host before any failure is rethrown.
    otherLines_.replayOn(host);
    if (otherFailure_)
        std::rethrow_exception(otherFailure_);
    return std::move(other_);
}

} // namespace tarvela
