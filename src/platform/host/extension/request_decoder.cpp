// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/extension/request_decoder.h"

#include <algorithm>

#include "platform/host/extension/far_address.h"

namespace cdrom {

namespace {

// Request header fields, byte offsets.
constexpr int Command = 2;
constexpr int Status = 3;
constexpr int AddressingMode = 13;  // READ LONG
constexpr int TransferAddress = 14;
constexpr int TransferCount = 18;  // IOCTL: bytes; READ LONG: sectors
constexpr int StartSector = 20;    // READ LONG
constexpr int ReadMode = 24;       // READ LONG

constexpr uint8_t IoctlInputCommand = 3;
constexpr uint8_t ReadLongCommand = 128;

constexpr uint8_t MediaChanged = 9;
constexpr uint8_t DiscInfo = 10;
constexpr uint8_t TrackInfo = 11;

constexpr uint8_t MediaNotChanged = 1;

uint16_t Word(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint8_t* TransferArea(const uint8_t* request) {
    FarAddress address{Word(request + TransferAddress), Word(request + TransferAddress + 2)};
    return static_cast<uint8_t*>(ResolveFarAddress(address));
}

// Red Book address of an HSG sector: frame, second, minute, 0. This file
// works minutes, seconds and frames out itself (here and for a READ LONG's
// Red Book start), not through the disc readers' msf.h: it is the check of
// the program's own arithmetic, and a slip shared by both would pass unseen.
void PutRedBook(uint8_t* p, int32_t sector) {
    const int32_t frames = sector + LeadInFrames;
    p[0] = static_cast<uint8_t>(frames % 75);
    p[1] = static_cast<uint8_t>(frames / 75 % 60);
    p[2] = static_cast<uint8_t>(frames / 4500);
    p[3] = 0;
}

DiscError IoctlInput(DiscSource& disc, const uint8_t* request) {
    uint8_t* control = TransferArea(request);
    const uint16_t length = Word(request + TransferCount);
    if (control == nullptr || length < 1) {
        return DiscError::GeneralFailure;
    }
    const uint8_t code = control[0];
    const uint16_t needed = code == MediaChanged ? 2 : 7;
    if (code != MediaChanged && code != DiscInfo && code != TrackInfo) {
        return DiscError::UnknownCommand;
    }
    // Never write past the area the request gave.
    if (length < needed) {
        return DiscError::GeneralFailure;
    }

    // Only the program's own question whether the disc was changed asks the
    // drive so; a changed disc's table is read before the answer. The table
    // questions are answered from the table that question left.
    const TableOfContents* toc;
    const DiscError error = disc.Contents(code == MediaChanged, &toc);
    if (error != DiscError::None) {
        return error;
    }
    const TableOfContents& contents = *toc;
    switch (code) {
        case MediaChanged:
            // The table of a changed disc was read above, so nothing stale
            // is answered from here on.
            control[1] = MediaNotChanged;
            break;
        case DiscInfo:
            control[1] = contents.FirstTrack;
            control[2] = contents.LastTrack();
            PutRedBook(control + 3, contents.LeadOut);
            break;
        case TrackInfo: {
            const uint8_t track = control[1];
            if (track < contents.FirstTrack || track > contents.LastTrack()) {
                return DiscError::SectorNotFound;
            }
            const TrackEntry& entry = contents.Tracks[track - contents.FirstTrack];
            PutRedBook(control + 2, entry.Start);
            control[6] = entry.Control;
            break;
        }
    }
    return DiscError::None;
}

DiscError ReadLong(DiscSource& disc, const uint8_t* request) {
    uint8_t* buffer = TransferArea(request);
    const uint16_t count = Word(request + TransferCount);
    const uint8_t* at = request + StartSector;
    int32_t start;
    switch (request[AddressingMode]) {
        case 0:  // HSG
            start = static_cast<int32_t>(at[0] | at[1] << 8 | at[2] << 16 |
                                         static_cast<uint32_t>(at[3]) << 24);
            break;
        case 1:  // Red Book: frame, second, minute, 0
            start = at[2] * 4500 + at[1] * 75 + at[0] - LeadInFrames;
            break;
        default:
            return DiscError::GeneralFailure;
    }
    const uint8_t mode = request[ReadMode];
    if (buffer == nullptr || mode > 1) {
        return DiscError::GeneralFailure;
    }

    // The table the program's last question read: a read of 16 sectors
    // does not ask the drive anything else.
    const TableOfContents* toc;
    const DiscError error = disc.Contents(false, &toc);
    if (error != DiscError::None) {
        return error;
    }
    const TableOfContents& contents = *toc;
    if (count == 0) {
        return DiscError::None;
    }
    if (start < 0 || start >= contents.LeadOut) {
        return DiscError::SectorNotFound;
    }
    // Deliver what lies before the lead-out, then fail: the caller gets the
    // good sectors and a status that says the read fell short.
    const uint32_t inside =
        std::min<uint32_t>(count, static_cast<uint32_t>(contents.LeadOut - start));
    const DiscError read =
        mode == 1 ? disc.ReadRaw(start, inside, buffer) : disc.ReadCooked(start, inside, buffer);
    if (read != DiscError::None) {
        return read;
    }
    return inside < count ? DiscError::SectorNotFound : DiscError::None;
}

}  // namespace

DiscError CarryOutRequest(DiscSource& disc, uint8_t* request) {
    DiscError error;
    switch (request[Command]) {
        case IoctlInputCommand:
            error = IoctlInput(disc, request);
            break;
        case ReadLongCommand:
            error = ReadLong(disc, request);
            break;
        default:
            error = DiscError::UnknownCommand;
            break;
    }
    const uint16_t status = error == DiscError::None
                                ? StatusDone
                                : static_cast<uint16_t>(StatusError | static_cast<uint8_t>(error));
    request[Status] = static_cast<uint8_t>(status);
    request[Status + 1] = static_cast<uint8_t>(status >> 8);
    return error;
}

}  // namespace cdrom
