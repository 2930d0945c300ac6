// SPDX-License-Identifier: GPL-3.0-or-later
// The serial component over a real pty: settings reach the line, and received bytes are
// handed over by the event loop only.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/core/errors.h"
#include "platform/core/serialline.h"
#include "platform/core/tcomport.h"
#include "support/formfixture.h"
#include "support/rawpty.h"

namespace {

// Drives the serial component over a pseudo-terminal and checks what reaches the line, when
// received bytes are handed over and how failures are reported. Tests of refusals run the call
// inside failure(), which turns EComPort into a pair of texts, and compare these with text built
// from the same errno. The stop-bit tests read the terminal's own flags through a second
// descriptor, and the batching test puts a scripted line in place of the terminal to count
// reconfigurations. Received bytes and a hang-up are noticed only while a test runs the event
// loop, so those tests pump it themselves, up to a time limit.
TEST(TComPortLine, ReceivedBytesAreDeliveredFromTheEventLoopNeverFromAWrite) {
    RawPty pty;
    TComPort port{std::make_unique<SerialLine>()};
    port.setPort(pty.slavePath());
    std::vector<int> events;
    bool writing = false;
    // The flag raised around port.write() shows whether the handler was entered from inside it.
    // The handler takes exactly the announced count, so the sum of the events equals the bytes
    // read.
    port.onRxChar = [&](int count) {
        EXPECT_FALSE(writing) << "handler ran inside write()";
        std::vector<char> buf(static_cast<size_t>(count), 0);
        EXPECT_EQ(port.read(buf.data(), count), count);
        events.push_back(count);
    };
    port.open();
    for (int round = 0; round < 200; ++round) {
        pty.write("OO\r");  // already waiting when the next write starts
        writing = true;
        // The zeros are part of the frame, so its length is passed as 12 and not taken from a
        // terminator: one colon, nine zeros, a colon and a carriage return.
        const char frame[12] = {':', 0, 0, 0, 0, 0, 0, 0, 0, 0, ':', '\r'};
        EXPECT_EQ(port.write(frame, 12), 12);
        writing = false;
        // The frame is taken off the far end in each round, so the next round reads its own twelve
        // bytes and not leftovers.
        EXPECT_EQ(pty.read(12).size(), 12);
        QElapsedTimer t;
        t.start();
        int got = 0;
        // The three bytes may come in one event or in several, say 1 and then 2, so the sum is
        // taken afresh over all events on each pass. The time limit turns lost bytes into a
        // failure instead of a hang.
        while (got < 3 && t.elapsed() < 2000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            got = 0;
            for (int e : events)
                got += e;
        }
        // Stops the test at once, because bytes still missing here would be counted in the next
        // round.
        ASSERT_EQ(got, 3);
        events.clear();
    }
}

// What a failed open or re-configure showed: the message and the detail under it.
struct Shown {
    QString message, detail;
};

// Gives back an empty optional when f finishes. Only EComPort is caught; any other exception
// passes through and fails the test.
std::optional<Shown> failure(const std::function<void()>& f) {
    try {
        f();
    } catch (const EComPort& e) {
        return Shown{e.message(), e.detail()};
    }
    return std::nullopt;
}

// Asks the system for the words, so the expected text follows the locale the tests run in.
QString systemText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// The ports that compete for a device in these tests live in one process, so the holder named in
// the detail is the test program itself, with its own pid.
QString heldByThisProcess() {
    return QStringLiteral("%1 (pid %2) holds the port. Close it and try again.")
        .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
        .arg(::getpid());
}

// Root reads and writes any file whatever its mode; for as long as this lives the calling
// thread does not, so a mode of 000 refuses it as it refuses everybody else.
class WithoutFileAccessOverride {
public:
    WithoutFileAccessOverride() { ok_ = set(false); }
    // Raises the capabilities again only if the constructor managed to lower them.
    ~WithoutFileAccessOverride() {
        if (ok_)
            set(true);
    }
    bool ok() const { return ok_; }

private:
    // Changes only the effective set of the calling thread, which is what pid 0 in the header
    // selects. The permitted set stays as it was, and that is what allows the same bits to be
    // raised again later.
    static bool set(bool on) {
        __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
        // Version 3 of the interface splits each set into two 32-bit words, hence two elements.
        // CAP_DAC_OVERRIDE is 1 and CAP_DAC_READ_SEARCH is 2, so both fall in word 0, with masks 2
        // and 4.
        __user_cap_data_struct data[2]{};
        if (syscall(SYS_capget, &head, data) != 0)
            return false;
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
            const auto bit = 1u << (cap % 32);
            auto& effective = data[cap / 32].effective;
            // Raising is masked with the permitted set: the kernel refuses an effective bit that
            // is not permitted, and the whole call would fail with it.
            effective = on ? (effective | (data[cap / 32].permitted & bit)) : (effective & ~bit);
        }
        return syscall(SYS_capset, &head, data) == 0;
    }
    bool ok_ = false;
};

