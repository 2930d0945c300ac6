// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a chip from a file, end to end against the simulated programmer.
#include "engine/core/session.h"
#include "transfer_fixture.h"
#include "support/sessionprobe.h"

namespace {

// The block frames a file must go out as: 8 bytes each, the last one filled up with 255.
std::vector<WireFrame> blocksOf(const QByteArray& file) {
    std::vector<WireFrame> out;
    for (int at = 0; at < file.size(); at += 8) {
        std::array<uint8_t, 8> d;
        d.fill(0xFF);
        for (int i = 0; i < 8 && at + i < file.size(); ++i)
            d[i] = uint8_t(file[at + i]);
        out.push_back(chipsim::makeBlockFrame(d));
    }
    return out;
}

QString okLine(qint64 n) {
    return QStringLiteral("Ok %1 Byte  %2 bit").arg(n).arg(n * 8);
}

struct WriteCase {
    const char* name;
    uint32_t size;
    int length;
    chipsim::Faults faults;
};

// Replies the device did send whole in its own way: every one accepts its block.
chipsim::Faults oneByteReplyTo(uint64_t frame) {
    chipsim::Faults f;
    f.shortReplyBytes = 1;
    f.shortReplyOn = {0, frame, 1};
    return f;
}
chipsim::Faults strayByteEvery(uint32_t n) {
    chipsim::Faults f;
    f.garbage = {0x55};
    f.garbageOn.every = n;
    return f;
}

class TransferWrite : public TransferTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(TransferWrite, ChipHoldsTheFileAndTheLogCountsIt) {
    const WriteCase& c = GetParam();
    useSize(c.size);
    device->setFaults(c.faults);
    const QByteArray content = randomBytes(c.length, 7);
    const QString path = writeFile(QStringLiteral("image.bin"), content);
    form->Memo1->clear();
    asker.files = {path};

    form->BtnWrFromFile->click();

    // On the wire: the reset, then every block in file order; a rejected block goes again as it was.
    const std::vector<Received> got = received();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().frame, chipsim::makeFrame(255));
    std::vector<WireFrame> accepted;
    int rejected = 0;
    for (size_t i = 1; i < got.size(); ++i) {
        if (got[i].answer == 'E') {
            ++rejected;
            ASSERT_LT(i + 1, got.size());
            EXPECT_EQ(got[i + 1].frame, got[i].frame) << "frame " << i + 1 << " is sent again unchanged";
        } else {
            accepted.push_back(got[i].frame);
        }
    }
    EXPECT_EQ(accepted, blocksOf(content));
    if (c.faults.badCheck.every)
        EXPECT_GT(rejected, 0);

    // The chip: the file, then what the padding left of an erased chip.
    const QByteArray mem = chip();
    EXPECT_EQ(mem.left(c.length), content);
    EXPECT_EQ(mem.mid(c.length), QByteArray(int(c.size) - c.length, char(0xFF)));

    QStringList log{QStringLiteral("Receive Break B"), QStringLiteral("Size %1").arg(c.length)};
    if (uint32_t(c.length) < c.size)
        log << QStringLiteral("The image is %1 bytes, the chip %2: the rest of the chip is left as it is")
                   .arg(c.length)
                   .arg(c.size);
    for (int i = 0; i < rejected; ++i)
        log << QStringLiteral("ErrCrc NewSend Attempt 1");
    log << okLine(c.length);
    EXPECT_EQ(mainLog(), log);

    EXPECT_EQ(form->StatusPanel0->text(), QStringLiteral("%1 byte ").arg(c.length));
    if (c.length > 0)
        EXPECT_EQ(form->LbCountTxByte->text(), QString::number(c.length));
    EXPECT_EQ(form->ProgressBar1->maximum(), c.length);
    EXPECT_EQ(form->ProgressBar1->value(), 0);
    EXPECT_EQ(form->LabelFileName->text(), QStringLiteral("image.bin"));
    EXPECT_EQ(form->LabelFileName->toolTip(), path);
    EXPECT_FALSE(SessionProbe(form->engine).inTransfer());
    EXPECT_TRUE(noneRefused());
    EXPECT_TRUE(asker.errors.isEmpty());

    // The next choice of a file starts in the folder of this one.
    form->BtnWrFromFile->click();
    EXPECT_EQ(asker.fileDirs.value(1), files.path() + QLatin1Char('/'));
}

INSTANTIATE_TEST_SUITE_P(
    Transfer, TransferWrite,
    ::testing::Values(WriteCase{"WholeBlocks4096", 4096, 8 * 300, {}},
                      WriteCase{"ShortLastBlock4096", 4096, 8 * 125 + 3, {}},
                      WriteCase{"WholeChip4096", 4096, 4096, {}},
                      WriteCase{"OneShortBlock524288", 524288, 5, {}},
                      WriteCase{"WholeBlocks524288", 524288, 8 * 1000, {}},
                      WriteCase{"ShortLastBlock524288", 524288, 8 * 999 + 7, {}},
                      WriteCase{"SingleByteReplies", 4096, 8 * 60 + 1, split(1)},
                      WriteCase{"SingleByteRepliesNoGap", 4096, 8 * 125 + 6, split(0)},
                      WriteCase{"BadCheckEverySeventhFrame", 4096, 8 * 125 + 2, badEvery(7)},
                      WriteCase{"OneReplyCutToItsFirstByte", 4096, 4096, oneByteReplyTo(100)},
                      WriteCase{"AStrayByteBeforeEveryFiftiethReply", 4096, 4096, strayByteEvery(50)}),
    [](const auto& info) { return std::string(info.param.name); });

