// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/form1.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QShortcut>
#include <QStyleOptionComboBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/core/reply.h"
#include "engine/input/boxnumber.h"
#include "engine/core/session.h"
#include "hexview/tformhex.h"
#include "log/tformlog.h"
#include "platform/gui/anchors.h"
#include "platform/gui/buttonkey.h"
#include "platform/gui/designfont.h"
#include "platform/gui/asker.h"
#include "platform/gui/guard.h"
#include "platform/core/line.h"
#include "platform/core/printable.h"
#include "platform/gui/tcomled.h"
#include "platform/core/tcomport.h"
#include "platform/gui/tmemo.h"
#include "platform/gui/tprogressbar.h"
#include "platform/gui/tspeedbutton.h"
#include "platform/gui/windowplace.h"
#include "platform/core/savefile.h"

namespace {
const QColor kLightGreen(206, 255, 206);
const QColor kLightBlue(210, 233, 255);

// A top-level plain widget is a nameless filler to assistive technologies; this one is the
// window its title bar shows.
QAccessibleInterface* formAccessible(const QString& className, QObject* o) {
    if (className == QLatin1String("TForm1"))
        return new QAccessibleWidget(static_cast<QWidget*>(o), QAccessible::Window);
    return nullptr;
}

// The size list as wide as its longest entry needs to be shown whole, and never narrower than
// its design width: an edit field scrolls a text it has no room for, and "512 Kbit" lost its
// first digit in 65 pixels.
int sizeListWidth(QComboBox* c, int design) {
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = true;
    opt.rect = QRect(0, 0, design, 21);
    const int field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
    const QFontMetrics fm(c->font());
    int widest = 0;
    for (int i = 0; i < c->count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(c->itemText(i)));
    // As an edit field measures it: 2 pixels of margin each side, the cursor, the bearings.
    const int need = widest + 1 + std::max(0, -fm.minLeftBearing()) + std::max(0, -fm.minRightBearing()) + 4;
    return design + std::max(0, need - field);
}

void paint(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
    if (role == QPalette::Window)
        w->setAutoFillBackground(true);
}
}  // namespace