struct OpenCase {
    const char* name;
    // A QString and not a C string, since one case has a NUL in the middle and would be cut short
    // there.
    QString port;
    int code;
    const char* hint;  // the start of the detail's last line
};

// Every way an open fails says the component's message, the device, the system's reason and
// what to do, and leaves the port closed.
TEST(TComPortLine, OpenFailureNamesTheDeviceTheReasonAndWhatToDo) {
    const QString tab = QStringLiteral("ttyUSB\t0");
    // The names with control characters expect EINVAL and not ENOENT, so they have to be refused
    // for the name itself, before any lookup of the device.
    const OpenCase cases[] = {
        {"Missing", QStringLiteral("/dev/chipflash-missing"), ENOENT, "Is the programmer plugged in?"},
        {"BareName", QStringLiteral("COM1"), ENOENT, "Is the programmer plugged in?"},
        {"Empty", QString(), ENOENT, "Is the programmer plugged in?"},
        {"LineFeed", QStringLiteral("/dev/chipflash-ctl\n"), EINVAL, "The port name holds a control character."},
        {"Tab", tab, EINVAL, "The port name holds a control character."},
        {"Nul", QStringLiteral("/dev/chipflash-ctl") + QChar(0) + QStringLiteral("x"), EINVAL,
         "The port name holds a control character."},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        TComPort port{std::make_unique<SerialLine>()};
        port.setPort(c.port);
        const auto shown = failure([&] { port.open(); });
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->message, QStringLiteral("Unable to open com port (win error code: %1)").arg(c.code));
        // Exactly two lines are expected, so a line feed in the port name must not reach the
        // detail as it is: the LineFeed case would then give three.
        const QStringList lines = shown->detail.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2) << shown->detail.toStdString();
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral(": ") + systemText(c.code))) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].startsWith(QString::fromUtf8(c.hint))) << lines[1].toStdString();
        EXPECT_FALSE(port.connected());
    }
}

TEST(TComPortLine, DetailShowsTheDeviceAsNamedAndAsOpened) {
    TComPort port{std::make_unique<SerialLine>()};
    port.setPort(QStringLiteral("ttyChipflashMissing"));
    // A bare name is looked up under /dev, and the detail gives both forms; a name that is already
    // a full path appears once, without brackets.
    EXPECT_EQ(failure([&] { port.open(); })->detail.section(QLatin1Char('\n'), 0, 0),
              QStringLiteral("ttyChipflashMissing (/dev/ttyChipflashMissing): ") + systemText(ENOENT));
    port.setPort(QStringLiteral("/dev/chipflash-ctl") + QChar(0) + QStringLiteral("\n"));
    EXPECT_TRUE(failure([&] { port.open(); })->detail.startsWith(QString::fromUtf8("/dev/chipflash-ctl␀␊: ")));
}

// Such a name once left a lock file that Qt's lock code crashed on at the next open.
TEST(TComPortLine, ControlCharacterNameIsRefusedWithoutALockFileBehind) {
    // QString keeps what follows the NUL, while a C path ends at it. That is why the lock file
    // looked for below carries the name only up to the NUL.
    const QString name = QStringLiteral("/dev/chipflash-ctl") + QChar(0) + QStringLiteral("x");
    for (int attempt = 0; attempt < 2; ++attempt) {
        TComPort port{std::make_unique<SerialLine>()};
        port.setPort(name);
        EXPECT_TRUE(failure([&] { port.open(); }));
    }
    for (const QString& dir : {QStringLiteral("/var/lock"), QStringLiteral("/run/lock"), QDir::tempPath()})
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/LCK..chipflash-ctl"))) << dir.toStdString();
    RawPty pty;
    TComPort port{std::make_unique<SerialLine>()};
    port.setPort(pty.slavePath());
    port.open();
    EXPECT_TRUE(port.connected());
}

TEST(TComPortLine, PortHeldElsewhereIsBusy) {
    RawPty pty;
    TComPort first{std::make_unique<SerialLine>()};
    first.setPort(pty.slavePath());
    first.open();
    TComPort second{std::make_unique<SerialLine>()};
    second.setPort(pty.slavePath());
    const auto shown = failure([&] { second.open(); });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->message, QStringLiteral("Unable to open com port (win error code: %1)").arg(EBUSY));
    EXPECT_EQ(shown->detail, pty.slavePath() + QStringLiteral(": ") + systemText(EBUSY) + QLatin1Char('\n') +
                                 heldByThisProcess());
    EXPECT_FALSE(second.connected());
    EXPECT_TRUE(first.connected());
}

