// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The protocol session with the programmer: the chip operations and the state they share, over
// the exchange (exchange.h), which owns the line, the replies and the one wait. Qt Core and the
// serial line only; a front end (the window, the command line) asks the operator, calls in
// here and shows what the session reports through its signals.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QElapsedTimer>
#include <QTimer>

#include "engine/core/exchange.h"
#include "engine/core/frame.h"
#include "engine/files/images.h"
#include "engine/core/outcome.h"
#include "engine/core/ratemeter.h"
#include "engine/core/replies.h"
#include "engine/core/stream.h"

class Line;
class TComPort;

// What a byte-by-byte read that ended early had read, kept in a file beside the file it was
// reading into: its reads before this one (a read that must agree), and this read's addresses
// from 0 up to the one it stopped at.
struct PartialRead {
    QString path;           // the partial file
    uint32_t address = 0;   // the address the read stopped at: the next one to read
    uint32_t chipSize = 0;
    int pass = 1;           // which read of a read that reads until two agree (1: the first)
};

// The name of the partial file of a read into target: beside it, never its own name, saying
// that it is partial, how far it came and on which size ("chip.bin.partial-0x0E0000-of-524288";
// a later read of a read twice "chip.bin.partial-read2-0x0E0000-of-524288").
QString partialReadPath(const QString& target, const PartialRead& partial);

// An image the chip gave, kept after the read for a front end to show and save.
struct ChipImage {
    enum class From { Nothing, Read, Verify, BlankCheck, Compare };
    From from = From::Nothing;
    QString file;        // Read: where it was saved (empty: nowhere); Verify, Compare: the file
    QByteArray bytes;    // what the chip gave, all of it
    QByteArray against;  // Verify, Compare: what it was compared with
};

class Session : public QObject, private Exchange::Receiver {
    Q_OBJECT
public:
    static constexpr uint32_t kReadBufSize = 524288;

    explicit Session(std::unique_ptr<Line> line, QObject* parent = nullptr);
    ~Session() override;

    // What a front end chooses for the session; the rest of its state is the session's own.
    struct Options {
        // After a write that ended with its "Ok" line, the chip is read back and compared.
        bool verifyAfterWrite = false;
        // How many reads a read may take to find two in a row that agree (1: one read, as ever).
        int readPasses = 1;
        // How long a wait for the device's reply lasts before it gives up ("Нет связи").
        int waitBoundMs = 80'000;
        // A stream from which nothing has come for this long has stopped: it ends unsaved.
        int streamQuietMs = 3000;
        // Getting in step: after the answer to the reset, the line must stay this quiet before
        // what comes next counts as the next frame's; a wait that lasts longer than the notice
        // says in the log that it waits for the programmer.
        int syncQuietMs = 150;
        int syncNoticeMs = 500;
        // Until the programmer has answered once in an operation (and owes no answer that may
        // take long), a wait gives it this long: a wrong port, baud rate or a programmer
        // without power is named in seconds, not after the wait bound.
        int firstAnswerMs = 5000;
        // A chip erase takes as long as a slow 4 Mbit chip needs.
        int eraseBoundMs = 180'000;
        // A stream that runs on past the chip's size is drained until nothing has come for
        // this long.
        int drainQuietMs = 500;
        // How image files are read and saved: Auto by the name's extension (and, reading, by
        // the content), or the format the operator named.
        ImageFormat imageFormat = ImageFormat::Auto;
        // A byte-by-byte read keeps what it has read beside its file at least this often (and
        // at every eighth of the chip), so that a crash or a power cut loses little of it.
        int keepEveryMs = 30'000;
        // How the front end goes on with a kept read, for the line that says it was kept:
        // "%1" is the address (empty: the window's words).
        QString goOnHint;
        // What runs between two frames of a transfer, before the next one goes out. Empty: an
        // event pass, where a click on Break acts. A front end where nothing but the session
        // runs (the command line) gives what must act there instead, and a frame's exchange is
        // then the wait for its reply alone: the wait's own event processing does the rest.
        std::function<void()> betweenFrames;
        // Where nothing but the session runs (the command line), the wait for a reply reads the
        // port itself: it sleeps on the port and on waitWakeFd alone (a descriptor the event loop
        // watches: the signals' pipe), and a frame's exchange costs no event pass. Whatever else
        // is due still gets a pass, within Exchange::kPassEveryMs; news on waitWakeFd or from the line gets
        // one at once. False: the wait sleeps in the event loop.
        bool waitReadsPort = false;
        int waitWakeFd = -1;
    };
    const Options& options() const { return opt_; }
    void setOptions(const Options& options);

