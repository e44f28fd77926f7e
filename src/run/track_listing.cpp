// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/track_listing.h"

#include "cdrom/device_requests.h"
#include "cdrom/disc_addresses.h"
#include "cdrom/disc_sessions.h"
#include "common/track_data.h"
#include "console/text_console.h"

namespace {

// The track being listed, as its line shows it.
bool CopyPermitted;
bool DataTrack;
SectorNumber CurrentStart;
int32_t CurrentLength;

const uint8_t CopyPermittedBit = 0x2;
// Data is the 0100 pattern; the copy bit does not count, four channels and
// pre-emphasis rule it out.
const uint8_t DataMask = 0xD;
const uint8_t DataPattern = 0x4;

void WriteTrackLine(uint8_t track) {
    char time[TimeTextLength + 1];
    SetForeground(Yellow);
    WriteText("Tr");
    WriteNumber(track, 3);
    WriteText("   Start ");
    TimeText(CurrentStart, time);
    WriteText(time);
    WriteText("   L\x84nge ");
    // The time text adds the frames of the lead-in; a length has none.
    TimeText(CurrentLength - LeadInFrames, time);
    WriteText(time);
    WriteText(CopyPermitted ? "   " : " X!");
    if (DataTrack) {
        SetForeground(BlinkingLightRed);
        WriteText(" D!");
        SetForeground(Yellow);
    } else {
        WriteText("   ");
    }
    WriteText("   WAV");
    uint32_t fileBytes = static_cast<uint32_t>(CurrentLength) * RawSectorSize + WaveHeaderSize;
    WriteNumber(KByte(fileBytes), 7);
    WriteText(" KByte\r\n");
}

}  // namespace

void ListTracks() {
    // Taken once and widened: a drive may answer track numbers up to 255, and
    // an 8-bit loop would never pass 255.
    const int16_t first = FirstTrack;
    const int16_t last = LastTrack;
    for (int16_t t = first; t <= last; ++t) {
        // No disc has a track above 99, and the tables end there.
        if (t > MaxTrackNumber) {
            break;
        }
        uint8_t track = static_cast<uint8_t>(t);
        QueryTrackInfo(track);
        CurrentStart = TrackInfoStart;
        const uint8_t control = static_cast<uint8_t>(TrackControl >> 4);
        CopyPermitted = (control & CopyPermittedBit) == CopyPermittedBit;
        DataTrack = (control & DataMask) == DataPattern;
        if (t < last) {
            QueryTrackInfo(static_cast<uint8_t>(t + 1));
            // A session may end before the next track starts.
            CurrentLength = TrackEnd(CurrentStart, TrackInfoStart);
        } else {
            QueryDiscInfo();
            CurrentLength = LeadOutStart;
        }
        CurrentLength = CurrentLength - CurrentStart;
        TrackStart[track] = CurrentStart;
        TrackLength[track] = CurrentLength;
        WriteTrackLine(track);
    }
    WriteText("\r\nD! ... Datenspur    ");
    WriteText("X! ... Digital Kopieren untersagt (hehe)\r\n");
    EndLine();
}