// A link in /dev/serial/by-id and the tty it leads to are one device: whichever name comes
// second is refused, root included, with the process that holds it, until the first lets go.
TEST(TComPortLine, OneDeviceUnderTwoNamesHasOneUser) {
    RawPty pty;
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("usb-programmer-if00"));
    ASSERT_TRUE(QFile::link(pty.slavePath(), link));
    // Both orders are run, because a lock tied to the name instead of the device could pass in one
    // of them.
    const std::pair<QString, QString> orders[] = {{link, pty.slavePath()}, {pty.slavePath(), link}};
    for (const auto& [firstName, secondName] : orders) {
        SCOPED_TRACE(secondName.toStdString());
        TComPort first{std::make_unique<SerialLine>()};
        first.setPort(firstName);
        first.open();
        TComPort second{std::make_unique<SerialLine>()};
        second.setPort(secondName);
        const auto shown = failure([&] { second.open(); });
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->message, QStringLiteral("Unable to open com port (win error code: %1)").arg(EBUSY));
        // The detail repeats the name the second port was given, even when that is the link.
        EXPECT_EQ(shown->detail, secondName + QStringLiteral(": ") + systemText(EBUSY) + QLatin1Char('\n') +
                                     heldByThisProcess());
        EXPECT_FALSE(second.connected());
        EXPECT_TRUE(first.connected());
        first.close();
        // The same object that was refused is opened again, so a refusal must leave it fit for
        // another try.
        second.open();
        EXPECT_TRUE(second.connected()) << "the lock goes with the port";
    }
}

TEST(TComPortLine, ForbiddenDeviceTellsHowToGetAccess) {
    RawPty pty;
    ASSERT_EQ(::chmod(QFile::encodeName(pty.slavePath()).constData(), 0), 0);
    TComPort port{std::make_unique<SerialLine>()};
    port.setPort(pty.slavePath());
    // Declared outside the block so that the capabilities are back before the results are checked.
    std::optional<Shown> shown;
    {
        WithoutFileAccessOverride asEveryoneElse;
        // Failing to drop the capabilities matters only for root; an ordinary user is refused by
        // mode 000 anyway.
        if (!asEveryoneElse.ok() && geteuid() == 0)
            GTEST_SKIP() << "running as root and unable to drop CAP_DAC_OVERRIDE: mode 000 does "
                            "not stop root, so no device here refuses access";
        shown = failure([&] { port.open(); });
    }
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->message, QStringLiteral("Unable to open com port (win error code: %1)").arg(EACCES));
    EXPECT_EQ(shown->detail, pty.slavePath() + QStringLiteral(": ") + systemText(EACCES) +
                                 QStringLiteral("\nYour user has no access to serial ports. Run: sudo "
                                                "usermod -aG dialout $USER, then log out and log in again."));
    EXPECT_FALSE(port.connected());
}

// termios knows one stop bit or two; a UART sends two as 1.5 when a character has 5 data bits.
struct StopCase {
    // Also becomes the end of the test's name, so it may hold only letters and digits.
    const char* name;
    TDataBits data;
    TStopBits stop;
    const char* refusal;  // the detail's hint when the pair is refused, else nullptr
    bool cstopb;          // what the line holds afterwards
};

const char kOnlyWithFive[] =
    "This system offers 1.5 stop bits only with 5 data bits. Choose 1 or 2 stop bits.";
const char kNoTwoWithFive[] =
    "With 5 data bits this system sends 1.5 stop bits for 2. Choose 1 or 1.5 stop bits.";

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StopCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class TComPortStopBits : public ::testing::TestWithParam<StopCase> {
protected:
    // The line's settings as the terminal holds them. Taken through a descriptor of our own,
    // opened before QSerialPort makes the device exclusive.
    bool cstopb() const {
        termios t{};
        EXPECT_EQ(tcgetattr(fd_, &t), 0);
        return t.c_cflag & CSTOPB;
    }
    void SetUp() override {
        fd_ = ::open(QFile::encodeName(pty_.slavePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd_, 0);
        port_.setPort(pty_.slavePath());
        QObject::connect(&port_, &TComPort::connectedChanged, [this](bool on) { led_.push_back(on); });
    }
    void TearDown() override { ::close(fd_); }

    // Declared before port_, so the port is destroyed first, while the terminal still exists.
    RawPty pty_;
    int fd_ = -1;
    TComPort port_{std::make_unique<SerialLine>()};
    std::vector<bool> led_;
};

// 22 is EINVAL on Linux. Opening reports this message too when the device itself opens but its
// settings are refused.
const QString kRefused = QStringLiteral("SetCommState function failed (win error code: 22)");

TEST_P(TComPortStopBits, OpeningWith) {
    const StopCase& c = GetParam();
    port_.setDataBits(c.data);
    port_.setStopBits(c.stop);
    const auto shown = failure([&] { port_.open(); });
    if (c.refusal) {
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->message, kRefused);
        EXPECT_EQ(shown->detail, pty_.slavePath() + QStringLiteral(": ") + systemText(EINVAL) +
                                     QLatin1Char('\n') + QString::fromUtf8(c.refusal));
        EXPECT_FALSE(port_.connected());
        // A refused open must not signal a connection even briefly: true followed by false would
        // fail here.
        EXPECT_TRUE(led_.empty());
    } else {
        // The streamed text is evaluated only when the check fails, so an empty optional is not
        // dereferenced.
        EXPECT_FALSE(shown) << shown->message.toStdString();
        EXPECT_TRUE(port_.connected());
    }
    EXPECT_EQ(cstopb(), c.cstopb);
}

