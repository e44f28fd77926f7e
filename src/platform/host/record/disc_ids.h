// SPDX-License-Identifier: GPL-3.0-or-later
// The names databases know a disc by, from its table of contents alone:
// AccurateRip's (and the name of its file there), freedb's, MusicBrainz's.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_RECORD_DISC_IDS_H
#define KLANGSCHAUFEL_PLATFORM_HOST_RECORD_DISC_IDS_H

#include <stdint.h>

#include <string>

#include "platform/host/disc/disc_source.h"

// What a submission to AccurateRip is filed under: the number of audio
// tracks, two sums over their start sectors and the lead-out, and the
// freedb ID.
struct AccurateRipDisc {
    uint8_t AudioTracks = 0;
    uint32_t Id1 = 0;
    uint32_t Id2 = 0;
    uint32_t Freedb = 0;

    bool operator==(const AccurateRipDisc& other) const {
        return AudioTracks == other.AudioTracks && Id1 == other.Id1 && Id2 == other.Id2 &&
               Freedb == other.Freedb;
    }
};

// Data tracks count in neither sum, but the lead-out is the disc's own, on
// an Enhanced CD the one after its data session: so dBpoweramp and EAC
// compute it, and so the database files such discs.
AccurateRipDisc AccurateRipDiscOf(const cdrom::TableOfContents& contents);

// dBAR-NNN-xxxxxxxx-xxxxxxxx-xxxxxxxx.bin, as the database names the file of
// submissions for the disc.
std::string DbarFileName(const AccurateRipDisc& disc);

// x/y/z/dBAR-....bin: where the database keeps that file, x, y and z being
// the first ID's last, last but one and last but two hexadecimal digits.
std::string DbarPath(const AccurateRipDisc& disc);

// freedb's (CDDB's) ID over every track and the disc's lead-out, as EAC and
// cd-discid print it.
uint32_t FreedbId(const cdrom::TableOfContents& contents);

// The MusicBrainz disc ID, from libdiscid given the audio session: trailing
// data tracks are left out, and the audio then ends 11,400 sectors before
// the first of them, as libdiscid itself takes it from a drive (unless that
// leaves no room for a session: then they stay). Empty when libdiscid
// refuses the table.
std::string MusicBrainzId(const cdrom::TableOfContents& contents);

// Whether the track is a data track, by its control bits.
bool IsData(const cdrom::TrackEntry& track);

#endif
