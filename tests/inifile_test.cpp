/*
 * Checks reading and writing single values in INI files against real files in a temporary folder.
 * The read cases put a text on disk and look one key up, with a marker as default to show when
 * nothing was found. The write cases set one key and compare the whole file byte for byte, so that
 * comments, blank lines, spelling and line ends are covered too. The remaining tests cover folders
 * that are missing or impossible, and reading without a file.
 */
#include "platform/core/inifile.h"

#include <optional>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// GoogleTest makes a new fixture object for each test, so each has its own empty folder, which
// QTemporaryDir removes afterwards.
class IniFileTest : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("test.ini")) const {
        return dir_.filePath(name);
    }
    void put(const QByteArray& text, const QString& file) const {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    static QByteArray contents(const QString& file) {
        QFile f(file);
        // The marker keeps a file that cannot be opened apart from one that is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir_;
};

struct ReadCase {
    // Becomes part of the test's name, so it must be unique and may hold only letters, digits and
    // underscores.
    const char* name;
    std::optional<QByteArray> file;  // nothing: no file
    const char* section;
    const char* key;
    // A present key with an empty value must give an empty string, not the default; the marker
    // makes the two distinguishable.
    const char* expected;  // "<def>" when the default comes back
};

class IniRead : public IniFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniRead, FindsTheValueOrGivesTheDefault) {
    const ReadCase& c = GetParam();
    if (c.file)
        put(*c.file, path());
    EXPECT_EQ(IniFile(path()).readString(c.section, c.key, "<def>"), QString(c.expected));
}

// The section occurs twice in different spellings. The first one wins, so Port reads COM3 and not
// COM7, with the blanks around names and value dropped.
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

// With CRLF line ends the carriage return must not stay in the value, and a last line without any
// line end still counts.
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
                 "BaudRate", "9600"}),
    [](const auto& info) { return std::string(info.param.name); });

struct WriteCase {
    const char* name;
    // Nothing means that no file exists; an empty text means that an empty file does.
    std::optional<QByteArray> before;
    const char* section;
    const char* key;
    const char* value;
    QByteArray after;
};

class IniWrite : public IniFileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(IniWrite, ChangesOnlyTheOneKey) {
    const WriteCase& c = GetParam();
    if (c.before)
        put(*c.before, path());
    ASSERT_TRUE(IniFile(path()).writeString(c.section, c.key, c.value));
    EXPECT_EQ(contents(path()), c.after);
}

// A replaced value keeps its line's indentation and key spelling, but blanks after the old value
// go. A new key follows the last key of its section, ahead of any comment or blank line there. A
// missing final line end is added before a new section, and new lines take the line ends the file
// already uses.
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
        WriteCase{"EmptyFile", "", "ComPort1", "Port", "", "[ComPort1]\nPort=\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, WriteCreatesMissingFolders) {
    const QString file = path("a/b/comport.ini");
    ASSERT_TRUE(IniFile(file).writeString("S", "K", "V"));
    EXPECT_EQ(contents(file), "[S]\nK=V\n");
    // Section and key are found again in lower case, although they were written in capitals.
    EXPECT_EQ(IniFile(file).readString("s", "k", "<def>"), "V");
}

// A regular file where the folder should be stops even root from writing.
TEST_F(IniFileTest, WriteFailsWhenFolderCannotExist) {
    put("not a folder", path("blocker"));
    EXPECT_FALSE(IniFile(path("blocker/comport.ini")).writeString("S", "K", "V"));
    // Here the regular file stands higher up the path, so creating the folder in between has to
    // fail as well.
    EXPECT_FALSE(IniFile(path("blocker/deeper/comport.ini")).writeString("S", "K", "V"));
    EXPECT_EQ(contents(path("blocker")), "not a folder");
}

TEST_F(IniFileTest, ReadingNeverCreatesTheFile) {
    EXPECT_EQ(IniFile(path()).readString("S", "K", "d"), "d");
    EXPECT_FALSE(QFile::exists(path()));
}

}  // namespace
