// SPDX-License-Identifier: GPL-3.0-or-later
// The multiplex interrupt on Linux: there is no DOS to raise it in, so the
// call goes straight to the services we provide ourselves. Only the CD-ROM
// extension (AH = 15h) lives here; any other call finds no one and comes
// back unchanged, as on a DOS machine without that service.
#include "platform/platform.h"

#include "platform/host/extension/extension_stand_in.h"

void PlatformMultiplex(RegisterRecord* registers) {
    if (registers->AX >> 8 == 0x15) {
        cdrom::AnswerExtensionCall(registers);
    }
}
