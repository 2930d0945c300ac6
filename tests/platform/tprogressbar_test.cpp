// SPDX-License-Identifier: GPL-3.0-or-later
// The progress bar as the operator sees it: however it paints itself, it looks as the style's
// own bar does at every value (to the rounding of its antialiased corners), and an empty range
// shows an empty bar.
#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QImage>
#include <QProgressBar>
#include <QStyle>

#include <gtest/gtest.h>

#include "platform/gui/tprogressbar.h"

namespace {

QImage look(QProgressBar& bar, int min, int max, int value) {
    bar.setRange(min, max);
    bar.setValue(value);
    return bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The largest difference of a colour channel between two pictures of one size (256: sizes differ).
int difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return 256;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

TEST(ProgressBar, LooksAsTheStylesOwnBarAtEveryValue) {
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        GTEST_SKIP() << "the bar paints itself only under Fusion";
    TProgressBar ours;
    QProgressBar plain;
    for (QProgressBar* b : {static_cast<QProgressBar*>(&ours), &plain}) {
        b->setTextVisible(false);
        b->resize(427, 17);
    }
    for (const int value : {0, 1, 17, 40, 200, 1600, 2048, 4000, 4095, 4096}) {
        EXPECT_LE(difference(look(ours, 0, 4096, value), look(plain, 0, 4096, value)), 1) << value;
        // Painted again after another value: nothing of the last paint is left behind.
        look(ours, 0, 4096, 4096 - value);
        EXPECT_LE(difference(look(ours, 0, 4096, value), look(plain, 0, 4096, value)), 1) << value << " again";
    }
    ours.resize(200, 23);
    plain.resize(200, 23);
    EXPECT_LE(difference(look(ours, 0, 100, 37), look(plain, 0, 100, 37)), 1) << "resized";
    // Nothing to do (a 0-byte file) is an empty bar, not the style's busy one.
    EXPECT_LE(difference(look(ours, 0, 0, 0), look(plain, 0, 1, 0)), 1);
}

}  // namespace
