// The reply reader on an arbitrary byte stream, read reply after reply.
#include <cstddef>
#include <cstdint>

#include "ardfunc/reply.hpp"
#include "fuzz_check.hpp"
#include "support/recording_boxes.hpp"
#include "support/scripted_port.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    test_support::recording_boxes boxes;  // nobody sees them while fuzzing
    test_support::scripted_port port;
    port.bytes(std::vector<ardfunc::byte>(data, data + size));
    while (port.unread() > 0) {
        const ardfunc::reply r = ardfunc::read_from_master(port);
        if (!r) continue;
        FUZZ_CHECK(!r->empty() && r->front() != 0);
        FUZZ_CHECK(r->size() <= std::size_t{r->front()} + 1);
        FUZZ_CHECK(ardfunc::is_acknowledgement(r) == (*r == ardfunc::frame{2, 55, 250}));
    }
    return 0;
}
