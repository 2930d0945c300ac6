// comport.ini as the operator may have left it (any bytes), then the program's settings stored
// into it and loaded back: the load gives what was stored, a second store changes nothing, and
// every line that is not one of the program's keys is still there, byte for byte, in order.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryDir>

#include "engine/portsettings.h"
#include "fuzz/check.h"
#include "fuzz/input.h"
#include "platform/core/cp1251.h"
#include "platform/core/errors.h"
#include "platform/core/line.h"
#include "platform/core/tcomport.h"

namespace {

// What the ini module does not keep yet. Each false is a known gap: flip it once the module
// keeps that too, and the target holds it to it from then on.
//
// The file goes through UTF-16 on the way: bytes that are not UTF-8 come back as U+FFFD, and
// a second BOM right after the first is dropped.
constexpr bool kKeepsEveryByte = true;
// A CR that no LF follows is not kept reliably: ending the file's last line it is taken for
// half a line end, and right after a '=' it counts as a blank that a new value keeps, so
// "Port=\rCOM1" given an empty value ends in CR. Either way a CR may come to stand before an
// LF, and from the next write on the LF file is CRLF and that CR part of a line end.
constexpr bool kKeepsLoneCr = false;

const QByteArray kBom("\xEF\xBB\xBF");
const QString kSection = QStringLiteral("ComPort1");

// The settings are only stored and loaded here; the port is never opened.
class ClosedLine final : public Line {
public:
    void open(const ComSettings&) override { throw EComPort(QStringLiteral("not here")); }
    void configure(const ComSettings&) override {}
    void close() override {}
    bool isOpen() const override { return false; }
    qint64 write(const char*, qint64, int) override { return 0; }
    qint64 read(char*, qint64) override { return 0; }
    qint64 bytesWaiting() const override { return 0; }
};

std::unique_ptr<TComPort> newPort() {
    return std::make_unique<TComPort>(std::make_unique<ClosedLine>());
}

// A line as text, a BOM inside the file included (QString::fromUtf8 would skip it).
QString text(const QByteArray& line) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                    QStringConverter::Flag::Stateless);
    return utf8(line);
}

// The file as it comes back from a trip through UTF-16.
QByteArray throughUtf16(const QByteArray& bytes) {
    const bool bom = bytes.startsWith(kBom);
    const QByteArray rest = bytes.mid(bom ? kBom.size() : 0);
    return (bom ? kBom : QByteArray()) + QString::fromUtf8(rest).toUtf8();
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(f.write(bytes) == bytes.size());
}

