// SPDX-License-Identifier: GPL-3.0-or-later
// A CUE sheet's or .toc file's text, whatever encoding and line ends it was saved with.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_DISC_SHEET_TEXT_H
#define KLANGSCHAUFEL_PLATFORM_HOST_DISC_SHEET_TEXT_H

#include <string>

namespace cdrom {

// The sheet at `path` as UTF-8: a byte order mark of UTF-8 is dropped, UTF-16
// (with a mark, or plainly recognisable without one) is decoded. False with
// `reason` for what is no sheet: not a plain file, larger than 1 MiB, empty,
// or in an encoding that is not read.
bool ReadSheetText(const std::string& path, std::string* text, std::string* reason);

// A word or text of a sheet as a message on standard error shows it: a
// character the terminal would act on, or a byte that is no UTF-8, by its
// value (\x1B), and one too long for a line cut in its middle, so that its
// start and its end still tell which it is.
std::string SheetExcerpt(const std::string& text);

}  // namespace cdrom

#endif
