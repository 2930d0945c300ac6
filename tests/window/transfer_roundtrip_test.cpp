// SPDX-License-Identifier: GPL-3.0-or-later
// A whole chip through each transfer: written from a file, read by the stream, read one address
// a frame; the chip and the file agree byte for byte.
#include <QElapsedTimer>

#include "transfer_fixture.h"

namespace {

class TransferRoundTrip : public TransferTest {
protected:
    // The chip of `size` bytes holds random bytes; a byte-by-byte read saves exactly them.
    void readByteByByte(uint32_t size, unsigned seed) {
        if (size != TForm1::kReadBufSize)
            useSize(size);
        const QByteArray image = fillChipRandomly(seed).left(int(size));
        const QString byBytes = files.filePath(QStringLiteral("bytes.bin"));
        asker.files = {byBytes};
        QElapsedTimer t;
        t.start();
        form->BtnReadBytes->click();
        const qint64 bytesMs = t.elapsed();
        EXPECT_EQ(lastLine(), saved(byBytes, size));
        EXPECT_EQ(readFile(byBytes), image);
        EXPECT_TRUE(asker.errors.isEmpty());
        RecordProperty("bytes_ms", int(bytesMs));
    }
};

TEST_F(TransferRoundTrip, FourMbitWrittenFromAFileIsWhatTheChipHolds) {
    const int size = int(TForm1::kReadBufSize);
    const QByteArray image = randomBytes(size, 2024);
    asker.files = {writeFile(QStringLiteral("in.bin"), image)};
    QElapsedTimer t;
    t.start();
    form->BtnWrFromFile->click();
    const qint64 writeMs = t.elapsed();
    EXPECT_EQ(lastLine(), QStringLiteral("Ok 524288 Byte  4194304 bit"));
    EXPECT_EQ(device->stats().framesReceived, 1u + 65536u);
    ASSERT_EQ(chip(), image);
    EXPECT_TRUE(asker.errors.isEmpty());
    RecordProperty("write_ms", int(writeMs));
}

TEST_F(TransferRoundTrip, FourMbitStreamedIntoAFileIsWhatTheChipHolds) {
    const int size = int(TForm1::kReadBufSize);
    const QByteArray image = fillChipRandomly(2024);
    const QString streamed = files.filePath(QStringLiteral("streamed.bin"));
    asker.files = {streamed};
    QElapsedTimer t;
    t.start();
    form->BtnReadInFile->click();
    ASSERT_TRUE(runUntil([&] { return logHasPrefix(QStringLiteral("Save to File ")); }));
    const qint64 streamMs = t.elapsed();
    EXPECT_EQ(lastLine(), saved(streamed, size));
    EXPECT_EQ(readFile(streamed), image);
    EXPECT_TRUE(asker.errors.isEmpty());
    RecordProperty("stream_ms", int(streamMs));
}

// 1 Mbit is the smallest chip whose addresses need all three address bytes of a frame; a
// frame that lost the top one would read a byte of the chip's first 64 KB instead.
TEST_F(TransferRoundTrip, OneMbitReadByteByByteIsWhatTheChipHolds) {
    readByteByByte(131072, 2025);
}

// One address a frame over a pty: some 30 to 60 s for the whole chip. Labelled long, so
// `ctest -LE long` leaves it out.
class TransferRoundTripLong : public TransferRoundTrip {};

TEST_F(TransferRoundTripLong, FourMbitReadByteByByteIsWhatTheChipHolds) {
    readByteByByte(TForm1::kReadBufSize, 2024);
}

}  // namespace
