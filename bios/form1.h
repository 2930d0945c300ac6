#pragma once
// The main window and the state every chip operation shares. One class, one .cpp per operation.
#include <cstdint>
#include <memory>
#include <vector>

#include <QLabel>
#include <QString>
#include <QWidget>

#include "engine/frame.h"

class Asker;
class Line;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QToolButton;
class TComLed;
class TComPort;
class TFormLog;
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
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    static constexpr uint32_t kReadBufSize = 524288;

    // configDir: the folder that holds comport.ini.
    TForm1(std::unique_ptr<Line> line, Asker& asker, const QString& configDir, QWidget* parent = nullptr);
    ~TForm1() override;

    // The traffic log window, created after this one.
    void setFormLog(TFormLog* log) { FormLog = log; }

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
    QTimer* Timer1;
    TComPort* ComPort1;
    TFormLog* FormLog = nullptr;

    // The file dialogs' memory: where the open dialog starts, the save dialog's file name.
    QString OpenDialog1InitialDir;
    QString SaveDialog1FileName;

    // --- shared state ---
    Frame Tx{};
    uint8_t RxCh = '_';
    uint8_t RxData = 0;
    uint32_t CountByte = 0;
    uint32_t CountRx = 0;
    uint32_t ChipSize = kReadBufSize;
    std::vector<uint8_t> ReadBuf;
    bool InReadFile = false;
    bool InTransfer = false;

    // Event-processing iterations a wait may take before it gives up.
    uint64_t waitBound = 50'000'000;

    // --- frame ---
    void clsTx();
    void new_crc_tx();
    void AdrInTx(int32_t address, uint8_t command, uint8_t data);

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
    void ComPort1RxChar(int count);
    bool Wait_Reply();
    bool WriteByte();
    void BtnWrFromFileClick();
    void BtnReadInFileClick();
    void BtnReadBytesClick();
    void ComboBox1Change();
    void BitBtn1Click();
    void SpBtnBreakClick();

    // A transfer, a stream or a wait runs: the controls that would start another are refused.
    bool busy() const;
    QString settingsPath() const;
    // The main log's lines.
    QStringList mainLog() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    friend class BusyScope;
    friend class TransferScope;
    void buildControls();
    void wireHandlers();

    void log(const QString& line);
    void ensureOpen();
    int sendTx();
    QString frameLine(int written) const;
    void processMessages();
    void setInTransfer(bool on);
    void setInReadFile(bool on);
    void updateBusy();
    void setProgressMax(uint32_t max);
    void setProgress(uint32_t pos);
    bool buildManualFrame(Frame& frame);
    void beginChipRead(const QString& line);

    // receive handling
    void handleBatch(const uint8_t* batch, int count);
    void takeStreamData(const uint8_t* data, int count);
    void assembleReply(const uint8_t* batch, int count);
    void replyComplete(uint8_t first, uint8_t second, uint8_t third);
    void saveReadBuf(const QString& name, uint32_t count);

    Asker& asker_;
    QString configDir_;
    int busyDepth_ = 0;    // operations and waits running
    int waitDepth_ = 0;    // waits running
    bool closing_ = false; // the window was asked to close while something ran
    bool streamOnAnswer_ = false;  // the answer awaited starts the chip stream
    bool streamAnswered_ = false;  // it came: what follows in this wait is chip data
    QByteArray streamStash_;       // that chip data, kept until the wait has ended well
    uint8_t reply_[3] = {};
    int replyLen_ = 0;
    bool shownIdle_ = true;  // what the refused controls show now
};

// A block transfer: InTransfer set from here to every way out of its loop.
class TransferScope {
public:
    explicit TransferScope(TForm1& f) : f_(f) { f_.setInTransfer(true); }
    ~TransferScope() { f_.setInTransfer(false); }
    TransferScope(const TransferScope&) = delete;
    TransferScope& operator=(const TransferScope&) = delete;
private:
    TForm1& f_;
};

// Marks an operation or a wait as running for as long as it lives.
class BusyScope {
public:
    explicit BusyScope(TForm1& f, bool wait = false);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
private:
    TForm1& f_;
    bool wait_;
};