TForm1::TForm1(std::unique_ptr<Line> line, Asker& asker, const QString& configDir, QWidget* parent)
    : QWidget(parent), asker_(asker), configDir_(configDir) {
    static const bool accessibleAsWindow = (QAccessible::installFactory(formAccessible), true);
    (void)accessibleAsWindow;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(tr("chipflash"));
    setFont(designFont());
    engine = new Session(std::move(line), this);
    ComPort1 = &engine->comPort();
    buildControls();
    wireHandlers();
    connectSession();
    runGuarded(asker_, this, [this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::buildControls() {
    // Client area 454 x 525 at the design size; the window frame adds the rest. The controls
    // sit on the part above the status bar. A screen too small for it (800 x 480) gets scroll
    // bars rather than rows laid over one another: the bottom rows, anchored to the bottom,
    // would otherwise climb over the right-hand column, anchored to the top.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ClientScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    client_ = new QWidget;
    client_->setObjectName(QStringLiteral("Client"));
    // The least height at which the bottom rows stay clear of the column above them.
    client_->setMinimumSize(454, 494);
    scroll->setWidget(client_);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(scroll, 1);
    auto* lay = anchors_ = new AnchorLayout(client_, QSize(454, 506));
    placeWindow(this, QPoint(208, 224), QSize(454, 525));
    // Scrolling up and down, the window is made wider by the scroll bar where the screen has
    // the room, so that it need not scroll sideways as well.
    if (minimumHeight() < 525) {
        const QScreen* on = screen();
        const int room = on ? on->availableGeometry().width() - 8 : minimumWidth();  // less the frame
        const int wider = std::max(minimumWidth(), std::min(minimumWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll), room));
        setMinimumWidth(wider);
        resize(wider, height());
        if (on)
            move(std::max(on->availableGeometry().left(), std::min(x(), on->availableGeometry().left() + room - wider)), y());
    }
    const int R = akTop | akRight;
    const int LB = akLeft | akBottom;

    // Screen readers name a control by its caption, or by the label that is its buddy, as Qt does.
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, client_);
        named(b, name);
        return b;
    };
    auto label = [&](const char* name, const QString& caption) {
        auto* l = new QLabel(caption, client_);
        named(l, name);
        return l;
    };
    auto edit = [&](const char* name) {
        auto* e = new QLineEdit(QStringLiteral("0"), client_);
        named(e, name);
        return e;
    };

    Memo1 = new TMemo(client_);
    named(Memo1, "Memo1");
    // Tab goes on to the next control; the log stays editable, both scroll bars always shown.
    Memo1->setTabChangesFocus(true);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineTimes(true);  // a saved log says when each line came
    lay->place(Memo1, {12, 8, 317, 291}, akLeft | akTop | akRight | akBottom);

    SpeedButton1 = new TSpeedButton(client_);
    named(SpeedButton1, "SpeedButton1");
    SpeedButton1->setText(tr("Clear"));
    lay->place(SpeedButton1, {12, 310, 45, 22}, LB);

    ComLed1 = new TComLed(client_);
    named(ComLed1, "ComLed1");
    ComLed1->setComPort(ComPort1);
    lay->place(ComLed1, {336, 8, 25, 25}, R);

    Button2 = button("Button2", tr(" Setting"));
    lay->place(Button2, {372, 8, 57, 25}, R);
    BtnWrFromFile = button("BtnWrFromFile", tr("Записать из файла"));
    lay->place(BtnWrFromFile, {340, 48, 109, 25}, R);
    BtnReadInFile = button("BtnReadInFile", tr("Прочитать в файл"));
    lay->place(BtnReadInFile, {340, 80, 109, 25}, R);
    BtnReadBytes = button("BtnReadBytes", tr("По байтно"));
    BtnReadBytes->setToolTip(tr("Читать"));
    lay->place(BtnReadBytes, {340, 112, 109, 25}, R);

    SpBtnBreak = new TSpeedButton(client_);
    named(SpBtnBreak, "SpBtnBreak");
    SpBtnBreak->setText(tr("Break"));
    SpBtnBreak->setCheckable(true);
    lay->place(SpBtnBreak, {340, 152, 109, 22}, R);

    LbCountTxByte = new TClickLabel(tr("LbCountTxByte"), client_);
    named(LbCountTxByte, "LbCountTxByte");
    LbCountTxByte->setTextFormat(Qt::PlainText);  // a number, set on every frame: no markup to look for
    // A transfer's tick paints the counter and the bar. Each fills its own background, so that
    // a paint of it is its own: otherwise the window under it paints that part again and looks
    // at every control beside it for what overlaps.
    LbCountTxByte->setAutoFillBackground(true);
    lay->place(LbCountTxByte, {340, 184, 73, 13}, R | akAutoSize);

    ComboBox1 = new QComboBox(client_);
    named(ComboBox1, "ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems({tr("4 Mbit"), tr("2 Mbit"), tr("1 Mbit"),
                         tr("512 Kbit"), tr("256 Kbit"), tr("128 Kbit"),
                         tr("64   Kbit"), tr("32   Kbit")});
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(tr("4 Mbit"));
    lay->place(ComboBox1, {340, 208, sizeListWidth(ComboBox1, 65), 21}, R);

    BitBtn1 = button("BitBtn1", tr("Записать в прог."));
    lay->place(BitBtn1, {340, 232, 109, 25}, R);
    Button1 = button("Button1", tr("Log"));
    lay->place(Button1, {372, 268, 75, 25}, R);

    Label4 = new TClickLabel(tr("Label4"), client_);
    named(Label4, "Label4");
    lay->place(Label4, {340, 296, 32, 13}, R | akAutoSize);
    Label4->hide();

    Label2 = label("Label2", tr("Aдрес"));
    lay->place(Label2, {12, 354, 31, 13}, LB | akAutoSize);
    Label3 = label("Label3", tr("Data"));
    lay->place(Label3, {100, 354, 23, 13}, LB | akAutoSize);
    Edit10 = edit("Edit10");
    lay->place(Edit10, {12, 374, 81, 21}, LB);
    Edit11 = edit("Edit11");
    lay->place(Edit11, {100, 374, 33, 21}, LB);
    Label2->setBuddy(Edit10);
    Label3->setBuddy(Edit11);
    Button3 = button("Button3", tr("Read"));
    lay->place(Button3, {144, 374, 49, 25}, LB);
    Button4 = button("Button4", tr("Write"));
    lay->place(Button4, {200, 374, 49, 25}, LB);
    BtnEraseSector = button("BtnEraseSector", tr("EraseSector"));
    lay->place(BtnEraseSector, {260, 374, 75, 25}, LB);
    BtnEraseChip = button("BtnEraseChip", tr("EraseChip"));
    lay->place(BtnEraseChip, {352, 374, 75, 25}, LB);

    Label1 = label("Label1", tr("Komanda"));
    paint(Label1, QPalette::Window, kLightGreen);
    lay->place(Label1, {12, 405, 45, 13}, LB | akAutoSize);
    Label5 = label("Label5", tr("Данные"));
    paint(Label5, QPalette::Window, kLightBlue);
    lay->place(Label5, {64, 405, 41, 13}, LB | akAutoSize);
    LbCrc = label("LbCrc", tr("Crc"));
    lay->place(LbCrc, {304, 402, 16, 13}, LB | akAutoSize);

    Edit[0] = nullptr;
    static const char* const kEditNames[] = {"", "Edit1", "Edit2", "Edit3", "Edit4", "Edit5",
                                             "Edit6", "Edit7", "Edit8", "Edit9"};
    for (int i = 1; i <= 9; ++i) {
        Edit[i] = edit(kEditNames[i]);
        paint(Edit[i], QPalette::Base, i == 1 ? kLightGreen : kLightBlue);
        lay->place(Edit[i], {i == 1 ? 12 : 56 + 36 * (i - 2), 424, 33, 21}, LB);
    }
    Label1->setBuddy(Edit[1]);
    Label5->setBuddy(Edit[2]);
    // One label is over the eight data boxes; each of them is named by it.
    for (int i = 3; i <= 9; ++i)
        Edit[i]->setAccessibleName(Label5->text());
    BtnSend = button("BtnSend", tr("Send"));
    lay->place(BtnSend, {352, 422, 75, 25}, LB);

    ProgressBar1 = new TProgressBar(client_);
    named(ProgressBar1, "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    lay->place(ProgressBar1, {12, 456, 427, 17}, akLeft | akRight | akBottom);

    LabelFileName = label("LabelFileName", tr("LabelFileName"));
    lay->place(LabelFileName, {12, 484, 70, 13}, LB | akAutoSize);
    LabelFileName->setTextFormat(Qt::PlainText);
    LabelFileName->hide();

    StatusBar1 = new QStatusBar(this);
    named(StatusBar1, "StatusBar1");
    StatusBar1->setSizeGripEnabled(true);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(50);  // at least; fitPanel() widens it to its text
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->setFixedHeight(19);
    box->addWidget(StatusBar1);

    QWidget* order[] = {BtnWrFromFile, Button2, Memo1, Edit[1], Edit[2], Edit[3], Edit[4], Edit[5],
                        Edit[6], Edit[7], Edit[8], Edit[9], BtnSend, Edit10, Edit11, Button3, Button4,
                        BtnReadInFile, BtnReadBytes, ComboBox1, BitBtn1, BtnEraseSector, BtnEraseChip,
                        Button1};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Alt and a letter click each button (the README lists them); Esc is Break while something runs.
    const std::pair<QAbstractButton*, QKeySequence> keys[] = {
        {BtnWrFromFile, QKeySequence(Qt::ALT | Qt::Key_W)}, {BtnReadInFile, QKeySequence(Qt::ALT | Qt::Key_R)},
        {BtnReadBytes, QKeySequence(Qt::ALT | Qt::Key_B)},  {SpBtnBreak, QKeySequence(Qt::ALT | Qt::Key_K)},
        {BitBtn1, QKeySequence(Qt::ALT | Qt::Key_P)},       {Button1, QKeySequence(Qt::ALT | Qt::Key_L)},
        {SpeedButton1, QKeySequence(Qt::ALT | Qt::Key_C)},  {ComLed1, QKeySequence(Qt::ALT | Qt::Key_O)},
        {Button2, QKeySequence(Qt::ALT | Qt::Key_T)},       {Button3, QKeySequence(Qt::ALT | Qt::Key_D)},
        {Button4, QKeySequence(Qt::ALT | Qt::Key_I)},       {BtnEraseSector, QKeySequence(Qt::ALT | Qt::Key_E)},
        {BtnEraseChip, QKeySequence(Qt::ALT | Qt::Key_H)},  {BtnSend, QKeySequence(Qt::ALT | Qt::Key_S)}};
    for (const auto& [button, key] : keys)
        setButtonKey(button, key);
    // What each button does; the tip adds its key. "По байтно" keeps its own hint.
    const std::pair<QWidget*, QString> tips[] = {
        {BtnWrFromFile, tr("Writes a file into the chip")},
        {BtnReadInFile, tr("Reads the whole chip into a file")},
        {SpBtnBreak, tr("Stops what runs and resets the programmer; Esc does the same")},
        {BitBtn1, tr("Tells the programmer the chip size chosen above")},
        {Button1, tr("Shows the traffic log window")},
        {SpeedButton1, tr("Empties the log")},
        {ComLed1, tr("Opens or closes the port")},
        {Button2, tr("The port, its line settings and the language")},
        {Button3, tr("Reads the byte at the address")},
        {Button4, tr("Writes the data byte at the address")},
        {BtnEraseSector, tr("Erases the sector that holds the address")},
        {BtnEraseChip, tr("Erases the whole chip")},
        {BtnSend, tr("Sends the frame the nine boxes make")},
        {ComboBox1, tr("The chip size")}};
    for (const auto& [w, tip] : tips)
        w->setToolTip(tip);
    breakKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    breakKey_->setEnabled(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);

    buildChecks(*lay);
}

