// SPDX-License-Identifier: MIT
// The reply reader and its warnings, byte by byte.
#include <gtest/gtest.h>

#include "ardfunc/commands.hpp"
#include "ardfunc/report.hpp"
#include "test_support/messages.hpp"
#include "test_support/scripted_port.hpp"

using namespace ardfunc;
using namespace test_support;

namespace {

// One scripted reply and what must come of it. reads includes the silent read that ends a short
// reply, so {2, 55} costs three. acknowledged and complete are judged from the buffer alone, apart
// from status.
struct reader_case {
    const char* name;
    std::vector<byte> input;  // then silence
    reply expected;
    reply_status status;
    std::vector<box> boxes;
    int reads;
    bool acknowledged;
    bool complete;
};

std::vector<reader_case> reader_cases() {
    using s = reply_status;
    // The first byte announces how many follow. Status looks only at whether the last byte that
    // came is 250, so {3, 250} is received although two bytes are lacking, and even a lone length
    // byte of 250 passes; is_complete is what tells these apart. The number in the corrupt warning
    // is the count of bytes that came, the length byte included.
    return {
        {"acknowledgement", {2, 55, 250}, frame{2, 55, 250}, s::received, {}, 3, true, true},
        {"wrong end marker", {2, 55, 251}, frame{2, 55, 251}, s::corrupt, {warning("Warring", "Corrupt massage from master 3.")}, 3, false, false},
        {"empty payload", {1, 250}, frame{1, 250}, s::received, {}, 2, false, true},
        {"longer than an ack", {3, 55, 250, 0}, frame{3, 55, 250, 0}, s::corrupt, {warning("Warring", "Corrupt massage from master 4.")}, 4, false, false},
        {"complete but no acknowledgement", {3, 55, 0, 250}, frame{3, 55, 0, 250}, s::received, {}, 4, false, true},
        // The first silent read ends a reply: its read is counted, no more follow.
        {"short then silence", {2, 55}, frame{2, 55}, s::corrupt, {warning("Warring", "Corrupt massage from master 2.")}, 3, false, false},
        {"short ending in 250", {3, 250}, frame{3, 250}, s::received, {}, 3, false, false},
        {"length 250 then silence", {250}, frame{250}, s::received, {}, 2, false, false},
        {"length 255 then silence", {255}, frame{255}, s::corrupt, {warning("Warring", "Corrupt massage from master 1.")}, 2, false, false},
        {"no byte", {}, std::nullopt, s::no_reply, {warning("Warring", "no response")}, 1, false, false},
        {"length 0", {0}, std::nullopt, s::zero_length, {warning("Warring", "zero length massage")}, 1, false, false},
    };
}

}  // namespace

TEST(ReplyReader, Cases) {
    for (const reader_case& c : reader_cases()) {
        SCOPED_TRACE(c.name);
        // A fresh port for each case, so that reads starts from zero and no byte is left over from
        // the case before.
        scripted_port port;
        port.bytes(c.input);
        const reply_outcome got = read_from_master(port);
        EXPECT_EQ(got.buf(), c.expected);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(report(got), c.boxes);
        EXPECT_EQ(port.reads, c.reads);
        EXPECT_EQ(is_acknowledgement(got.buf()), c.acknowledged);
        EXPECT_EQ(is_complete(got.buf()), c.complete);
    }
}

// The reader takes only the announced bytes: 2 and the two after it, leaving 1 and 250 on the
// port. The second call then reads those as a whole reply of its own.
TEST(ReplyReader, BytesBeyondTheAnnouncedLengthStartTheNextReply) {
    scripted_port port;
    port.bytes({2, 55, 250, 1, 250});
    EXPECT_EQ(read_from_master(port).buf(), (frame{2, 55, 250}));
    EXPECT_EQ(port.unread(), 2u);
    EXPECT_EQ(read_from_master(port), (reply_outcome{reply_status::received, {1, 250}}));
}

// Silence is not waited out in the middle of a reply. The 250 that comes after the gap stays
// unread, and the lone length byte is judged as a corrupt reply.
TEST(ReplyReader, TheFirstSilentReadEndsTheReply) {
    scripted_port port;
    port.bytes({2}).silent().bytes({250});
    const reply_outcome got = read_from_master(port);
    EXPECT_EQ(got, (reply_outcome{reply_status::corrupt, {2}}));
    EXPECT_EQ(port.reads, 2);
    EXPECT_EQ(port.unread(), 1u);
    EXPECT_EQ(report(got), std::vector<box>{warning("Warring", "Corrupt massage from master 1.")});
}

TEST(ReplyReader, StaleBytesBeforeTheRequestAreNotTheReply) {
    struct stale_case {
        const char* name;
        std::vector<int> stale;
        std::vector<byte> answer;  // the unit's answer to the request, then silence
        command_result result;
        std::vector<box> boxes;
        int reads;
    };
    const stale_case cases[] = {
        // A late acknowledgement must not pass for the answer of a refused command.
        {"late acknowledgement", {2, 55, 250}, {1, 250}, command_result::refused,
         {warning("Failed", "Lockout reset has failed.")}, 2},
        // One stray 250 must not become a length byte worth 250 time-outs.
        {"stray length byte", {250}, {}, command_result::no_reply,
         {warning("Warring", "no response"), warning("Failed", "Lockout reset has failed.")}, 1},
        {"stray bytes before an acknowledgement", {0, 85}, {2, 55, 250}, command_result::acknowledged,
         {info("Success", "Lockout reset.")}, 3},
    };
    for (const stale_case& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_port port;
        // The stale bytes are on the port before the command runs, unlike the answer, and none of
        // them may show up in reads: the late acknowledgement case expects two reads, just those
        // of {1, 250}.
        for (int b : c.stale) port.stale_bytes({b});
        port.bytes(c.answer);
        const command_outcome got = lockout_reset(port);
        // Waiting input has to be cleared before the request is written; cleared afterwards, the
        // answer itself could be thrown away.
        EXPECT_EQ(port.events, "dw");
        EXPECT_EQ(got.result(), c.result);
        EXPECT_EQ(report(got), c.boxes);
        EXPECT_EQ(port.reads, c.reads);
    }
}

// The same two bytes followed by plain silence give a corrupt outcome. A lost port or a cancel
// must instead leave by its own exception, so that callers do not take it for a bad reply from the
// unit.
TEST(ReplyReader, SerialFailureAndCancelEndTheReadAsExceptions) {
    scripted_port unplugged;
    unplugged.bytes({2, 55}).unplugged();
    EXPECT_THROW(read_from_master(unplugged), serial_error);
    scripted_port cancelled;
    cancelled.bytes({2, 55}).cancelled();
    EXPECT_THROW(read_from_master(cancelled), operation_cancelled);
}
