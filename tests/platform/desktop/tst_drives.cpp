// The drive list over real mounts, made in a private mount namespace (see
// support/mountnamespace.h): each row mounts one volume where a system, a desktop or a user
// would, and the list shows it or leaves it out.

#include "platform/desktop/drives.h"
#include "support/mountnamespace.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

using namespace orvista;
using testsupport::PrivateMounts;

namespace {

// The folders under which rows make their places; each is covered with a tmpfs first.
const QStringList shadowed{"/media", "/mnt", "/run", "/home", "/boot", "/srv", "/opt"};

// The account comes from the effective user id. getpwuid() hands back storage of its own, so the
// name is copied into a QString at once; a user id with no account gives a null string.
QString userName() {
    const passwd* account = getpwuid(geteuid());
    return account ? QString::fromLocal8Bit(account->pw_name) : QString();
}

// Text for failure messages, in list order with a label in brackets where there is one: a root and
// a stick labelled DATA read "/, /media/stick [DATA]".
QString shown(const std::vector<Drive>& drives) {
    QStringList lines;
    for (const Drive& drive : drives)
        lines << drive.rootPath + (drive.label.isEmpty() ? QString() : " [" + drive.label + "]");
    return lines.join(QStringLiteral(", "));
}

// Compares the whole path exactly, so "/mnt" does not match a drive at "/mnt/share". The pointer
// goes into the caller's vector and must not outlive it; null means the path is not listed.
const Drive* find(const std::vector<Drive>& drives, const QString& rootPath) {
    for (const Drive& drive : drives)
        if (drive.rootPath == rootPath)
            return &drive;
    return nullptr;
}

} // namespace

class TestDrives : public QObject {
    Q_OBJECT
private slots:
    void listsWhatAPersonCallsADrive_data();
    void listsWhatAPersonCallsADrive();
    void labelledStickShowsItsLabel();
    void readyAndRootOfAFolder();
};

void TestDrives::listsWhatAPersonCallsADrive_data() {
    QTest::addColumn<QString>("kind");  // disk, disk read-only, memory, file, loop image
    QTest::addColumn<QString>("place"); // "~" stands for the user's name
    // Besides the place itself this decides the expected length of the list: the root alone, or
    // the root and the place.
    QTest::addColumn<bool>("listed");

    QTest::newRow("stick where udisks mounts it on Debian") << "disk"
                                                            << "/media/~/STICK" << true;
    QTest::newRow("stick mounted by hand under /media") << "disk"
                                                        << "/media/stick" << true;
    QTest::newRow("stick where udisks mounts it elsewhere") << "disk"
                                                            << "/run/media/~/STICK" << true;
    // The folder name is fixed, unlike "~", so the row holds as long as the account running the
    // test has another name.
    QTest::newRow("another user's stick") << "disk"
                                          << "/run/media/someone/STICK" << false;
    QTest::newRow("disk mounted at /mnt") << "disk"
                                          << "/mnt" << true;
    QTest::newRow("network share under /mnt") << "disk"
                                              << "/mnt/share" << true;
    QTest::newRow("disc, read-only") << "disk read-only"
                                     << "/media/~/DISC" << true;
    // The counterpart of the rows for /mnt and /mnt/share: the same kind of volume, left out only
    // because of its depth.
    QTest::newRow("deep under /mnt") << "disk"
                                     << "/mnt/a/b/c" << false;
    // Only the inner folder is a mount here; STICK is a plain folder on the tmpfs over /media, so
    // the list must hold the root alone.
    QTest::newRow("mounted inside a stick under /media") << "disk"
                                                         << "/media/~/STICK/inner" << false;
    QTest::newRow("under /run") << "disk"
                                << "/run/something" << false;
    QTest::newRow("user's runtime folder") << "memory"
                                           << "/run/user/0" << false;
    QTest::newRow("lock folder") << "memory"
                                 << "/run/lock" << false;
    QTest::newRow("boot partition") << "disk"
                                    << "/boot" << false;
    QTest::newRow("EFI partition") << "disk"
                                   << "/boot/efi" << false;
    QTest::newRow("service data") << "disk"
                                  << "/srv/data" << false;
    QTest::newRow("memory file system under /mnt") << "memory"
                                                   << "/mnt/ram" << false;
    QTest::newRow("container's file mount") << "file"
                                            << "/mnt/hosts" << false;
    QTest::newRow("read-only loop image") << "loop image"
                                          << "/mnt/image" << false;
    // The one row whose place begins with "/home/", so the only one that points HOME at the
    // mounted volume; the others set it to "/".
    QTest::newRow("home on a volume of its own") << "disk"
                                                 << "/home/tester" << true;
}

