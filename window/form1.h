// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: its controls and the handlers bound to them. It asks the operator and hands
// each chip operation to the session (engine/core/session.h), which holds the state they share, and
// shows what the session reports. The handlers live in one .cpp per group of controls.
#include <cstdint>
#include <memory>
#include <optional>

#include <QLabel>
#include <QString>
#include <QWidget>

#include "engine/core/frame.h"
#include "engine/core/outcome.h"
#include "platform/gui/digitrun.h"

class AnchorLayout;
class Asker;
class Line;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QShortcut;
class QStatusBar;
class QTimer;
class Session;
class QToolButton;
class TComLed;
class TComPort;
class TFormLog;
class TFormHex;
class TMemo;

// A label with a double-click event.
class TClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void doubleClicked();
protected:
    void mouseDoubleClickEvent(QMouseEvent*) override { emit doubleClicked(); }
    void paintEvent(QPaintEvent* e) override;

private:
    DigitRun digits_;  // a counter's number, painted without a layout
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    static constexpr uint32_t kReadBufSize = 524288;
    // How often a running transfer's count reaches the screen: 10 times a second.
    static constexpr int kTransferTickMs = 100;

    // configDir: the folder that holds comport.ini.
    TForm1(std::unique_ptr<Line> line, Asker& asker, const QString& configDir, QWidget* parent = nullptr);
    ~TForm1() override;

    // The traffic log window, created after this one.
    void setFormLog(TFormLog* log);

    // --- controls ---
    TMemo* Memo1;
    QToolButton* SpeedButton1;
    TComLed* ComLed1;
    QPushButton* Button2;
    QPushButton* BtnWrFromFile;
    QPushButton* BtnReadInFile;
    QPushButton* BtnReadBytes;
    QToolButton* SpBtnBreak;
    TClickLabel* LbCountTxByte;
    QComboBox* ComboBox1;
    QPushButton* BitBtn1;
    QPushButton* Button1;
    TClickLabel* Label4;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* Edit10;
    QLineEdit* Edit11;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* BtnEraseSector;
    QPushButton* BtnEraseChip;
    QLabel* Label1;
    QLabel* Label5;
    QLabel* LbCrc;
    QLineEdit* Edit[10];  // Edit[1]..Edit[9]; Edit[0] unused
    QPushButton* BtnSend;
    QProgressBar* ProgressBar1;
    QLabel* LabelFileName;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel0;
    // The checks: verify after a write (remembered), verify against a file, blank check, and
    // the panel with the rate and time left of what runs.
    QCheckBox* CheckBoxVerify;
    QCheckBox* CheckBoxReadTwice;  // both reads read until two agree (remembered)
    QPushButton* BtnVerifyFile;
    QPushButton* BtnBlankCheck;
    QLabel* StatusPanel1;
    // The hex view of the last image read from the chip, or of a file; made when first opened.
    QPushButton* BtnHexView;
    // Program: erase, blank check, write and verify in one step.
    QPushButton* BtnProgram;
    TFormHex* FormHex = nullptr;
    QTimer* Timer1;
    // The port, as the window's component; the session owns it.
    TComPort* ComPort1;
    TFormLog* FormLog = nullptr;

    // The protocol session behind the window; it owns the port.
    Session* engine;

    // Where the open dialog starts.
    QString OpenDialog1InitialDir;
    // Where the save dialog starts: the folder of the last file chosen in it.
    QString SaveDialog1InitialDir;

    // --- handlers ---
    void FormCreate();
    void FormCloseQuery(bool& canClose);
    void ComLed1DblClick();
    void SpeedButton1Click();
    void Button1Click();
    void Timer1Timer();
    void LbCountTxByteDblClick();
    void Label4DblClick();
    void Button2Click();
    void Edit1Change();
    void BtnSendClick();
    void Button3Click(QObject* sender);
    void BtnWrFromFileClick();
    void BtnReadInFileClick();
    void BtnReadBytesClick();
    void ComboBox1Change();
    void BitBtn1Click();
    void SpBtnBreakClick();
    void CheckBoxVerifyClick();
    void CheckBoxReadTwiceClick();
    void BtnVerifyFileClick();
    void BtnBlankCheckClick();
    void BtnHexViewClick();
    void BtnProgramClick();
    // Program's question and Program itself, for an image that passed its checks (a file's,
    // or the hex view's); the name is what the question and the log call it, over: the window
    // the question is asked over (this one when none). How it ended; none when declined.
    std::optional<Outcome> programWith(const QByteArray& image, const QString& name, QWidget* over = nullptr);
    // The hex view's image written over the chip as it is, after a question.
    std::optional<Outcome> writeWith(const QByteArray& image, const QString& name, QWidget* over = nullptr);
    // True when the hex view holds nothing unsaved, or the operator gives it up.
    bool hexViewMayClose();

    // The frame the manual frame panel holds, as its boxes made it.
    const Frame& manualFrame() const { return manualFrame_; }

    // A transfer, a stream or a wait runs: the controls that would start another are refused.
    bool busy() const;
    QString settingsPath() const;
    // The main log's lines.
    QStringList mainLog() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildControls();
    void buildChecks(AnchorLayout& lay);
    void buildHexView(AnchorLayout& lay);
    void buildProgram(AnchorLayout& lay);
    void wireHandlers();
    void connectSession();
    void connectDisplay();

    void log(const QString& line);
    // Saves a log to the file the operator chooses, whole or not at all.
    void saveLog(const TMemo* memo, QWidget* window);
    void setProgressMax(uint32_t max);
    void setProgress(uint32_t pos);
    void showText(QLabel* label, const QString& text);
    void showTransfer();
    void showRate(const QString& text);
    // The session's counters, read here alone.
    uint32_t countByte() const;
    uint32_t countRx() const;
    void fitPanel(QLabel* panel);
    void showBusy(bool busy);
    bool buildManualFrame(Frame& frame);
    Frame manualFrame_{};  // the manual frame panel's frame, as the boxes last made it
    // The save dialog for a chip read, in the folder of the last file saved; empty: cancelled.
    QString askSaveFileName();

    Asker& asker_;
    QString configDir_;
    QShortcut* breakKey_ = nullptr;  // Esc, live only while something runs
    bool closing_ = false; // the window was asked to close while something ran
    QTimer* transferTick_ = nullptr;  // shows a running transfer's count
    QByteArray trafficText_;          // a traffic line, made here for the log on every batch
    QString rateShown_;               // the rate the transfer's next tick shows
    qsizetype longestRate_ = 0;       // the longest rate the panel has room for
    AnchorLayout* anchors_ = nullptr;
    // What the controls sit on: the client area of the design size, in a scroll area that
    // scrolls only where the screen is too small for it.
    QWidget* client_ = nullptr;
    std::unique_ptr<TFormHex> formHex_;
};
