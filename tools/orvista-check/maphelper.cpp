#include "maphelper.h"

#include "checkcommand.h"
#include "platform/files/systemerror.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace orvista {

namespace {

const char* const helperName = "orvista-check-map";

// The folder of this executable, from the kernel: argv[0] may be a bare name found on the
// PATH or a link.
std::string ownFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    const std::string self(path, static_cast<size_t>(length));
    return self.substr(0, self.rfind('/'));
}

} // namespace

int runMapHelper(char** argv) {
    const std::string folder = ownFolder();
    int error = ENOENT;
    // Without its own folder it looks nowhere: the paths would start at the root folder.
    if (!folder.empty()) {
        for (const std::string& place : {folder, folder + "/" ORVISTA_MAP_HELPER_FROM_BIN}) {
            const std::string helper = place + "/" + helperName;
            execv(helper.c_str(), argv);
            if (errno != ENOENT)
                error = errno;
        }
    }
    const QString why = error == ENOENT ? QStringLiteral("её нет ни рядом с orvista-check, ни в "
                                                         "папке программы")
                                        : systemErrorReason(error);
    std::fprintf(stderr, "orvista-check: карта не нарисована: не удалось запустить %s: %s\n",
                 helperName, why.toUtf8().constData());
    return commandFailureStatus;
}

} // namespace orvista
