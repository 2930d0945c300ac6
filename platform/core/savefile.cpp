// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/savefile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "platform/core/errors.h"
#include "platform/core/printable.h"

namespace {

// The name the operator gave, and the file a save replaces: the same but for a symbolic
// link, whose file is saved (the link stays a link, and the dump goes where it points).
struct Target {
    QString given;
    QString file;
};

[[noreturn]] void fail(const Target& t, int err) {
    const QString reason = QString::fromLocal8Bit(strerror(err));
    if (t.file == t.given)
        throw EInOutError(QCoreApplication::translate("Errors", "Cannot save %1: %2").arg(printableName(t.given), reason));
    throw EInOutError(QCoreApplication::translate("Errors", "Cannot save %1 (a link to %2): %3")
                          .arg(printableName(t.given), printableName(t.file), reason));
}

// Follows a chain of links as the kernel does (a relative target from the link's folder), and
// no further than the kernel would (ELOOP). A link to nothing names the file to create.
Target resolve(const QString& path) {
    Target t{path, path};
    QByteArray at = QFile::encodeName(path);
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(at.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        if (hops == 40)
            fail(t, ELOOP);
        QByteArray to(qsizetype(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(at.constData(), to.data(), size_t(to.size()));
        if (n < 0)
            fail(t, errno);
        if (n >= to.size())  // grew since the lstat: read again
            continue;
        to.truncate(n);
        if (!to.startsWith('/')) {
            const qsizetype slash = at.lastIndexOf('/');
            to = (slash >= 0 ? at.left(slash + 1) : QByteArray()) + to;
        }
        at = to;
        t.file = QFile::decodeName(at);
    }
    return t;
}

QByteArray tempPattern(const QFileInfo& info) {
    return QFile::encodeName(info.absolutePath()) + "/." + QFile::encodeName(info.fileName()) + ".XXXXXX";
}

// What replacing an existing file would do to it; nothing when there is none.
void checkExisting(const Target& path, const QFileInfo& info) {
    if (!info.exists())
        return;
    if (!info.isFile())
        fail(path, info.isDir() ? EISDIR : EINVAL);
    const QByteArray target = QFile::encodeName(path.file);
    struct stat st {};
    if (::stat(target.constData(), &st) != 0)
        fail(path, errno);
    // The rename would replace it whatever its bits say, so they are asked here, as cp asks.
    if (::access(target.constData(), W_OK) != 0)
        fail(path, errno);
    if ((st.st_mode & 0222) == 0)
        fail(path, EACCES);
}

}  // namespace

void checkSaveTarget(const QString& name) {
    const Target path = resolve(name);
    const QFileInfo info(path.file);
    checkExisting(path, info);
    // The save's own first step, tried now: it says what the folder allows and whether the
    // name leaves room for the temporary one.
    QByteArray temp = tempPattern(info);
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        fail(path, errno);
    ::close(fd);
    ::unlink(temp.constData());
}

void saveFileAtomically(const QString& name, const char* data, qint64 n) {
    // The rename replaces what it is given: given a link, the link would become the new file
    // and the file it names would keep the old content.
    const Target path = resolve(name);
    const QFileInfo info(path.file);
    // Asked again: the file may have been protected since the work began.
    checkExisting(path, info);
    const QByteArray target = QFile::encodeName(path.file);
    QByteArray temp = tempPattern(info);
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        fail(path, errno);
    int err = 0;
    // The new file gets the old one's owner and permissions, or what a new file would get;
    // never the set-ID or sticky bits, which belong to a program, not to a chip image.
    struct stat st {};
    if (::stat(target.constData(), &st) == 0) {
        [[maybe_unused]] const int owned = fchown(fd, st.st_uid, st.st_gid);  // only root may give it away
        fchmod(fd, st.st_mode & 0777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    for (qint64 done = 0; done < n && err == 0;) {
        const ssize_t w = ::write(fd, data + done, size_t(n - done));
        if (w < 0) {
            if (errno != EINTR)
                err = errno;
        } else {
            done += w;
        }
    }
    if (err == 0 && fsync(fd) != 0 && errno != EINVAL)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(temp.constData(), target.constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(temp.constData());
        fail(path, err);
    }
}
