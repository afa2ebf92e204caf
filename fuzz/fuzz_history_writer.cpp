// SPDX-License-Identifier: GPL-3.0-or-later
// The history writer on arbitrary records.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "ardfunc/history_file.hpp"
#include "fuzz_check.hpp"

// Cuts the input into whole records, writes them to a string and checks the text's form: plain
// ASCII, line feeds and carriage returns only as CR LF pairs, one line per record, and numbering
// that starts at 1.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t record_size = ardfunc::protocol::record_size;
    std::vector<ardfunc::history_record> records;
    // Bytes after the last whole record are ignored, so an input shorter than one record tests the
    // empty history.
    for (std::size_t at = 0; at + record_size <= size; at += record_size) {
        ardfunc::history_record r;
        std::copy(data + at, data + at + record_size, r.begin());
        records.push_back(r);
    }
    std::ostringstream out(std::ios::binary);
    ardfunc::wirte_history_file(out, records);
    const std::string text = out.str();

    std::size_t line_ends = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        FUZZ_CHECK(static_cast<unsigned char>(text[i]) < 128);
        if (text[i] == '\n') {
            FUZZ_CHECK(i > 0 && text[i - 1] == '\r');
            ++line_ends;
        }
        if (text[i] == '\r') FUZZ_CHECK(i + 1 < text.size() && text[i + 1] == '\n');
    }
    // One line per record, events of unknown type included.
    FUZZ_CHECK(line_ends == records.size());
    FUZZ_CHECK(records.empty() == text.empty());
    // `rfind` with position 0 can match only at the start, which makes it a prefix test.
    if (!records.empty()) FUZZ_CHECK(text.rfind("1 ", 0) == 0);
    return 0;
}
