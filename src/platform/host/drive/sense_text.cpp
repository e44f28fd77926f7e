// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/drive/sense_text.h"

#include <stdio.h>

namespace cdrom {

namespace {

// The sense keys (SPC), by number.
const char* const SenseKeys[16] = {
    "no sense",       "recovered error", "not ready",      "medium error",
    "hardware error", "illegal request", "unit attention", "data protect",
    "blank check",    "vendor specific", "copy aborted",   "aborted command",
    "equal",          "volume overflow", "miscompare",     "completed",
};

// One row of the table below. SenseText matches Code and Qualifier together, so a known code with
// an unlisted qualifier gets no text.
struct AdditionalSense {
    uint8_t Code;
    uint8_t Qualifier;
    const char* Text;
};

// The additional sense codes a CD drive gives for a read or a table of
// contents (SPC, MMC); others are told by their numbers alone.
const AdditionalSense AdditionalSenses[] = {
    {0x02, 0x00, "no seek complete"},
    {0x04, 0x00, "logical unit not ready"},
    {0x04, 0x01, "logical unit becoming ready"},
    {0x06, 0x00, "no reference position found"},
    {0x11, 0x00, "unrecovered read error"},
    {0x11, 0x05, "L-EC uncorrectable error"},
    {0x11, 0x06, "CIRC unrecovered error"},
    {0x15, 0x00, "random positioning error"},
    {0x20, 0x00, "invalid command operation code"},
    {0x21, 0x00, "logical block address out of range"},
    {0x24, 0x00, "invalid field in CDB"},
    {0x28, 0x00, "medium may have changed"},
    {0x29, 0x00, "power on or reset"},
    {0x30, 0x02, "cannot read medium, incompatible format"},
    {0x3A, 0x00, "medium not present"},
    {0x3A, 0x01, "medium not present, tray closed"},
    {0x3A, 0x02, "medium not present, tray open"},
    {0x57, 0x00, "unable to recover table of contents"},
    {0x64, 0x00, "illegal mode for this track"},
};

}  // namespace

std::string SenseText(const uint8_t* sense, size_t length) {
    // Byte 13, the qualifier, is the last one read, so 14 bytes are the least that will do.
    if (length < 14) {
        return "no sense data";
    }
    // The upper four bits of byte 2 are flags, not key. Masking them off also keeps the index
    // within the 16 entries of SenseKeys: 0x23 gives 3, "medium error".
    const uint8_t key = sense[2] & 0x0F;
    const uint8_t code = sense[12];
    const uint8_t qualifier = sense[13];
    std::string text = SenseKeys[key];
    // No pair stands in the table twice, so at most one text is added. 3/11/05 becomes "medium
    // error, L-EC uncorrectable error"; an unlisted pair leaves the key's words alone.
    for (const AdditionalSense& known : AdditionalSenses) {
        if (known.Code == code && known.Qualifier == qualifier) {
            text = text + ", " + known.Text;
        }
    }
    // The longest result, " (sense F/FF/FF)", takes 16 characters and the terminating null, so it
    // fits uncut.
    char numbers[24];
    snprintf(numbers, sizeof numbers, " (sense %X/%02X/%02X)", key, code, qualifier);
    return text + numbers;
}

}  // namespace cdrom
