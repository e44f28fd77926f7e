#include <stdlib.h>

#include "platform/host/console/host_console.h"
#include "platform/host/files/file_calls.h"
#include "platform/platform.h"

void PlatformExit(uint8_t code) {
    // DOS closes the files a program leaves open; what was written must be
    // on disk, whatever is still gathered.
    FlushOpenFilesAtExit();
    RestoreTerminalModes();
    exit(code);
}

uint16_t PlatformCodeSegment() {
    // No segments here; any fixed value names the program in the report.
    return 0;
}
