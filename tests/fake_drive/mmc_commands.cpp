// SPDX-License-Identifier: GPL-3.0-or-later
// The MMC commands a CD-ROM drive answers through CDROM_SEND_PACKET: READ CD
// with the drive's faults, the table of contents in the forms READ TOC gives
// it (formatted, sessions, full), and the questions cd-info asks about the
// drive itself. A command that fails comes back as the kernel passes it:
// -1 with EIO, and fixed-format sense data in the command's sense buffer.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "drive_requests.h"

namespace fakedrive {

namespace {

struct Packet {
    const uint8_t* Command = nullptr;
    uint8_t* Buffer = nullptr;
    size_t Room = 0;  // bytes the caller's buffer takes
    size_t Transferred = 0;
    std::string Request;  // what the log says of it
};

uint32_t BigEndian(const uint8_t* p, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = value << 8 | p[i];
    }
    return value;
}

void PutBigEndian(uint8_t* p, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, value >>= 8) {
        p[i] = static_cast<uint8_t>(value);
    }
}

// Hands over as much of a reply as both the command's allocation length and
// the caller's buffer take.
Sense Reply(Packet* packet, const std::vector<uint8_t>& reply, size_t allocation) {
    packet->Transferred = std::min({reply.size(), allocation, packet->Room});
    memcpy(packet->Buffer, reply.data(), packet->Transferred);
    return Sense{};
}

