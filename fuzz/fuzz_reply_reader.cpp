// SPDX-License-Identifier: GPL-3.0-or-later
// The reply reader on an arbitrary byte stream, read reply after reply.
#include <cstddef>
#include <cstdint>

#include "ardfunc/report.hpp"
#include "fuzz_check.hpp"
#include "test_support/scripted_port.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using ardfunc::reply_status;
    test_support::scripted_port port;
    port.bytes(std::vector<ardfunc::byte>(data, data + size));
    while (port.unread() > 0) {
        const ardfunc::reply_outcome r = ardfunc::read_from_master(port);
        // Exactly one reader warning for every status but a received reply.
        FUZZ_CHECK(ardfunc::report(r).size() == (r.status == reply_status::received ? 0u : 1u));
        if (!r.buf()) {
            FUZZ_CHECK(r.status == reply_status::no_reply || r.status == reply_status::zero_length);
            continue;
        }
        FUZZ_CHECK(r.bytes.front() != 0);
        FUZZ_CHECK(r.bytes.size() <= std::size_t{r.bytes.front()} + 1);
        FUZZ_CHECK((r.status == reply_status::corrupt) == (r.bytes.back() != ardfunc::protocol::end_marker));
        FUZZ_CHECK(ardfunc::is_acknowledgement(r.buf()) == (*r.buf() == ardfunc::frame{2, 55, 250}));
    }
    return 0;
}
