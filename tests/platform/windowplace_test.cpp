// SPDX-License-Identifier: GPL-3.0-or-later
// Where the windows start and how small they may get: the design place and size where the
// screen has room, wholly on the screen at any scale factor.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "platform/gui/windowplace.h"
#include "support/formfixture.h"

namespace {

const QMargins kFrame(4, 28, 4, 4);
const QPoint kPos(208, 224);
const QSize kClient(454, 525);

struct FitCase {
    const char* name;
    QRect available;
    QPoint pos;
    WindowPlace expected;
};

class FitOnScreen : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitOnScreen, KeepsTheWindowWhollyOnTheScreen) {
    const FitCase& c = GetParam();
    const WindowPlace p = fitOnScreen(c.pos, kClient, kFrame, c.available);
    EXPECT_EQ(p.pos, c.expected.pos);
    EXPECT_EQ(p.client, c.expected.client);
    const QRect frame(p.pos, p.client.grownBy(kFrame));
    EXPECT_TRUE(c.available.contains(frame));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FitOnScreen,
    ::testing::Values(
        FitCase{"RoomEnough1280x1024", {0, 0, 1280, 1024}, kPos, {kPos, kClient}},
        FitCase{"Scale2On1280x1024", {0, 0, 640, 512}, kPos, {{178, 0}, {454, 480}}},
        FitCase{"PanelAtTheTop", {0, 40, 1280, 984}, {208, 10}, {{208, 40}, kClient}},
        FitCase{"JustRoomForTheDesign", {0, 0, 462, 557}, kPos, {{0, 0}, kClient}},
        FitCase{"NarrowScreen", {0, 0, 400, 900}, kPos, {{0, 224}, {392, 525}}},
        FitCase{"PastTheRightAndBottom", {0, 0, 800, 600}, {600, 500}, {{338, 43}, kClient}},
        FitCase{"ScreenLeftOfThePrimary", {-1024, 0, 1024, 768}, {-100, 700}, {{-462, 211}, kClient}},
        FitCase{"SecondScreenToTheRight", {1280, 0, 1920, 1080}, kPos, {{1280, 224}, kClient}}),
    [](const auto& info) { return std::string(info.param.name); });

// How many rows of a label's picture hold ink, in the screen's own pixels.
int inkRows(QLabel* label) {
    const QImage img = label->grab().toImage();
    int rows = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                ++rows;
                break;
            }
    return rows;
}

class WindowOnScreen : public FormTest {};

// Also run in a child process on a 1280 x 1024 screen at scale factor 2 (below).
TEST_F(WindowOnScreen, BothWindowsStartWhollyOnTheScreenWithTextAtItsScale) {
    form->show();
    formLog->show();
    pump();
    const QRect available = form->screen()->availableGeometry();
    for (QWidget* w : std::initializer_list<QWidget*>{form.get(), formLog.get()}) {
        EXPECT_TRUE(available.contains(w->frameGeometry()))
            << w->objectName().toStdString() << " at " << w->frameGeometry().x() << "," << w->frameGeometry().y()
            << " " << w->frameGeometry().width() << "x" << w->frameGeometry().height();
    }
    if (available.height() >= 525 + 32) {
        EXPECT_EQ(form->pos(), kPos);
        EXPECT_EQ(form->size(), kClient);
    }
    // The captions are drawn at the scale of everything else, not in fixed screen pixels.
    const qreal scale = form->devicePixelRatioF();
    EXPECT_GE(inkRows(form->Label2), 7 * scale);
    EXPECT_LE(inkRows(form->Label2), 13 * scale);
}

TEST_F(WindowOnScreen, DesignSizeIsTheSmallest) {
    form->show();
    form->resize(300, 300);
    formLog->show();
    formLog->resize(200, 100);
    pump();
    EXPECT_EQ(form->size(), kClient);
    EXPECT_EQ(form->Memo1->geometry(), QRect(12, 8, 317, 291));
    EXPECT_EQ(form->BtnSend->geometry(), QRect(352, 422, 75, 25));
    EXPECT_EQ(formLog->size(), QSize(508, 357));
}

// A screen too short for the design (800 x 480): the window scrolls, and no control lies over
// another, as the bottom rows would over the column above them if they climbed with the bottom.
TEST_F(WindowOnScreen, AScreenTooShortScrollsRatherThanLayingRowsOverOneAnother) {
    form->setMinimumSize(454, 400);
    form->show();
    form->resize(454, 400);
    pump();
    QWidget* area = form->Memo1->parentWidget();
    EXPECT_GT(area->height(), form->height() - form->StatusBar1->height()) << "the controls scroll";
    const QList<QWidget*> controls = area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* a : controls) {
        if (!a->isVisible())
            continue;
        EXPECT_TRUE(area->rect().contains(a->geometry())) << a->objectName().toStdString();
        for (QWidget* b : controls)
            if (a < b && b->isVisible())
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->objectName().toStdString() << " meets " << b->objectName().toStdString();
    }
    // Tab brings a control out of sight into view.
    form->Edit[9]->setFocus();
    QTest::keyClick(form->Edit[9], Qt::Key_Tab);
    pump();
    ASSERT_EQ(QApplication::focusWidget(), form->BtnSend);
    const QRect shown(form->BtnSend->mapTo(form.get(), QPoint(0, 0)), form->BtnSend->size());
    EXPECT_TRUE(QRect(0, 0, form->width(), form->height() - form->StatusBar1->height()).contains(shown));
}

TEST(WindowOnScreenScaled, Scale2OnA1280x1024Screen) {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"screens": [{"name": "Screen1280x1024", "x": 0, "y": 0, "width": 1280, "height": 1024,
                            "logicalDpi": 96, "logicalBaseDpi": 96}]})");
    f.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=WindowOnScreen.BothWindowsStartWhollyOnTheScreenWithTextAtItsScale")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

}  // namespace