    // The port's settings, for the Setup dialog and the settings file, and for the LED that
    // shows whether it is connected.
    TComPort& comPort() const { return *ex_.ComPort1; }
    // The port opened and closed on the operator's word; open() throws the component's error
    // when it cannot be opened. Every operation opens a closed port itself.
    void open();
    void close();
    bool isOpen() const;

    // --- the shared state, read only ---
    uint32_t countByte() const { return CountByte; }
    uint32_t countRx() const { return ex_.CountRx; }
    uint32_t chipSize() const { return ChipSize; }
    // The file the running or last read writes.
    const QString& saveFileName() const { return SaveDialog1FileName; }

    // The byte counter (CountByte) and the receive counter (CountRx) back to 0, on the
    // operator's word.
    enum Counter { ByteCount = 1, ReceiveCount = 2 };
    void resetCounters(int which = ByteCount | ReceiveCount);

    // --- in step with the programmer ---
    // Every operation that waits for a reply begins here: what waits in the input is thrown
    // away (the traffic log still shows it) and, when an answer to an earlier frame may still
    // be on its way, the reset frame goes out and its answer ("O","B", or any reply that begins
    // with "O") is awaited, discarding all before it, bounded by boundMs (the wait bound when
    // negative). It fails when the programmer did not answer in time (NoAnswer), answered
    // otherwise (Rejected) or Break ended it; the log says which.
    Outcome inStep(int boundMs = -1);
    // Something may still answer a frame sent before: a front end that starts fresh (the
    // command line) cannot know, and says so before its first operation.
    void answerMayBeOwed();

    // --- operations; each throws the component's or the file system's error ---
    // The three transfers; the file has been chosen by the front end.
    // True when the write ended with its "Ok" line (and, with verifyAfterWrite, the chip matched).
    Outcome writeFromFile(const QString& path);
    // True when the stream has started; the receive handler collects and saves it.
    bool readInFile(const QString& path);
    // The byte-by-byte read of a whole chip is readAgreed(path, ChipRead::ByBytes).

    // --- program: erase, blank check, write, verify ---
    // The checks before any frame: the image is read and held against the chip size. An image
    // that cannot be programmed (none, empty, larger than the chip) throws; a shorter one is
    // said so in a line. The front end asks the operator between this and program().
    QByteArray programImage(const QString& path);
    // The same for an image already in memory (the hex view's), called path where it is
    // named; checkImage() the refusals alone, for a write of it.
    QByteArray programImage(const QByteArray& image, const QString& path);
    void checkImage(const QByteArray& image, const QString& path) const;
    // The chip erased, checked blank, written with the image (read from path) and verified;
    // one verdict line.
    Outcome program(const QByteArray& image, const QString& path);
    // The write and the verify of an image already read (noteShort: say so when it is
    // shorter than the chip).
    Outcome writeImage(const QByteArray& image, const QString& path, bool noteShort = true);
    Outcome verifyImage(const QByteArray& image, const QString& path, bool noteShort = true);

    // --- the checks ---
    // Reads the chip by the stream and compares it with the file; one line says how it went.
    Outcome verifyFile(const QString& path);
    // Reads the chip by the stream: every byte 0xFF, or the first one that is not and the count.
    Outcome blankCheck();
    // Reads the chip by the stream for a comparison made elsewhere; lastChipImage() holds it.
    Outcome readChipImage(ChipImage::From from, const QString& file = {}, const QByteArray& against = {});
    // The last whole image any read took from the chip (a check's read-back included).
    const ChipImage& lastChipImage() const { return lastImage_; }

