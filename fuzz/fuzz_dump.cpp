// SPDX-License-Identifier: GPL-3.0-or-later
// A whole dump against a fuzzed byte stream: afterwards a log is either
// complete and correct or absent, and nothing else is left in its folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "ardfunc/history_dump.hpp"
#include "ardfunc/history_file.hpp"
#include "ardfunc/protocol.hpp"
#include "ardfunc/report.hpp"
#include "fuzz_check.hpp"
#include "test_support/scripted_port.hpp"

namespace {

namespace protocol = ardfunc::protocol;
// Plays the input to a history dump through a scripted port: the first byte's low bit picks the
// slave or master form, the rest is what the unit answers. After a successful dump,
// `expected_records` decodes the consumed bytes on its own, and both the returned records and the
// log's text must match. After a failed one the folder must be empty. All inputs share one folder,
// so each run has to clear it before it returns.
constexpr std::size_t position_size = protocol::position_reply_length + 1;
constexpr std::size_t record_reply_size = protocol::record_reply_length + 1;

// Made on the first call and kept for the whole process. `mkdtemp` writes the unique name into
// `pattern` itself, which is why the path is built from it afterwards.
std::filesystem::path folder() {
    static const std::filesystem::path made = [] {
        const std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/dump-fuzz-XXXXXX";
        FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
        return std::filesystem::path(pattern);
    }();
    return made;
}

// What the dump must have accepted, worked out from the stream alone.
std::vector<ardfunc::history_record> expected_records(const std::vector<ardfunc::byte>& s, bool slave,
                                                      std::size_t consumed) {
    // The length is tested first because the indexing after it relies on it.
    FUZZ_CHECK(consumed >= position_size && s[0] == protocol::position_reply_length &&
               s[3] == protocol::end_marker);
    // Low byte first: bytes 16 and 2 give 16 + 256 * 2 = 528. Signed arithmetic lets the
    // difference below go negative instead of wrapping.
    const long long position = s[1] + 256LL * s[2];
    const long long diff = position - (slave ? protocol::slave_first_record : protocol::master_first_record);
    // A position before the first record is an empty history.
    const long long count = diff < 0 ? 0 : diff / static_cast<long long>(protocol::record_size);
    FUZZ_CHECK(count <= protocol::max_records);
    // Exact equality catches a dump that stops early as well as one that reads past the last
    // record's reply.
    FUZZ_CHECK(consumed == position_size + record_reply_size * static_cast<std::size_t>(count));
    std::vector<ardfunc::history_record> records;
    for (long long i = 0; i < count; ++i) {
        // A record reply is a length byte, 16 data bytes and the end marker, so the data runs from
        // `at + 1` up to, but not including, `at + 17`.
        const std::size_t at = position_size + record_reply_size * static_cast<std::size_t>(i);
        FUZZ_CHECK(s[at] == protocol::record_reply_length && s[at + record_reply_size - 1] == protocol::end_marker);
        ardfunc::history_record r;
        std::copy(s.begin() + static_cast<std::ptrdiff_t>(at + 1), s.begin() + static_cast<std::ptrdiff_t>(at + 17),
                  r.begin());
        records.push_back(r);
    }
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The form is read from `data[0]`, so an empty input has nothing to run. One byte alone is
    // valid and gives a unit that never answers.
    if (size == 0) return 0;
    const bool slave = (data[0] & 1) != 0;
    const std::vector<ardfunc::byte> stream(data + 1, data + size);
    test_support::scripted_port port;
    port.bytes(stream);

    const protocol::unit_form form = slave ? protocol::unit_form::slave : protocol::unit_form::master;
    const ardfunc::dump_outcome got = ardfunc::dump_history_into(port, form, folder());
    const std::vector<ardfunc::message> shown = ardfunc::report(got);
    std::vector<std::filesystem::path> left;
    for (const auto& e : std::filesystem::directory_iterator(folder())) left.push_back(e.path());

    if (got.dumped()) {
        FUZZ_CHECK(left.size() == 1 && left[0] == got.log);
        FUZZ_CHECK(shown.size() == 1 && shown.back().title == protocol::texts::success_title);
        // An empty history names the position the unit answered.
        FUZZ_CHECK(got.records.empty() ==
                   (shown.back().details.find(" position is " + std::to_string(stream[1] + 256 * stream[2])) !=
                    std::string::npos));
        // What the port has not handed out is subtracted, so bytes left after the dump are not
        // counted as consumed.
        const auto expected_list = expected_records(stream, slave, stream.size() - port.unread());
        FUZZ_CHECK(expected_list == got.records);
        std::ostringstream expected(std::ios::binary);
        // The expected text comes from the history writer too, so this compares the file with the
        // writer's output and does not judge the format itself.
        ardfunc::wirte_history_file(expected, expected_list);
        std::ifstream in(got.log, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        FUZZ_CHECK(text == expected.str());
    } else {
        FUZZ_CHECK(left.empty());
        FUZZ_CHECK(!shown.empty() && shown.back().title == protocol::texts::failed_title);
        // The reader's warning, when there is one, comes first and only once.
        FUZZ_CHECK(shown.size() == (got.last_reply.status == ardfunc::reply_status::received ? 1u : 2u));
    }
    // The next input counts the files in this same folder, so a log left here would fail its
    // checks.
    for (const auto& p : left) std::filesystem::remove(p);
    return 0;
}
