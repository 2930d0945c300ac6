// SPDX-License-Identifier: GPL-3.0-or-later
// Replies put together from batches as the line splits them, and cut after the pause: bytes
// and times fed in, replies read out. No line, no event loop.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/replies.h"

using namespace std::string_literals;

namespace {

// A batch arriving at a time, or (bytes null) the pause's timer running out at that time.
struct Step {
    const char* bytes;
    int64_t at;
};

// Every reply as its three bytes and "+" when whole, "-" when cut short; what follows a whole
// reply in its batch as "|rest".
std::string run(Replies& r, const std::vector<Step>& steps) {
    std::string out;
    for (const Step& s : steps) {
        if (!s.bytes) {
            if (const auto cut = r.cutIfDue(s.at))
                out += std::string{char(cut->first), char(cut->second), char(cut->third)} + (cut->whole ? "+" : "-");
            continue;
        }
        const auto* b = reinterpret_cast<const uint8_t*>(s.bytes);
        int n = int(std::char_traits<char>::length(s.bytes));
        while (n > 0) {
            int used = 0;
            const auto reply = r.feed(b, n, s.at, &used);
            b += used;
            n -= used;
            if (!reply)
                break;
            out += std::string{char(reply->first), char(reply->second), char(reply->third)} + "+";
            if (n > 0)
                out += "|" + std::string(reinterpret_cast<const char*>(b), size_t(n));
            break;  // the handler shows the rest in the traffic log only
        }
    }
    return out;
}

struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string replies;
};

// At 57600 baud the pause is 51 ms.
const Case kCases[] = {
    {"whole_in_one_batch", {{"OO\r", 0}}, "OO\r+"},
    {"split_in_three", {{"O", 0}, {"R", 1}, {"A", 2}, {nullptr, 1000}}, "ORA+"},
    {"more_than_a_reply_in_a_batch", {{"OO\rOB\r", 0}}, "OO\r+|OB\r"},
    {"short_reply_kept_until_the_pause_runs_out", {{"O", 0}, {nullptr, 50}}, ""},
    {"short_reply_cut_when_it_has", {{"O", 0}, {nullptr, 51}}, "O\0\0-"s},
    {"the_pause_counts_from_the_last_batch", {{"E", 0}, {"r", 40}, {nullptr, 60}, {nullptr, 90}, {nullptr, 91}}, "Er\0-"s},
    {"rest_after_a_cut_is_the_next_reply", {{"O", 0}, {nullptr, 100}, {"O\r", 101}, {"E", 102}}, "O\0\0-O\rE+"s},
    {"nothing_begun_nothing_cut", {{nullptr, 0}, {nullptr, 5000}}, ""},
};

class RepliesTable : public ::testing::TestWithParam<Case> {};

TEST_P(RepliesTable, PutTogetherAndCut) {
    Replies r;
    EXPECT_EQ(run(r, GetParam().steps), GetParam().replies);
}

INSTANTIATE_TEST_SUITE_P(Table, RepliesTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Replies, ThePauseFollowsTheLineSpeed) {
    EXPECT_EQ(Replies::gapMs(57600), 51);
    EXPECT_EQ(Replies::gapMs(115200), 51);
    EXPECT_EQ(Replies::gapMs(300), 184);  // four byte times of 33 ms and the allowance
    Replies r;
    r.setBitsPerSecond(300);
    run(r, {{"O", 0}});
    EXPECT_FALSE(r.cutIfDue(183));
    EXPECT_EQ(r.msUntilCut(100), 84);
    EXPECT_TRUE(r.cutIfDue(184));
}

TEST(Replies, ADroppedBeginningIsNoPartOfTheNextReply) {
    Replies r;
    EXPECT_EQ(run(r, {{"E", 0}}), "");
    EXPECT_TRUE(r.pending());
    r.drop();
    EXPECT_FALSE(r.pending());
    EXPECT_EQ(run(r, {{nullptr, 1000}, {"OT\r", 1001}}), "OT\r+");
}

