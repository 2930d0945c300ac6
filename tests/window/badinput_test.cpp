// SPDX-License-Identifier: GPL-3.0-or-later
// Bad and awkward input as tables: chip image files of every telling size and kind, and save
// targets that cannot take a file.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/session.h"
#include "transfer_fixture.h"

namespace {

struct ImageCase {
    const char* name;
    int size;
};

class ImageSizes : public TransferTest, public ::testing::WithParamInterface<ImageCase> {};

// Every length writes exactly its bytes, the last short block filled with 0xFF; an empty file
// and one past the chip's 524288 bytes are refused before the first frame, never an "Ok".
TEST_P(ImageSizes, WritesExactlyTheFileOrSaysWhyNot) {
    const int n = GetParam().size;
    device->fill(0xFF);
    const QByteArray content = randomBytes(n, unsigned(n) + 1);
    const QString path = writeFile(QStringLiteral("image.bin"), content);
    asker.files = {path};
    form->Memo1->clear();
    form->BtnWrFromFile->click();
    EXPECT_TRUE(noneRefused());
    if (n == 0 || n > 524288) {
        EXPECT_EQ(asker.errors, QStringList{n == 0 ? path + QStringLiteral(" is empty.")
                                                   : path + QStringLiteral(" is larger than the chip: %1 bytes, "
                                                                           "the chip 524288.").arg(n)});
        EXPECT_EQ(asker.details, QStringList{QStringLiteral("Nothing was sent to the programmer.")});
        EXPECT_TRUE(mainLog().isEmpty());
        EXPECT_TRUE(codes().empty()) << "no frame went out";
        EXPECT_EQ(chip(), QByteArray(524288, char(0xFF)));
        return;
    }
    EXPECT_TRUE(asker.errors.isEmpty()) << asker.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ownLines().value(0), QStringLiteral("Size %1").arg(n));
    EXPECT_EQ(lastLine(), QStringLiteral("Ok %1 Byte  %2 bit").arg(n).arg(qint64(n) * 8));
    const QByteArray chipNow = chip();
    EXPECT_EQ(chipNow.left(n), content);
    const int padded = (n + 7) / 8 * 8;
    EXPECT_EQ(chipNow.mid(n, padded - n), QByteArray(padded - n, char(0xFF)));
    EXPECT_EQ(int(codes().size()), 1 + padded / 8);
}

INSTANTIATE_TEST_SUITE_P(Files, ImageSizes,
                         ::testing::Values(ImageCase{"Empty", 0}, ImageCase{"OneByte", 1}, ImageCase{"Seven", 7},
                                           ImageCase{"Eight", 8}, ImageCase{"Nine", 9},
                                           ImageCase{"OneShortOfTheChip", 524287},
                                           ImageCase{"TheChip", 524288}, ImageCase{"OneTooMany", 524289}),
                         [](const auto& info) { return std::string(info.param.name); });

class ImageKinds : public TransferTest {};

// What is not a regular, readable file is refused with its reason, before any block is sent.
TEST_F(ImageKinds, WhatIsNoImageIsRefusedWithItsReason) {
    const QString dir = files.filePath(QStringLiteral("folder"));
    QDir().mkpath(dir);
    const QString fifo = files.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString missing = files.filePath(QStringLiteral("gone.bin"));
    struct Case {
        QString path;
        QString reason;
    } cases[] = {
        {dir, QStringLiteral("Is a directory")},
        {fifo, QStringLiteral("Not a regular file")},
        {QStringLiteral("/dev/zero"), QStringLiteral("Not a regular file")},
        {missing, QStringLiteral("No such file or directory")},
    };
    for (const Case& c : cases) {
        asker.errors.clear();
        asker.files = {c.path};
        const size_t before = received().size();
        form->BtnWrFromFile->click();
        settle();
        ASSERT_EQ(asker.errors.size(), 1) << c.path.toStdString();
        EXPECT_EQ(asker.errors[0], QStringLiteral("Cannot open %1: %2.").arg(c.path, c.reason));
        EXPECT_EQ(received().size(), before) << "the image is read before the first frame";
        EXPECT_TRUE(noneRefused());
    }
    if (geteuid() == 0)
        return;  // root reads a file whatever its mode
    const QString locked = writeFile(QStringLiteral("locked.bin"), QByteArray(16, 'x'));
    ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0), 0);
    asker.errors.clear();
    asker.files = {locked};
    form->BtnWrFromFile->click();
    ASSERT_EQ(asker.errors.size(), 1);
    EXPECT_TRUE(asker.errors[0].startsWith(QStringLiteral("Cannot open %1: ").arg(locked)));
}

class SaveTargets : public TransferTest {};

