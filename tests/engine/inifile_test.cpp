// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/inifile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // A name may hold folders, as in "a/b/comport.ini"; the path is only put together and nothing
    // is created.
    QString path(const QString& name = QStringLiteral("test.ini")) const {
        return dir_.filePath(name);
    }
    // ASSERT returns from put alone: the failure is recorded, but the test that called it goes on.
    // The file is closed on return, before an IniFile opens it.
    void put(const QByteArray& text, const QString& file) const {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A file that cannot be opened gives "<missing>", so it is not mistaken for an empty one.
    static QByteArray contents(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir_;
};

struct ReadCase {
    const char* name;
    std::optional<QByteArray> file;  // nothing: no file
    const char* section;
    const char* key;
    const char* expected;  // "<def>" when the default comes back
};

// gtest finds this through argument-dependent lookup, as it stands in the same namespace as
// ReadCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface and not TestWithParam, because IniFileTest already derives from
// ::testing::Test and TestWithParam would bring in a second one.
class IniRead : public IniFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniRead, FindsTheValueOrGivesTheDefault) {
    const ReadCase& c = GetParam();
    if (c.file)
        put(*c.file, path());
    // No file in the table contains "<def>", so it can only be the default. A key with nothing
    // after its "=" gives "" and not the default.
    EXPECT_EQ(IniFile(path()).readString(c.section, c.key, "<def>"), QString(c.expected));
}

// "Прибор" and "Значение" in code page 1251.
const QByteArray kPribor = "\xCF\xF0\xE8\xE1\xEE\xF0";
const QByteArray kZnachenie = "\xC7\xED\xE0\xF7\xE5\xED\xE8\xE5";

// Every byte but the line feed, NUL, a lone CR and bytes that are no UTF-8 among them.
QByteArray junk() {
    QByteArray b;
    // The line feed is left out so that the 255 bytes make one line. They include '=', ';' and
    // both brackets in mid-line, where they must not be taken for a section header.
    for (int i = 0; i < 256; ++i)
        if (i != '\n')
            b.append(char(i));
    return b;
}

// One good value among traps: a comment with a Port, another section with its own, a commented-out
// Parity and a second [ComPort1]. The first matching header wins in spite of its blanks and lower
// case, so Port is COM3 and not COM7.
const QByteArray kSample =
    "; Port=COM9\n"
    "[Other]\n"
    "Port=COM8\n"
    "\n"
    "  [ comport1 ]  \n"
    "  pOrT   =   COM3  \n"
    ";Parity=Odd\n"
    "Empty=\n"
    "[ComPort1]\n"
    "Port=COM7\n";