void TForm1::wireHandlers() {
    connect(Memo1, &TMemo::saveRequested, this, [this] { saveLog(Memo1, this); });
    auto guard = [this](auto fn) {
        return [this, fn] { runGuarded(asker_, this, fn, [this] { return closing_; }); };
    };
    connect(SpeedButton1, &QToolButton::clicked, this, guard([this] { SpeedButton1Click(); }));
    connect(ComLed1, &TComLed::clicked, this, guard([this] { ComLed1DblClick(); }));
    connect(Button2, &QPushButton::clicked, this, guard([this] { Button2Click(); }));
    connect(BtnWrFromFile, &QPushButton::clicked, this, guard([this] { BtnWrFromFileClick(); }));
    connect(BtnReadInFile, &QPushButton::clicked, this, guard([this] { BtnReadInFileClick(); }));
    connect(BtnReadBytes, &QPushButton::clicked, this, guard([this] { BtnReadBytesClick(); }));
    connect(SpBtnBreak, &QToolButton::clicked, this, guard([this] { SpBtnBreakClick(); }));
    // Esc puts Break down; a second Esc while it is down does not lift it again.
    connect(breakKey_, &QShortcut::activated, this, [this] {
        if (!SpBtnBreak->isChecked())
            SpBtnBreak->click();
    });
    connect(LbCountTxByte, &TClickLabel::doubleClicked, this, guard([this] { LbCountTxByteDblClick(); }));
    connect(Label4, &TClickLabel::doubleClicked, this, guard([this] { Label4DblClick(); }));
    connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, guard([this] { ComboBox1Change(); }));
    connect(BitBtn1, &QPushButton::clicked, this, guard([this] { BitBtn1Click(); }));
    connect(Button1, &QPushButton::clicked, this, guard([this] { Button1Click(); }));
    for (QPushButton* b : {Button3, Button4, BtnEraseSector, BtnEraseChip})
        connect(b, &QPushButton::clicked, this, guard([this, b] { Button3Click(b); }));
    connect(BtnSend, &QPushButton::clicked, this, guard([this] { BtnSendClick(); }));
    for (int i = 1; i <= 9; ++i) {
        connect(Edit[i], &QLineEdit::textChanged, this, guard([this] { Edit1Change(); }));
        Edit[i]->installEventFilter(this);
    }
    connect(Edit11, &QLineEdit::textChanged, this, guard([this] { Edit1Change(); }));
    Edit11->installEventFilter(this);
    connect(Timer1, &QTimer::timeout, this, guard([this] { Timer1Timer(); }));
    Timer1->start();
}

