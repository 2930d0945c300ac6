// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scriptedline.h"

#include <algorithm>
#include <cstring>

#include "platform/core/errors.h"

// Keeps the far side of a line in memory: writes are logged and can trigger a scripted reply, and
// queued batches wait in order until they are read. Batch borders matter, since the waiting count
// and waitRead look at the front batch alone, while a plain read may run across several. A refused
// open throws before any state changes.
void ScriptedLine::open(const ComSettings& s) {
    if (!failOpen.isEmpty())
        throw EComPort(failOpen);
    open_ = true;
    opened.push_back(s);
}

void ScriptedLine::configure(const ComSettings& s) { configured.push_back(s); }

void ScriptedLine::close() {
    open_ = false;
    ++closes;
}

qint64 ScriptedLine::write(const char* data, qint64 n, int) {
    if (!open_)
        throw EComPort(QStringLiteral("WriteFile function failed (win error code: 9)"));
    // With shortWrite at 5, a 12-byte frame is logged as its first 5 bytes and 5 is returned.
    const qint64 sent = shortWrite >= 0 ? std::min(n, shortWrite) : n;
    writes.emplace_back(data, int(sent));
    if (onWrite)
        onWrite(writes.back());
    return sent;
}

qint64 ScriptedLine::read(char* data, qint64 max) {
    if (shortRead >= 0)
        max = std::min(max, shortRead);
    qint64 done = 0;
    // With batches of 3 and 4 bytes and max 5, this takes 3, then 2, and leaves 2 at the front.
    while (done < max && !batches_.empty()) {
        QByteArray& front = batches_.front();
        const qint64 take = std::min<qint64>(max - done, front.size());
        std::memcpy(data + done, front.constData(), size_t(take));
        front.remove(0, int(take));
        done += take;
        if (front.isEmpty())
            batches_.pop_front();
        else
            break;
    }
    return done;
}

Line::Waited ScriptedLine::waitRead(char* data, qint64 max, const QDeadlineTimer&, int) {
    if (!open_ || batches_.empty())
        return {0, true};
    // Capped at the front batch, because read() would otherwise join the next one to it.
    return {read(data, std::min<qint64>(max, batches_.front().size())), false};
}

qint64 ScriptedLine::bytesWaiting() const {
    return batches_.empty() ? 0 : batches_.front().size();
}

void ScriptedLine::queue(const QByteArray& batch) {
    // An empty batch at the front would make bytesWaiting() report 0 and hide those behind it.
    if (batch.isEmpty())
        return;
    batches_.push_back(batch);
    if (onReceived)
        onReceived(false);
}