    // --- a read you can trust ---
    enum class ChipRead { Stream, ByBytes };
    // Reads the chip until two reads in a row agree, at most readPasses times, and saves the
    // file only then; when none agree, nothing is saved and a line says what changed. With
    // readPasses 1 it is one read, saved when whole. A byte-by-byte read keeps what it has
    // read in its partial file, at intervals and when it ends early, and goes on from goOn
    // (partialRead's) once a sample of the chip's bytes agrees with what was kept; a whole
    // read removes its partial files. A stream always starts at address 0: it keeps nothing.
    Outcome readAgreed(const QString& path, ChipRead how, const std::optional<PartialRead>& goOn = std::nullopt);
    // The partial read of path that a byte-by-byte read on this chip size and readPasses can
    // go on from, the furthest one; a line says why any other partial of path is not used.
    // Throws as checkSaveTarget does when path cannot be saved.
    std::optional<PartialRead> partialRead(const QString& path);
    // The chip size in bytes (a power of two, 4096 to 524288), and the frame that tells the
    // device. A size never changes under a running transfer, stream or wait: false, and
    // nothing changes.
    bool selectChipSize(uint32_t bytes);
    void sendChipSize();
    // The line that names a programmer that has not answered, with the port and the baud rate.
    QString noAnswerText() const;
    // Break: a cancel is asked, and what runs ends. A stream or a drain ends at once; a wait
    // that runs, or the next one of a block transfer, ends on the request and takes it back;
    // with none of them running the request is taken back at once. Then the programmer gets
    // the reset frame (the port opened for it if it is closed).
    void cancel();
    // A cancel is asked and nothing has taken it up yet.
    bool cancelAsked() const { return breakDown_; }
    // Asks a cancel, or takes back one not taken up yet, and ends nothing now (a Break button
    // put down or up by hand: a wait that begins takes up one asked).
    void setCancelAsked(bool asked);
    // The single-address commands: one frame each, no wait.
    void readByteCommand(int32_t address, uint8_t data);
    void writeByteCommand(int32_t address, uint8_t data);
    void eraseSectorCommand(int32_t address);
    void eraseChipCommand();
    // The same for a front end that must know how each went before it goes on: each waits at
    // most boundMs for the answer to its frame and judges it, saying nothing of its own in the
    // log (the receive handler's line of the reply aside); the reply is in the outcome where
    // it was not the one owed. A read tries kReadSends times while its reply is cut short; its
    // byte is the outcome's. A byte written is read back when readBack says so: one that
    // differs is a Mismatch, and a line says so.
    static constexpr int kReadSends = 10;
    Outcome readByte(int32_t address, int boundMs);
    Outcome writeByte(int32_t address, uint8_t value, bool readBack, int boundMs);
    Outcome eraseSector(int32_t address, int boundMs);
    // boundMs negative: as long as a chip erase takes (the erase bound).
    Outcome eraseChip(int boundMs = -1);
    // The chip size frame, answered.
    Outcome tellChipSize(int boundMs);
    // The manual frame, all 12 bytes as the panel built them, sent with its line; no wait, the
    // receive handler reports the reply.
    void sendFrame(const Frame& frame);
    // The same, answered; any answer but a rejection is done.
    Outcome send(const Frame& frame, int boundMs);

    // A transfer, a stream or a wait runs: a front end refuses what would start another.
    bool busy() const;
    // An operation or a wait is on the stack (the front end must let it unwind).
    bool running() const { return busyDepth_ > 0; }
    // Ends what runs as Break would, for a front end that is going away (a signal, the window
    // closing): the programmer gets the reset frame once nothing more can go out after it.
    void abortAll();

    void log(const QString& line);

signals:
    void logLine(const QString& line);
    void trafficLine(const QString& line);
    // The same, as the batch itself: a log that keeps code page 1251 makes its line from it
    // (trafficText) without a turn through text.
    void trafficBatch(const uint8_t* batch, int count);
    void progressMaxChanged(uint32_t max);
    // The bar's position, set where a transfer starts or ends it; while one runs, its position
    // is CountByte, which a front end reads at its own pace.
    void progressChanged(uint32_t pos);
    // The count (CountByte) a block transfer has reached, on every block or address it moved:
    // for what must follow each step. A display reads CountByte at its own pace instead.
    void countChanged(uint32_t count);
    // A block transfer (InTransfer) began or ended.
    void transferChanged(bool running);
    // A write from a file begins: its image holds this many bytes.
    void writeBegun(qint64 bytes);
    // The file a write takes its image from, as the front end named it (one refused included).
    void writingFrom(const QString& path);
    // lastChipImage() holds a new image.
    void chipImageChanged();
    // cancelAsked() changed.
    void cancelAskedChanged(bool asked);
    void busyChanged(bool busy);
    // A stream came longer or shorter than the chip size: the line that says so (it names both
    // sizes), for a front end to show as the failure it is.
    void streamLengthWrong(const QString& line);
    // An error inside the receive handler; receiving goes on.
    void receiveError(const QString& message, const QString& detail);
    // How fast the running transfer or stream goes, a few times a second; secondsLeft is -1
    // while that is not known.
    void rateChanged(double bytesPerSecond, int secondsLeft);


private:
    friend struct SessionProbe;  // tests set up the state a case starts from

    // What the exchange is doing, in the names the code has always used: the stream
    // (InReadFile), a block transfer (InTransfer), a stream that ran on past the chip's size
    // being drained; and whether an answer to a frame sent earlier may still come.
    bool inReadFile() const { return ex_.mode() == Exchange::Mode::Stream; }
    bool inTransfer() const { return ex_.mode() == Exchange::Mode::Block; }
    bool draining() const { return ex_.mode() == Exchange::Mode::Drain; }
    bool answerOwed() const { return ex_.replies().answerOwed(); }

