// SPDX-License-Identifier: GPL-3.0-or-later
// The hex view's editing without a window: overwriting a fixed-size image, the bytes changed
// since it was opened, undo and redo a step at a time, find, and the checksums.
#include <QCryptographicHash>

#include <gtest/gtest.h>

#include "hexview/imageedit.h"

namespace {

using Range = ImageEdit::Range;

QByteArray counting(int n) {
    QByteArray b(n, 0);
    for (int i = 0; i < n; ++i)
        b[i] = char(i * 7 + (i >> 8));
    return b;
}

ImageEdit opened(const QByteArray& image) {
    ImageEdit e;
    e.open(image);
    return e;
}

}  // namespace

TEST(ImageEdit, BytesAreOverwrittenNeverAddedAndTheChangedOnesAreKnown) {
    const QByteArray image = counting(64);
    ImageEdit e = opened(image);
    EXPECT_TRUE(e.write(10, "\x01\x02\x03"));
    EXPECT_EQ(e.size(), 64);
    EXPECT_EQ(e.bytes().mid(10, 3), QByteArray("\x01\x02\x03"));
    EXPECT_EQ(e.bytes().left(10) + e.bytes().mid(13), image.left(10) + image.mid(13));
    EXPECT_EQ(e.changedCount(), 3);
    EXPECT_TRUE(e.changed(10) && e.changed(12));
    EXPECT_FALSE(e.changed(9) || e.changed(13));
    EXPECT_TRUE(e.modified());

    // Nothing past the end, before the start, nor what changes nothing.
    EXPECT_FALSE(e.write(62, "\x00\x00\x00"));
    EXPECT_FALSE(e.write(-1, "\x00"));
    EXPECT_FALSE(e.write(10, "\x01"));
    EXPECT_FALSE(e.fill({60, 5}, 0));
    EXPECT_EQ(e.size(), 64);

    // A byte put back to what it was is no longer changed.
    EXPECT_TRUE(e.write(11, QByteArrayView(image.constData() + 11, 1)));
    EXPECT_FALSE(e.changed(11));
    EXPECT_EQ(e.changedCount(), 2);

    EXPECT_TRUE(e.fill({0, 64}, 0xAA));
    EXPECT_EQ(e.bytes(), QByteArray(64, char(0xAA)));
    EXPECT_EQ(e.changedCount(), 64 - int(image.count(char(0xAA))));
}

TEST(ImageEdit, UndoAndRedoTakeEachChangeAsOneStep) {
    const QByteArray image = counting(32);
    ImageEdit e = opened(image);
    EXPECT_FALSE(e.canUndo());
    EXPECT_FALSE(e.undo());
    e.write(4, "\x10");          // the high digit of a byte typed in hex
    e.write(4, "\x1F", true);    // and its low digit: the same step
    e.fill({8, 8}, 0);
    e.write(20, "ab");
    const QByteArray last = e.bytes();

    EXPECT_EQ(e.undo(), (Range{20, 2}));
    EXPECT_EQ(e.undo(), (Range{8, 8}));
    EXPECT_EQ(e.bytes().mid(8, 8), image.mid(8, 8));
    EXPECT_EQ(e.undo(), (Range{4, 1}));
    EXPECT_EQ(e.bytes(), image) << "both digits went with one undo";
    EXPECT_EQ(e.changedCount(), 0);
    EXPECT_FALSE(e.modified());
    EXPECT_FALSE(e.canUndo());

    EXPECT_EQ(e.redo(), (Range{4, 1}));
    EXPECT_EQ(uint8_t(e.bytes()[4]), 0x1F);
    e.redo();
    e.redo();
    EXPECT_EQ(e.bytes(), last);
    EXPECT_FALSE(e.redo());

    // A change after an undo drops what could have been made again.
    e.undo();
    e.write(0, "z");
    EXPECT_FALSE(e.canRedo());
    EXPECT_EQ(e.bytes().mid(20, 2), image.mid(20, 2));
}

TEST(ImageEdit, ModifiedIsMeasuredFromTheLastSave) {
    ImageEdit e = opened(counting(16));
    e.write(0, "a");
    e.markSaved();
    EXPECT_FALSE(e.modified());
    EXPECT_EQ(e.changedCount(), 1) << "changed since opened, saved or not";
    e.write(1, "b");
    EXPECT_TRUE(e.modified());
    e.undo();
    EXPECT_FALSE(e.modified()) << "back to what was saved";
    e.undo();
    EXPECT_TRUE(e.modified()) << "before what was saved";
    e.redo();
    // The second digit of a byte never joins a change made before the save.
    e.write(0, "c", true);
    EXPECT_TRUE(e.modified());
    e.undo();
    EXPECT_FALSE(e.modified());
    EXPECT_EQ(e.bytes()[0], 'a');
    // Saved, undone and changed otherwise: the saved image can no longer be reached.
    e.undo();
    e.write(1, "d");
    e.undo();
    EXPECT_TRUE(e.modified());
}