// Ways a write ends before the file does. The file is 64 bytes; whatever stops it hits the
// third block, after 16 bytes went in.
using Stop = EarlyStop;

struct EarlyEnd {
    const char* name;
    Stop stop;
    QStringList tail;             // the main log's last lines, the device's answers left out
    std::vector<uint8_t> codes;   // what the device received, by command code
    int placed;                   // the file's bytes the chip holds, the rest of it erased
};

class TransferWriteEarlyEnd : public TransferTest, public ::testing::WithParamInterface<EarlyEnd> {};

TEST_P(TransferWriteEarlyEnd, StopsAtTheBlockAndSaysWhy) {
    const EarlyEnd& c = GetParam();
    const QByteArray content = randomBytes(64, 3);
    asker.files = {writeFile(QStringLiteral("image.bin"), content)};
    // The third block (frame 4, after the reset and two blocks), once 16 bytes went in. A
    // Break between blocks sends its reset at once: a block after it would land at address 0,
    // so none follows.
    const chipsim::Faults f = arrangeEarlyStop(c.stop, 4, 16);
    device->setFaults(f);

    form->BtnWrFromFileClick();
    settle();

    const QStringList own = ownLines();
    EXPECT_EQ(own.mid(own.size() - c.tail.size()), c.tail);
    EXPECT_FALSE(logHasPrefix(QStringLiteral("Ok ")));
    EXPECT_EQ(codes(), c.codes);
    // Blocks 1 and 2, then block 3 as often as it went out.
    const std::vector<WireFrame> blocks = blocksOf(content);
    size_t n = 0;
    for (const Received& r : received())
        if (r.frame[1] == 2)
            EXPECT_EQ(r.frame, blocks[std::min<size_t>(n++, 2)]);
    EXPECT_FALSE(form->SpBtnBreak->isChecked());
    EXPECT_FALSE(SessionProbe(form->engine).inTransfer());
    EXPECT_TRUE(noneRefused());
    EXPECT_EQ(form->engine->countByte(), 16u);
    EXPECT_EQ(form->ProgressBar1->value(), 16) << "the bar keeps what went in";
    EXPECT_EQ(form->LbCountTxByte->text(), QStringLiteral("16"));
    EXPECT_TRUE(asker.errors.isEmpty());
    const QByteArray mem = chip();
    EXPECT_EQ(mem.left(c.placed), content.left(c.placed));
    EXPECT_EQ(mem.mid(c.placed), QByteArray(mem.size() - c.placed, char(0xFF)));
}

std::vector<EarlyEnd> earlyEnds() {
    const uint8_t R = 255, B = 2;
    QStringList tenE;
    for (int i = 1; i <= 10; ++i)
        tenE << QStringLiteral("ErrCrc NewSend Attempt %1").arg(i);
    tenE << QStringLiteral("Break подрят 10 ErrCrc16 byte");
    return {
        {"TenRejectedSends", Stop::TenRejectedSends, tenE, {R, B, B, B, B, B, B, B, B, B, B, B, B}, 16},
        // The third block's reply is lost, not the block.
        {"NoReply", Stop::NoReply, {QStringLiteral("Нет связи 16 byte")}, {R, B, B, B}, 24},
        {"BreakBetweenBlocks", Stop::BreakBetweenFrames, {QStringLiteral("Break 16 byte")}, {R, B, B, R}, 16},
        {"BreakDuringAWait", Stop::BreakDuringAWait, {QStringLiteral("Break 16 byte")}, {R, B, B, B, R}, 24},
    };
}

INSTANTIATE_TEST_SUITE_P(Transfer, TransferWriteEarlyEnd, ::testing::ValuesIn(earlyEnds()),
                         [](const auto& info) { return std::string(info.param.name); });

class TransferWriteFrom : public TransferTest {};

// Break lands after the last block: nothing is left to send, so the write ends normally and
// the button stays down for the next wait.
TEST_F(TransferWriteFrom, BreakAfterTheLastBlockStillEndsWithOkAndComesBackUp) {
    asker.files = {writeFile(QStringLiteral("image.bin"), randomBytes(16, 5))};
    atProgress(16, [this] { clickBreakSoon(); });
    form->BtnWrFromFileClick();
    settle();
    EXPECT_EQ(ownLines().value(2), okLine(16));
    EXPECT_EQ(mainLog().count(QStringLiteral("Receive Break B")), 2) << "the click's reset is answered and reported";
    EXPECT_FALSE(form->SpBtnBreak->isChecked()) << "a click that ended nothing is not left for the next operation";
    EXPECT_EQ(codes(), (std::vector<uint8_t>{255, 2, 2, 255}));
}

