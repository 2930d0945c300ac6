// SPDX-License-Identifier: GPL-3.0-or-later
// comport.ini at start, and the " Setting" dialog with storing after it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include "platform/core/tcomport.h"
#include "platform/gui/tcomsetupfrm.h"
#include "support/formfixture.h"

namespace {

class Settings : public FormTest {
protected:
    QString ini() const { return QDir(config.path()).filePath(QStringLiteral("comport.ini")); }
    QByteArray iniText() const {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeIni(const QByteArray& text) {
        QFile f(ini());
        // ASSERT leaves only this helper: after a failure here the calling test still runs on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(Settings, WindowStartsWithTheFileSettingsAndOpensWithThem) {
    writeIni("[ComPort1]\r\nPort=/dev/ttyUSB3\r\nBaudRate=115200\r\nParity=even\r\n");
    // The window is built only after the file is written, so that its start values come from it.
    make();
    form->ComLed1DblClick();
    ASSERT_EQ(scripted->opened.size(), 1u);
    EXPECT_EQ(scripted->opened[0].Port, QStringLiteral("/dev/ttyUSB3"));
    EXPECT_EQ(scripted->opened[0].bitsPerSecond(), 115200);
    EXPECT_EQ(scripted->opened[0].Parity, TParityBits::prEven);
    EXPECT_EQ(lastLine(), QStringLiteral("Open /dev/ttyUSB3"));
}

TEST_F(Settings, NoFileMeansStartValuesAndNoFileIsMade) {
    EXPECT_EQ(form->ComPort1->settings(), ComSettings{});
    EXPECT_FALSE(QFile::exists(ini()));
}

TEST_F(Settings, CancelStillStoresTheCurrentSettings) {
    // False is the answer for Cancel, yet the whole section with the start values is expected in
    // the file.
    asker.onDialog = [](QDialog&) { return false; };
    form->Button2->click();
    EXPECT_EQ(asker.dialogs, 1);
    EXPECT_EQ(iniText(), QByteArray("[ComPort1]\nPort=COM1\nBaudRate=57600\nStopBits=1\nDataBits=8\n"
                                    "Parity=None\nFlowControl=None\n"));
}

TEST_F(Settings, OkAppliesTheChoicesToAnOpenPortAndStoresThem) {
    form->ComLed1DblClick();
    asker.onDialog = [](QDialog& d) {
        // A cast to a reference throws std::bad_cast if another dialog comes up, where a pointer
        // would be null.
        auto& setup = dynamic_cast<TComSetupFrm&>(d);
        setup.comboBaudRate()->setCurrentText(QStringLiteral("115200"));
        setup.comboStopBits()->setCurrentText(QStringLiteral("2"));
        return true;
    };
    form->Button2->click();
    EXPECT_TRUE(form->ComPort1->connected());
    EXPECT_EQ(scripted->closes, 0);
    ASSERT_FALSE(scripted->configured.empty());
    EXPECT_EQ(scripted->configured.back().bitsPerSecond(), 115200);
    // One search covers both values and their order: StopBits has to follow BaudRate directly.
    EXPECT_TRUE(iniText().contains("BaudRate=115200\nStopBits=2\n"));
    EXPECT_TRUE(asker.errors.isEmpty());
}

TEST_F(Settings, AFileThatCannotBeWrittenShowsTheError) {
    // The settings folder is a plain file: nothing can be stored under it.
    QFile blocker(files.filePath(QStringLiteral("cfg")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The fixture keeps the raw pointer while the window's unique_ptr owns the line. The new
    // window is complete before the assignment destroys the old one, so scripted already points to
    // the new line by then.
    form = std::make_unique<TForm1>(std::unique_ptr<Line>(scripted = new ScriptedLine), asker,
                                    files.filePath(QStringLiteral("cfg")));
    asker.onDialog = [](QDialog&) { return false; };
    form->Button2->click();
    EXPECT_EQ(asker.errors, QStringList{QStringLiteral("Failed to store settings.")});
    const QString cfg = files.filePath(QStringLiteral("cfg"));
    EXPECT_EQ(asker.details,
              QStringList{cfg + QStringLiteral("/comport.ini: cannot create the folder ") + cfg});
}

// Another program holding the settings lock until told to let go; a safety bound lets go in
// the end, so that a store which waits for it cannot hang the test.
class LockHolder {
public:
    // The lock is taken before the thread starts, so held() is settled once the constructor
    // returns. flock belongs to the open file description, so a store in this same process that
    // opens the lock file for itself is kept out too.
    explicit LockHolder(const QString& path) {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0;
        thread_ = std::thread([this] {
            std::unique_lock lock(m_);
            // The predicate covers a release() that comes before the wait begins, as well as
            // spurious wake-ups.
            cv_.wait_for(lock, std::chrono::seconds(10), [this] { return release_; });
            ::close(fd_);
            // Set after a release as well as after the 10 s, so gone() points to the time limit
            // only while release() has not been called.
            gone_ = true;
        });
    }
    ~LockHolder() { release(); }
    bool held() const { return held_; }
    // The safety bound ran out: whatever waited got the lock only then.
    bool gone() {
        std::lock_guard lock(m_);
        return gone_;
    }
    // Can be called twice, as the destructor does after a test's own call: joinable() is false
    // after the first join. The join stays outside the lock because the thread needs m_ to finish.
    // On return the descriptor is closed and the lock free.
    void release() {
        {
            std::lock_guard lock(m_);
            release_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

private:
    int fd_ = -1;
    bool held_ = false;
    std::mutex m_;
    std::condition_variable cv_;
    bool release_ = false, gone_ = false;
    std::thread thread_;
};

// A store waits a moment for another holder of the lock, then says so and writes nothing: the
// window is not frozen for as long as the other one holds it.
TEST_F(Settings, AStoreThatCannotTakeTheLockSaysSoAndWritesNothing) {
    const QByteArray before("[ComPort1]\nPort=/dev/ttyUSB3\n");
    writeIni(before);
    LockHolder other(ini() + QStringLiteral(".lock"));
    ASSERT_TRUE(other.held());
    asker.onDialog = [](QDialog&) { return false; };

    form->Button2->click();
    // The checkbox stores too, so two separate attempts fail and two errors are expected. At about
    // 1 s each they end well within the holder's 10 s.
    form->CheckBoxVerify->click();

    EXPECT_FALSE(other.gone()) << "the store waited until the lock was let go";
    const QString why = ini() + QStringLiteral(": another program has held comport.ini.lock for more than 1 s; nothing was stored");
    EXPECT_EQ(asker.errors, (QStringList{QStringLiteral("Failed to store settings."), QStringLiteral("Failed to store settings.")}));
    EXPECT_EQ(asker.details, (QStringList{why, why}));
    EXPECT_EQ(iniText(), before);

    other.release();
    asker.errors.clear();
    form->Button2->click();
    EXPECT_TRUE(asker.errors.isEmpty());
    // The text written at the start had no BaudRate, so finding it proves that this store went
    // through.
    EXPECT_TRUE(iniText().contains("BaudRate=57600\n"));
}

}  // namespace
