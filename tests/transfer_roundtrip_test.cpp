// A whole 4 Mbit image: written from a file, read back by both reads, byte for byte.
#include <QElapsedTimer>

#include "transfer_fixture.h"

namespace {

class TransferRoundTrip : public TransferTest {};

TEST_F(TransferRoundTrip, FullChipWrittenFromAFileReadsBackIdenticalByBothReads) {
    const int size = int(TForm1::kReadBufSize);
    const QByteArray image = randomBytes(size, 2024);
    const QString in = writeFile(QStringLiteral("in.bin"), image);
    const QString streamed = files.filePath(QStringLiteral("streamed.bin"));
    const QString byBytes = files.filePath(QStringLiteral("bytes.bin"));
    asker.files = {in, streamed, byBytes};
    QElapsedTimer t;

    t.start();
    form->BtnWrFromFile->click();
    const qint64 writeMs = t.elapsed();
    EXPECT_EQ(lastLine(), QStringLiteral("Ok 524288 Byte  4194304 bit"));
    EXPECT_EQ(device->stats().framesReceived, 1u + 65536u);
    ASSERT_EQ(chip(), image);

    t.start();
    form->BtnReadInFile->click();
    ASSERT_TRUE(runUntil([&] { return logHasPrefix(QStringLiteral("Save to File ")); }));
    const qint64 streamMs = t.elapsed();
    EXPECT_EQ(lastLine(), saved(streamed, size));
    EXPECT_EQ(readFile(streamed), image);

    // One address a frame over a pty: some 30 to 60 s for the whole chip.
    t.start();
    form->BtnReadBytes->click();
    const qint64 bytesMs = t.elapsed();
    EXPECT_EQ(lastLine(), saved(byBytes, size));
    EXPECT_EQ(readFile(byBytes), image);

    EXPECT_TRUE(asker.errors.isEmpty());
    RecordProperty("write_ms", int(writeMs));
    RecordProperty("stream_ms", int(streamMs));
    RecordProperty("bytes_ms", int(bytesMs));
}

}  // namespace
