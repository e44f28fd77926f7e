// A CUE sheet as a file: its text, whatever encoding and line ends it was
// saved with, and the files it names, found the way rippers wrote them.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_CDROM_SHEET_FILE_H
#define KLANGSCHAUFEL_PLATFORM_HOST_CDROM_SHEET_FILE_H

#include <string>

namespace cdrom {

// The sheet at `path` as UTF-8: a byte order mark of UTF-8 is dropped, UTF-16
// (with a mark, or plainly recognisable without one) is decoded. False with
// `reason` for what is no sheet: not a plain file, larger than 1 MiB, empty,
// or in an encoding that is not read.
bool ReadSheetText(const std::string& path, std::string* text, std::string* reason);

// The folder of the sheet at `path`, from which the names it writes are
// found: "." for a bare file name.
std::string FolderOf(const std::string& path);

// The file that `name`, written in a sheet in folder `folder`, stands for:
// the name as given; then with `\` read as `/`; then matched without regard
// to case; then the bare file name beside the sheet. When none exists, the
// name as given, so that the failure to open it names what the sheet says.
std::string FindNamedFile(const std::string& folder, const std::string& name);

}  // namespace cdrom

#endif