// Only the first section of a given name is searched: with Port only in the second [ComPort1], the
// default comes back. Of two equal keys the first wins, and names compare without regard to case,
// in Cyrillic as well. The code page 1251 bytes have to come back as proper text, and a byte order
// mark must not hide a header on the first line.
INSTANTIATE_TEST_SUITE_P(
    Ini, IniRead,
    ::testing::Values(
        ReadCase{"MissingFile", std::nullopt, "ComPort1", "Port", "<def>"},
        ReadCase{"BlanksAndCaseIgnored", kSample, "ComPort1", "Port", "COM3"},
        ReadCase{"OtherSectionNotSeen", kSample, "Other", "Port", "COM8"},
        ReadCase{"MissingSection", kSample, "ComPort2", "Port", "<def>"},
        ReadCase{"CommentIsNoKey", kSample, "ComPort1", "Parity", "<def>"},
        ReadCase{"EmptyValueIsAValue", kSample, "ComPort1", "Empty", ""},
        ReadCase{"KeyBeforeAnySectionNotSeen", "Port=COM1\n", "ComPort1", "Port", "<def>"},
        ReadCase{"Crlf", "[ComPort1]\r\nPort=COM4\r\nBaudRate=9600\r\n", "ComPort1", "Port",
                 "COM4"},
        ReadCase{"CrlfLastLine", "[ComPort1]\r\nPort=COM4\r\nBaudRate=9600", "ComPort1",
                 "BaudRate", "9600"},
        ReadCase{"MixedLineEnds", "[A]\r\nX=1\n[ComPort1]\r\nPort=COM4\nBaudRate=9600\r\n",
                 "ComPort1", "BaudRate", "9600"},
        ReadCase{"ValueInCp1251", "[ComPort1]\nPort=/dev/" + kPribor + "\n", "ComPort1", "Port",
                 "/dev/Прибор"},
        ReadCase{"SectionNameInCp1251AnyCase", "[" + kPribor + "]\nPort=COM6\n", "пРИБОР", "Port",
                 "COM6"},
        ReadCase{"JunkAround", junk() + "\n[ComPort1]\nPort=COM4\n" + junk(), "ComPort1", "Port",
                 "COM4"},
        ReadCase{"FirstOfTwoSectionsWins", "[ComPort1]\nPort=COM4\n[COMPORT1]\nPort=COM5\n",
                 "ComPort1", "Port", "COM4"},
        ReadCase{"OnlyTheFirstSectionIsSearched",
                 "[ComPort1]\nBaudRate=9600\n[ComPort1]\nPort=COM5\n", "ComPort1", "Port", "<def>"},
        ReadCase{"FirstOfTwoKeysWins", "[ComPort1]\nport=COM4\nPort=COM5\n", "ComPort1", "Port",
                 "COM4"},
        ReadCase{"HeaderWithTabsAndSpaces", "\t [\tComPort1  ]\t\r\nPort=COM4\r\n", "ComPort1",
                 "Port", "COM4"},
        ReadCase{"ByteOrderMark", "\xEF\xBB\xBF[ComPort1]\r\nPort=COM4\r\n", "ComPort1", "Port",
                 "COM4"},
        ReadCase{"EmptyFile", "", "ComPort1", "Port", "<def>"}),
    [](const auto& info) { return std::string(info.param.name); });