void TestDrives::listsWhatAPersonCallsADrive() {
    QFETCH(QString, kind);
    QFETCH(QString, place);
    QFETCH(bool, listed);
    ORVISTA_IN_PRIVATE_MOUNT_NAMESPACE();

    // The rows keep "~" and the name goes in here, before the place is used for mounting, for HOME
    // and for the comparison.
    place.replace(QLatin1Char('~'), userName());
    PrivateMounts mounts;
    // Covering comes before the row's own mount, since a tmpfs laid over the folder afterwards
    // would hide that mount. It also keeps the machine's real volumes under these folders out of
    // the count at the end.
    for (const QString& folder : shadowed)
        QVERIFY2(mounts.shadow(folder), qPrintable(mounts.error()));
    // The home folder on the root volume, but in the row that gives it one of its own.
    qputenv("HOME", place.startsWith(QLatin1String("/home/")) ? place.toLocal8Bit() : "/");

    // Stays false for a kind that no branch knows, so a misspelt row fails at the check below
    // instead of passing as "not listed".
    bool mounted = false;
    if (kind == QLatin1String("disk") || kind == QLatin1String("disk read-only")) {
        const QString volume = mounts.scratchFolder(QStringLiteral("volume"));
        // One branch serves both disk kinds: the last argument is true for "disk read-only" and
        // false for "disk".
        mounted = mounts.bind(volume, place, kind.endsWith(QLatin1String("read-only")));
    } else if (kind == QLatin1String("memory")) {
        mounted = mounts.memory(place);
    } else if (kind == QLatin1String("file")) {
        // An empty file is enough, but it must exist before the bind: the mount point is then a
        // file and not a folder.
        const QString file = mounts.scratchFolder(QStringLiteral("files")) + "/hosts";
        QFile hosts(file);
        QVERIFY(hosts.open(QIODevice::WriteOnly));
        hosts.close();
        mounted = mounts.bind(file, place);
    } else if (kind == QLatin1String("loop image")) {
        mounted = mounts.image(place, QStringLiteral("IMAGE"), true);
        // A machine without loop devices skips the row, but where CI is set to something the
        // failure reaches the check below.
        if (!mounted && qEnvironmentVariableIsEmpty("CI"))
            QSKIP(qPrintable(QStringLiteral("no loop device: ") + mounts.error()));
    }
    QVERIFY2(mounted, qPrintable(mounts.error()));

    const std::vector<Drive> drives = listDrives();
    QVERIFY(!drives.empty());
    // The root volume must come first, whatever else is listed.
    QCOMPARE(drives.front().rootPath, QDir::rootPath());
    QVERIFY2(bool(find(drives, place)) == listed, qPrintable(shown(drives)));
    // Nothing else: the folders covered for the test are memory file systems.
    QCOMPARE(int(drives.size()), listed ? 2 : 1);
}

void TestDrives::labelledStickShowsItsLabel() {
    ORVISTA_IN_PRIVATE_MOUNT_NAMESPACE();
    PrivateMounts mounts;
    QVERIFY2(mounts.shadow(QStringLiteral("/media")), qPrintable(mounts.error()));
    const QString label = QStringLiteral("Результаты");
    const QString place = QStringLiteral("/media/%1/%2").arg(userName(), label);
    if (!mounts.image(place, label, false) && qEnvironmentVariableIsEmpty("CI"))
        QSKIP(qPrintable(QStringLiteral("no loop device: ") + mounts.error()));
    QVERIFY2(mounts.label(place, label), qPrintable(mounts.error()));

    const std::vector<Drive> drives = listDrives();
    // Points into the local list, which therefore has to stay alive until the label is compared.
    const Drive* stick = find(drives, place);
    QVERIFY2(stick, qPrintable(shown(drives)));
    QCOMPARE(stick->label, label);
}

void TestDrives::readyAndRootOfAFolder() {
    ORVISTA_IN_PRIVATE_MOUNT_NAMESPACE();
    PrivateMounts mounts;
    QVERIFY2(mounts.shadow(QStringLiteral("/media")), qPrintable(mounts.error()));
    const QString stick = QStringLiteral("/media/stick");
    QVERIFY2(mounts.bind(mounts.scratchFolder(QStringLiteral("stick")), stick),
             qPrintable(mounts.error()));
    // Made after the bind, so the folders lie on the mounted volume and not on the tmpfs beneath
    // it.
    QVERIFY(QDir().mkpath(stick + "/tests/deep"));

    // The answer is the nearest mount above the folder: neither /media, itself a mount here, nor
    // "/".
    QCOMPARE(driveRootOf(stick + "/tests/deep"), stick);
    QCOMPARE(driveRootOf(stick), stick);
    QCOMPARE(driveRootOf(QDir::rootPath()), QDir::rootPath());
    QVERIFY(isDriveReady(stick));
    // A folder of a volume is not the volume's root.
    QVERIFY(!isDriveReady(stick + "/tests"));

    // Gone from under the list, as a stick pulled out.
    QVERIFY(QProcess::execute(QStringLiteral("umount"), {stick}) == 0);
    // The empty folder that served as mount point is still there after the unmount, so an existing
    // path is not enough to be ready.
    QVERIFY(!isDriveReady(stick));
    // The temporary list lives until the end of this expression, long enough for a test against
    // null.
    QVERIFY(!find(listDrives(), stick));
}

QTEST_MAIN(TestDrives)
#include "tst_drives.moc"
