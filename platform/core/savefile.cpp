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

namespace {

[[noreturn]] void fail(const QString& path, int err) {
    throw EInOutError(QCoreApplication::translate("Errors", "Cannot save %1: %2").arg(path, QString::fromLocal8Bit(strerror(err))));
}

}  // namespace

void saveFileAtomically(const QString& path, const char* data, qint64 n) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        fail(path, info.isDir() ? EISDIR : EINVAL);
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp = QFile::encodeName(info.absolutePath()) + "/." +
                      QFile::encodeName(info.fileName()) + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        fail(path, errno);
    int err = 0;
    // The new file gets the old one's permissions, or what a new file would get.
    struct stat st {};
    if (::stat(target.constData(), &st) == 0) {
        fchmod(fd, st.st_mode & 07777);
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
