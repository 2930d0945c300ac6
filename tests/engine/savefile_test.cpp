// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a file whole: what a refusal says, and a save through a symbolic link.
#include <cerrno>
#include <cstring>
#include <vector>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/core/errors.h"
#include "platform/core/savefile.h"

namespace {
QByteArray linkHolds(const QString& link) {
    char buf[4096];
    const ssize_t n = ::readlink(QFile::encodeName(link).constData(), buf, sizeof buf);
    return n < 0 ? QByteArray() : QByteArray(buf, int(n));
}
}  // namespace


// A name with a line break in it stays on one line of the log or the error box.
TEST(SaveTarget, ARefusalShowsTheNameOnOneLine) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("no\nsuch/chip.bin"));
    for (auto save : {+[](const QString& p) { checkSaveTarget(p); },
                      +[](const QString& p) { saveFileAtomically(p, "x", 1); }}) {
        try {
            save(target);
            ADD_FAILURE() << "the save was not refused";
        } catch (const EInOutError& e) {
            EXPECT_FALSE(e.message().contains(QLatin1Char('\n'))) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot save %1/no␊such/chip.bin: ").arg(dir.path())))
                << e.message().toStdString();
        }
    }
}

// A save to a symbolic link saves the file the link names, beside that file; the link stays.
TEST(SaveTarget, ALinkIsFollowedToTheFileItNames) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("dumps")));
    const QString file = dir.filePath(QStringLiteral("dumps/chip.bin"));
    auto write = [](const QString& p, const QByteArray& b) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    };
    auto read = [](const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    struct Case {
        const char* name;
        QString link;    // the name saved to, a link
        QString target;  // what the link holds, as the kernel reads it
        bool fileExists;
    };
    const std::vector<Case> cases = {
        {"absolute", dir.filePath(QStringLiteral("latest.bin")), file, true},
        {"relative", dir.filePath(QStringLiteral("latest.bin")), QStringLiteral("dumps/chip.bin"), true},
        // a link to a link, the second one relative to its own folder
        {"chain", dir.filePath(QStringLiteral("latest.bin")), dir.filePath(QStringLiteral("dumps/now.bin")), true},
        {"to nothing yet", dir.filePath(QStringLiteral("latest.bin")), file, false},
    };
    for (const Case& c : cases) {
        QFile::remove(file);
        QFile::remove(c.link);
        QFile::remove(dir.filePath(QStringLiteral("dumps/now.bin")));
        if (c.fileExists)
            write(file, "old");
        if (QString(c.name) == QLatin1String("chain"))
            ASSERT_EQ(::symlink("chip.bin", QFile::encodeName(dir.filePath(QStringLiteral("dumps/now.bin"))).constData()), 0);
        ASSERT_EQ(::symlink(QFile::encodeName(c.target).constData(), QFile::encodeName(c.link).constData()), 0);

        checkSaveTarget(c.link);
        saveFileAtomically(c.link, "new dump", 8);

        EXPECT_EQ(read(file), QByteArray("new dump")) << c.name;
        EXPECT_TRUE(QFileInfo(c.link).isSymLink()) << c.name;
        EXPECT_EQ(linkHolds(c.link), QFile::encodeName(c.target)) << c.name << ": the link is as it was";
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("dumps"))).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
                  QString(c.name) == QLatin1String("chain") ? 2 : 1)
            << c.name << ": no temporary file left";
    }
}

// A link that cannot be followed, or names a file that must not be replaced, is refused with
// the reason, both names, and nothing changes.
TEST(SaveTarget, ALinkThatCannotBeSavedThroughIsRefusedWithTheReason) {
    QTemporaryDir dir;
    const QString loop = dir.filePath(QStringLiteral("loop.bin"));
    ASSERT_EQ(::symlink("loop.bin", QFile::encodeName(loop).constData()), 0);
    const QString golden = dir.filePath(QStringLiteral("golden.bin"));
    {
        QFile f(golden);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("golden");
    }
    ASSERT_TRUE(QFile::setPermissions(golden, QFile::ReadOwner | QFile::ReadGroup));
    const QString guarded = dir.filePath(QStringLiteral("guarded.bin"));
    ASSERT_EQ(::symlink("golden.bin", QFile::encodeName(guarded).constData()), 0);

    const struct {
        QString link, message;
    } cases[] = {
        {loop, QStringLiteral("Cannot save %1: %2").arg(loop, QString::fromLocal8Bit(strerror(ELOOP)))},
        {guarded, QStringLiteral("Cannot save %1 (a link to %2): %3").arg(guarded, golden, QString::fromLocal8Bit(strerror(EACCES)))},
    };
    for (const auto& c : cases)
        for (auto save : {+[](const QString& p) { checkSaveTarget(p); },
                          +[](const QString& p) { saveFileAtomically(p, "x", 1); }}) {
            try {
                save(c.link);
                ADD_FAILURE() << c.link.toStdString() << " was saved";
            } catch (const EInOutError& e) {
                EXPECT_EQ(e.message().toStdString(), c.message.toStdString());
            }
        }
    QFile f(golden);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("golden"));
    EXPECT_TRUE(QFileInfo(guarded).isSymLink());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
}