// What the session reports, shown where the operator looks for it.
void TForm1::connectSession() {
    connect(engine, &Session::logLine, this, &TForm1::log);
    connect(engine, &Session::trafficBatch, this, [this](const uint8_t* batch, int count) {
        if (!FormLog)
            return;
        trafficText_.resize(trafficTextSize(count));
        const int n = trafficText(batch, count, trafficText_.data());
        FormLog->Memo1->addEncoded(trafficText_.constData(), n);
    });
    connectDisplay();
    connect(engine, &Session::writeBegun, this, [this](qint64 bytes) {
        showText(StatusPanel0, tr("%1 byte ").arg(bytes));
        fitPanel(StatusPanel0);
    });
    connect(engine, &Session::writingFrom, this, [this](const QString& path) {
        const QFileInfo file(path);
        // A file's name on one line, as it is: no line break, no markup.
        LabelFileName->setText(printableName(file.fileName()));
        LabelFileName->setToolTip(printableName(file.absoluteFilePath()));
        anchors_->fit(LabelFileName);
        OpenDialog1InitialDir = file.absolutePath() + QLatin1Char('/');
    });
    // The Break button is down while a cancel is asked: put down or up, it asks or takes back.
    connect(engine, &Session::cancelAskedChanged, SpBtnBreak, &QToolButton::setChecked);
    connect(SpBtnBreak, &QToolButton::toggled, engine, &Session::setCancelAsked);
    connect(engine, &Session::busyChanged, this, &TForm1::showBusy);
    // A read of another length than the size chosen is not the chip: a line in the log, under
    // the "Save to File" that may come before it, is too easily missed.
    connect(engine, &Session::streamLengthWrong, this, [this](const QString& line) {
        if (!closing_)
            asker_.error(this, line,
                         tr("Choose the chip's size in the list, send it to the programmer with \"%1\" and read "
                            "again.")
                             .arg(BitBtn1->text()));
    });
    connect(engine, &Session::receiveError, this, [this](const QString& message, const QString& detail) {
        if (!closing_)
            asker_.error(this, errorBoxText(message), detail);
    });
}

