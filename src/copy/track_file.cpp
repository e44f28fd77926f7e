// SPDX-License-Identifier: GPL-3.0-or-later
#include "copy/track_file.h"

#include "common/track_name.h"
#include "console/runtime_error.h"
#include "copy/wave_header.h"
#include "platform/platform.h"

namespace {

FileHandle TrackHandle;
WaveHeader TrackHeader;

// A disk that takes only part of the bytes is full: error 101, as DOS has
// no error of its own for it.
uint16_t WriteTrackBytes(const void* data, uint16_t count) {
    uint16_t written = 0;
    uint16_t error = PlatformWriteFile(TrackHandle, data, count, &written);
    return error == 0 && written != count ? DosDiskFull : error;
}

// The header follows what the file holds, not what the copier sent: after a
// full disk only the disk knows how much it took, and on Linux that shows
// only once the gathered writes went out. Cut to whole samples. The header
// is written wherever the length could be had, the file closed in any case;
// the first failure is returned.
uint16_t RewriteHeaderAndClose() {
    uint32_t length = 0;
    uint16_t error = PlatformFileEnd(TrackHandle, &length);
    uint32_t dataBytes =
        length > WaveHeaderSize ? (length - WaveHeaderSize) / BytesPerSample * BytesPerSample : 0;
    SetWaveDataSize(TrackHeader, dataBytes);
    uint16_t step = PlatformSeekFile(TrackHandle, 0);
    if (step == 0) {
        step = WriteTrackBytes(&TrackHeader, WaveHeaderSize);
    }
    error = error != 0 ? error : step;
    step = PlatformCloseFile(TrackHandle);
    return error != 0 ? error : step;
}

// The program's early ends (a break, a failed file operation): the end is
// already decided, so whatever the rewrite meets goes unreported. A full
// disk still has room for it, since the header is already on the disk.
void LeaveTrackFileValid() {
    RewriteHeaderAndClose();
}

}  // namespace

void CreateTrackFile(uint8_t track, int32_t sectors) {
    const TrackName name = TrackNameOf(track);
    IoCheck(PlatformCreateFile(name.Text, &TrackHandle));
    PlatformSetExitHook(LeaveTrackFileValid);
    FillWaveHeader(TrackHeader, sectors);
    AppendToTrackFile(&TrackHeader, WaveHeaderSize);
}

void AppendToTrackFile(const void* data, uint16_t count) {
    IoCheck(WriteTrackBytes(data, count));
}

void CloseTrackFile() {
    // The hook stays while the file closes: an end that strikes in there
    // (DOS's ^C at one of these calls) still leaves the header right.
    const uint16_t error = RewriteHeaderAndClose();
    PlatformSetExitHook(nullptr);
    IoCheck(error);
}
