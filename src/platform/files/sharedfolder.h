#pragma once
// Names in a folder that other people may write as well: a classroom share, the folder of a
// counsellor's office that two colleagues log in to, a folder on a file server. Whoever may
// write there can put a symbolic link or a pipe under any name, so every file the program
// opens, makes or names there for writing goes through here:
// - a name the program keeps for itself (the journal, "tempa") is never followed when it is
//   a link, and only a regular file of that name is opened;
// - a name the user gives (a result) follows a link only where the kernel's
//   protected-symlinks rule would: the link is the user's own, or the folder it stands in is
//   writable by nobody else. The kernel applies that rule only in sticky folders open to
//   all, never in a group's setgid share, so the program applies it itself.

#include <QString>
#include <optional>

namespace orvista {

// Whose name a file has.
enum class NameUse {
    Given, // typed by the user: a link is followed where that is safe (see above)
    Own    // the program's own: a link of the name is never followed; one is replaced
};

// Where a new file goes when its name is taken by the time it is written.
enum class Placing {
    Replace, // over whatever is there at that moment
    IfFree   // nowhere: the name is claimed in the same step that puts the file there
};

namespace SharedFolder {

// Opens the regular file of the name, never through a link and never waiting on a pipe
// (O_NONBLOCK is added; reads of a regular file never block). The descriptor, or -1 with the
// reason in Russian and the system's error number (ENOENT when there is no such file).
int openRegular(const QString& path, int flags, QString& reason, int& error);

// The file a name the user gives leads to: the name itself, or where its links lead as far as
// each may be followed (each link checked in its own folder). Nothing, with the reason and the
// system's error number, when a link may not be followed or the links go round.
std::optional<QString> follow(const QString& name, QString& reason, int& error);

// Puts a file in place under the name only if no file, link or anything else has it: the file
// without a name open as `fd` (O_TMPFILE), or else the temporary file of that name. 0, or the
// system's error number: EEXIST when the name is taken.
int claim(int fd, const QString& temporary, const QString& name);

// The permission bits a file the program shares with the folder's other users gets beyond
// what the umask leaves: read and write for the group, and for others, where the folder lets
// them write. A copy that appends must read the file's end, so writing alone would not do.
unsigned sharedPermissions(const QString& folder);

} // namespace SharedFolder

} // namespace orvista