// A folder that cannot be written: the read says why, and nothing is left behind.
TEST_F(SaveTargets, AReadOnlyFolderSaysWhyAndKeepsTheOldFile) {
    const QString dir = files.filePath(QStringLiteral("ro"));
    QDir().mkpath(dir);
    const QString out = dir + QStringLiteral("/chip.bin");
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const QByteArray d = QFile::encodeName(dir);
    bool mounted = false;
    if (geteuid() == 0) {
        // Root writes into any folder: a read-only bind mount is what stops it.
        mounted = mount(d.constData(), d.constData(), nullptr, MS_BIND, nullptr) == 0 &&
                  mount(nullptr, d.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        if (!mounted)
            GTEST_SKIP() << "a read-only folder cannot be made here";
    } else {
        ASSERT_EQ(chmod(d.constData(), 0555), 0);
    }
    struct Restore {
        QByteArray dir;
        bool mounted;
        ~Restore() {
            if (mounted)
                umount2(dir.constData(), MNT_DETACH);
            chmod(dir.constData(), 0755);
        }
    } restore{d, mounted};

    useSize(4096);
    fillChipRandomly(12);
    asker.files = {out};
    form->BtnReadBytes->click();
    ASSERT_EQ(asker.errors.size(), 1);
    EXPECT_TRUE(asker.errors[0].startsWith(QStringLiteral("Cannot save %1: ").arg(out)));
    EXPECT_TRUE(asker.errors[0].endsWith(geteuid() == 0 ? QStringLiteral("Read-only file system.")
                                                        : QStringLiteral("Permission denied.")));
    EXPECT_FALSE(logHasPrefix(QStringLiteral("Save to File ")));
    EXPECT_EQ(readFile(out), QByteArray("old"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("chip.bin")});
    EXPECT_TRUE(noneRefused());
}

// Targets no read can be saved into: refused before the first frame, with the system's reason,
// and whatever was there stays. Root too is refused a dump that nobody may write.
struct BadTarget {
    const char* name;
    const char* target;  // in the files folder; LONG: a name that fits, but not with ".name.XXXXXX"
    const char* reason;
};

std::vector<BadTarget> badTargets() {
    std::vector<BadTarget> rows = {{"MissingFolder", "nodir/chip.bin", "No such file or directory"},
                                   {"FolderIsAFile", "plain.bin/chip.bin", "Not a directory"},
                                   {"TargetIsAFolder", "sub", "Is a directory"},
                                   {"NoRoomForTheTemporaryName", "LONG", "File name too long"},
                                   {"WriteProtectedDump", "golden.bin", "Permission denied"}};
    if (geteuid() != 0)  // root writes into any folder (the read-only mount above is its case)
        rows.push_back({"FolderNotWritable", "ro/chip.bin", "Permission denied"});
    return rows;
}

class BadSaveTargets : public TransferTest, public ::testing::WithParamInterface<BadTarget> {};

TEST_P(BadSaveTargets, AreRefusedBeforeAnyFrame) {
    const BadTarget& c = GetParam();
    const QByteArray golden("the only copy of a chip");
    writeFile(QStringLiteral("plain.bin"), "plain");
    const QByteArray goldenPath = QFile::encodeName(writeFile(QStringLiteral("golden.bin"), golden));
    ASSERT_EQ(chmod(goldenPath.constData(), 0444), 0);
    QDir(files.path()).mkdir(QStringLiteral("sub"));
    QDir(files.path()).mkdir(QStringLiteral("ro"));
    ASSERT_EQ(chmod(QFile::encodeName(files.filePath(QStringLiteral("ro"))).constData(), 0555), 0);
    const QStringList before = filesLeft();
    const QString target = files.filePath(QString::fromLatin1(c.target).replace(QStringLiteral("LONG"), QString(250, QLatin1Char('n'))));

    for (QPushButton* button : {form->BtnReadInFile, form->BtnReadBytes}) {
        SCOPED_TRACE(button->objectName().toStdString());
        asker.errors.clear();
        form->Memo1->clear();
        asker.files = {target};
        button->click();
        EXPECT_EQ(asker.errors, QStringList{QStringLiteral("Cannot save %1: %2.").arg(target, QLatin1String(c.reason))});
        EXPECT_TRUE(mainLog().isEmpty()) << mainLog().join(QLatin1Char('\n')).toStdString();
        settle();
        EXPECT_TRUE(codes().empty()) << "no frame went out";
        EXPECT_EQ(filesLeft(), before) << "no temporary file left";
        EXPECT_EQ(readFile(QFile::decodeName(goldenPath)), golden);
        EXPECT_TRUE(noneRefused());
    }
}

INSTANTIATE_TEST_SUITE_P(Transfer, BadSaveTargets, ::testing::ValuesIn(badTargets()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
