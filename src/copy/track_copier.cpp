#include "copy/track_copier.h"

#include "cdrom/device_requests.h"
#include "common/digits.h"
#include "common/track_data.h"
#include "console/runtime_error.h"
#include "console/text_console.h"
#include "copy/wave_header.h"
#include "platform/platform.h"

bool TrackCutShort;

namespace {

bool ReadSectors(SectorNumber start, uint8_t count) {
    for (uint8_t attempt = 0; attempt <= ReadRetries; ++attempt) {
        if (ReadLongRaw(start, count)) {
            return true;
        }
    }
    return false;
}

// A disk that takes only part of a block is full: the track would end
// shorter than its header says, and a user would only find out on playback.
void WriteBytes(FileHandle file, const void* data, uint16_t count) {
    uint16_t written = 0;
    IoCheck(PlatformWriteFile(file, data, count, &written));
    if (written != count) {
        IoCheck(DosDiskFull);
    }
}

// The header was written for the whole track; a copy that ends early makes
// it tell what the file really holds, so the file stays a valid WAV.
void CloseShortened(FileHandle file, WaveHeader& header, uint32_t dataBytes) {
    SetWaveDataSize(header, dataBytes);
    IoCheck(PlatformSeekFile(file, 0));
    WriteBytes(file, &header, WaveHeaderSize);
    IoCheck(PlatformCloseFile(file));
}

void ReportReadError(SectorNumber start) {
    SetForeground(LightRed);
    WriteText("Lesefehler bei Sektor ");
    WriteNumber(start);
    WriteText(", Track abgebrochen!\r\n");
    SetForeground(Yellow);
    TrackCutShort = true;
}

// Reads `count` sectors from `start` and appends them to the file. False when
// the drive could not read them all: the file is then closed as far as it
// got, and the user told where the track ends.
bool CopySectors(FileHandle file, WaveHeader& header, SectorNumber start, uint8_t count,
                 uint32_t& dataBytes) {
    if (ReadSectors(start, count)) {
        uint16_t bytes = static_cast<uint16_t>(count * RawSectorSize);
        WriteBytes(file, SectorBuffer, bytes);
        dataBytes += bytes;
        return true;
    }
    // One bad sector fails the whole request, though the sectors before it
    // may read well: those are taken one at a time, up to the first that
    // does not read either.
    uint8_t good = 0;
    while (count > 1 && good < count && ReadSectors(start + good, 1)) {
        WriteBytes(file, SectorBuffer, RawSectorSize);
        dataBytes += RawSectorSize;
        ++good;
    }
    if (good == count) {
        return true;
    }
    CloseShortened(file, header, dataBytes);
    ReportReadError(start + good);
    return false;
}

}  // namespace

void CopyTrack(uint8_t track) {
    char name[] = "TRACK00.WAV";
    TwoDigitText(track, name + 5);
    FileHandle file;
    IoCheck(PlatformCreateFile(name, &file));

    const SectorNumber start = TrackStart[track];
    const int32_t length = TrackLength[track];
    WaveHeader header;
    FillWaveHeader(header, length);
    WriteBytes(file, &header, WaveHeaderSize);

    const int32_t fullBlocks = length > 0 ? length / BlockSectors : 0;
    const uint8_t remainder = length > 0 ? static_cast<uint8_t>(length % BlockSectors) : 0;
    uint32_t dataBytes = 0;
    for (int32_t block = 0; block < fullBlocks; ++block) {
        if (KeyWaiting() && ReadKeyCode() == EscapeKey) {
            CloseShortened(file, header, dataBytes);
            return;
        }
        if (!CopySectors(file, header, start + block * BlockSectors, BlockSectors, dataBytes)) {
            return;
        }
    }
    // The last, shorter block follows without a look at the keyboard.
    if (remainder > 0 &&
        !CopySectors(file, header, start + fullBlocks * BlockSectors, remainder, dataBytes)) {
        return;
    }
    IoCheck(PlatformCloseFile(file));
}