std::string Hex(int value) {
    char text[8];
    snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

Sense Inquiry(Packet* packet) {
    std::vector<uint8_t> reply(36, ' ');
    reply[0] = 0x05;  // CD/DVD device
    reply[1] = 0x80;  // removable medium
    reply[2] = 0x05;
    reply[3] = 0x32;
    reply[4] = 31;
    reply[5] = reply[6] = reply[7] = 0;
    memcpy(&reply[8], "KLANG   FAKE CD DRIVE   1.0 ", 28);
    return Reply(packet, reply, BigEndian(packet->Command + 3, 2));
}

// The capabilities page (2Ah) behind a mode parameter header: a drive that
// reads CD-DA accurately, multi-session discs, ISRC and MCN.
Sense ModeSense(Packet* packet) {
    const int page = packet->Command[2] & 0x3F;
    packet->Request += " page=" + Hex(page);
    if (page != 0x2A && page != 0x3F) {
        return InvalidField;
    }
    std::vector<uint8_t> reply(8 + 22, 0);
    PutBigEndian(&reply[0], static_cast<uint32_t>(reply.size() - 2), 2);
    uint8_t* capabilities = &reply[8];
    capabilities[0] = 0x2A;
    capabilities[1] = 20;
    capabilities[2] = 0x03;  // reads CD-R, CD-RW
    capabilities[4] = 0x71;  // audio play, mode 2 form 1 and 2, multi-session
    capabilities[5] = 0x73;  // CD-DA commands, accurate stream, C2 pointers, ISRC, UPC
    capabilities[6] = 0x29;  // lock, eject, tray loader
    capabilities[7] = 0x03;  // separate volume and mute per channel
    PutBigEndian(&capabilities[8], 7056, 2);   // maximum speed, kB/s (40x)
    PutBigEndian(&capabilities[10], 256, 2);   // volume levels
    PutBigEndian(&capabilities[12], 2048, 2);  // buffer, KiB
    PutBigEndian(&capabilities[14], 7056, 2);  // current speed
    return Reply(packet, reply, BigEndian(packet->Command + 7, 2));
}

void PutAddress(uint8_t* p, int32_t sector, bool msf) {
    if (msf) {
        p[0] = 0;
        PutMsf(sector, &p[1], &p[2], &p[3]);
    } else {
        PutBigEndian(p, static_cast<uint32_t>(sector), 4);
    }
}

// Format 0: the tracks from `first` on and the disc's lead-out.
Sense FormattedToc(Packet* packet, const DiscDescription& disc, bool msf, int first) {
    const int last = disc.Tracks.back().Number;
    if (first > last && first != CDROM_LEADOUT) {
        return InvalidField;
    }
    std::vector<uint8_t> reply(4, 0);
    auto put = [&](int number, uint8_t control, int32_t start) {
        uint8_t entry[8] = {0, static_cast<uint8_t>(0x10 | control), static_cast<uint8_t>(number)};
        PutAddress(&entry[4], start, msf);
        reply.insert(reply.end(), entry, entry + 8);
    };
    for (const Track& track : disc.Tracks) {
        if (track.Number >= first && first != CDROM_LEADOUT) {
            put(track.Number, track.Control, track.Start);
        }
    }
    put(CDROM_LEADOUT, disc.Tracks.back().Control, disc.LeadOut());
    PutBigEndian(&reply[0], static_cast<uint32_t>(reply.size() - 2), 2);
    reply[2] = static_cast<uint8_t>(disc.Tracks.front().Number);
    reply[3] = static_cast<uint8_t>(last);
    return Reply(packet, reply, BigEndian(packet->Command + 7, 2));
}

// Format 1: the first track of the last session.
Sense SessionInfo(Packet* packet, const DiscDescription& disc, bool msf) {
    const Track* first = nullptr;
    for (const Track& track : disc.Tracks) {
        if (track.Session == disc.Sessions() && first == nullptr) {
            first = &track;
        }
    }
    std::vector<uint8_t> reply(12, 0);
    PutBigEndian(&reply[0], 10, 2);
    reply[2] = 1;
    reply[3] = static_cast<uint8_t>(disc.Sessions());
    reply[5] = static_cast<uint8_t>(0x10 | first->Control);
    reply[6] = static_cast<uint8_t>(first->Number);
    PutAddress(&reply[8], first->Start, msf);
    return Reply(packet, reply, BigEndian(packet->Command + 7, 2));
}

using Msf = std::array<uint8_t, 3>;

Msf MsfOf(int32_t sector) {
    Msf msf;
    PutMsf(sector, &msf[0], &msf[1], &msf[2]);
    return msf;
}

// One Q entry of the lead-in as the full table of contents gives it: its
// session, ADR and control, POINT, a time, a zero byte and the time POINT
// refers to.
void PutQEntry(std::vector<uint8_t>* reply,
               int session,
               int adr,
               uint8_t control,
               int point,
               Msf time,
               uint8_t zero,
               Msf pointTime) {
    const uint8_t entry[11] = {static_cast<uint8_t>(session),
                               static_cast<uint8_t>(adr << 4 | control),
                               0,
                               static_cast<uint8_t>(point),
                               time[0],
                               time[1],
                               time[2],
                               zero,
                               pointTime[0],
                               pointTime[1],
                               pointTime[2]};
    reply->insert(reply->end(), entry, entry + 11);
}

// Format 2: the lead-in's Q entries of every session, in the order drives
// give them: A0 (first track and disc type), A1 (last track), A2 (the
// session's lead-out), its tracks, then for every session but the last B0
// (where the next session's program area begins) and, in the first, C0.
Sense FullToc(Packet* packet, const DiscDescription& disc) {
    std::vector<uint8_t> reply(4, 0);
    for (int session = 1; session <= disc.Sessions(); ++session) {
        std::vector<const Track*> tracks;
        bool extended = false;
        for (const Track& track : disc.Tracks) {
            if (track.Session == session) {
                tracks.push_back(&track);
                extended = extended || track.Mode == SectorMode::Mode2;
            }
        }
        const Track& first = *tracks.front();
        const Track& last = *tracks.back();
        // A0's PSEC is the disc type: 00h CD-DA or CD-ROM, 20h CD-ROM XA.
        PutQEntry(
            &reply, session, 1, first.Control, 0xA0, {}, 0,
            {static_cast<uint8_t>(first.Number), static_cast<uint8_t>(extended ? 0x20 : 0), 0});
        PutQEntry(&reply, session, 1, last.Control, 0xA1, {}, 0,
                  {static_cast<uint8_t>(last.Number), 0, 0});
        PutQEntry(&reply, session, 1, last.Control, 0xA2, {}, 0, MsfOf(disc.LeadOuts[session - 1]));
        for (const Track* track : tracks) {
            PutQEntry(&reply, session, 1, track->Control, track->Number, {}, 0,
                      MsfOf(track->Start));
        }
        if (session < disc.Sessions()) {
            // The next session's program area begins with its first track's
            // pregap; the outermost lead-out may begin as late as 79:59:74.
            const Track& next =
                *std::find_if(disc.Tracks.begin(), disc.Tracks.end(),
                              [&](const Track& track) { return track.Session == session + 1; });
            PutQEntry(&reply, session, 5, 0, 0xB0, MsfOf(next.Start - LeadInFrames),
                      session == 1 ? 2 : 1, {79, 59, 74});
            if (session == 1) {
                // Recording power and where the disc's first lead-in begins.
                PutQEntry(&reply, session, 5, 0, 0xC0, {}, 0, {95, 0, 0});
            }
        }
    }
    PutBigEndian(&reply[0], static_cast<uint32_t>(reply.size() - 2), 2);
    reply[2] = 1;
    reply[3] = static_cast<uint8_t>(disc.Sessions());
    return Reply(packet, reply, BigEndian(packet->Command + 7, 2));
}

Sense ReadToc(Packet* packet, Drive& drive) {
    const uint8_t* command = packet->Command;
    const bool msf = (command[1] & 0x02) != 0;
    int format = command[2] & 0x0F;
    // Older hosts put the format into the control byte's vendor bits.
    if (format == 0 && (command[9] & 0xC0) != 0) {
        format = command[9] >> 6;
    }
    packet->Request += " format=" + std::to_string(format) + " msf=" + std::to_string(msf) +
                       " track=" + std::to_string(command[6]);
    const Sense ready = drive.MediumReady();
    if (!ready.Good()) {
        return ready;
    }
    const DiscDescription* disc = drive.Disc();
    switch (format) {
        case 0:
            return FormattedToc(packet, *disc, msf, command[6]);
        case 1:
            return SessionInfo(packet, *disc, msf);
        case 2:
            return FullToc(packet, *disc);
        case 5: {
            // The packs behind a header of their length; without CD-TEXT,
            // the header alone.
            std::vector<uint8_t> reply(4, 0);
            reply.insert(reply.end(), disc->CdText.begin(), disc->CdText.end());
            PutBigEndian(&reply[0], static_cast<uint32_t>(reply.size() - 2), 2);
            return Reply(packet, reply, BigEndian(command + 7, 2));
        }
        default:
            return InvalidField;
    }
}

// Current position (1), catalogue number (2) or a track's ISRC (3): the
// drive is not playing, and the disc has neither number.
Sense ReadSubChannel(Packet* packet, Drive& drive) {
    const uint8_t* command = packet->Command;
    const int format = command[3];
    packet->Request += " format=" + std::to_string(format) + " track=" + std::to_string(command[6]);
    const Sense ready = drive.MediumReady();
    if (!ready.Good()) {
        return ready;
    }
    if ((command[2] & 0x40) == 0) {
        return Reply(packet, {0, 0x15, 0, 0}, BigEndian(command + 7, 2));
    }
    if (format < 1 || format > 3) {
        return InvalidField;
    }
    std::vector<uint8_t> reply(format == 1 ? 16 : 24, 0);
    reply[1] = 0x15;  // no audio status
    PutBigEndian(&reply[2], static_cast<uint32_t>(reply.size() - 4), 2);
    reply[4] = static_cast<uint8_t>(format);
    if (format == 3) {
        reply[5] = 0x10;
        reply[6] = command[6];
    }
    return Reply(packet, reply, BigEndian(command + 7, 2));
}

// Polled media events: none waiting, a disc present or not.
Sense EventStatus(Packet* packet, const Drive& drive) {
    const uint8_t* command = packet->Command;
    if ((command[1] & 0x01) == 0) {
        return InvalidField;  // only polling, as most drives
    }
    std::vector<uint8_t> reply(8, 0);
    PutBigEndian(&reply[0], 6, 2);
    reply[2] = 0x04;  // media class
    reply[3] = 0x10;  // the classes the drive knows: media
    reply[5] =
        static_cast<uint8_t>((drive.Disc() != nullptr ? 0x02 : 0) | (drive.TrayOpen() ? 0x01 : 0));
    return Reply(packet, reply, BigEndian(command + 7, 2));
}

Sense ReadCapacity(Packet* packet, Drive& drive) {
    const Sense ready = drive.MediumReady();
    if (!ready.Good()) {
        return ready;
    }
    const DiscDescription* disc = drive.Disc();
    std::vector<uint8_t> reply(8, 0);
    PutBigEndian(&reply[0], static_cast<uint32_t>(disc->LeadOut() - 1), 4);
    PutBigEndian(&reply[4], UserDataSize, 4);
    return Reply(packet, reply, 8);
}

// Whether READ CD's expected sector type admits a sector of this mode.
bool TypeFits(int expected, SectorMode mode) {
    switch (expected) {
        case 0:
            return true;
        case 1:
            return mode == SectorMode::Audio;
        case 2:
            return mode == SectorMode::Mode1;
        case 4:
            return mode == SectorMode::Mode2;
        default:
            return false;
    }
}

// The fields of one sector READ CD's byte 9 asks for, from its raw bytes;
// the number of bytes they take.
size_t PutFields(SectorMode mode, uint8_t fields, const uint8_t* raw, uint8_t* out, size_t room) {
    struct Field {
        int From;
        int To;
        bool Wanted;
    };
    const int headers = fields >> 5 & 3;
    const bool two = mode == SectorMode::Mode2;
    const Field parts[] = {
        {0, 12, (fields & 0x80) != 0},
        {12, 16, (headers & 1) != 0},
        {16, 24, two && (headers & 2) != 0},
        {two ? 24 : 16, two ? 24 + UserDataSize : 16 + UserDataSize, (fields & 0x10) != 0},
        {two ? 24 + UserDataSize : 16 + UserDataSize, RawSectorSize, (fields & 0x08) != 0},
    };
    // An audio sector has no fields: user data is all of it.
    if (mode == SectorMode::Audio) {
        const size_t size = (fields & 0x10) != 0 ? RawSectorSize : 0;
        if (size <= room) {
            memcpy(out, raw, size);
        }
        return size;
    }
    size_t size = 0;
    for (const Field& part : parts) {
        if (part.Wanted) {
            if (size + static_cast<size_t>(part.To - part.From) <= room) {
                memcpy(out + size, raw + part.From, static_cast<size_t>(part.To - part.From));
            }
            size += static_cast<size_t>(part.To - part.From);
        }
    }
    return size;
}

Sense ReadCd(Packet* packet, Drive& drive) {
    const uint8_t* command = packet->Command;
    const int expected = command[1] >> 2 & 7;
    const int32_t start = static_cast<int32_t>(BigEndian(command + 2, 4));
    const uint32_t count = BigEndian(command + 6, 3);
    const uint8_t fields = command[9];
    packet->Request += " lba=" + std::to_string(start) + " count=" + std::to_string(count) +
                       " type=" + std::to_string(expected) + " fields=" + Hex(fields);
    const Sense ready = drive.MediumReady();
    if (!ready.Good()) {
        return ready;
    }
    const DiscDescription* disc = drive.Disc();
    // A drive that takes fewer blocks a request refuses more outright.
    if ((drive.MaxBlocks() != 0 && count > drive.MaxBlocks()) || (fields & 0x06) != 0 ||
        (command[10] & 7) != 0 || expected > 5) {
        return InvalidField;
    }
    Sense sense;
    uint8_t raw[RawSectorSize];
    for (uint32_t i = 0; i < count && sense.Good(); ++i) {
        const int32_t sector = start + static_cast<int32_t>(i);
        const Track* track = TrackAt(*disc, sector);
        if (track != nullptr && !TypeFits(expected, track->Mode)) {
            sense = IllegalMode;
            sense.Sector = sector;
            break;
        }
        sense = drive.FetchSector(sector, raw);
        if (sense.Good()) {
            const size_t room = packet->Room - packet->Transferred;
            const size_t size =
                PutFields(track->Mode, fields, raw, packet->Buffer + packet->Transferred, room);
            if (size > room) {
                // The host's buffer is smaller than what it asked for.
                sense = InvalidField;
                break;
            }
            packet->Transferred += size;
        }
    }
    drive.CountRead();
    return sense;
}

// The log names a command and gives its operation code: "READ_CD op=0xBE".
void Name(Packet* packet, const char* name) {
    packet->Request = std::string(name) + " op=" + Hex(packet->Command[0]);
}

Sense Carry(Packet* packet, Drive& drive) {
    switch (packet->Command[0]) {
        case 0x00:
            Name(packet, "TEST_UNIT_READY");
            return drive.MediumReady();
        case 0x12:
            Name(packet, "INQUIRY");
            return Inquiry(packet);
        case 0x25:
            Name(packet, "READ_CAPACITY");
            return ReadCapacity(packet, drive);
        case 0x42:
            Name(packet, "READ_SUBCHANNEL");
            return ReadSubChannel(packet, drive);
        case 0x43:
            Name(packet, "READ_TOC");
            return ReadToc(packet, drive);
        case 0x4A:
            Name(packet, "GET_EVENT_STATUS");
            return EventStatus(packet, drive);
        case 0x5A:
            Name(packet, "MODE_SENSE_10");
            return ModeSense(packet);
        case 0xBE:
            Name(packet, "READ_CD");
            return ReadCd(packet, drive);
        default:
            // One the drive does not know: "MMC op=0x46".
            Name(packet, "MMC");
            return InvalidCommand;
    }
}

// Fixed-format sense data, 18 bytes, with the failing sector in the
// information field when there is one.
void PutSense(const Sense& sense, uint8_t* out) {
    memset(out, 0, 18);
    out[0] = static_cast<uint8_t>(sense.Sector >= 0 ? 0xF0 : 0x70);
    out[2] = sense.Key;
    if (sense.Sector >= 0) {
        PutBigEndian(&out[3], static_cast<uint32_t>(sense.Sector), 4);
    }
    out[7] = 10;
    out[12] = sense.Asc;
    out[13] = sense.Ascq;
}

}  // namespace

int AnswerPacket(Drive& drive, cdrom_generic_command* command) {
    if (drive.Gone()) {
        drive.Log("CDROM_SEND_PACKET", ErrorName(ENODEV));
        errno = ENODEV;
        return -1;
    }
    Packet packet;
    packet.Command = command->cmd;
    packet.Buffer = command->buffer;
    packet.Room = command->data_direction == CGC_DATA_READ ? command->buflen : 0;
    const Sense sense = Carry(&packet, drive);
    drive.Log(packet.Request, sense.Good() ? "ok" : sense.Text());
    // As the kernel's SCSI layer passes a command back: the residue in buflen,
    // the sense data, and EIO for any command that did not end well.
    command->buflen = static_cast<unsigned int>(packet.Room - packet.Transferred);
    if (command->sense != nullptr) {
        PutSense(sense, reinterpret_cast<uint8_t*>(command->sense));
    }
    if (!sense.Good()) {
        command->stat = -EIO;
        errno = EIO;
        return -1;
    }
    command->stat = 0;
    return 0;
}

}  // namespace fakedrive