// A whole 4 Mbit image filled: one step that holds the old bytes once, undone exactly; undo
// keeps as many of them as its bound allows and then forgets the oldest, the saved point with them.
TEST(ImageEdit, AWholeChipFilledIsOneStepAndUndoForgetsOnlyTheOldest) {
    const QByteArray image = counting(524288);
    ImageEdit e = opened(image);
    ASSERT_TRUE(e.fill({0, e.size()}, 0xFF));
    EXPECT_EQ(e.bytes(), QByteArray(524288, char(0xFF)));
    EXPECT_EQ(e.changedCount(), 524288 - image.count(char(0xFF)));
    ASSERT_EQ(e.undo(), (Range{0, 524288}));
    EXPECT_EQ(e.bytes(), image);
    EXPECT_EQ(e.changedCount(), 0);

    const int kept = int(ImageEdit::kUndoBytes / 524288);
    for (int i = 0; i < kept + 10; ++i)
        ASSERT_TRUE(e.fill({0, e.size()}, uint8_t(i)));
    int undone = 0;
    while (e.undo())
        ++undone;
    EXPECT_EQ(undone, kept);
    EXPECT_EQ(e.bytes(), QByteArray(524288, char(9)));
    EXPECT_TRUE(e.modified()) << "the image as opened is out of undo's reach";
}

TEST(ImageEdit, FindsBytesForwardAndBackward) {
    QByteArray image(64, '\0');
    image.replace(5, 3, "\xDE\xAD\xBE");
    image.replace(40, 3, "\xDE\xAD\xBE");
    image.replace(61, 3, "\xDE\xAD\xBE");
    const ImageEdit e = opened(image);
    const QByteArray n("\xDE\xAD\xBE");
    EXPECT_EQ(e.find(n, 0), 5);
    EXPECT_EQ(e.find(n, 5), 5) << "at from itself";
    EXPECT_EQ(e.find(n, 6), 40);
    EXPECT_EQ(e.find(n, 41), 61) << "the last bytes of the image";
    EXPECT_EQ(e.find(n, 62), std::nullopt);
    EXPECT_EQ(e.find(n, 63, true), 61);
    EXPECT_EQ(e.find(n, 60, true), 40);
    EXPECT_EQ(e.find(n, 5, true), 5);
    EXPECT_EQ(e.find(n, 4, true), std::nullopt);
    EXPECT_EQ(e.find(QByteArray(65, '\0'), 0), std::nullopt);
    EXPECT_EQ(e.find(QByteArray(), 0), std::nullopt);
}

TEST(ImageEdit, WhatIsSoughtAsHexOrAsTheTextColumnsCharacters) {
    struct Case {
        const char* typed;
        std::optional<QByteArray> hex;
    };
    const Case cases[] = {{"DE AD", QByteArray("\xDE\xAD")}, {"dead", QByteArray("\xDE\xAD")},
                          {" 0xDE\t0Xad ", QByteArray("\xDE\xAD")}, {"00", QByteArray(1, '\0')},
                          {"DEA", std::nullopt}, {"D E", std::nullopt}, {"GG", std::nullopt},
                          {"+1", std::nullopt}, {"0x", std::nullopt}, {"  ", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(ImageEdit::parseHex(QString::fromLatin1(c.typed)), c.hex) << c.typed;

    EXPECT_EQ(ImageEdit::parseText(QStringLiteral("Ok Яя€")), QByteArray("Ok \xDF\xFF\x88"));
    EXPECT_EQ(ImageEdit::parseText(QStringLiteral("ä")), std::nullopt) << "not in the code page";
    EXPECT_EQ(ImageEdit::parseText(QString()), std::nullopt);
    // As ASCII, when the text column reads bytes so: nothing from 0x80 on.
    EXPECT_EQ(ImageEdit::parseText(QStringLiteral("Ok ~"), ByteText::Ascii), QByteArray("Ok ~"));
    EXPECT_EQ(ImageEdit::parseText(QStringLiteral("OkЯ"), ByteText::Ascii), std::nullopt);
    EXPECT_EQ(ImageEdit::parseText(QStringLiteral("€"), ByteText::Ascii), std::nullopt) << "0x88 in code page 1251";

    const ImageEdit e = opened(QByteArray("\x00\x0A\xFF", 3));
    EXPECT_EQ(e.hexText({0, 3}), QStringLiteral("00 0A FF"));
    EXPECT_EQ(e.hexText({2, 5}), QStringLiteral("FF"));
}

TEST(ImageEdit, ChecksumsOfTheWholeAndOfAPart) {
    QByteArray image = "--123456789--";
    const ImageEdit e = opened(image);
    const ImageEdit::Sums part = e.sums({2, 9});
    EXPECT_EQ(part.crc32, 0xCBF43926u);  // the check value of CRC-32
    EXPECT_EQ(part.sha256.toHex(), QByteArray("15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225"));
    const ImageEdit::Sums whole = e.sums();
    EXPECT_EQ(whole.sha256, QCryptographicHash::hash(image, QCryptographicHash::Sha256));
    EXPECT_NE(whole.crc32, part.crc32);
}
