// SPDX-License-Identifier: GPL-3.0-or-later
// The chipsim program as a script runs it: its help, its pty, its image in and out.
#include <csignal>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>


#include <fcntl.h>
#include <sys/resource.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Starts the chipsim program as a child process and talks to it over the pseudo-terminal whose
// path it prints as its first output line. Requests are 12-byte frames. The exchange helper writes
// one and collects the answer until enough bytes have come or two seconds pass in silence, so a
// missing reply shows as a short array and not as a hang. SIGTERM ends the program, which must
// then still save its chip image and exit with 0.
QByteArray exchange(int fd, const QByteArray& frame, int want) {
    EXPECT_EQ(::write(fd, frame.constData(), size_t(frame.size())), frame.size());
    QByteArray got;
    while (got.size() < want) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0)
            break;
        char buf[64];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, int(n));
    }
    return got;
}

// Layout: a colon, the code, the address in three bytes with the lowest first, the data, four zero
// bytes, a check byte and a carriage return. The check byte is the XOR of the first ten bytes: for
// frame(4, 100, 0) it is 0x3A ^ 0x04 ^ 0x64 = 0x5A. Address bits above the 24th are dropped.
QByteArray frame(uint8_t code, uint32_t address, uint8_t data) {
    QByteArray f(12, '\0');
    f[0] = ':';
    f[1] = char(code);
    f[2] = char(address);
    f[3] = char(address >> 8);
    f[4] = char(address >> 16);
    f[5] = char(data);
    uint8_t x = 0;
    for (int i = 0; i < 10; ++i)
        x ^= uint8_t(f[i]);
    f[10] = char(x);
    f[11] = '\r';
    return f;
}

TEST(ChipsimProgram, HelpNamesEveryOption) {
    QProcess p;
    p.start(QStringLiteral(CHIPSIM_PATH), {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 0);
    // Both output streams are joined, so the test does not depend on which one carries the help.
    const QString help = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    for (const char* option : {"--size", "--sector", "--image", "--save", "--baud", "--announce", "--link",
                               "--erase-ms", "--stream-pause-ms", "--bad-check-every", "--bad-check-run",
                               "--lose-reply-every", "--lose-reply-run", "--split-replies", "--glue-stream",
                               "--short-stream", "--garbage", "--reply-delay", "--verbose", "--restart-every",
                               "--restart-run", "--short-reply", "--wrong-reply", "--long-stream", "--flood",
                               "--flood-on", "--vanish-after-frames", "--vanish-after-stream-bytes", "--ack",
                               "--reset-ack", "--reset-loop", "--break-every", "--break-run"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
}

TEST(ChipsimProgram, ServesItsImageOnThePrintedPortAndSavesItOnExit) {
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("in.bin"));
    const QString saved = dir.filePath(QStringLiteral("out.bin"));
    QByteArray content(4096, '\0');
    // Since 7 is odd, the low byte takes all 256 values before it repeats, so a read from a wrong
    // nearby address gives a wrong byte.
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    {
        // The inner scope closes the file, and so flushes it, before chipsim is started on it.
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QProcess sim;
    sim.start(QStringLiteral(CHIPSIM_PATH), {QStringLiteral("--size"), QStringLiteral("4096"), QStringLiteral("--image"),
                                             image, QStringLiteral("--save"), saved});
    ASSERT_TRUE(sim.waitForReadyRead(5000));
    const QByteArray port = sim.readLine().trimmed();
    ASSERT_TRUE(port.startsWith("/dev/pts/")) << port.constData();

    // O_NOCTTY keeps the pty from becoming the test's controlling terminal.
    const int fd = ::open(port.constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios t{};
    tcgetattr(fd, &t);
    // Raw mode is needed for binary traffic: otherwise the terminal layer could echo bytes, turn a
    // carriage return into a newline and hold input back until a line is complete.
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    // A read answers OR and then the byte itself, with no carriage return, so three bytes are the
    // full reply.
    EXPECT_EQ(exchange(fd, frame(4, 100, 0), 3), QByteArray("OR") + content[100]);
    EXPECT_EQ(exchange(fd, frame(3, 100, 0x0F), 3), QByteArray("OO\r"));
    QByteArray bad = frame(0, 0, 0);
    // Flipping one bit of the check byte makes a frame that is otherwise well formed, so the Er
    // reply can be put down to the check alone.
    bad[10] = char(bad[10] ^ 1);
    EXPECT_EQ(exchange(fd, bad, 3), QByteArray("Er\r"));
    ::close(fd);

    ::kill(pid_t(sim.processId()), SIGTERM);
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 0);
    QFile out(saved);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // Byte 100 starts as 700 mod 256 = 0xBC; writing 0x0F over it leaves 0xBC & 0x0F = 0x0C.
    QByteArray expected = content;
    expected[100] = char(uint8_t(content[100]) & 0x0F);  // programming only clears bits
    EXPECT_EQ(out.readAll(), expected);
}

// An image with no end (a device) gives the chip's size of it: chipsim serves it, whatever
// memory it has. The limit makes a read to the end fail at once instead of taking the machine's.
TEST(ChipsimProgram, ReadsAtMostTheChipsSizeOfAnImage) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
    // This needs its own branch, because a compiler without __has_feature could not parse the
    // call.
    constexpr bool addressSanitizer = __has_feature(address_sanitizer);
#else
    constexpr bool addressSanitizer = false;
#endif
    if (addressSanitizer)
        GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under the memory limit this test sets";
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("out.bin"));
    QProcess sim;
    // The modifier runs in the child between fork and exec, so the limit of 256 MiB binds chipsim
    // and not the test process.
    sim.setChildProcessModifier([] {
        const rlimit limit{rlim_t(256) << 20, rlim_t(256) << 20};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    sim.start(QStringLiteral(CHIPSIM_PATH), {QStringLiteral("--size"), QStringLiteral("4096"), QStringLiteral("--image"),
                                             QStringLiteral("/dev/urandom"), QStringLiteral("--save"), saved});
    ASSERT_TRUE(sim.waitForReadyRead(10000)) << sim.readAllStandardError().constData();
    const QByteArray port = sim.readLine().trimmed();
    ASSERT_TRUE(port.startsWith("/dev/pts/")) << port.constData();
    ::kill(pid_t(sim.processId()), SIGTERM);
    ASSERT_TRUE(sim.waitForFinished(5000));
    // An exit code means something only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    // The whole error output is compared, so an additional message fails the test too.
    EXPECT_EQ(QString::fromUtf8(sim.readAllStandardError()),
              QStringLiteral("chipsim: /dev/urandom: only its first 4096 bytes were loaded, the chip's size\n"));
    QFile out(saved);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray chip = out.readAll();
    EXPECT_EQ(chip.size(), 4096);
    // A chip with no image reads as 0xFF throughout, which 4096 random bytes will practically
    // never match.
    EXPECT_NE(chip, QByteArray(4096, char(0xFF))) << "the image was loaded";
}

}  // namespace