    // Marks an operation or a wait as running for as long as it lives.
    class Running {
    public:
        explicit Running(Session& s, bool wait = false);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        Session& s_;
        bool wait_;
    };
    // A block transfer: InTransfer from here to every way out of its loop.
    class Transfer {
    public:
        explicit Transfer(Session& s) : s_(s) { s_.setInTransfer(true); }
        ~Transfer() { s_.setInTransfer(false); }
        Transfer(const Transfer&) = delete;
        Transfer& operator=(const Transfer&) = delete;

    private:
        Session& s_;
    };

    // --- what the exchange receives ---
    void received(const uint8_t* bytes, int count) override;
    void replied(const Replies::Reply& reply) override;
    void streamed(const uint8_t* bytes, int count) override;
    void receiveFailed(const QString& message, const QString& detail) override;
    bool cancelled() const override { return breakDown_; }

    // The line, the frame, the replies, the wait and the receive mode.
    Exchange ex_;
    // The port opened if it is closed; the component's error when it cannot be.
    void ensureOpen();
    void setBreakRequest(bool down) { setCancelAsked(down); }

    // --- the shared state ---
    uint32_t CountByte = 0;
    uint32_t ChipSize = kReadBufSize;
    std::vector<uint8_t> ReadBuf;
    // Where a chip read is saved: the save dialog's file name as it stands when the read ends.
    QString SaveDialog1FileName;
    Options opt_;
    ChipStream stream_{ReadBuf, CountByte};  // the chip stream, from its answer to its end

    // --- frame ---
    // Tx onto the line; a frame ends the watch after a stream that ended where it should.
    int sendTx();
    void sendTxLogged();
    QString frameLine(int written) const;

    // --- the exchange ---
    // The wait for a reply with its lines, bounded by the wait bound (fullMs, when given: a wait
    // that may take that long), cut to the first answer's bound until the programmer has answered.
    bool Wait_Reply(int fullMs = -1);
    // The one wait, and the lines it ends with: Logged as Wait_Reply's, or none (the
    // single-address operations: the front end says what went wrong in its own words).
    enum class WaitLines { Logged, Silent };
    // nameSilence: the programmer has not answered in this operation; if it does not now,
    // a line names the port and what to check.
    bool waitForReply(int boundMs, WaitLines lines, bool nameSilence = false);
    bool WriteByte();
    // The reply that came to the frame just sent begins with first (and second, where one is
    // given); otherwise the operation fails as rejected, with the reply and the words that
    // say so, unlogged.
    bool answeredWith(uint8_t first, uint8_t second = 0);
    // The wait for the answer to the frame just sent, silent, and its judgement.
    Outcome answerTo(int boundMs, uint8_t first, uint8_t second = 0);
    // The answer to the block as far as it has come: false, and the write ends with the lines
    // that say why, when it says the programmer was reset or can be read neither way.
    bool blockAnswerClear();

    // Between two frames of a transfer: the front end's choice (Options::betweenFrames).
    void processMessages();
    void setInTransfer(bool on);
    void setInReadFile(bool on);
    void updateBusy();
    void beginChipRead(const QString& line);

    // --- the stream ---
    // What the running stream is read for: a file that it saves when whole, a check that only
    // looks at it, or one read of a read that must agree (saved by that read, which cannot go
    // on from a stream that stopped either).
    enum class StreamFor { File, Check, Pass };
    // Starts the stream into ReadBuf (and, for a File, into name once whole); true when it runs.
    bool startStream(const QString& name, StreamFor what);
    // The stream to its end; true when it was whole and the programmer sent no more.
    bool streamWhole();
    // The chip by the stream into ReadBuf, nothing saved; true when all ChipSize bytes came.
    bool readChip(StreamFor what = StreamFor::Check);
    void takeStreamData(const uint8_t* data, int count);
    void drainBytes(int count);
    void streamComplete(uint64_t surplus);
    void streamQuietElapsed();
    void streamLost();
    void streamStopped();
    void drainQuiet();
    void endDrain(bool stopped);
    QString sizeGuess(uint32_t chosen, uint64_t sent) const;
    // A stream read into a file ended before the chip did: it cannot go on from there.
    void noteStreamCannotGoOn();
    // Before a transfer that depends on the chip size: one line when the programmer has not been
    // told it since the port opened.
    void noteSizeUnsent();
    // How long the wait for the next reply may last, of a wait that may take fullMs.
    int replyBoundMs(int fullMs) const;
    void portLost();
    void saveReadBuf(const QString& name, uint32_t count);
    // An image file in the format chosen, and the line that says when a file read as raw looks
    // like text records.
    Image loadImageFile(const QString& path);

