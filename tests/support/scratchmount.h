#pragma once
// Small real file systems of a test's own: a tmpfs of a few kilobytes that fills up for
// real, or one that takes no writes. They are mounted in a mount namespace private to the
// test process and the children it starts, so nothing outside sees them. Making one needs
// root (CAP_SYS_ADMIN):
//
//     orvista::testsupport::ScratchMount disk(24 * 1024);
//     ORVISTA_REQUIRE_MOUNT(disk); // skips without one; fails when CI is set
//     disk.leaveFree(4096);        // a nearly full disk
//     disk.makeReadOnly();         // or one that takes no writes

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace orvista::testsupport {

class ScratchMount {
public:
    explicit ScratchMount(qint64 bytes) {
        if (!enterPrivateMounts())
            return;
        if (!folder_.isValid()) {
            problem_ = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("tmpfs", native().constData(), "tmpfs", 0, options.constData()) != 0) {
            problem_ = QStringLiteral("cannot mount a tmpfs: %1").arg(errorText());
            return;
        }
        mounted_ = true;
    }
    ~ScratchMount() {
        if (mounted_)
            ::umount2(native().constData(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool isValid() const { return mounted_; }
    QString problem() const { return problem_; }
    QString path() const { return folder_.path(); }
    QString filePath(const QString& name) const { return folder_.filePath(name); }

    bool makeReadOnly() {
        return ::mount("tmpfs", native().constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) ==
               0;
    }

    // Fills the file system with one file until about `bytes` stay free (whole pages).
    bool leaveFree(qint64 bytes) {
        struct statvfs info {};
        if (::statvfs(native().constData(), &info) != 0)
            return false;
        const qint64 available = qint64(info.f_bavail) * qint64(info.f_frsize);
        if (available < bytes)
            return false;
        QFile filler(filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(qint64(info.f_frsize), 'f');
        for (qint64 left = available - bytes; left > 0; left -= block.size())
            if (filler.write(block) != block.size())
                return false;
        return filler.flush();
    }

private:
    // Once per process: from then on mounts made here are seen by this process and its
    // children only.
    bool enterPrivateMounts() {
        static const QString problem = [] {
            if (::unshare(CLONE_NEWNS) != 0)
                return QStringLiteral("no mount namespace of our own: %1").arg(errorText());
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return QStringLiteral("mounts cannot be made private: %1").arg(errorText());
            return QString();
        }();
        problem_ = problem;
        return problem.isEmpty();
    }
    static QString errorText() { return QString::fromLocal8Bit(std::strerror(errno)); }
    QByteArray native() const { return QFile::encodeName(folder_.path()); }

    QTemporaryDir folder_;
    QString problem_;
    bool mounted_ = false;
};

} // namespace orvista::testsupport

// Skips the test when the file system could not be made; fails it instead when the
// environment variable CI is set (there every test must run).
#define ORVISTA_REQUIRE_MOUNT(mount)                                                               \
    do {                                                                                           \
        if (!(mount).isValid()) {                                                                  \
            if (qEnvironmentVariableIsSet("CI"))                                                   \
                QFAIL(qPrintable(QStringLiteral("a scratch file system must be made in CI: ") +    \
                                 (mount).problem()));                                              \
            QSKIP(qPrintable((mount).problem()));                                                  \
        }                                                                                          \
    } while (false)
