// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/tformlog.h"

#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "platform/gui/buttonkey.h"
#include "platform/gui/designfont.h"
#include "platform/gui/tmemo.h"
#include "platform/gui/windowplace.h"

TFormLog::TFormLog(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FormLog"));
    // The object keeps its component name; the title says what the window is.
    setWindowTitle(tr("Traffic log"));
    setFont(designFont());
    // Closing hides it; only the main window ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFixedHeight(29);
    addToolBar(Qt::TopToolBarArea, ToolBar1);
    ToolButton1 = new QToolButton(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setText(tr("Clear log"));
    ToolButton1->setToolTip(tr("Empties the traffic log"));
    // The same key as the main window's Clear.
    setButtonKey(ToolButton1, QKeySequence(Qt::ALT | Qt::Key_C));
    ToolBar1->addWidget(ToolButton1);
    // The bar's button for what does not fit has no caption of its own: unnamed, a screen
    // reader would announce just "check box".
    if (auto* more = ToolBar1->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(tr("More tools"));
    connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });

    Memo1 = new TMemo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Tab goes on to the next control; the log stays editable, both scroll bars always shown.
    Memo1->setTabChangesFocus(true);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setCentralWidget(Memo1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    setStatusBar(StatusBar1);

    // Outer 516 x 389 with the same frame as the main window's.
    placeWindow(this, QPoint(347, 127), QSize(508, 357));
}

void TFormLog::ToolButton1Click() { Memo1->clear(); }
