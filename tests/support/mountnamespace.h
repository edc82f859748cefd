#pragma once
// Tests that mount file systems do it in a private mount namespace: the test function runs
// again in a copy of the test program that `unshare --mount` starts in a namespace of its
// own, where what it mounts is seen by that copy alone and is gone when the copy ends. The
// machine's own mounts are never touched.
//
//     void TestDrives::listsAStick() {
//         ORVISTA_IN_PRIVATE_MOUNT_NAMESPACE(); // the rest runs in the copy
//         orvista::testsupport::PrivateMounts mounts;
//         QVERIFY(mounts.shadow("/media"));
//         QVERIFY(mounts.bind(mounts.scratchFolder("stick"), "/media/stick"));
//         ...
//     }
//
// Mounting needs root: without it (or where the namespace cannot be made) the test skips,
// except in CI, where it fails. Folders are made only inside a tmpfs that PrivateMounts
// has laid over a folder (shadow()) or in its own scratch folder, so nothing is left on the
// machine's disk either.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace orvista::testsupport {

namespace mountnamespace_detail {

inline const char* const insideVariable = "ORVISTA_IN_PRIVATE_MOUNT_NAMESPACE";

struct Run {
    bool ok = false;
    QString output;
};

inline Run run(const QString& program, const QStringList& arguments, int timeoutMs = 120000) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.output = program + QStringLiteral(" did not finish: ") + process.errorString();
        return result;
    }
    result.output = QString::fromLocal8Bit(process.readAll()).trimmed();
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return result;
}

} // namespace mountnamespace_detail

inline bool insidePrivateMountNamespace() {
    return qEnvironmentVariableIsSet(mountnamespace_detail::insideVariable);
}

// Empty when private mount namespaces can be made here, else why not.
inline QString privateMountNamespaceProblem() {
    static const QString problem = [] {
        if (geteuid() != 0)
            return QStringLiteral("mounting in a private mount namespace needs root");
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            return QStringLiteral("no unshare here (util-linux)");
        const auto probe = mountnamespace_detail::run(
            unshare, {QStringLiteral("--mount"), QStringLiteral("true")});
        return probe.ok ? QString()
                        : QStringLiteral("unshare --mount does not work here: ") + probe.output;
    }();
    return problem;
}

struct NamespaceOutcome {
    enum Kind { Passed, Failed, Skipped, CannotRun } kind = CannotRun;
    QString text;
};

// Runs the current test function (and data row) in a copy of this program in a private
// mount namespace, and says how it went.
inline NamespaceOutcome rerunInPrivateMountNamespace() {
    const QString problem = privateMountNamespaceProblem();
    if (!problem.isEmpty())
        return {NamespaceOutcome::CannotRun, problem};
    QString function = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        function += QLatin1Char(':') + QString::fromUtf8(QTest::currentDataTag());

    QProcess copy;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(mountnamespace_detail::insideVariable),
                       QStringLiteral("1"));
    copy.setProcessEnvironment(environment);
    copy.setProcessChannelMode(QProcess::MergedChannels);
    copy.start(QStandardPaths::findExecutable(QStringLiteral("unshare")),
               {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                QStringLiteral("private"), QCoreApplication::applicationFilePath(), function});
    if (!copy.waitForFinished(300000)) {
        copy.kill();
        copy.waitForFinished();
        return {NamespaceOutcome::Failed, QStringLiteral("the copy in the namespace hung")};
    }
    const QString output = QString::fromLocal8Bit(copy.readAll());
    if (copy.exitStatus() != QProcess::NormalExit || copy.exitCode() != 0)
        return {NamespaceOutcome::Failed, output};
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("SKIP")))
            return {NamespaceOutcome::Skipped, line};
    }
    return {NamespaceOutcome::Passed, output};
}

// Mounts made in the copy in the namespace. They go with the namespace; the scratch
// folders, on the machine's disk, go with this object.
class PrivateMounts {
public:
    PrivateMounts() = default;
    PrivateMounts(const PrivateMounts&) = delete;
    PrivateMounts& operator=(const PrivateMounts&) = delete;

