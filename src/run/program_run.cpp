#include "run/program_run.h"

#include "platform/platform.h"

void Main() {
    PlatformExit(0);
}
