// SPDX-License-Identifier: GPL-3.0-or-later
// chipflash-cli's write and program against a programmer whose answers to the blocks cannot be
// taken at their word: what the chip holds, the line that says why, the exit status. The verify
// is off (program's comes only after its write), so only the write itself keeps the chip right.
#include <gtest/gtest.h>

#include "support/bytes.h"
#include "support/clifixture.h"

namespace {

// The blocks of a 256-byte image; block 5, at 0x000020, is the one a fault hits.
constexpr int kImage = 256;
constexpr uint32_t kBlock = 5;

enum class Fault { StrayEBeforeAcceptance, StrayByteBeforeRejection, ResetOnABlock, ResetLoop, WrongAnswerToTheReset };

struct Case {
    const char* name;
    Fault fault;
    int placed;  // the image's bytes the chip holds, the rest of it as erased
    QString last;  // how the last line of the output begins
};

// A block's frame number: the run's own reset first, then (program) its reset, the erase and
// the blank check's read, then the write's reset.
chipsim::Faults faultsFor(Fault f, uint64_t firstBlockFrame) {
    chipsim::Faults out;
    const uint64_t hit = firstBlockFrame + kBlock - 1;
    switch (f) {
    case Fault::StrayEBeforeAcceptance:
        out.garbage = {'E'};
        out.garbageOn = {0, hit, 1};
        break;
    case Fault::StrayByteBeforeRejection:
        out.badCheck = {0, hit, 1};
        out.garbage = {0x55};
        out.garbageOn = {0, hit, 1};
        break;
    case Fault::ResetOnABlock:
        out.breakOn = {0, hit, 1};
        break;
    case Fault::ResetLoop:
        out.resetLoopMs = 200;
        break;
    case Fault::WrongAnswerToTheReset:
        out.wrongReply = {'X', 'O', '\r'};
        out.wrongReplyOn = {0, firstBlockFrame - 1, 1};
        break;
    }
    return out;
}

class BlockFaults : public CliFixture, public ::testing::WithParamInterface<Case> {
protected:
    struct Result {
        int exit = -1;
        QStringList out;
        QString err;
    };

    Result run(const QStringList& args) {
        const CliOutput o = runCli(QStringList{QStringLiteral("--port"), port, QStringLiteral("--size"),
                                               QStringLiteral("32Kbit"), QStringLiteral("--no-set-size")} +
                                       args,
                                   {}, {}, 120000);
        return {o.exit, QString::fromUtf8(o.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts), o.err};
    }

    // Runs the command over an image on a chip that a fault hits, and checks what it left.
    void check(const QStringList& command, uint64_t firstBlockFrame) {
        const Case& c = GetParam();
        start(4096, faultsFor(c.fault, firstBlockFrame));
        const QByteArray image = randomBytes(kImage, 7);
        writeFile(QStringLiteral("image.bin"), image);

        const Result r = run(command);

        EXPECT_EQ(r.exit, 1);
        ASSERT_FALSE(r.out.isEmpty());
        EXPECT_TRUE(r.out.last().startsWith(c.last))
            << r.out.join(QLatin1Char('\n')).toStdString() << "\n" << r.err.toStdString();
        EXPECT_EQ(chip().left(c.placed), image.left(c.placed));
        EXPECT_EQ(chip().mid(c.placed), QByteArray(4096 - c.placed, char(0xFF)));
    }
};

std::vector<Case> cases(bool program) {
    const int before = int(kBlock - 1) * 8;
    // Program's verdict names the step and, after it, the write's own last line.
    const char* const p = program ? "Program FAILED at the write: " : "";
    auto last = [p](const char* line) { return QString::fromUtf8(p) + QString::fromUtf8(line); };
    std::vector<Case> out = {
        // The block was placed: sent again, it would land 8 bytes on.
        {"StrayEBeforeAcceptance", Fault::StrayEBeforeAcceptance, before + 8,
         last("The answer to the block at 0x000020 (45 4F 4F 0D) both rejects and accepts it: the chip may or may not hold "
              "it. Stop write: erase the chip and write again")},
        // The block was refused: taken, the next would land in its place.
        {"StrayByteBeforeRejection", Fault::StrayByteBeforeRejection, before,
         last("The answer to the block at 0x000020 (55 45 72 0D) has bytes in front of a rejection")},
        // The programmer's write pointer went back to 0.
        {"ResetOnABlock", Fault::ResetOnABlock, before, last("Break 32 byte")},
        {"WrongAnswerToTheReset", Fault::WrongAnswerToTheReset, 0,
         last("The programmer answered \"XO\" to the reset, not \"O\": nothing was written")},
    };
    // Program's erase already refuses a programmer that says nothing but "O","B".
    if (!program)
        out.push_back({"ResetLoop", Fault::ResetLoop, 0, last("Break 0 byte")});
    return out;
}

class BlockFaultsWrite : public BlockFaults {};
class BlockFaultsProgram : public BlockFaults {};

TEST_P(BlockFaultsWrite, TheChipHoldsOnlyWhatWasPlacedAndTheLastLineSaysWhy) {
    check({QStringLiteral("--no-verify"), QStringLiteral("write"), QStringLiteral("image.bin")}, 3);
}

TEST_P(BlockFaultsProgram, TheChipHoldsOnlyWhatWasPlacedAndTheLastLineSaysWhy) {
    check({QStringLiteral("--yes"), QStringLiteral("program"), QStringLiteral("image.bin")}, 6);
}

INSTANTIATE_TEST_SUITE_P(Cli, BlockFaultsWrite, ::testing::ValuesIn(cases(false)),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Cli, BlockFaultsProgram, ::testing::ValuesIn(cases(true)),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