    // Lays an empty tmpfs over an existing folder, so that folders can be made below it.
    bool shadow(const QString& folder) {
        return mount(
            {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), folder});
    }

    // A folder of the machine's disk, in this object's scratch folder, made on first use.
    QString scratchFolder(const QString& name) {
        const QString path = scratch_.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    // Mounts the folder (or file) at the place, made first as a folder (or an empty file)
    // where it is missing: a volume of the machine's disk file system seen there.
    bool bind(const QString& source, const QString& place, bool readOnly = false) {
        if (!makePlace(place, QFileInfo(source).isDir()))
            return false;
        if (!mount({QStringLiteral("--bind"), source, place}))
            return false;
        return !readOnly || mount({QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), place});
    }

    // A tmpfs at the place.
    bool memory(const QString& place) {
        return makePlace(place, true) && mount({QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                QStringLiteral("tmpfs"), place});
    }

    // A small ext2 image with the label, mounted through a loop device. Loop devices belong to
    // the machine, but the one taken here is let go when the namespace unmounts the image.
    bool image(const QString& place, const QString& label, bool readOnly) {
        const QString file = scratch_.filePath(QStringLiteral("image-%1").arg(++images_));
        {
            QFile image(file);
            if (!image.open(QIODevice::WriteOnly) || !image.resize(1024 * 1024))
                return note(QStringLiteral("cannot make ") + file);
        }
        const auto made = mountnamespace_detail::run(
            QStringLiteral("mkfs.ext2"),
            {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-L"), label, file});
        if (!made.ok)
            return note(QStringLiteral("mkfs.ext2: ") + made.output);
        return makePlace(place, true) &&
               mount({QStringLiteral("-o"),
                      readOnly ? QStringLiteral("loop,ro") : QStringLiteral("loop"), file, place});
    }

    // Gives the volume mounted at the place its label where Qt looks for labels, as udev does
    // on a desktop: a link in /dev/disk/by-label to its device. /dev is covered first with
    // an overlay whose changes stay in the scratch folder.
    bool label(const QString& place, const QString& label) {
        if (!devOverlaid_) {
            const QString upper = scratchFolder(QStringLiteral("dev-upper"));
            const QString work = scratchFolder(QStringLiteral("dev-work"));
            if (!mount({QStringLiteral("-t"), QStringLiteral("overlay"), QStringLiteral("overlay"),
                        QStringLiteral("-o"),
                        QStringLiteral("lowerdir=/dev,upperdir=%1,workdir=%2").arg(upper, work),
                        QStringLiteral("/dev")}))
                return false;
            devOverlaid_ = true;
        }
        const auto source = mountnamespace_detail::run(
            QStringLiteral("findmnt"),
            {QStringLiteral("-n"), QStringLiteral("-o"), QStringLiteral("SOURCE"), place});
        if (!source.ok)
            return note(QStringLiteral("findmnt: ") + source.output);
        const QString folder = QStringLiteral("/dev/disk/by-label");
        return QDir().mkpath(folder) && QFile::link(source.output, QDir(folder).filePath(label));
    }

    // What the last step that failed said.
    QString error() const { return error_; }

private:
    bool makePlace(const QString& place, bool folder) {
        if (QFileInfo::exists(place))
            return true;
        if (!QDir().mkpath(folder ? place : QFileInfo(place).absolutePath()))
            return note(QStringLiteral("cannot make ") + place);
        if (!folder) {
            QFile file(place);
            if (!file.open(QIODevice::WriteOnly))
                return note(QStringLiteral("cannot make ") + place);
        }
        return true;
    }

    bool mount(const QStringList& arguments) {
        const auto mounted = mountnamespace_detail::run(QStringLiteral("mount"), arguments);
        return mounted.ok || note(QStringLiteral("mount %1: %2")
                                      .arg(arguments.join(QLatin1Char(' ')), mounted.output));
    }

    bool note(const QString& error) {
        error_ = error;
        return false;
    }

    QTemporaryDir scratch_;
    int images_ = 0;
    bool devOverlaid_ = false;
    QString error_;
};

} // namespace orvista::testsupport

// At the top of a test function: runs the function in a copy of the program in a private
// mount namespace and ends it here with that copy's outcome; in the copy, goes on. Skips
// where no such namespace can be made, except when the environment variable CI is set.
#define ORVISTA_IN_PRIVATE_MOUNT_NAMESPACE()                                                       \
    do {                                                                                           \
        if (!orvista::testsupport::insidePrivateMountNamespace()) {                                \
            using Outcome_ = orvista::testsupport::NamespaceOutcome;                               \
            const Outcome_ outcome_ = orvista::testsupport::rerunInPrivateMountNamespace();        \
            switch (outcome_.kind) {                                                               \
            case Outcome_::CannotRun:                                                              \
                if (!qEnvironmentVariableIsEmpty("CI"))                                            \
                    QFAIL(qPrintable(QStringLiteral("must run in CI: ") + outcome_.text));         \
                QSKIP(qPrintable(outcome_.text));                                                  \
            case Outcome_::Skipped:                                                                \
                QSKIP(qPrintable(outcome_.text));                                                  \
            case Outcome_::Failed:                                                                 \
                QFAIL(qPrintable(outcome_.text));                                                  \
            case Outcome_::Passed:                                                                 \
                return;                                                                            \
            }                                                                                      \
        }                                                                                          \
    } while (false)