    void sendResetQuietly();

    uint64_t transferResets_ = 0;  // reset frames sent when the write's own reset was answered

    bool breakDown_ = false;
    Outcome outcome_;
    // Says how the operation fails; false, for the operation to return.
    bool fail(Outcome::Kind why) {
        outcome_.kind = why;
        return false;
    }
    // The running operation's outcome as it ends: ok, or how it failed.
    Outcome ended(bool ok);
    bool resetOwed_ = false;   // abortAll came while an operation ran: the reset follows its end
    int busyDepth_ = 0;    // operations and waits running
    int waitDepth_ = 0;    // waits running
    QTimer streamQuiet_;     // runs out when the stream has stopped coming
    bool shownBusy_ = false;  // what busyChanged said last
    bool answered_ = false;   // the programmer has answered in the running operation
    bool owedAtStart_ = false;  // it owed an answer when the operation began
    uint32_t sizeSent_ = 0;   // the size frame's size since the port opened
    bool sizeChosen_ = false;  // a size was chosen in the list (else both are on the first entry)
    StreamFor streamFor_ = StreamFor::File;  // the running or last stream's
    // How the last stream ended: short of the chip (or not yet), whole, or whole and then run
    // on past the chip's size.
    enum class StreamEnd { Short, Whole, RanOn };
    StreamEnd streamEnd_ = StreamEnd::Short;
    uint64_t surplus_ = 0;    // the bytes a drained stream has sent past the chip
    qint64 drainFrom_ = 0;    // when the drain began
    QTimer drainQuiet_;

    // --- the byte-by-byte read (readbytes.cpp) and what it keeps (partialread.cpp) ---
    // Where a read goes on from: the bytes kept of the read it goes on with (addresses 0 up
    // to partial.address), and the whole read before it when that is not the first.
    struct GoingOn {
        PartialRead partial;
        QByteArray bytes;
        const std::vector<uint8_t>* previous = nullptr;
    };
    // A read's partial file, and the ones it replaces or removes: the read's own, passed to
    // each step that keeps.
    struct Keeping {
        QString target;
        int pass = 1;
        const std::vector<uint8_t>* previous = nullptr;  // the whole read before this one
        QString file;    // the partial file that holds what was last kept
        int keptPass = 0;
        uint32_t keptAt = 0;
        QElapsedTimer since;  // since the last keep
        bool failureSaid = false;
        bool swept = false;   // what earlier reads kept is gone: only file is left to replace
    };
    // One read of the chip from address 0, or from where `on` stopped, into ReadBuf; true
    // when every address was read. Ended early, it keeps what it read in keep.
    bool readBytesPass(Keeping& keep, const GoingOn* on);
    // The byte at address, ten sends at most; false when no byte came (the lines say why).
    bool readAddress(uint32_t address, uint8_t& byte);
    // Whether the chip holds what was kept, at a few addresses spread over it and the last
    // ones; NotKnown: no byte came (the lines say why).
    enum class Holds { Kept, Other, NotKnown };
    Holds chipHoldsKept(const GoingOn& on);
    // The read's first count addresses (and the read before it) into its partial file; true
    // when that file holds them (written now or before).
    bool keepPartial(Keeping& keep, uint32_t count);
    // Ended early: kept, and a line says where.
    void keepPartialAtEnd(Keeping& keep, bool started);
    // Removes the partial files of the read's target that it could have gone on from, or
    // that are damaged, but `except`.
    void dropPartials(const Keeping& keep, const QString& except = {});
    std::vector<PartialRead> partialsOf(const QString& target) const;
    // The partial file's bytes as its name says they are; empty, with a line, otherwise.
    std::optional<QByteArray> loadPartial(const PartialRead& partial);
    QString lastLine_;       // the last line logged

    // --- the writes and the checks ---
    // The blocks of a write, to its "Ok" line; nothing verified.
    Outcome writeBlocks(const QByteArray& image, const QString& path, bool noteShort);
    void logChecksum(const uint8_t* data, qint64 n);
    void noteRepeatedImage(uint32_t count);
    void keepChipImage(ChipImage::From from, const QString& file, uint32_t count, const QByteArray& against = {});
    ChipImage lastImage_;
    QStringList lastReport_;
    RateMeter rate_{*this, [this](double rate, int left) { emit rateChanged(rate, left); }};
};
