// SPDX-License-Identifier: GPL-3.0-or-later
// The checks of a chip against a file and against blank, and the checksum line of an image.
#include <algorithm>
#include <span>

#include <QCoreApplication>

#include "engine/files/checkreport.h"
#include "engine/files/checksum.h"
#include "engine/files/compare.h"
#include "engine/core/session.h"

namespace {

QString bytes(qint64 n, const char* one, const char* many) {
    return QString::number(n) + QLatin1Char(' ') + QCoreApplication::translate("Session", n == 1 ? one : many);
}

}  // namespace

bool Session::readChip(StreamFor what) {
    return startStream(QString(), what) && streamWhole() && CountByte >= ChipSize;
}

Outcome Session::verifyFile(const QString& path) {
    lastReport_.clear();
    // The image, read before the chip is: a file that cannot be read, or does not fit, costs
    // no chip read, and nothing larger than the chip is ever held.
    return verifyImage(loadImageFile(path).bytes, path);
}

Outcome Session::verifyImage(const QByteArray& file, const QString& path, bool noteShort) {
    lastReport_.clear();
    if (noteShort && file.size() < qint64(ChipSize))
        log(tr("The image is %1 bytes, the chip %2: the rest of the chip is not compared").arg(file.size()).arg(ChipSize));
    // One operation from the file's reading to the verdict, as far as closing is concerned.
    Running scope(*this);
    noteSizeUnsent();
    if (!readChip())
        return ended(false);
    keepChipImage(ChipImage::From::Verify, path, ChipSize, file);
    const auto* f = reinterpret_cast<const uint8_t*>(file.constData());
    const Outcome report = checkReport(std::span(ReadBuf.data(), ChipSize), std::span(f, size_t(file.size())),
                                       {CheckSides::Check::Verify, {}, {}, ChipSize});
    lastReport_ = report.report;
    for (const QString& l : lastReport_)
        log(l);
    outcome_.report = report.report;
    outcome_.ranges = report.ranges;
    if (report.ok())
        return ended(true);
    return ended(fail(Outcome::Kind::Mismatch));
}

Outcome Session::readChipImage(ChipImage::From from, const QString& file, const QByteArray& against) {
    Running scope(*this);
    if (!readChip())
        return ended(false);
    keepChipImage(from, file, ChipSize, against);
    return ended(true);
}

void Session::keepChipImage(ChipImage::From from, const QString& file, uint32_t count, const QByteArray& against) {
    lastImage_.from = from;
    lastImage_.file = file;
    lastImage_.bytes = QByteArray(reinterpret_cast<const char*>(ReadBuf.data()), qsizetype(count));
    lastImage_.against = against;
    emit chipImageChanged();
}

Outcome Session::blankCheck() {
    Running scope(*this);
    noteSizeUnsent();
    if (!readChip())
        return ended(false);
    keepChipImage(ChipImage::From::BlankCheck, QString(), ChipSize);
    outcome_.ranges = Comparison(std::span(ReadBuf.data(), ChipSize), std::vector<uint8_t>(ChipSize, 0xFF)).ranges();
    qint64 first = -1, used = 0;
    for (uint32_t i = 0; i < ChipSize; ++i) {
        if (ReadBuf[i] == 0xFF)
            continue;
        if (first < 0)
            first = i;
        ++used;
    }
    if (first < 0) {
        log(tr("Blank %1 byte").arg(ChipSize));
        return ended(true);
    }
    log(tr("Not blank at %1: %2; %3")
            .arg(hexAddress(uint32_t(first)), hexByte(ReadBuf[size_t(first)]),
                 bytes(used, QT_TRANSLATE_NOOP("Session", "byte not blank"), QT_TRANSLATE_NOOP("Session", "bytes not blank"))));
    return ended(fail(Outcome::Kind::Mismatch));
}

void Session::logChecksum(const uint8_t* data, qint64 n) {
    // The line before it says how the operation went; this one only what the image was.
    const QString verdict = outcome_.verdict;
    const QString line = checksumLine(data, size_t(n));
    log(line);
    outcome_.verdict = verdict;
    outcome_.checksum = line;
}

// A chip smaller than the size read gives its contents again in the upper half. The read is
// good (a chip may hold a copy on purpose), but the operator hears it before trusting the
// file as a backup of a larger chip.
void Session::noteRepeatedImage(uint32_t count) {
    const uint32_t period = repeatPeriod(std::span(ReadBuf.data(), std::min<size_t>(count, ReadBuf.size())));
    if (period == 0)
        return;
    const uint32_t kbit = period / 128;
    const QString size = kbit >= 1024 ? tr("%1 Mbit").arg(kbit / 1024) : tr("%1 Kbit").arg(kbit);
    log(tr("the second half is a copy of the first: is the chip %1?").arg(size));
}
