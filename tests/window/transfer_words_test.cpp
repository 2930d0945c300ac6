// SPDX-License-Identifier: GPL-3.0-or-later
// A programmer that answers within the rules but not in chipsim's own words: its acknowledgment
// an "O" alone, "O","K" or "O" and any byte, its answer to a reset other than "O","B". Every
// read by the stream saves or checks exactly the chip, end to end in the window.
#include <QCheckBox>

#include "engine/core/session.h"
#include "support/sessionprobe.h"
#include "transfer_fixture.h"

namespace {

const QString kWaiting = QStringLiteral("Waiting for the programmer");
const QString kReadInFile = QStringLiteral("Read in File");

std::vector<uint8_t> bytesOf(const char* s, size_t n) { return std::vector<uint8_t>(s, s + n); }

struct WordsCase {
    const char* name;
    std::vector<uint8_t> ack, resetAnswer;
    chipsim::Faults faults;
};


class ProgrammerWords : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        useSize(4096);
        // A wait that would never end on these words ends soon; a test that passes waits for none.
        tuneSession(*form->engine, [](Session::Options& o) { o.waitBoundMs = 5000; });
    }
    void speak(std::vector<uint8_t> ack, std::vector<uint8_t> resetAnswer) {
        device->withEngine([&](chipsim::Engine& e) { e.setWords({std::move(ack), std::move(resetAnswer)}); });
    }
    QString path() const { return files.filePath(QStringLiteral("chip.bin")); }
    // Break with nothing running: a reset goes out, and the answer in the device's words
    // leaves the next operation to get in step first.
    void breakFirst() {
        form->SpBtnBreak->click();
        settle();
    }
    void readInFile() {
        asker.files = {path()};
        form->BtnReadInFile->click();
        ASSERT_TRUE(runUntil([&] { return !form->busy(); }));
    }
    // What the operator reads, less the notice that a slow machine may add to getting in step.
    QStringList lines() const {
        QStringList l = ownLines();
        l.removeAll(kWaiting);
        return l;
    }
};

class ProgrammerAck : public ProgrammerWords, public ::testing::WithParamInterface<WordsCase> {};

TEST_P(ProgrammerAck, EveryReadByTheStreamIsTheChip) {
    const WordsCase& c = GetParam();
    speak(c.ack, c.resetAnswer);
    device->setFaults(c.faults);
    const QByteArray image = fillChipRandomly(61).left(4096);
    const QString imageFile = writeFile(QStringLiteral("image.bin"), image);
    form->Memo1->clear();
    breakFirst();

    readInFile();
    EXPECT_EQ(readFile(path()), image) << "the file is the chip";

    asker.files = {imageFile};
    form->BtnVerifyFile->click();

    device->fill(0xFF);
    form->BtnBlankCheck->click();

    const QByteArray again = fillChipRandomly(62).left(4096);
    form->CheckBoxReadTwice->click();
    readInFile();
    EXPECT_EQ(readFile(path()), again);

    EXPECT_EQ(lines(), (QStringList{kReadInFile, saved(path(), 4096), kReadInFile, QStringLiteral("Verify OK 4096 byte"),
                                    kReadInFile, QStringLiteral("Blank 4096 byte"), kReadInFile, kReadInFile,
                                    QStringLiteral("Reads 1 and 2 agree"), saved(path(), 4096)}));
    // Five reads, and nothing else but resets: the one of Break and, where an answer to it
    // could not be counted, the one that got the read in step.
    const std::vector<uint8_t> got = codes();
    EXPECT_EQ(std::count(got.begin(), got.end(), 5), 5);
    EXPECT_EQ(std::count(got.begin(), got.end(), 255), std::ptrdiff_t(got.size()) - 5);
    EXPECT_TRUE(noneRefused());
    EXPECT_TRUE(asker.errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Window, ProgrammerAck,
    ::testing::Values(WordsCase{"OAlone", bytesOf("O", 1), bytesOf("O", 1), {}},
                      WordsCase{"OK", bytesOf("OK", 2), bytesOf("OK", 2), {}},
                      WordsCase{"OAndAnyBytes", bytesOf("Oz\r", 3), bytesOf("OB\r", 3), {}},
                      WordsCase{"OAloneInOneWriteWithTheWholeChip", bytesOf("O", 1), bytesOf("OO\r", 3), glued(4096)},
                      WordsCase{"OKByteByByte", bytesOf("OK", 2), bytesOf("O\x01", 2), split(0)}),
    [](const auto& info) { return std::string(info.param.name); });

// A reset answered with no "O" at all is named with its bytes as soon as the line is quiet,
// and no operation starts on it.
TEST_F(ProgrammerWords, AnAnswerToTheResetThatIsNoneIsNamedAndNothingStarts) {
    speak(bytesOf("OO\r", 3), bytesOf("Er\r", 3));
    fillChipRandomly(63);
    form->Memo1->clear();
    breakFirst();
    readInFile();
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("Error crc"),
                                    QStringLiteral("The programmer answered the reset \"Er\u240D\" (0x45 0x72 0x0D), "
                                                   "not \"O\"")}));
    EXPECT_EQ(codes(), (std::vector<uint8_t>{255, 255}));
    EXPECT_TRUE(filesLeft().isEmpty());
    EXPECT_TRUE(noneRefused());
}

}  // namespace
