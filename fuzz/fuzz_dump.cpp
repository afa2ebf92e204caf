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
#include "fuzz_check.hpp"
#include "support/recording_boxes.hpp"
#include "support/scripted_port.hpp"

namespace {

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
    FUZZ_CHECK(consumed >= 4 && s[0] == 3 && s[3] == 250);
    const long long position = s[1] + 256LL * s[2];
    const long long diff = position - (slave ? 4 : 44);
    FUZZ_CHECK(diff >= 0);  // a position before the first record is never dumped
    const long long count = diff / 16;
    FUZZ_CHECK(count <= 256);
    FUZZ_CHECK(consumed == 4 + 18 * static_cast<std::size_t>(count));
    std::vector<ardfunc::history_record> records;
    for (long long i = 0; i < count; ++i) {
        const std::size_t at = 4 + 18 * static_cast<std::size_t>(i);
        FUZZ_CHECK(s[at] == 17 && s[at + 17] == 250);
        ardfunc::history_record r;
        std::copy(s.begin() + static_cast<std::ptrdiff_t>(at + 1), s.begin() + static_cast<std::ptrdiff_t>(at + 17),
                  r.begin());
        records.push_back(r);
    }
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool slave = (data[0] & 1) != 0;
    const std::vector<ardfunc::byte> stream(data + 1, data + size);
    test_support::recording_boxes boxes;  // nobody sees them while fuzzing
    test_support::scripted_port port;
    port.bytes(stream);

    const auto log = ardfunc::dump_history_into(port, slave, folder());
    std::vector<std::filesystem::path> left;
    for (const auto& e : std::filesystem::directory_iterator(folder())) left.push_back(e.path());

    if (log) {
        FUZZ_CHECK(left.size() == 1 && left[0] == *log);
        FUZZ_CHECK(!boxes.shown.empty() && boxes.shown.back().title == "Success");
        std::ostringstream expected(std::ios::binary);
        ardfunc::wirte_history_file(expected, expected_records(stream, slave, stream.size() - port.unread()));
        std::ifstream in(*log, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        FUZZ_CHECK(text == expected.str());
    } else {
        FUZZ_CHECK(left.empty());
        FUZZ_CHECK(!boxes.shown.empty() && boxes.shown.back().title == "Failed");
    }
    for (const auto& p : left) std::filesystem::remove(p);
    return 0;
}
