/*
 * Runs the reply reader and the command exchange against a scripted port, with the message boxes
 * recorded instead of shown. A table covers single replies, and the tests after it cover reply
 * boundaries, late bytes, old input and a failing port. Counting the reads matters as much as the
 * result, since each silent read costs a time-out on a real port.
 */
#include <gtest/gtest.h>

#include "ardfunc/reply.hpp"
#include "support/recording_boxes.hpp"
#include "support/scripted_port.hpp"

using namespace ardfunc;
using namespace test_support;

namespace {

struct reader_case {
    const char* name;
    std::vector<byte> input;  // then silence
    reply expected;
    std::vector<box> boxes;
    // Counts each read_byte call, including the one that met silence: 2, 55 and then nothing makes
    // 3.
    int reads;
    bool acknowledged;
    // An acknowledgement is also complete, but not the other way round: 3, 55, 0, 250 is complete
    // and acknowledges nothing.
    bool complete;
};

// The announced length ends a reply, not the marker: in 3, 55, 250, 0 the reader goes on past the
// 250 and then judges the final 0. Rows with a lone 250 or 3, 250 expect no box, because their
// last byte equals the marker, yet they are not complete.
std::vector<reader_case> reader_cases() {
    return {
        {"acknowledgement", {2, 55, 250}, frame{2, 55, 250}, {}, 3, true, true},
        {"wrong end marker", {2, 55, 251}, frame{2, 55, 251}, {warning("Warring", "Corrupt massage from master 3.")}, 3, false, false},
        {"empty payload", {1, 250}, frame{1, 250}, {}, 2, false, true},
        {"longer than an ack", {3, 55, 250, 0}, frame{3, 55, 250, 0}, {warning("Warring", "Corrupt massage from master 4.")}, 4, false, false},
        {"complete but no acknowledgement", {3, 55, 0, 250}, frame{3, 55, 0, 250}, {}, 4, false, true},
        // The first silent read ends a reply: its read is counted, no more follow.
        {"short then silence", {2, 55}, frame{2, 55}, {warning("Warring", "Corrupt massage from master 2.")}, 3, false, false},
        {"short ending in 250", {3, 250}, frame{3, 250}, {}, 3, false, false},
        {"length 250 then silence", {250}, frame{250}, {}, 2, false, false},
        {"length 255 then silence", {255}, frame{255}, {warning("Warring", "Corrupt massage from master 1.")}, 2, false, false},
        {"no byte", {}, std::nullopt, {warning("Warring", "no response")}, 1, false, false},
        {"length 0", {0}, std::nullopt, {warning("Warring", "zero length massage")}, 1, false, false},
    };
}

}  // namespace

TEST(ReplyReader, Cases) {
    for (const reader_case& c : reader_cases()) {
        SCOPED_TRACE(c.name);
        // Both are new for each row, so boxes and read counts start from nothing.
        recording_boxes boxes;
        scripted_port port;
        port.bytes(c.input);
        const reply got = read_from_master(port);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(boxes.shown, c.boxes);
        EXPECT_EQ(port.reads, c.reads);
        EXPECT_EQ(is_acknowledgement(got), c.acknowledged);
        EXPECT_EQ(is_complete(got), c.complete);
    }
}

TEST(ReplyReader, BytesBeyondTheAnnouncedLengthStartTheNextReply) {
    recording_boxes boxes;
    scripted_port port;
    port.bytes({2, 55, 250, 1, 250});
    EXPECT_EQ(read_from_master(port), (frame{2, 55, 250}));
    // The first reply took three of the five bytes. Reading ahead would swallow the 1 that is the
    // length of the next reply.
    EXPECT_EQ(port.unread(), 2u);
    EXPECT_EQ(read_from_master(port), (frame{1, 250}));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(ReplyReader, TheFirstSilentReadEndsTheReply) {
    recording_boxes boxes;
    scripted_port port;
    // The end marker arrives only after a silence, so it comes too late to count.
    port.bytes({2}).silent().bytes({250});
    EXPECT_EQ(read_from_master(port), (frame{2}));
    EXPECT_EQ(port.reads, 2);
    // The late 250 stays queued for whoever reads next, which is why a command discards pending
    // input first.
    EXPECT_EQ(port.unread(), 1u);
    EXPECT_EQ(boxes.shown, std::vector<box>{warning("Warring", "Corrupt massage from master 1.")});
}

TEST(ReplyReader, StaleBytesBeforeTheRequestAreNotTheReply) {
    struct stale_case {
        const char* name;
        std::vector<int> stale;
        std::vector<byte> answer;  // the unit's answer to the request, then silence
        std::vector<box> boxes;
        // Reads made for the answer alone: 1, 250 takes 2 and plain silence takes 1. Reading the
        // old acknowledgement in the first case would have taken 3.
        int reads;
    };
    const stale_case cases[] = {
        // A late acknowledgement must not pass for the answer of a refused command.
        {"late acknowledgement", {2, 55, 250}, {1, 250}, {warning("Failed", "Lockout reset has failed.")}, 2},
        // One stray 250 must not become a length byte worth 250 time-outs.
        {"stray length byte", {250}, {}, {warning("Warring", "no response"), warning("Failed", "Lockout reset has failed.")}, 1},
        {"stray bytes before an acknowledgement", {0, 85}, {2, 55, 250}, {info("Success", "Lockout reset.")}, 3},
    };
    for (const stale_case& c : cases) {
        SCOPED_TRACE(c.name);
        recording_boxes boxes;
        scripted_port port;
        for (int b : c.stale) port.stale_bytes({b});
        port.bytes(c.answer);
        // The same frame and texts as lockout_reset.
        acknowledged_command(port, {14, 0, 0, 0, 0, 0, 0}, "Lockout reset.", "Lockout reset has failed.");
        EXPECT_EQ(port.events, "dw");
        EXPECT_EQ(boxes.shown, c.boxes);
        EXPECT_EQ(port.reads, c.reads);
    }
}

TEST(ReplyReader, SerialFailureEndsTheReadWithoutABox) {
    recording_boxes boxes;
    scripted_port port;
    // Length and first byte arrive, then the third read throws. A lost port is not treated as
    // silence, so the partial reply is dropped and no corrupt warning appears.
    port.bytes({2, 55}).unplugged();
    EXPECT_THROW(read_from_master(port), serial_error);
    EXPECT_TRUE(boxes.shown.empty());
}
