// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/settings/portsettings.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/core/errors.h"
#include "platform/core/inifile.h"
#include "platform/core/tcomport.h"
#include "support/scriptedline.h"

// Runs the load and store of serial port settings against a real INI file in a temporary folder
// and a scripted line in place of hardware. A load is judged by the settings the port then opens
// or re-configures the line with, a store by the exact bytes left in the file. The fixture ties
// these together: a test writes the file or sets the port, calls one of the two functions, then
// looks at the other side. Later tests add failures and several threads sharing one file. This
// printer stands outside the unnamed namespace so that argument-dependent lookup finds it when a
// comparison fails.
static void PrintTo(const ComSettings& s, std::ostream* os) {
    *os << "{" << s.Port.toStdString() << " " << baudRateToStr(s.BaudRate).toStdString() << "/"
        << s.CustomBaudRate << " " << dataBitsToStr(s.DataBits).toStdString() << " "
        << parityToStr(s.Parity).toStdString() << " " << stopBitsToStr(s.StopBits).toStdString()
        << " rts" << int(s.FlowControl.ControlRTS) << " dtr" << int(s.FlowControl.ControlDTR)
        << " cts" << s.FlowControl.OutCTSFlow << " dsr" << s.FlowControl.OutDSRFlow << " xin"
        << s.FlowControl.XonXoffIn << " xout" << s.FlowControl.XonXoffOut << "}";
}