struct WriteCase {
    const char* name;
    std::optional<QByteArray> before;
    const char* section;
    const char* key;
    // UTF-8 here, but the file gets code page 1251: the euro sign becomes 0x88, and a character
    // the page lacks becomes "?".
    const char* value;
    QByteArray after;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class IniWrite : public IniFileTest, public ::testing::WithParamInterface<WriteCase> {};

// The one line changes and every other byte stays; the same write again changes nothing.
TEST_P(IniWrite, ChangesOnlyTheOneKey) {
    const WriteCase& c = GetParam();
    if (c.before)
        put(*c.before, path());
    // Each call gets a new IniFile, so nothing but the file on disk carries over from one write to
    // the next.
    ASSERT_TRUE(IniFile(path()).writeString(c.section, c.key, QString::fromUtf8(c.value)));
    EXPECT_EQ(contents(path()), c.after);
    // In the rows that add a key, this write must find the one just added; adding it again would
    // leave two.
    ASSERT_TRUE(IniFile(path()).writeString(c.section, c.key, QString::fromUtf8(c.value)));
    EXPECT_EQ(contents(path()), c.after) << "second write";
}

// A replaced line keeps what stands before the value and its own line end, but not blanks after
// the old value: "  PORT = COM7 " becomes "  PORT = COM2". A value starting with a blank also
// replaces the blanks after "=": " COM2" turns "Port =  COM7" into "Port = COM2". A new key goes
// after the last key of its section, before comments and blank lines, with the line end of the
// file's first line. A last line without a line end gets one when something is added after it, but
// not when it is replaced.
INSTANTIATE_TEST_SUITE_P(
    Ini, IniWrite,
    ::testing::Values(
        WriteCase{"NewFile", std::nullopt, "ComPort1", "Port", "COM1", "[ComPort1]\nPort=COM1\n"},
        WriteCase{"ReplacedInPlace",
                  "; mine\n[Other]\nPort=X\n\n[comport1]\n  PORT = COM7 \nBaudRate=9600\n",
                  "ComPort1", "Port", "COM2",
                  "; mine\n[Other]\nPort=X\n\n[comport1]\n  PORT = COM2\nBaudRate=9600\n"},
        WriteCase{"KeyAfterLastKeyOfItsSection",
                  "[ComPort1]\nPort=COM1\n; note\n\n[Other]\nA=1\n", "ComPort1", "Parity", "Odd",
                  "[ComPort1]\nPort=COM1\nParity=Odd\n; note\n\n[Other]\nA=1\n"},
        WriteCase{"KeyIntoEmptySection", "[ComPort1]\n\n[Other]\nA=1\n", "ComPort1", "Port",
                  "COM1", "[ComPort1]\nPort=COM1\n\n[Other]\nA=1\n"},
        WriteCase{"SectionAtTheEnd", "[Other]\nA=1", "ComPort1", "Port", "COM1",
                  "[Other]\nA=1\n[ComPort1]\nPort=COM1\n"},
        WriteCase{"CrlfStaysCrlf", "[ComPort1]\r\nPort=COM1\r\n", "ComPort1", "Parity", "Even",
                  "[ComPort1]\r\nPort=COM1\r\nParity=Even\r\n"},
        WriteCase{"EmptyFile", "", "ComPort1", "Port", "", "[ComPort1]\nPort=\n"},
        WriteCase{"Cp1251ElsewhereKept",
                  "[" + kPribor + "]\r\n" + kPribor + "=" + kZnachenie + "\r\n[ComPort1]\r\nPort=COM1\r\n",
                  "ComPort1", "Port", "COM2",
                  "[" + kPribor + "]\r\n" + kPribor + "=" + kZnachenie + "\r\n[ComPort1]\r\nPort=COM2\r\n"},
        WriteCase{"OwnValueInCp1251", "[ComPort1]\nPort=COM1\n", "ComPort1", "Port",
                  "/dev/Прибор€中", "[ComPort1]\nPort=/dev/" + kPribor + "\x88?\n"},
        WriteCase{"JunkKept", junk() + "\n", "ComPort1", "Port", "COM1",
                  junk() + "\n[ComPort1]\nPort=COM1\n"},
        WriteCase{"MixedLineEndsReplace", "[A]\r\nX=1\n[ComPort1]\nPort=COM1\r\nBaudRate=9600\n",
                  "ComPort1", "Port", "COM2",
                  "[A]\r\nX=1\n[ComPort1]\nPort=COM2\r\nBaudRate=9600\n"},
        WriteCase{"MixedLineEndsAddTakesTheFirstLinesEnd",
                  "[A]\r\nX=1\n[ComPort1]\nPort=COM1\r\nBaudRate=9600\n", "ComPort1", "Parity",
                  "Odd", "[A]\r\nX=1\n[ComPort1]\nPort=COM1\r\nBaudRate=9600\nParity=Odd\r\n"},
        WriteCase{"NoFinalNewlineReplace", "[ComPort1]\r\nPort=COM1", "ComPort1", "Port", "COM2",
                  "[ComPort1]\r\nPort=COM2"},
        WriteCase{"NoFinalNewlineAdd", "[ComPort1]\r\nPort=COM1", "ComPort1", "Parity", "Odd",
                  "[ComPort1]\r\nPort=COM1\r\nParity=Odd\r\n"},
        WriteCase{"FirstOfTwoSections", "[ComPort1]\nBaudRate=9600\n[COMPORT1]\nPort=COM7\n",
                  "ComPort1", "Port", "COM2",
                  "[ComPort1]\nBaudRate=9600\nPort=COM2\n[COMPORT1]\nPort=COM7\n"},
        WriteCase{"FirstOfTwoKeys", "[ComPort1]\nPort=COM7\nport=COM8\n", "ComPort1", "Port",
                  "COM2", "[ComPort1]\nPort=COM2\nport=COM8\n"},
        WriteCase{"HeaderWithTabsAndSpaces", "\t [ ComPort1\t] \r\n Port\t=\tCOM7 \r\n",
                  "ComPort1", "Port", "COM2", "\t [ ComPort1\t] \r\n Port\t=\tCOM2\r\n"},
        WriteCase{"ValueStartingWithABlank", "[ComPort1]\nPort =  COM7\n", "ComPort1", "Port",
                  " COM2", "[ComPort1]\nPort = COM2\n"},
        WriteCase{"ByteOrderMarkKept", "\xEF\xBB\xBF[ComPort1]\r\nPort=COM1\r\n", "ComPort1",
                  "Port", "COM2", "\xEF\xBB\xBF[ComPort1]\r\nPort=COM2\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Several keys in one replacement of the file come out as the same keys written one by one,
// BOM, line ends and other sections included; and a refused value leaves the file as it was.
TEST_F(IniFileTest, KeysWrittenTogetherAreKeysWrittenOneByOne) {
    const QByteArray before = "\xEF\xBB\xBF[chipflash]\r\nVerify=0\r\n[ComPort1]\r\nparity = Odd\r\n";
    // The section already has "parity = Odd", so Parity is replaced where it stands, while Port
    // and FlowControl are added after it in the order of this list.
    const QList<std::pair<QString, QString>> keys{{"Port", "COM2"}, {"Parity", "None"}, {"FlowControl", "None"}};
    put(before, path("one.ini"));
    for (const auto& [key, value] : keys)
        ASSERT_TRUE(IniFile(path("one.ini")).writeString("ComPort1", key, value));
    put(before, path());
    ASSERT_TRUE(IniFile(path()).writeStrings("ComPort1", keys));
    EXPECT_EQ(contents(path()), contents(path("one.ini")));
    // Compared with a fixed text as well, since both ways of writing could be wrong alike.
    EXPECT_EQ(contents(path()), "\xEF\xBB\xBF[chipflash]\r\nVerify=0\r\n[ComPort1]\r\nparity = None\r\nPort=COM2\r\n"
                                "FlowControl=None\r\n");

    const QByteArray now = contents(path());
    // Port alone would be taken. The line break in the second value must stop the whole set, so
    // COM3 must not reach the file either.
    EXPECT_FALSE(IniFile(path()).writeStrings("ComPort1", {{"Port", "COM3"}, {"Parity", "Odd\n[X]"}}));
    EXPECT_EQ(contents(path()), now);
}

TEST_F(IniFileTest, WriteCreatesMissingFolders) {
    // Neither a nor a/b exists yet, so more than one level has to be made.
    const QString file = path("a/b/comport.ini");
    ASSERT_TRUE(IniFile(file).writeString("S", "K", "V"));
    EXPECT_EQ(contents(file), "[S]\nK=V\n");
    EXPECT_EQ(IniFile(file).readString("s", "k", "<def>"), "V");
}

// A regular file where the folder should be stops even root from writing.
TEST_F(IniFileTest, WriteFailsWhenFolderCannotExist) {
    put("not a folder", path("blocker"));
    EXPECT_FALSE(IniFile(path("blocker/comport.ini")).writeString("S", "K", "V"));
    // Here a folder would have to be made inside the regular file, while the path above needs only
    // a file there.
    EXPECT_FALSE(IniFile(path("blocker/deeper/comport.ini")).writeString("S", "K", "V"));
    EXPECT_EQ(contents(path("blocker")), "not a folder");
}

// A line break in a value would make a line of its own, even a section header.
TEST_F(IniFileTest, ValueWithALineBreakIsRefused) {
    const QByteArray before = "[ComPort1]\r\nPort=COM1\r\n";
    put(before, path());
    IniFile ini(path());
    EXPECT_FALSE(ini.writeString("ComPort1", "Port", "COM2\n[Other]"));
    // A carriage return alone is refused as well, even at the very end of the value.
    EXPECT_FALSE(ini.writeString("ComPort1", "Port", "COM2\r"));
    EXPECT_FALSE(ini.errorString().isEmpty());
    EXPECT_EQ(contents(path()), before);
}

// Several MB of other sections around ours, with every kind of line in them.
TEST_F(IniFileTest, HugeFileKeepsEveryOtherByte) {
    QByteArray head, tail = "[Tail]\n";
    // Each round adds at least 282 bytes, 255 of them from junk(), so 20000 rounds give over 5.6
    // million.
    for (int i = 0; i < 20000; ++i)
        head += "[" + kPribor + QByteArray::number(i) + "]\r\nKey=" + kZnachenie + "\n" + junk() +
                "\r\n\n";
    // Gives half a million keys with an empty value, each followed by an empty line that ends in a
    // bare line feed.
    for (int i = 0; i < 1000000; ++i)
        tail += (i % 2 ? "\n" : "X=\r\n");
    put(head + "[ComPort1]\r\nPort=COM1\r\n" + tail, path());
    // Stops the test if the generated text ever shrinks below 5 << 20 = 5242880 bytes and no
    // longer tests a huge file.
    ASSERT_GT(QFileInfo(path()).size(), 5 << 20);

    IniFile ini(path());
    ASSERT_TRUE(ini.writeString("ComPort1", "Port", "COM2"));
    // The same object writes a second time, so it has to start from what the first write left.
    // Parity goes straight after Port and ends in CR LF like the file's first line.
    ASSERT_TRUE(ini.writeString("ComPort1", "Parity", "Odd"));
    // Compared as a bool, because EXPECT_EQ would print megabytes on a failure.
    EXPECT_TRUE(contents(path()) == head + "[ComPort1]\r\nPort=COM2\r\nParity=Odd\r\n" + tail);
    EXPECT_EQ(ini.readString("ComPort1", "Parity", "<def>"), "Odd");
    // The last section of head: its name is stored in code page 1251 and must still be found among
    // 20000 similar ones, with the key in another case.
    EXPECT_EQ(ini.readString(QString::fromUtf8("Прибор19999"), "key", "<def>"),
              QString::fromUtf8("Значение"));
}

// Whatever blocks on the FIFO is freed after a while, so a fault fails the test instead of
// hanging it.
class FifoWatchdog {
public:
    // path_ is set before the thread starts and only read afterwards, so it needs no lock.
    explicit FifoWatchdog(const QString& fifo) : path_(QFile::encodeName(fifo)) {
        thread_ = std::thread([this] {
            std::unique_lock lock(m_);
            // Comes back true as soon as done_ is set, so a passing test does not wait out the 5
            // seconds; false means that the time ran out first.
            if (cv_.wait_for(lock, std::chrono::seconds(5), [this] { return done_; }))
                return;
            // Set before the FIFO is opened, so a test that is released by the open already finds
            // it true.
            fired = true;
            while (!done_) {
                // Opening the write end lets a reader's blocked open return, and closing it then
                // gives that reader end of file. With O_NONBLOCK the call fails at once when there
                // is no reader, so the watchdog cannot hang here itself.
                const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
                // Goes round again because the tested code may block on a later open too. The wait
                // gives up the lock meanwhile, which lets the destructor set done_.
                cv_.wait_for(lock, std::chrono::milliseconds(10));
            }
        });
    }
    ~FifoWatchdog() {
        {
            // Without the lock the change could fall between the thread's check of done_ and its
            // wait; the wake-up would be lost and the destructor would sit out the 5 seconds.
            std::lock_guard lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        // The thread uses the other members, so it has to end before they are destroyed;
        // destroying a std::thread that is still joinable would also end the program.
        thread_.join();
    }
    // Atomic because the test reads it without taking m_.
    std::atomic<bool> fired{false};

private:
    QByteArray path_;
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

// A FIFO or a folder where the file should be: no settings, no wait, and nothing written over it.
TEST_F(IniFileTest, NotARegularFileReadsAsNoneAndIsNotWritten) {
    const QString fifo = path("fifo.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = path("folder.ini");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& p : {fifo, folder}) {
        // Made anew for each pass, so each has its own 5 seconds and its own flag.
        FifoWatchdog watchdog(fifo);
        IniFile ini(p);
        EXPECT_EQ(ini.readString("ComPort1", "Port", "<def>"), "<def>") << p.toStdString();
        EXPECT_FALSE(ini.writeString("ComPort1", "Port", "COM1")) << p.toStdString();
        EXPECT_EQ(ini.errorString(), "not a regular file");
        EXPECT_FALSE(watchdog.fired) << p.toStdString() << " blocked";
    }
    // A write that puts a new file in place by renaming would have turned the FIFO into a regular
    // file, so its type is looked at afterwards.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // Neither an ini file nor a temporary may have been left inside the folder.
    EXPECT_TRUE(QDir(folder).isEmpty());
}

TEST_F(IniFileTest, ReadingNeverCreatesTheFile) {
    EXPECT_EQ(IniFile(path()).readString("S", "K", "d"), "d");
    EXPECT_FALSE(QFile::exists(path()));
}

}  // namespace
