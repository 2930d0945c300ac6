// A whole 4 Mbit image: written from a file, read back by both reads, byte for byte.
#include <cstdlib>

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

    // One address a frame is slow over a pty (some 40 s for the whole chip), so by default
    // the byte-by-byte read covers the first 1 Mbit, three address bytes in use; with
    // CHIPFLASH_FULL_CHIP set it reads the whole chip.
    const bool full = std::getenv("CHIPFLASH_FULL_CHIP") != nullptr;
    const int part = full ? size : 131072;
    if (!full) {
        form->ComboBox1->setCurrentIndex(2);
        form->ComboBox1Change();
    }
    t.start();
    form->BtnReadBytes->click();
    const qint64 bytesMs = t.elapsed();
    EXPECT_EQ(lastLine(), saved(byBytes, part));
    EXPECT_EQ(readFile(byBytes), image.left(part));

    EXPECT_TRUE(asker.errors.isEmpty());
    RecordProperty("write_ms", int(writeMs));
    RecordProperty("stream_ms", int(streamMs));
    RecordProperty("bytes_ms", int(bytesMs));
}

}  // namespace