namespace {

// Members are initialised in the order declared: the folder exists before any path is built in it,
// and the raw line pointer before the port that takes it over.
class PortSettingsTest : public ::testing::Test {
protected:
    // The port owns the line; the raw pointer is kept only to script it and read its records, so
    // it must not be deleted here and is good for as long as the port lives.
    PortSettingsTest() : line(new ScriptedLine), port(std::unique_ptr<Line>(line)) {
        // A custom rate other than the fall-back shows where a loaded value came from.
        port.setCustomBaudRate(4800);
        // Taken after the custom rate is set, so these start values carry 4800 as well.
        start = port.settings();
        ini = dir.filePath("chipflash/comport.ini");
    }
    void put(const QByteArray& text) {
        // Opening a file for writing creates the file but not its folder, so the folder has to
        // come first.
        QDir().mkpath(dir.filePath("chipflash"));
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A file that cannot be opened reads as a marker text, which keeps a missing file apart from
    // an empty one.
    QByteArray contents() const {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    ScriptedLine* line;
    TComPort port;
    ComSettings start;
    QString ini;
};

struct LoadCase {
    const char* name;
    std::optional<QByteArray> file;
    // Names only what the file should change; an empty function means the load must leave the port
    // as it was.
    std::function<void(ComSettings&)> expect;           // applied to the start values
    std::function<void(TComPort&)> before = nullptr;    // the port's state ahead of loading
};

class PortSettingsLoad : public PortSettingsTest, public ::testing::WithParamInterface<LoadCase> {};

// What counts is what the port opens with afterwards; the file is never touched.
TEST_P(PortSettingsLoad, PortOpensWithTheLoadedSettings) {
    const LoadCase& c = GetParam();
    if (c.file)
        put(*c.file);
    // Has to run before the expected values are copied, or the case's own preparation would look
    // like a change made by the load.
    if (c.before)
        c.before(port);
    ComSettings expected = port.settings();
    c.expect(expected);

    loadPortSettings(port, ini);
    port.open();

    // Exactly one open: the load itself must not open a port that was closed.
    ASSERT_EQ(line->opened.size(), 1u);
    EXPECT_EQ(line->opened.back(), expected);
    EXPECT_EQ(line->opened.back().bitsPerSecond(), expected.bitsPerSecond());
    // For a case without a file both sides are the marker, so a load that created the file would
    // fail here.
    EXPECT_EQ(contents(), c.file.value_or("<missing>"));
}

// Sets single flags by hand, so that the cases using it can tell which of them a load rewrites and
// which it leaves alone.
void customFlow(TComPort& p) {
    TComFlowControl fc;
    fc.ControlRTS = TRTSFlowControl::rtsEnable;
    fc.ControlDTR = TDTRFlowControl::dtrEnable;
    fc.XonXoffIn = true;
    p.setFlowControlSettings(fc);
}

// An absent key keeps the port's value, but an unknown rate, stop bits or data bits falls back to
// a fixed one. The last two first set the port to something else: with two stop bits set and "3"
// in the file, one is expected, so merely ignoring the key would fail. The case name becomes part
// of the test name, so it must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    PortSettings, PortSettingsLoad,
    ::testing::Values(
        LoadCase{"MissingFile", std::nullopt, [](ComSettings&) {}},
        LoadCase{"OtherSectionOnly", "[ComPort2]\nBaudRate=115200\n", [](ComSettings&) {}},
        LoadCase{"LoneBaudRate", "[ComPort1]\nBaudRate=115200\n",
                 [](ComSettings& s) { s.BaudRate = TBaudRate::br115200; }},
        LoadCase{"UnknownRateIs9600", "[ComPort1]\nBaudRate=12345\n",
                 [](ComSettings& s) { s.BaudRate = TBaudRate::br9600; }},
        LoadCase{"LowerCaseParity", "[ComPort1]\nParity=odd\n",
                 [](ComSettings& s) { s.Parity = TParityBits::prOdd; }},
        LoadCase{"OneAndAHalfStopBits", "[ComPort1]\nStopBits=1.5\n",
                 [](ComSettings& s) { s.StopBits = TStopBits::sbOne5StopBits; }},
        LoadCase{"UnknownStopBitsIsOne", "[ComPort1]\nStopBits=3\n",
                 [](ComSettings& s) { s.StopBits = TStopBits::sbOneStopBit; },
                 [](TComPort& p) { p.setStopBits(TStopBits::sbTwoStopBits); }},
        LoadCase{"UnknownDataBitsIsEight", "[ComPort1]\nDataBits=9\n",
                 [](ComSettings& s) { s.DataBits = TDataBits::dbEight; },
                 [](TComPort& p) { p.setDataBits(TDataBits::dbSeven); }},
        LoadCase{"CustomWithoutRateIs9600", "[ComPort1]\nBaudRate=Custom\n",
                 [](ComSettings& s) {
                     s.BaudRate = TBaudRate::brCustom;
                     // Not the 4800 the fixture set: choosing a custom rate without giving one
                     // does not fall back on the port's old value.
                     s.CustomBaudRate = 9600;
                 }},
        LoadCase{"CustomRate", "[ComPort1]\nBaudRate=custom\nCustomBaudRate=31250\n",
                 [](ComSettings& s) {
                     s.BaudRate = TBaudRate::brCustom;
                     s.CustomBaudRate = 31250;
                 }},
        LoadCase{"CustomRateInHex", "[ComPort1]\nBaudRate=Custom\nCustomBaudRate=$7A12\n",
                 [](ComSettings& s) {
                     // The dollar sign marks hexadecimal: 7A12 is 28672 + 2560 + 16 + 2 = 31250,
                     // the same rate as in the decimal case.
                     s.BaudRate = TBaudRate::brCustom;
                     s.CustomBaudRate = 31250;
                 }},
        LoadCase{"CustomRateNotANumberIs9600",
                 "[ComPort1]\nBaudRate=Custom\nCustomBaudRate=fast\n",
                 [](ComSettings& s) {
                     s.BaudRate = TBaudRate::brCustom;
                     s.CustomBaudRate = 9600;
                 }},
        LoadCase{"CustomRateIgnoredForListedRate", "[ComPort1]\nCustomBaudRate=31250\n",
                 [](ComSettings&) {}},
        LoadCase{"HardwareFlowKeepsDtr", "[ComPort1]\nFlowControl=Hardware\n",
                 [](ComSettings& s) {
                     // DTR is not listed because it must stay enabled as set beforehand, while the
                     // software flag set with it is cleared.
                     s.FlowControl.ControlRTS = TRTSFlowControl::rtsHandshake;
                     s.FlowControl.OutCTSFlow = true;
                     s.FlowControl.XonXoffIn = false;
                 },
                 customFlow},
        LoadCase{"UnknownFlowChangesNothing", "[ComPort1]\nFlowControl=RTS/CTS\n",
                 [](ComSettings&) {}, customFlow},
        LoadCase{"MissingFlowKeepsCustomFlow", "[ComPort1]\nPort=COM2\n",
                 [](ComSettings& s) { s.Port = "COM2"; }, customFlow},
        LoadCase{"EmptyPort", "[ComPort1]\nPort=\n", [](ComSettings& s) { s.Port = ""; }},
        LoadCase{"CrlfFile",
                 "; saved\r\n[comport1]\r\nPort = /dev/ttyUSB0 \r\nBaudRate=19200\r\n"
                 "StopBits=2\r\nDataBits=7\r\nParity=Even\r\nFlowControl=Software\r\n",
                 [](ComSettings& s) {
                     // The spaces around the equals sign and at the end of the line, and the
                     // carriage return, are not part of the value.
                     s.Port = "/dev/ttyUSB0";
                     s.BaudRate = TBaudRate::br19200;
                     s.StopBits = TStopBits::sbTwoStopBits;
                     s.DataBits = TDataBits::dbSeven;
                     s.Parity = TParityBits::prEven;
                     s.FlowControl.set(TFlowControl::fcSoftware);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// An open port re-configures once, for the whole file.
TEST_F(PortSettingsTest, LoadOnOpenPortConfiguresOnce) {
    // Three keys that would each re-configure an open port if applied one by one; a single record
    // holding the new values shows they were gathered first.
    put("[ComPort1]\nBaudRate=9600\nParity=Odd\nDataBits=7\n");
    port.open();
    loadPortSettings(port, ini);
    ASSERT_EQ(line->configured.size(), 1u);
    EXPECT_EQ(line->configured.back().bitsPerSecond(), 9600);
    EXPECT_EQ(line->configured.back().Parity, TParityBits::prOdd);
    // No other port is named, so the line is re-configured without being closed.
    EXPECT_EQ(line->closes, 0);
}

// The batch is over even after a failure: later changes reach the line at once.
TEST_F(PortSettingsTest, LoadFailureThrowsAndEndsTheBatch) {
    put("[ComPort1]\nPort=COM5\n");
    port.open();
    // The file names another port, so the open port has to be opened anew, and that is where the
    // scripted failure strikes.
    line->failOpen = "Unable to open com port (win error code: 2)";
    try {
        loadPortSettings(port, ini);
        FAIL() << "no error";
    } catch (const EIniError& e) {
        EXPECT_EQ(e.message(), "Failed to load settings");
        // The detail tells which file and what failed underneath.
        EXPECT_EQ(e.detail(), ini + "\nUnable to open com port (win error code: 2)");
    }
    line->failOpen.clear();
    port.open();
    // Were the batch still pending after the exception, this change would be held back and no
    // record with mark parity would appear.
    port.setParity(TParityBits::prMark);
    ASSERT_FALSE(line->configured.empty());
    EXPECT_EQ(line->configured.back().Parity, TParityBits::prMark);
}

// The port holds a custom rate of 4800, yet no such key is written, as the rate in use is a listed
// one. The folder does not exist beforehand either, so the store has to create it.
TEST_F(PortSettingsTest, FreshFileHoldsTheStartValues) {
    storePortSettings(port, ini);
    EXPECT_EQ(contents(),
              "[ComPort1]\nPort=COM1\nBaudRate=57600\nStopBits=1\nDataBits=8\nParity=None\n"
              "FlowControl=None\n");
}

TEST_F(PortSettingsTest, StoreReplacesInPlaceAndKeepsTheRest) {
    put("; chipflash settings\n"
        "[Window]\n"
        "Port=keep\n"
        "\n"
        "[comport1]\n"
        "parity = Odd\n"
        "Port=COM7\n"
        "; end of port\n"
        "\n"
        "[Last]\n"
        "X=1\n");
    port.setPort("COM3");
    storePortSettings(port, ini);
    // Section and keys are matched without regard to case, and the old spelling, spacing and order
    // stay. Missing keys go in after the section's last key, ahead of its closing comment and
    // blank line. The key of the same name under another section is untouched.
    EXPECT_EQ(contents(),
              "; chipflash settings\n"
              "[Window]\n"
              "Port=keep\n"
              "\n"
              "[comport1]\n"
              "parity = None\n"
              "Port=COM3\n"
              "BaudRate=57600\n"
              "StopBits=1\n"
              "DataBits=8\n"
              "FlowControl=None\n"
              "; end of port\n"
              "\n"
              "[Last]\n"
              "X=1\n");
}

TEST_F(PortSettingsTest, CustomRateWrittenOnlyWhileCustomAndKeptAfterwards) {
    port.setBaudRate(TBaudRate::brCustom);
    port.setCustomBaudRate(31250);
    storePortSettings(port, ini);
    EXPECT_EQ(contents(),
              "[ComPort1]\nPort=COM1\nBaudRate=Custom\nCustomBaudRate=31250\nStopBits=1\n"
              "DataBits=8\nParity=None\nFlowControl=None\n");

    port.setBaudRate(TBaudRate::br9600);
    // Differs from the 31250 already in the file, so the check below shows that the old key is
    // left alone and not refreshed while a listed rate is in use.
    port.setCustomBaudRate(1200);
    storePortSettings(port, ini);
    EXPECT_EQ(contents(),
              "[ComPort1]\nPort=COM1\nBaudRate=9600\nCustomBaudRate=31250\nStopBits=1\n"
              "DataBits=8\nParity=None\nFlowControl=None\n");
}

// A file that Windows tools have been at: CRLF, Cyrillic in code page 1251, a lone LF line, no
// final line end. Only our values change, and a second store changes nothing.
TEST_F(PortSettingsTest, StoreKeepsEveryOtherByteAndTwiceIsOnce) {
    const QByteArray head =
        "; \xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8\r\n"          // "; Настройки"
        "[\xCE\xEA\xED\xEE]\r\n"                                  // "[Окно]"
        "\xC8\xEC\xFF=\xCF\xF0\xE8\xE1\xEE\xF0 \xB9 1\n"          // "Имя=Прибор № 1"
        "\r\n"
        "[ComPort1]\r\n";
    // Spelt with its length: a plain literal would end at the NUL, which is the byte at stake.
    static constexpr char kLast[] = "\r\n[Last]\r\nX=\xFF\xFE\x00\x01";
    // Only the terminator the compiler adds is taken off; the NUL inside the text stays.
    const QByteArray last(kLast, sizeof kLast - 1);
    put(head + "Port=COM7\r\nparity = Odd\r\n" + last);
    port.setPort(QString::fromUtf8("/dev/serial/by-id/usb-Прибор-if00"));
    storePortSettings(port, ini);
    const QByteArray once = contents();
    // Added lines end in CRLF like their section, despite the lone LF higher up. The six Cyrillic
    // letters of the port name come out as six bytes, one each in the file's code page, not as
    // UTF-8.
    EXPECT_EQ(once, head +
                        "Port=/dev/serial/by-id/usb-\xCF\xF0\xE8\xE1\xEE\xF0-if00\r\n"
                        "parity = None\r\n"
                        "BaudRate=57600\r\nStopBits=1\r\nDataBits=8\r\nFlowControl=None\r\n" +
                        last);
    storePortSettings(port, ini);
    EXPECT_EQ(contents(), once);

    // A fresh port, so the name can only have come from decoding the file.
    TComPort loaded{std::make_unique<ScriptedLine>()};
    loadPortSettings(loaded, ini);
    EXPECT_EQ(loaded.settings().Port, port.settings().Port);
}

TEST_F(PortSettingsTest, StoredSettingsLoadBack) {
    // Every value here differs from what a fresh port stores, so a key lost on the way out or back
    // shows up in the comparison.
    port.setPort("/dev/ttyACM0");
    port.setBaudRate(TBaudRate::brCustom);
    port.setCustomBaudRate(250000);
    port.setDataBits(TDataBits::dbSix);
    port.setStopBits(TStopBits::sbOne5StopBits);
    port.setParity(TParityBits::prSpace);
    port.setFlowControl(TFlowControl::fcHardware);
    storePortSettings(port, ini);

    auto* other = new ScriptedLine;
    TComPort loaded{std::unique_ptr<Line>(other)};
    loadPortSettings(loaded, ini);
    EXPECT_EQ(loaded.settings(), port.settings());
}

// Tests run as root, so things that are not a file in the file's or the folder's place are
// what block the write. A FIFO or a folder as comport.ini also loads as no file, at once.
TEST_F(PortSettingsTest, StoreFailureThrowsAndSaysWhy) {
    // Each entry puts its own obstacle in place and names the words the error detail must contain.
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* why;
    } cases[] = {
        {"FileForTheFolder",
         [&] {
             QFile blocker(dir.filePath("chipflash"));
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         },
         "cannot create the folder"},
        {"Fifo",
         [&] {
             QDir().mkpath(dir.filePath("chipflash"));
             // Opening a FIFO for reading normally blocks until a writer turns up, so a load that
             // did not check the file's kind first would hang the test.
             ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
         },
         "not a regular file"},
        {"Folder", [&] { QDir().mkpath(ini); }, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left either a folder or a plain file under this name; one of
        // the two calls clears each kind.
        QDir(dir.filePath("chipflash")).removeRecursively();
        QFile::remove(dir.filePath("chipflash"));
        c.make();
        loadPortSettings(port, ini);
        EXPECT_EQ(port.settings(), start);
        try {
            storePortSettings(port, ini);
            // Records the failure without leaving the function, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const EIniError& e) {
            EXPECT_EQ(e.message(), "Failed to store settings");
            EXPECT_TRUE(e.detail().startsWith(ini + ": ")) << e.detail().toStdString();
            EXPECT_TRUE(e.detail().contains(c.why)) << e.detail().toStdString();
        }
    }
}

// Two windows, or a window and chipflash-cli, storing at the same moment: every store arrives
// whole, the keys other code keeps beside them too, and a load meanwhile sees one store whole.
TEST_F(PortSettingsTest, StoresAtOnceLoseNoKeyAndALoadSeesOneStoreWhole) {
    constexpr int kWriters = 6, kRounds = 25;
    // Writer i's settings differ from every other writer's in port and rate, and from the
    // start values in every key, so a load that mixes two stores cannot pass for one.
    const TBaudRate rates[kWriters] = {TBaudRate::br110,   TBaudRate::br300,   TBaudRate::br1200,
                                       TBaudRate::br2400,  TBaudRate::br4800,  TBaudRate::br9600};
    const auto configure = [&](TComPort& p, int i) {
        p.setPort(QStringLiteral("/dev/ttyUSB%1").arg(i));
        p.setBaudRate(rates[i]);
        p.setDataBits(TDataBits::dbSeven);
        p.setStopBits(TStopBits::sbTwoStopBits);
        p.setParity(i % 2 ? TParityBits::prOdd : TParityBits::prEven);
        p.setFlowControl(TFlowControl::fcSoftware);
    };
    // Filled before any thread starts and only read afterwards, so it needs no lock.
    std::vector<ComSettings> stored;
    for (int i = 0; i < kWriters; ++i) {
        TComPort p{std::make_unique<ScriptedLine>()};
        configure(p, i);
        stored.push_back(p.settings());
    }
    std::atomic<int> running{kWriters};
    std::vector<std::thread> threads;
    // Each thread has its own port and line, so the file is all they contend for. The index is
    // captured by copy because the loop variable moves on while the threads run.
    for (int i = 0; i < kWriters; ++i)
        threads.emplace_back([&, i] {
            TComPort p{std::make_unique<ScriptedLine>()};
            configure(p, i);
            for (int round = 0; round < kRounds; ++round) {
                storePortSettings(p, ini);
                // As the window keeps its verify switch in the same file.
                EXPECT_TRUE(IniFile(ini).writeString(QStringLiteral("chipflash"), QStringLiteral("Writer%1").arg(i),
                                                     QString::number(round)));
            }
            --running;
        });
    int loads = 0, mixed = 0;
    while (running > 0) {
        // A new port for each load: with a reused one, a key missing from the file would be hidden
        // by the value of an earlier load.
        TComPort loaded{std::make_unique<ScriptedLine>()};
        loadPortSettings(loaded, ini);
        ++loads;
        const ComSettings& got = loaded.settings();
        // Untouched defaults are allowed, as a load may come before the first store has made the
        // file. Anything else must equal one writer's settings in full.
        if (!(got == ComSettings{}) && std::find(stored.begin(), stored.end(), got) == stored.end())
            ++mixed;
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(mixed, 0) << "of " << loads << " loads";

    const QByteArray file = contents();
    // The leading line feed ties the match to the start of a line, so "BaudRate=" is not counted
    // inside "CustomBaudRate=". A count of two would mean that one store added a key another had
    // just added.
    for (const char* key : {"Port=", "BaudRate=", "StopBits=", "DataBits=", "Parity=", "FlowControl="})
        EXPECT_EQ(file.count(QByteArray("\n") + key), 1) << key << "\n" << file.toStdString();
    // Rounds run from 0 to 24, so 24 must be left for each writer; a smaller number or nothing
    // means a later store wrote back an older copy of the file.
    for (int i = 0; i < kWriters; ++i)
        EXPECT_EQ(IniFile(ini).readString(QStringLiteral("chipflash"), QStringLiteral("Writer%1").arg(i), {}),
                  QString::number(kRounds - 1))
            << "writer " << i << " lost its key\n" << file.toStdString();
    // Which writer finishes last is open, so any one of the stored sets will do, but the defaults
    // no longer pass.
    TComPort last{std::make_unique<ScriptedLine>()};
    loadPortSettings(last, ini);
    EXPECT_NE(std::find(stored.begin(), stored.end(), last.settings()), stored.end());
}

TEST(PortSettingsPath, FileInChipflashConfigFolder) {
    EXPECT_EQ(settingsFilePath("/home/op/.config"), "/home/op/.config/chipflash/comport.ini");
    EXPECT_EQ(settingsFilePath(),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  "/chipflash/comport.ini");

    QTemporaryDir home;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    // An unset variable and an empty one both read as an empty value, so whether it was set is
    // kept separately for putting it back.
    const bool had = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    // The path was already asked for above under the old environment, so this also shows that it
    // is worked out anew on each call.
    const QString path = settingsFilePath();
    // The environment belongs to the whole process, so it is put back before the result is checked
    // and later tests see what they would have seen.
    if (had)
        qputenv("XDG_CONFIG_HOME", old);
    else
        qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(path, home.path() + "/chipflash/comport.ini");
}

}  // namespace
