// The checks of a chip against a file and against blank, and the checksum line of an image.
#include <QFile>
#include <QFileInfo>

#include "engine/checksum.h"
#include "engine/compare.h"
#include "engine/session.h"
#include "platform/core/errors.h"
#include "platform/core/printable.h"

namespace {

QString bytes(qint64 n, const char* one, const char* many) {
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

// The whole image, read before the chip is: a file that cannot be read costs no chip read.
QByteArray readImage(const QString& path, qint64 limit = -1) {
    const QFileInfo info(path);
    if (!info.isFile())
        throw EInOutError(QStringLiteral("Cannot open %1: %2").arg(printableName(path), !info.exists() ? QStringLiteral("No such file or directory") : info.isDir() ? QStringLiteral("Is a directory") : QStringLiteral("Not a regular file")));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open %1: %2").arg(printableName(path), file.errorString()));
    const QByteArray data = limit < 0 ? file.readAll() : file.read(limit);
    if (file.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Cannot read %1: %2").arg(printableName(path), file.errorString()));
    return data;
}

}  // namespace

// The chip by the stream into ReadBuf, nothing saved; true when all ChipSize bytes came.
bool Session::readChip() {
    struct Unsaved {
        bool& flag;
        explicit Unsaved(bool& f) : flag(f) { flag = true; }
        ~Unsaved() { flag = false; }
    } unsaved(streamUnsaved_);
    return readInFile(QString()) && awaitStream() && CountByte >= ChipSize;
}

bool Session::verifyFile(const QString& path) {
    lastReport_.clear();
    const QByteArray file = readImage(path);
    // One operation from the file's reading to the verdict, as far as closing is concerned.
    BusyScope scope(*this);
    if (!readChip())
        return false;
    keepChipImage(ChipImage::From::Verify, path, ChipSize, file);
    const auto* f = reinterpret_cast<const uint8_t*>(file.constData());
    const Comparison cmp(std::span(ReadBuf.data(), ChipSize), std::span(f, size_t(file.size())));
    QString line;
    if (const auto first = cmp.firstDifference())
        line = QStringLiteral("Verify FAILED at %1: chip %2, file %3; %4")
                   .arg(hexAddress(*first), hexByte(ReadBuf[*first]), hexByte(f[*first]),
                        bytes(cmp.count(), "byte differs", "bytes differ"));
    if (file.size() > ChipSize) {
        // What lies past the chip's end can never be on it.
        const QString sizes = QStringLiteral("the file has %1 byte, the chip %2").arg(file.size()).arg(ChipSize);
        line = line.isEmpty() ? QStringLiteral("Verify FAILED: ") + sizes : line + QStringLiteral("; ") + sizes;
    }
    if (line.isEmpty()) {
        lastReport_ = {QStringLiteral("Verify OK ") + QString::number(file.size()) + QStringLiteral(" byte")};
        log(lastReport_.front());
        return true;
    }
    // The first line as scripts have always read it; where and why under it.
    lastReport_ = QStringList{line} + cmp.details(ChipSize);
    for (const QString& l : lastReport_)
        log(l);
    return false;
}

bool Session::readChipImage(ChipImage::From from, const QString& file, const QByteArray& against) {
    BusyScope scope(*this);
    if (!readChip())
        return false;
    keepChipImage(from, file, ChipSize, against);
    return true;
}

void Session::keepChipImage(ChipImage::From from, const QString& file, uint32_t count, const QByteArray& against) {
    lastImage_.from = from;
    lastImage_.file = file;
    lastImage_.bytes = QByteArray(reinterpret_cast<const char*>(ReadBuf.data()), qsizetype(count));
    lastImage_.against = against;
    emit chipImageChanged();
}

bool Session::blankCheck() {
    BusyScope scope(*this);
    if (!readChip())
        return false;
    keepChipImage(ChipImage::From::BlankCheck, QString(), ChipSize);
    qint64 first = -1, used = 0;
    for (uint32_t i = 0; i < ChipSize; ++i) {
        if (ReadBuf[i] == 0xFF)
            continue;
        if (first < 0)
            first = i;
        ++used;
    }
    if (first < 0) {
        log(QStringLiteral("Blank ") + QString::number(ChipSize) + QStringLiteral(" byte"));
        return true;
    }
    log(QStringLiteral("Not blank at %1: %2; %3")
            .arg(hexAddress(uint32_t(first)), hexByte(ReadBuf[size_t(first)]),
                 bytes(used, "byte not blank", "bytes not blank")));
    return false;
}

void Session::logChecksum(const uint8_t* data, qint64 n) { log(checksumLine(data, size_t(n))); }

// The bytes a write sent, from the file it sent them from.
void Session::logFileChecksum(const QString& path, qint64 n) {
    const QByteArray image = readImage(path, n);
    logChecksum(reinterpret_cast<const uint8_t*>(image.constData()), image.size());
}
