// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer's entry for the cdtext target (disc_inputs.h).
#include <stddef.h>
#include <stdint.h>

#include "disc_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CdText(data, size);
    return 0;
}
