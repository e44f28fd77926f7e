// SPDX-License-Identifier: GPL-3.0-or-later
// What the CD-ROM extension stand-in tells of the disc it answers for, to
// whoever listens from above (the rip record, which the start-up connects
// when a run asks for a log, a verdict or titled names): the disc opened
// or not, each device request answered or failed (a changed disc among the
// failures), the disc let go. The stand-in calls the table and knows
// nothing of who filled it; as it starts, the reports go nowhere.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_EXTENSION_EXTENSION_REPORTS_H
#define KLANGSCHAUFEL_PLATFORM_HOST_EXTENSION_EXTENSION_REPORTS_H

#include <string>

#include "platform/host/disc/disc_source.h"

namespace cdrom {

// A report is one entry here and one line where the listener is connected.
// One report for each device request, never one for each sector it reads.
struct ExtensionReports {
    // The disc named `path` was opened: `disc`, or nullptr and why not in
    // `error`. Told when the program first asks for its drive, which may be
    // well after it was opened. DiscClosed when the stand-in lets it go.
    void (*DiscOpened)(const std::string& path, DiscSource* disc, const std::string& error) =
        [](const std::string&, DiscSource*, const std::string&) {};
    void (*DiscClosed)() = [] {};

    // A device request was answered: DiscError::None, or the error, which
    // is DiscError::DiscChanged where the disc is no longer the one whose
    // table was read.
    void (*RequestAnswered)(DiscError error) = [](DiscError) {};
};

extern ExtensionReports HostExtensionReports;

}  // namespace cdrom

#endif
