// SPDX-License-Identifier: GPL-3.0-or-later
// The CD-ROM extension stand-in: what interrupt 2Fh answers for AH = 15h.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_EXTENSION_EXTENSION_STAND_IN_H
#define KLANGSCHAUFEL_PLATFORM_HOST_EXTENSION_EXTENSION_STAND_IN_H

#include <string>

#include "platform/host/disc/disc_source.h"
#include "platform/platform.h"

namespace cdrom {

// The drive letter the disc appears as: D:.
constexpr uint16_t DriveNumber = 3;

// Answers 1500h (drive letters), 150Ch (version) and 1510h (device request);
// any other call leaves the registers as they were, as if no one answered.
// The disc is opened at the first 1500h call: the one ChooseDisc named, else
// the one SCHAUFEL_CDROM names, else /dev/cdrom.
void AnswerExtensionCall(RegisterRecord* registers);

// The disc named on the command line, before SCHAUFEL_CDROM.
void ChooseDisc(const std::string& path);

// Opens now the disc that the first 1500h call opens, so that the files it
// is read from are known before the run writes anything. Its path goes to
// `path`; nullptr when it did not open (said on standard error then). It is
// reported opened (extension_reports.h) at that first call all the same.
DiscSource* OpenChosenDisc(std::string* path);

// True when a disc was asked for and nothing could be read from it: it did
// not open, or it never answered a request (no disc in the drive).
bool DiscRefused();

// Forgets the disc, so that the next 1500h call opens it afresh.
void CloseExtensionDisc();

}  // namespace cdrom

#endif
