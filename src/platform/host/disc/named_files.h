// SPDX-License-Identifier: GPL-3.0-or-later
// The files a CUE sheet or a .toc file names, found the way rippers wrote
// their names, and the endings that tell a file's kind by its name.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_DISC_NAMED_FILES_H
#define KLANGSCHAUFEL_PLATFORM_HOST_DISC_NAMED_FILES_H

#include <string>

namespace cdrom {

// The folder of the sheet at `path`, from which the names it writes are
// found: "." for a bare file name.
std::string FolderOf(const std::string& path);

// The file that `name`, written in a sheet in folder `folder`, stands for:
// the name as given; then with `\` read as `/`; then matched without regard
// to case; then the bare file name beside the sheet. Where none of these
// is there, the same again for the name in the other of UTF-8 and Windows
// code page 1252 (its bytes read as the code page where they are no UTF-8,
// else its characters written in it). When none exists, the name as given,
// so that the failure to open it names what the sheet says.
std::string FindNamedFile(const std::string& folder, const std::string& name);

// The file `name` in `folder`, as written or else without regard to case
// (the first in byte order), with the folder in front: empty when there is
// none.
std::string FileInFolder(const std::string& folder, const std::string& name);

// Whether `name` ends in `suffix` in any case (".WAV" for ".wav"); the
// suffix alone is no such name.
bool EndsWithIgnoringCase(const std::string& name, const char* suffix);

}  // namespace cdrom

#endif