// Only whole replies pay off what the frames sent are owed; one cut short may be the front of
// an answer whose rest is still on its way.
TEST(Replies, OwedAnswersArePaidByWholeRepliesOnly) {
    Replies r;
    r.frameSent();
    r.frameSent();
    EXPECT_EQ(r.owed(), 2);
    run(r, {{"OO\r", 0}});
    EXPECT_EQ(r.owed(), 1);
    run(r, {{"O", 1}, {nullptr, 100}});
    EXPECT_EQ(r.owed(), 1);
    run(r, {{"OO\r", 200}, {"OO\r", 201}});
    EXPECT_EQ(r.owed(), 0) << "a reply nobody asked for owes nothing back";
    r.mayBeOwed();
    EXPECT_EQ(r.owed(), 1);
    r.frameSent();
    r.mayBeOwed();
    EXPECT_EQ(r.owed(), 2);
    r.inStep();
    EXPECT_EQ(r.owed(), 0);
}

// Getting in step: the resets' answers are looked for byte by byte, whatever came before them
// and however the batches cut them; the answer is the last thing owed once every reset sent is
// answered and at most its CR followed it. A programmer that answers the reset in its own words
// is answered by the last reply when that begins with "O"; any other last reply refuses.
struct ResetCase {
    const char* name;
    int resetsSent;
    std::vector<const char*> batches;  // watched as they come, one millisecond apart
    bool answered;
    bool refused = false;
};

const ResetCase kResetCases[] = {
    {"the_answer_alone", 1, {"OB\r"}, true},
    {"after_a_broken_off_stream_of_any_length", 1, {"\x01\x02\xFF\x00\x01", "OB\r"}, true},
    {"split_between_batches", 1, {"O", "B", "\r"}, true},
    {"something_after_it_it_was_not_the_last", 1, {"OB\rOO\r"}, false},
    {"two_resets_sent_one_answered", 2, {"OB\r"}, false},
    {"two_resets_sent_both_answered", 2, {"OB\rO", "B\r"}, true},
    {"an_answer_owed_to_no_reset_sent", 0, {"OB\r"}, true},
    {"nothing_yet", 1, {}, false},
    {"other_words_OK", 1, {"\x01\x02\xFF", "OK"}, true},
    {"other_words_O_alone", 1, {"xyz", "O"}, true},
    {"other_words_OO_CR", 1, {"O", "O\r"}, true},
    {"not_an_O_reply_refuses", 1, {"OO\rEr\r"}, false, true},
    {"a_restart_refuses", 1, {"De\r"}, false, true},
    {"O_and_B_apart_is_no_answer", 1, {"OxB\r"}, false, true},
};

class ResetWatch : public ::testing::TestWithParam<ResetCase> {};

TEST_P(ResetWatch, TheLastResetsAnswerIsSpottedByteByByte) {
    const ResetCase& c = GetParam();
    Replies r;
    for (int i = 0; i < c.resetsSent; ++i)
        r.frameSent(true);
    r.awaitResetAnswer();
    int64_t at = 0;
    for (const char* b : c.batches)
        r.watch(reinterpret_cast<const uint8_t*>(b), int(std::char_traits<char>::length(b)), ++at);
    EXPECT_EQ(r.resetAnswered() || r.resetAnsweredOtherwise(), c.answered);
    EXPECT_EQ(r.resetRefused(), c.refused);
    if (at > 0)
        EXPECT_EQ(r.quietMs(at + 150), 150) << "quiet since the last byte";
}

INSTANTIATE_TEST_SUITE_P(Table, ResetWatch, ::testing::ValuesIn(kResetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Replies fed as replies are watched too: an answer to a reset that shares its batch with an
// earlier reply has come, though it is no reply of its own.
TEST(ResetWatch, RepliesFedAreWatchedWholeBatch) {
    Replies r;
    r.frameSent();
    r.frameSent(true);
    EXPECT_TRUE(r.answerOwed());
    EXPECT_EQ(run(r, {{"OO\rOB\r", 5}}), "OO\r+|OB\r");
    EXPECT_EQ(r.resetsOwed(), 0);
    EXPECT_EQ(r.owed(), 1) << "the reset's answer was not taken as a reply";
    r.inStep();
    EXPECT_FALSE(r.answerOwed());
    EXPECT_GT(Replies().quietMs(0), int64_t(1) << 60) << "nothing watched: quiet for ever";
}

}  // namespace
