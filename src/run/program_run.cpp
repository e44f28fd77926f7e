// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/program_run.h"

#include "cdrom/device_requests.h"
#include "cdrom/extension_services.h"
#include "common/track_data.h"
#include "console/text_console.h"
#include "copy/track_copier.h"
#include "platform/platform.h"
#include "run/track_listing.h"
#include "run/track_selection.h"

namespace {

void ReportNoDrive() {
    WriteText(">>> Ey, kein CDROM-Laufwerk oder kein Treiber!");
    EndLine();
    WriteText("(..irgendwie hast du deinen Compi nich ganz im Griff..)");
    EndLine();
    EndLine();
}

void WriteDriveLine() {
    SetForeground(Yellow);
    WriteText("\r\nLaufwerk ");
    WriteChar(static_cast<char>('A' + DriveNumber));
    WriteText(" - MSCDEX");
    WriteText(VersionText);
}

void ReportNoDisc() {
    SetForeground(LightRed);
    WriteText("\r\n");
    EndLine();
    WriteText("Ja, so ein Schmarrn! Da iss ja gar keine CD nich im Laufwerk!");
    EndLine();
    SetForeground(LightGrey);
    WriteText("\r\n");
    EndLine();
}

void WriteRange() {
    WriteText(" - Track");
    WriteNumber(FirstTrack, 2);
    WriteText(" ... Track ");
    WriteNumber(LastTrack, 2);
    WriteText("\r\n");
    EndLine();
}

// "0" means the disc's own tracks, whatever number the first one has.
void SelectAllTracks() {
    RequestCount = static_cast<uint8_t>(LastTrack - FirstTrack + 1);
    for (uint8_t i = 1; i <= MaxTrackNumber; ++i) {
        TrackList[i] = static_cast<uint8_t>(FirstTrack + i - 1);
    }
}

void WriteProgressLine(uint8_t track) {
    SetForeground(Yellow);
    WriteText("Lese Track");
    WriteNumber(track, 3);
    WriteText("   Start");
    WriteNumber(TrackStart[track], 7);
    WriteText("   L\x84nge ");
    WriteNumber(TrackLength[track], 6);
    WriteText("   WAV-File");
    // The header is not counted here; the track table counts it.
    uint32_t sampleBytes = static_cast<uint32_t>(TrackLength[track]) * RawSectorSize;
    WriteNumber(KByte(sampleBytes), 7);
    WriteText(" KByte\r\n");
}

void CopyRequestedTracks() {
    // A wrapped count (a disc whose first track lies above its last) must
    // still stop at the end of TrackList.
    uint8_t slots = RequestCount < MaxTrackNumber ? RequestCount : MaxTrackNumber;
    for (uint8_t i = 1; i <= slots; ++i) {
        uint8_t track = TrackList[i];
        // Numbers off the disc, 0 among them, leave no trace; nor do
        // numbers beyond the tables a drive might answer.
        if (track > LastTrack || track < FirstTrack || track > MaxTrackNumber) {
            continue;
        }
        WriteProgressLine(track);
        CopyTrack(track);
    }
    WriteText("\r\nDone!\r\n");
}

}  // namespace

void Main() {
    StartConsole();
    ParseTrackSelection();
    if (RequestCount == 0) {
        PlatformExit(0);
    }
    DetectExtension();
    if (NoDrive) {
        ReportNoDrive();
        PlatformExit(0);
    }
    WriteDriveLine();
    QueryMediaChanged();
    QueryDiscInfo();
    if (LastTrack == 0) {
        ReportNoDisc();
        PlatformExit(0);
    }
    WriteRange();
    ListTracks();
    if (RequestCount == AllTracks) {
        SelectAllTracks();
    }
    CopyRequestedTracks();
    // A track cut short by read errors is no clean run, though the others
    // were copied.
    PlatformExit(TrackCutShort ? TrackCutExitCode : 0);
}