// The key filter of the frame boxes and the data box: what a box number can be made of
// ("0xA5", "$1F", "-1"), and backspace. Passing less would turn "0xA5" into "05" as it is
// typed: another number than the one meant, with no word said.
bool TForm1::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(e)->text();
        // Shortcuts and keys that type nothing pass; any typed character but these is dropped.
        for (const QChar c : t)
            if (c.isPrint() && !boxNumberChar(c))
                return true;
    }
    return QWidget::eventFilter(o, e);
}

void TForm1::log(const QString& line) {
    // The checksum line is wider than the log: its SHA-256 goes on a line of its own (the
    // command line keeps one line for scripts).
    static const QLatin1String kSha("  SHA-256 ");
    const qsizetype at = line.lastIndexOf(kSha);
    if (at > 0 && line.size() - at - kSha.size() == 64) {
        Memo1->add(line.left(at));
        Memo1->add(line.mid(at + 2));
        return;
    }
    Memo1->add(line);
}

void TForm1::setFormLog(TFormLog* log) {
    FormLog = log;
    if (FormLog)
        connect(FormLog->Memo1, &TMemo::saveRequested, this, [this] { saveLog(FormLog->Memo1, FormLog); });
}

void TForm1::saveLog(const TMemo* memo, QWidget* window) {
    runGuarded(asker_, window, [&] {
        const QString name = asker_.saveFileName(window, QString(), QString());
        if (name.isEmpty())
            return;
        const QByteArray text = memo->savedText();
        saveFileAtomically(name, text.constData(), text.size());
    });
}

QStringList TForm1::mainLog() const { return Memo1->lines(); }

bool TForm1::busy() const { return engine->busy(); }

void TForm1::showBusy(bool busy) {
    for (QWidget* w : std::initializer_list<QWidget*>{BtnSend, Button3, Button4, BtnEraseSector, BtnEraseChip,
                                                   BtnWrFromFile, BtnReadInFile, BtnReadBytes, BitBtn1,
                                                   Button2, ComLed1})
        w->setEnabled(!busy);
    breakKey_->setEnabled(busy);
    // The window was asked to close while something ran: it goes once that has unwound.
    if (!busy && closing_)
        QTimer::singleShot(0, this, &QWidget::close);
}

// A status panel is held at its width, as an auto-sized label is: the byte count it shows on
// every frame asks the status bar for a new layout only when the count needs more room (or
// less), never less than the 50 pixels it starts with.
void TForm1::fitPanel(QLabel* panel) {
    const int w = std::max(50, panel->sizeHint().width());
    if (w != panel->minimumWidth())
        panel->setFixedWidth(w);
}

// --- the window's own handlers ---

void TForm1::ComLed1DblClick() {
    if (busy())
        return;
    if (engine->isOpen())
        engine->close();
    else
        engine->open();
    log((engine->isOpen() ? tr("Open ") : tr("Close ")) + ComPort1->settings().Port);
}

void TForm1::SpeedButton1Click() { Memo1->clear(); }

void TForm1::Button1Click() {
    if (FormLog && !FormLog->isVisible())
        FormLog->show();
}

void TForm1::LbCountTxByteDblClick() {
    // A running transfer counts its position here; it is not reset under its feet.
    if (busy())
        return;
    engine->resetCounters(Session::ByteCount);
}

void TForm1::Label4DblClick() { engine->resetCounters(Session::ReceiveCount); }

void TForm1::closeEvent(QCloseEvent* e) {
    bool canClose = true;
    runGuarded(asker_, this, [&] { FormCloseQuery(canClose); }, [] { return true; });
    if (canClose)
        e->accept();
    else
        e->ignore();
}

void TForm1::FormCloseQuery(bool& canClose) {
    if (!hexViewMayClose()) {
        canClose = false;
        return;
    }
    if (busy()) {
        // End what runs as Break would; the window goes once the operation has unwound.
        closing_ = true;
        engine->abortAll();
        if (engine->running()) {
            canClose = false;
            return;
        }
    }
    engine->close();
    canClose = true;
}
