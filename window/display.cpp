// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows of the session's state: the byte counter, the bar and the status panel.
//
// A transfer moves its count on every frame, up to thousands of times a second. The window does
// not follow each one: it reads the count at a tick of its own while the transfer runs, 10 times
// a second (a person reads a counter no faster), and once more when the transfer ends.
// A paint costs the process as much as several frames' exchange at 115200 baud, so a
// screen-rate pace would double the CPU of a paced read. Screen readers hear the same ticks:
// the labels and the bar announce a change only when one is set. The rate panel goes up with the
// count at the same tick, so that one paint shows both; the 500 ms timer leaves the count to the
// tick while it runs. Everything else the session reports (a bar's range, its reset, the panel's
// text, a stream's rate) is shown at once.
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

#include "window/form1.h"
#include "engine/core/session.h"
#include "platform/gui/anchors.h"

uint32_t TForm1::countByte() const { return engine->countByte(); }
uint32_t TForm1::countRx() const { return engine->countRx(); }

void TForm1::connectDisplay() {
    transferTick_ = new QTimer(this);
    transferTick_->setInterval(kTransferTickMs);
    connect(transferTick_, &QTimer::timeout, this, &TForm1::showTransfer);
    connect(engine, &Session::transferChanged, this, [this](bool running) {
        if (running) {
            transferTick_->start();
        } else {
            transferTick_->stop();
            showTransfer();  // the state it ended on
        }
    });
    connect(engine, &Session::progressMaxChanged, this, &TForm1::setProgressMax);
    connect(engine, &Session::progressChanged, this, &TForm1::setProgress);
}

void TForm1::showTransfer() {
    const uint32_t n = countByte();
    // The captions first: a bar that moved repaints at once, and takes them with it.
    showText(LbCountTxByte, QString::number(n));
    if (!rateShown_.isEmpty())
        showRate(rateShown_);
    setProgress(n);
}

void TForm1::Timer1Timer() {
    // While a transfer runs its tick shows the count, more often than this.
    if (!transferTick_->isActive()) {
        setProgress(countByte());
        showText(LbCountTxByte, QString::number(countByte()));
    }
    showText(Label4, QString::number(countRx()));
}

void TForm1::setProgressMax(uint32_t max) {
    // An empty range (a 0-byte file) shows an empty bar, not a busy one: TProgressBar.
    ProgressBar1->setMaximum(int(std::min<uint32_t>(max, INT32_MAX)));
}

void TForm1::setProgress(uint32_t pos) {
    ProgressBar1->setValue(int(std::min<uint32_t>(pos, uint32_t(ProgressBar1->maximum()))));
}

void TForm1::showText(QLabel* label, const QString& text) {
    const QString old = label->text();
    if (text == old)
        return;
    label->setText(text);
    // An auto-sized label follows its text; a counter's width changes only with its digits.
    if (text.size() != old.size())
        anchors_->fit(label);
}

void TClickLabel::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    if (!digits_.paint(this, painter)) {
        painter.end();
        QLabel::paintEvent(e);
    }
}
