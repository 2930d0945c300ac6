// The serial component over a real pty: settings reach the line, and received bytes are
// handed over by the event loop only.
#include <QElapsedTimer>

#include "platform/core/errors.h"
#include "platform/core/serialline.h"
#include "platform/core/tcomport.h"
#include "support/formfixture.h"
#include "support/rawpty.h"

namespace {

// Drives the port component against a real pty where timing and hang-up matter, and against a
// scripted line where calls must be counted. On the pty, delivery and loss of the device show only
// while events are processed, so those tests pump the loop under a time limit. The cases cover
// delivery, failed opening, batched settings and a vanished device.
TEST(TComPortLine, ReceivedBytesAreDeliveredFromTheEventLoopNeverFromAWrite) {
    RawPty pty;
    TComPort port{std::make_unique<SerialLine>()};
    port.setPort(pty.slavePath());
    std::vector<int> events;
    bool writing = false;
    port.onRxChar = [&](int count) {
        EXPECT_FALSE(writing) << "handler ran inside write()";
        std::vector<char> buf(static_cast<size_t>(count), 0);
        // The count announced must be readable in full at once.
        EXPECT_EQ(port.read(buf.data(), count), count);
        events.push_back(count);
    };
    port.open();
    // Many rounds, since whether the reply has reached the port when the write starts depends on
    // timing.
    for (int round = 0; round < 200; ++round) {
        pty.write("OO\r");  // already waiting when the next write starts
        writing = true;
        const char frame[12] = {':', 0, 0, 0, 0, 0, 0, 0, 0, 0, ':', '\r'};
        EXPECT_EQ(port.write(frame, 12), 12);
        writing = false;
        // Takes the frame off the master, so each round starts with nothing left over from the one
        // before.
        EXPECT_EQ(pty.read(12).size(), 12);
        QElapsedTimer t;
        t.start();
        int got = 0;
        while (got < 3 && t.elapsed() < 2000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Summed afresh on each pass because events holds the whole round: pieces of 1 and 2
            // bytes make 3, and adding to the old total would count the first piece twice.
            got = 0;
            for (int e : events)
                got += e;
        }
        ASSERT_EQ(got, 3);
        events.clear();
    }
}

TEST(TComPortLine, OpenFailureNamesTheSystemErrorAndLeavesThePortClosed) {
    TComPort port{std::make_unique<SerialLine>()};
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {
        {"/dev/chipflash-missing", "Unable to open com port (win error code: 2)"},
        {"COM1", "Unable to open com port (win error code: 2)"},
        {"", "Unable to open com port (win error code: 2)"},
    };
    for (const Case& c : cases) {
        port.setPort(QString::fromUtf8(c.name));
        try {
            port.open();
            ADD_FAILURE() << c.name << " opened";
        } catch (const EComPort& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.name;
        }
        // Checked after the try block, so it also runs when the open wrongly succeeds.
        EXPECT_FALSE(port.connected());
    }
}

TEST(TComPortLine, ChangesOnAnOpenPortReconfigureOnceABatchEnds) {
    // The port owns the line; this plain pointer is for looking inside and is good only while the
    // port lives.
    auto* line = new ScriptedLine;
    TComPort port{std::unique_ptr<Line>(line)};
    port.setBaudRate(TBaudRate::br9600);  // closed: nothing reaches the line
    EXPECT_TRUE(line->configured.empty());
    port.open();
    // The rate set while closed was kept and handed over by the open.
    EXPECT_EQ(line->opened.back().bitsPerSecond(), 9600);
    port.beginUpdate();
    port.setBaudRate(TBaudRate::br115200);
    port.setParity(TParityBits::prOdd);
    EXPECT_TRUE(line->configured.empty());
    port.endUpdate();
    // Two changes inside the batch make one configure call, which carries the final settings.
    ASSERT_EQ(line->configured.size(), 1u);
    EXPECT_EQ(line->configured[0].Parity, TParityBits::prOdd);
    port.setPort(QStringLiteral("ttyUSB1"));  // another device: closed and opened at once
    EXPECT_EQ(line->closes, 1);
    EXPECT_EQ(line->opened.back().Port, QStringLiteral("ttyUSB1"));
}

}  // namespace

namespace {

TEST(TComPortLine, ADeviceThatGoesAwayLeavesThePortClosed) {
    // Held by pointer so that the test can destroy the pty while the port is still open.
    auto pty = std::make_unique<RawPty>();
    TComPort port{std::make_unique<SerialLine>()};
    port.setPort(pty->slavePath());
    std::vector<bool> led;
    QObject::connect(&port, &TComPort::connectedChanged, [&](bool on) { led.push_back(on); });
    port.open();
    // Closes the master and the held slave descriptor, leaving the port's own as the last one
    // open.
    pty.reset();  // the far end hangs up
    QElapsedTimer t;
    t.start();
    while (port.connected() && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(port.connected());
    // One signal for the open and one for the loss; a repeated signal would fail here too.
    EXPECT_EQ(led, (std::vector<bool>{true, false}));
}

}  // namespace
