// SPDX-License-Identifier: GPL-3.0-or-later
// No file a run writes may be one it reads, nor one it writes for another
// purpose: a log named as the BIN would replace the disc before it is read,
// a track file named as a sheet's WAVE file would cut it to a header first.
//
// Two names are one file when they reach one device and inode (a link, a
// name matched without regard to case, `./x` and `x`). A name that does not
// exist yet is one file with another by its resolved path.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_FILES_FILE_CLASHES_H
#define KLANGSCHAUFEL_PLATFORM_HOST_FILES_FILE_CLASHES_H

#include <sys/stat.h>

#include <string>
#include <vector>

// A file the run reads or writes, as the user should hear of it.
struct RunFile {
    std::string Path;  // as the command line, a sheet or the program names it
    std::string Role;  // "the log", "track 3's file", "the disc", ...
};

// `path` from the root, with every link, `.` and `..` resolved as far as it
// exists; beyond that it is taken as written, since a name that is not
// there is no link. A folder that will be made for a file counts as the
// name it will have.
std::string ResolvedPath(const std::string& path);

// The first clash among a run's files, as a line for standard error without
// the program's name: a file in `written` that is one in `read`, else two in
// `written` that are one file. Empty when every file is its own.
std::string FirstClash(const std::vector<RunFile>& read, const std::vector<RunFile>& written);

// Keeps `file`, when it exists, from being cut by a create: the run's inputs
// and its log. The names are checked before the run; this stands behind
// that check for a name it could not know (a title a drive's CD-TEXT gives)
// and a file that changed in the meantime.
void GuardFromWriting(const RunFile& file);

// The guarded file that `status` describes, or nullptr.
const RunFile* GuardedFile(const struct stat& status);

// "the log 'rip.log'": a file as a clash names it.
std::string Named(const RunFile& file);

#endif
