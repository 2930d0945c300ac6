// SPDX-License-Identifier: GPL-3.0-or-later
// What a transfer shows: the bar and the counter follow the count at the window's own pace,
// in order, ending on the last one.
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTimer>
#include <QSignalSpy>

#include "engine/core/session.h"
#include "support/formfixture.h"
#include "support/paintlog.h"
#include "support/sessionprobe.h"

namespace {

class Display : public FormTest {};

TEST_F(Display, AFastReadIsPaintedAtTheScreensPaceAndEndsOnItsLastCount) {
    form->ComboBox1->setCurrentIndex(7);  // 32 Kbit: 4096 addresses
    form->ComboBox1Change();
    scripted->onWrite = [this](const QByteArray& frame) {
        if (frame.size() == 12 && uint8_t(frame[1]) == 4)
            scripted->queue(QByteArray("OR") + char(frame[2] ^ frame[3]));
    };
    form->show();
    pump(20);
    PaintLog bar(form->ProgressBar1, [this] { return QString::number(form->ProgressBar1->value()); });
    PaintLog counter(form->LbCountTxByte, [this] { return form->LbCountTxByte->text(); });
    QSignalSpy values(form->ProgressBar1, &QProgressBar::valueChanged);

    const QString path = files.filePath(QStringLiteral("bytes.bin"));
    asker.files = {path};
    QElapsedTimer clock;
    clock.start();
    form->BtnReadBytesClick();
    const qint64 ms = clock.elapsed();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    ASSERT_EQ(QFile(path).size(), 4096);
    // The bar's values came in order, up to the last one.
    ASSERT_GE(values.count(), 1);
    for (int i = 1; i < values.count(); ++i)
        ASSERT_GT(values[i][0].toInt(), values[i - 1][0].toInt()) << i;
    EXPECT_EQ(values.last()[0].toInt(), 4096);
    EXPECT_EQ(form->LbCountTxByte->text(), QStringLiteral("4096"));
    // The screen: about one paint a tick, however many frames went by, and the last state shown.
    const qint64 ticks = ms / TForm1::kTransferTickMs + 8;
    EXPECT_LE(bar.painted.size(), ticks) << ms << " ms";
    EXPECT_LE(counter.painted.size(), ticks) << ms << " ms";
    EXPECT_EQ(bar.painted.value(bar.painted.size() - 1), QStringLiteral("4096"));
    EXPECT_EQ(counter.painted.value(counter.painted.size() - 1), QStringLiteral("4096"));
}

// A byte-by-byte read long enough to have a rate: the panel shows it while the read runs (at
// the count's tick) and is empty once the read has ended.
TEST_F(Display, ARunningReadShowsItsRateAndTimeLeft) {
    form->ComboBox1->setCurrentIndex(7);
    form->ComboBox1Change();
    SessionProbe(form->engine).ChipSize() = 1200;
    scripted->onWrite = [this](const QByteArray& frame) {
        if (frame.size() == 12 && uint8_t(frame[1]) == 4) {
            const QByteArray reply = QByteArray("OR") + char(frame[2] ^ frame[3]);
            QTimer::singleShot(1, form.get(), [this, reply] { scripted->queue(reply); });
        }
    };
    form->show();
    pump(20);
    PaintLog panel(form->StatusPanel1, [this] { return form->StatusPanel1->text(); });
    asker.files = {files.filePath(QStringLiteral("bytes.bin"))};
    form->BtnReadBytesClick();
    pump(50);

    ASSERT_EQ(QFile(files.filePath(QStringLiteral("bytes.bin"))).size(), 1200);
    const QRegularExpression rate(QStringLiteral("^\\d+ B/s  0:0\\d left$"));
    QStringList rates;
    for (const QString& t : panel.painted)
        if (rate.match(t).hasMatch())
            rates << t;
    EXPECT_FALSE(rates.isEmpty()) << panel.painted.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(form->StatusPanel1->text().isEmpty());
    EXPECT_TRUE(panel.painted.value(panel.painted.size() - 1).isEmpty()) << "the empty panel is what is left on the screen";
}

// The counter is an auto-sized label: it is as wide as its number, whatever the number was
// when the window was laid out, and it keeps its place by the bar.
TEST_F(Display, TheCounterIsAsWideAsItsNumber) {
    form->show();
    form->resize(form->width() + 40, form->height() + 30);
    pump(20);
    const QPoint place = form->LbCountTxByte->pos();
    for (uint32_t n : {0u, 7u, 524288u, 42u, 4294967295u}) {
        // A transfer that ends on the count n.
        SessionProbe(form->engine).CountByte() = n;
        emit form->engine->transferChanged(false);
        pump(20);
        EXPECT_EQ(form->LbCountTxByte->text(), QString::number(n));
        EXPECT_EQ(form->LbCountTxByte->size(), form->LbCountTxByte->sizeHint()) << n;
        EXPECT_EQ(form->LbCountTxByte->pos(), place) << n;
    }
}

}  // namespace
