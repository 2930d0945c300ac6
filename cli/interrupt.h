#pragma once
// Ctrl+C as the Break of the command line. The signal handler only writes a byte to a pipe;
// the event loop, which every operation keeps turning, reads it and calls back.
#include <functional>

#include <QObject>

class QSocketNotifier;

class Interrupt : public QObject {
    Q_OBJECT
public:
    // Catches SIGINT and SIGTERM from now on; onInterrupt runs in the event loop, once. A
    // second Ctrl+C after that ends the program at once, as it would without us.
    explicit Interrupt(std::function<void()> onInterrupt, QObject* parent = nullptr);
    ~Interrupt() override;
    bool happened() const { return happened_; }

private:
    void readPipe();

    std::function<void()> onInterrupt_;
    QSocketNotifier* notifier_ = nullptr;
    bool happened_ = false;
};
