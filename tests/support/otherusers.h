#pragma once
// Other people on the machine, for what one user must not be able to do to another in a
// folder they share: `nobody`, to whom a planted link is given (chown -h), and users of a
// test's own, numbers no account has, that children become to save as someone else. Both
// need root, as CI runs the tests; without it a test skips, and in CI it fails.
//
//     ORVISTA_REQUIRE_ROOT();
//     QVERIFY(giveToNobody(link)); // the link is now another user's

#include <QFile>
#include <QString>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvista::testsupport {

#define ORVISTA_REQUIRE_ROOT()                                                                     \
    do {                                                                                           \
        if (::geteuid() != 0) {                                                                    \
            if (qEnvironmentVariableIsSet("CI"))                                                   \
                QFAIL("other users' files are made as root in CI");                                \
            QSKIP("other users' files need root");                                                 \
        }                                                                                          \
    } while (false)

// Users and a group of the test's own: no account has these numbers.
inline constexpr uid_t firstTestUser = 61001;
inline constexpr gid_t testGroup = 61000;

// Makes the file (a link itself, not what it leads to) belong to `nobody`.
inline bool giveToNobody(const QString& path) {
    const passwd* nobody = ::getpwnam("nobody");
    return nobody &&
           ::lchown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0;
}

// Turns this process, for good, into the user with the group as its only one, working under
// the umask given: as a child of the test does before it saves as someone else.
inline bool becomeUser(uid_t user, gid_t group, mode_t mask) {
    ::umask(mask);
    return ::setgroups(1, &group) == 0 && ::setgid(group) == 0 && ::setuid(user) == 0;
}

} // namespace orvista::testsupport