TEST_P(TComPortStopBits, ChangingAnOpenPortTo) {
    const StopCase& c = GetParam();
    port_.open();
    ASSERT_FALSE(cstopb());
    const auto shown = failure([&] {
        // Inside the batch the two values are held back until endUpdate(), so the pair is judged
        // as a whole and not halfway through the change.
        port_.beginUpdate();
        port_.setDataBits(c.data);
        port_.setStopBits(c.stop);
        port_.endUpdate();
    });
    EXPECT_EQ(shown ? shown->message : QString(), c.refusal ? kRefused : QString());
    // Unlike a refused open, a refused change leaves the port connected, with the line still at
    // the one stop bit it had before.
    EXPECT_TRUE(port_.connected());
    EXPECT_EQ(cstopb(), c.cstopb);
}

// Each row runs through both tests above. Refused rows expect CSTOPB clear, since nothing was
// applied; 1.5 with five bits and 2 with eight both expect it set, as they share that one flag.
INSTANTIATE_TEST_SUITE_P(
    TComPortLine, TComPortStopBits,
    ::testing::Values(
        StopCase{"OneAndAHalfWithEightBits", TDataBits::dbEight, TStopBits::sbOne5StopBits, kOnlyWithFive, false},
        StopCase{"OneAndAHalfWithSixBits", TDataBits::dbSix, TStopBits::sbOne5StopBits, kOnlyWithFive, false},
        StopCase{"OneAndAHalfWithFiveBits", TDataBits::dbFive, TStopBits::sbOne5StopBits, nullptr, true},
        StopCase{"TwoWithFiveBits", TDataBits::dbFive, TStopBits::sbTwoStopBits, kNoTwoWithFive, false},
        StopCase{"TwoWithEightBits", TDataBits::dbEight, TStopBits::sbTwoStopBits, nullptr, true},
        StopCase{"OneWithFiveBits", TDataBits::dbFive, TStopBits::sbOneStopBit, nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TComPortLine, ChangesOnAnOpenPortReconfigureOnceABatchEnds) {
    // The port owns the line; this plain pointer is for looking at its records and is valid only
    // while the port lives.
    auto* line = new ScriptedLine;
    TComPort port{std::unique_ptr<Line>(line)};
    port.setBaudRate(TBaudRate::br9600);  // closed: nothing reaches the line
    EXPECT_TRUE(line->configured.empty());
    port.open();
    EXPECT_EQ(line->opened.back().bitsPerSecond(), 9600);
    port.beginUpdate();
    port.setBaudRate(TBaudRate::br115200);
    port.setParity(TParityBits::prOdd);
    EXPECT_TRUE(line->configured.empty());
    port.endUpdate();
    // Two setters within the batch give one reconfiguration, which carries the final values.
    ASSERT_EQ(line->configured.size(), 1u);
    EXPECT_EQ(line->configured[0].Parity, TParityBits::prOdd);
    port.setPort(QStringLiteral("ttyUSB1"));  // another device: closed and opened at once
    EXPECT_EQ(line->closes, 1);
    EXPECT_EQ(line->opened.back().Port, QStringLiteral("ttyUSB1"));
}

}  // namespace

namespace {

TEST(TComPortLine, ADeviceThatGoesAwayLeavesThePortClosed) {
    // Held by pointer so that the far end can be destroyed in the middle of the test, while the
    // port is still open.
    auto pty = std::make_unique<RawPty>();
    TComPort port{std::make_unique<SerialLine>()};
    port.setPort(pty->slavePath());
    std::vector<bool> led;
    QObject::connect(&port, &TComPort::connectedChanged, [&](bool on) { led.push_back(on); });
    port.open();
    pty.reset();  // the far end hangs up
    QElapsedTimer t;
    t.start();
    while (port.connected() && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(port.connected());
    // One signal for the opening and one for the loss; a repeated false would fail as well.
    EXPECT_EQ(led, (std::vector<bool>{true, false}));
}

}  // namespace