// The file's lines without their ends (a CR before the LF, or before the end of the file, is
// part of it), and without the BOM; with allCrs, without any CR at their ends.
QList<QByteArray> linesOf(QByteArray bytes, bool allCrs) {
    if (bytes.startsWith(kBom))
        bytes.remove(0, kBom.size());
    QList<QByteArray> lines;
    if (bytes.isEmpty())
        return lines;
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    lines = bytes.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        while (allCrs && line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

// The ini grammar as the operator reads the file: "[name]" starts a section, ";" a comment,
// and "key=value" is a key; names are compared without regard to case.
std::optional<QString> sectionName(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype end = t.indexOf(QLatin1Char(']'));
    return (end < 0 ? t.mid(1) : t.mid(1, end - 1)).trimmed();
}

std::optional<QString> keyName(const QString& line) {
    if (sectionName(line) || line.trimmed().startsWith(QLatin1Char(';')))
        return std::nullopt;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? std::nullopt : std::optional<QString>(line.left(eq).trimmed());
}

// Which lines are the program's: in the first ComPort1 section, the first line of each key it
// stores; and the section's header when the store had to add the section.
std::vector<bool> ownedLines(const QList<QByteArray>& lines, const QStringList& keys,
                             bool headerIsOwned) {
    std::vector<bool> owned(lines.size(), false);
    std::set<QString> seen;
    bool inSection = false, sectionDone = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = text(lines[i]);
        if (const auto name = sectionName(line)) {
            if (inSection)
                sectionDone = true;
            inSection = !sectionDone && name->compare(kSection, Qt::CaseInsensitive) == 0;
            if (inSection)
                owned[i] = headerIsOwned;
            continue;
        }
        const auto key = keyName(line);
        if (!inSection || !key)
            continue;
        for (const QString& k : keys)
            if (key->compare(k, Qt::CaseInsensitive) == 0 && seen.insert(k).second)
                owned[i] = true;
    }
    return owned;
}

bool hasSection(const QList<QByteArray>& lines) {
    for (const QByteArray& l : lines)
        if (const auto name = sectionName(text(l)))
            if (name->compare(kSection, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QList<QByteArray> foreign(const QList<QByteArray>& lines, const std::vector<bool>& owned) {
    QList<QByteArray> out;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!owned[i])
            out << lines[i];
    return out;
}

std::string showLines(const QList<QByteArray>& lines) {
    std::string s;
    for (const QByteArray& l : lines)
        s += "  " + fuzz::show(l) + "\n";
    return s;
}

// Settings the program can hold: the port name as the file or the dialog gives it (one line,
// no blanks around it), any listed value, any custom rate, any flow settings.
ComSettings settingsFrom(fuzz::Input& in) {
    ComSettings s;
    QByteArray port;
    for (unsigned n = in.pick(20); n > 0; --n)
        port += char(in.byte());
    // A value is one line of code page 1251 text: what the file can hold is what comes back.
    s.Port = cp1251ToString(stringToCp1251(
        QString::fromUtf8(port).remove(QLatin1Char('\n')).remove(QLatin1Char('\r')).trimmed()));
    s.BaudRate = TBaudRate(in.pick(16));
    s.CustomBaudRate = in.i32();
    s.DataBits = TDataBits(in.pick(4));
    s.StopBits = TStopBits(in.pick(3));
    s.Parity = TParityBits(in.pick(5));
    s.FlowControl.ControlRTS = TRTSFlowControl(in.pick(4));
    s.FlowControl.ControlDTR = TDTRFlowControl(in.pick(3));
    s.FlowControl.OutCTSFlow = in.flag();
    s.FlowControl.OutDSRFlow = in.flag();
    s.FlowControl.XonXoffIn = in.flag();
    s.FlowControl.XonXoffOut = in.flag();
    return s;
}

void apply(TComPort& port, const ComSettings& s) {
    port.setPort(s.Port);
    port.setBaudRate(s.BaudRate);
    port.setCustomBaudRate(s.CustomBaudRate);
    port.setDataBits(s.DataBits);
    port.setStopBits(s.StopBits);
    port.setParity(s.Parity);
    port.setFlowControlSettings(s.FlowControl);
}

QString iniPath() {
    // A store renames a fresh file over the old one each key; in memory that costs nothing.
    static const QString base = QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/chipflash-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/chipflash-fuzz-XXXXXX");
    static QTemporaryDir dir(base);
    FUZZ_CHECK(dir.isValid());
    return dir.filePath(QStringLiteral("comport.ini"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const ComSettings stored = settingsFrom(in);
    const QByteArray before = in.restBytes();
    const QString path = iniPath();
    writeAll(path, before);

    // Whatever the file holds, loading it is no error for the operator.
    {
        auto port = newPort();
        try {
            loadPortSettings(*port, path);
        } catch (const EIniError&) {
            FUZZ_CHECK(false, "load of " + fuzz::show(before));
        }
    }

    auto port = newPort();
    apply(*port, stored);
    try {
        storePortSettings(*port, path);
    } catch (const EIniError&) {
        FUZZ_CHECK(false, "store into " + fuzz::show(before));
    }
    const QByteArray after = readAll(path);
    const auto both = [&] {
        return "before " + fuzz::show(before) + "\nafter  " + fuzz::show(after);
    };

    // The file's own form stays: its BOM, and CRLF line ends when it had them, LF otherwise.
    FUZZ_CHECK(after.startsWith(kBom) == before.startsWith(kBom), both());
    const bool crlf = before.contains("\r\n");
    const bool loneCrs = !kKeepsLoneCr && !crlf && before.contains('\r');
    // A file that is rewritten whole has one kind of line end; one kept byte for byte keeps
    // each line's own, mixed or not.
    if (!loneCrs && !kKeepsEveryByte)
        FUZZ_CHECK(after.contains("\r\n") == crlf, both());
    if (crlf && !kKeepsEveryByte)
        FUZZ_CHECK(after.count('\n') == after.count("\r\n"), both());

    QStringList keys = {"Port", "BaudRate", "StopBits", "DataBits", "Parity", "FlowControl"};
    if (stored.BaudRate == TBaudRate::brCustom)
        keys << QStringLiteral("CustomBaudRate");
    const QByteArray expected = kKeepsEveryByte ? before : throughUtf16(before);
    const QList<QByteArray> linesBefore = linesOf(expected, loneCrs);
    const QList<QByteArray> linesAfter = linesOf(after, loneCrs);
    const QList<QByteArray> keptBefore = foreign(linesBefore, ownedLines(linesBefore, keys, false));
    const QList<QByteArray> keptAfter =
        foreign(linesAfter, ownedLines(linesAfter, keys, !hasSection(linesBefore)));
    // Where a lone CR makes line ends ambiguous, the lines are not compared one by one.
    if (before.count('\r') == before.count("\r\n"))
        FUZZ_CHECK(keptBefore == keptAfter,
               both() + "\nlines not ours before:\n" + showLines(keptBefore) + "and after:\n" +
                   showLines(keptAfter));

    // Storing the same settings again finds every key in its place.
    storePortSettings(*port, path);
    FUZZ_CHECK(readAll(path) == after, both() + "\nagain  " + fuzz::show(readAll(path)));

    auto loaded = newPort();
    loadPortSettings(*loaded, path);
    const ComSettings& got = loaded->settings();
    const auto detail = [&] {
        return both() + "\nport " + fuzz::show(stored.Port) + " loaded " + fuzz::show(got.Port);
    };
    FUZZ_CHECK(got.Port == stored.Port, detail());
    FUZZ_CHECK(got.BaudRate == stored.BaudRate, detail());
    if (stored.BaudRate == TBaudRate::brCustom)
        FUZZ_CHECK(got.CustomBaudRate == stored.CustomBaudRate, detail());
    FUZZ_CHECK(got.DataBits == stored.DataBits, detail());
    FUZZ_CHECK(got.StopBits == stored.StopBits, detail());
    FUZZ_CHECK(got.Parity == stored.Parity, detail());
    // "Custom" in the file means: leave the four flow settings as the port has them.
    if (stored.FlowControl.summary() == TFlowControl::fcCustom)
        FUZZ_CHECK(got.FlowControl == ComSettings{}.FlowControl, detail());
    else
        FUZZ_CHECK(got.FlowControl.summary() == stored.FlowControl.summary(), detail());
    return 0;
}