TEST_F(TransferWriteFrom, ResetAnswerOtherThanOWritesNothing) {
    asker.files = {writeFile(QStringLiteral("image.bin"), randomBytes(16, 5))};
    chipsim::Faults f;
    f.badCheck = {0, 1, 1};
    device->setFaults(f);
    form->BtnWrFromFileClick();
    settle();
    EXPECT_EQ(mainLog(), (QStringList{QStringLiteral("Error crc"),
                                      QStringLiteral("The programmer answered \"Er\" to the reset, not \"O\": nothing was "
                                                     "written")}));
    EXPECT_EQ(codes(), std::vector<uint8_t>{255});
    EXPECT_EQ(form->LabelFileName->text(), QStringLiteral("LabelFileName"));
    EXPECT_TRUE(noneRefused());
}

// Every reply comes a byte at a time, slower than the pause after which a reply is taken as it
// stands: each byte is taken for a reply and accepts a block. The device falls behind in its
// answers, but every block goes out once, in order, and the chip holds the file.
TEST_F(TransferWriteFrom, RepliesSplitAcrossThePauseSendNoBlockTwice) {
    const QByteArray content = randomBytes(256, 9);
    asker.files = {writeFile(QStringLiteral("image.bin"), content)};
    chipsim::Faults f;
    f.splitReplyGapMs = 120;
    device->setFaults(f);
    form->BtnWrFromFileClick();
    const std::vector<uint8_t> sent = codes();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 2), 256 / 8);
    std::vector<WireFrame> blocks;
    for (const Received& r : received())
        if (r.frame[1] == 2)
            blocks.push_back(r.frame);
    EXPECT_EQ(blocks, blocksOf(content));
    EXPECT_EQ(chip().left(256), content);
    EXPECT_EQ(ownLines(), (QStringList{QStringLiteral("Size 256"),
                                       QStringLiteral("The image is 256 bytes, the chip 524288: the rest of the "
                                                      "chip is left as it is"),
                                       okLine(256)}));
    form->SpBtnBreak->click();  // the answers still on their way are not waited for
}

// The image is read before the reset exchange: a file that is not there is an error box, no
// frame goes out, the label already names it, and nothing stays refused.
TEST_F(TransferWriteFrom, FileThatCannotBeOpenedIsAnErrorBoxBeforeTheReset) {
    const QString gone = files.filePath(QStringLiteral("gone.bin"));
    asker.files = {gone};
    form->BtnWrFromFile->click();
    settle();
    ASSERT_EQ(asker.errors.size(), 1);
    EXPECT_TRUE(asker.errors[0].startsWith(QStringLiteral("Cannot open ") + gone));
    EXPECT_EQ(codes(), std::vector<uint8_t>{});
    EXPECT_EQ(form->LabelFileName->text(), QStringLiteral("gone.bin"));
    EXPECT_FALSE(SessionProbe(form->engine).inTransfer());
    EXPECT_TRUE(noneRefused());
}

// A name with a line break or markup in it: the label and the error show it on one line, as
// it is.
TEST_F(TransferWriteFrom, ANameWithALineBreakShowsOnOneLine) {
    const QString gone = files.filePath(QStringLiteral("<b>gone\n.bin"));
    asker.files = {gone};
    form->BtnWrFromFile->click();
    settle();
    ASSERT_EQ(asker.errors.size(), 1);
    EXPECT_TRUE(asker.errors[0].startsWith(QStringLiteral("Cannot open ") + files.filePath(QString::fromUtf8("<b>gone␊.bin: "))))
        << asker.errors[0].toStdString();
    EXPECT_EQ(form->LabelFileName->text(), QString::fromUtf8("<b>gone␊.bin"));
    EXPECT_EQ(form->LabelFileName->textFormat(), Qt::PlainText);
}

}  // namespace

namespace {

class TransferWriteLimit : public TransferTest {};

// A file bigger than the largest chip no longer reaches the device's own refusal past 524288
// bytes: it is refused with both sizes before the first frame, and the chip keeps what it held.
TEST_F(TransferWriteLimit, AFilePastTheLargestChipIsRefusedBeforeTheFirstFrame) {
    const QByteArray before = fillChipRandomly(78);
    const QByteArray image = randomBytes(524288 + 8, 77);
    const QString path = writeFile(QStringLiteral("big.bin"), image);
    asker.files = {path};
    form->BtnWrFromFile->click();
    settle();
    EXPECT_EQ(asker.errors, QStringList{path + QStringLiteral(" is larger than the chip: 524296 bytes, the chip 524288.")});
    EXPECT_TRUE(mainLog().isEmpty());
    EXPECT_TRUE(codes().empty());
    EXPECT_FALSE(SessionProbe(form->engine).inTransfer());
    EXPECT_EQ(chip(), before);
    EXPECT_TRUE(noneRefused());
}

}  // namespace
