// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/record/disc_ids.h"

#include <stdio.h>

#include <discid/discid.h>

#include "common/disc_units.h"
#include "common/track_data.h"

namespace {

using cdrom::TableOfContents;
using cdrom::TrackEntry;

uint32_t DigitSum(int32_t n) {
    uint32_t sum = 0;
    for (; n > 0; n /= 10) {
        sum += static_cast<uint32_t>(n % 10);
    }
    return sum;
}

int32_t Seconds(int32_t sector) {
    return (sector + LeadInFrames) / FramesPerSecond;
}

}  // namespace

bool IsData(const TrackEntry& track) {
    return (track.Control & cdrom::ControlData) != 0;
}

AccurateRipDisc AccurateRipDiscOf(const TableOfContents& contents) {
    AccurateRipDisc disc;
    uint32_t place = 0;
    for (const TrackEntry& track : contents.Tracks) {
        if (IsData(track)) {
            continue;
        }
        ++place;
        const uint32_t start = static_cast<uint32_t>(track.Start);
        disc.Id1 += start;
        disc.Id2 += (start > 0 ? start : 1) * place;
    }
    const uint32_t leadOut = static_cast<uint32_t>(contents.LeadOut);
    disc.AudioTracks = static_cast<uint8_t>(place);
    disc.Id1 += leadOut;
    disc.Id2 += (leadOut > 0 ? leadOut : 1) * (place + 1);
    disc.Freedb = FreedbId(contents);
    return disc;
}

std::string DbarFileName(const AccurateRipDisc& disc) {
    char name[64];
    snprintf(name, sizeof name, "dBAR-%03u-%08x-%08x-%08x.bin", disc.AudioTracks, disc.Id1,
             disc.Id2, disc.Freedb);
    return name;
}

std::string DbarPath(const AccurateRipDisc& disc) {
    char folders[8];
    snprintf(folders, sizeof folders, "%x/%x/%x/", disc.Id1 & 0xF, disc.Id1 >> 4 & 0xF,
             disc.Id1 >> 8 & 0xF);
    return folders + DbarFileName(disc);
}

uint32_t FreedbId(const TableOfContents& contents) {
    if (contents.Tracks.empty()) {
        return 0;
    }
    uint32_t digits = 0;
    for (const TrackEntry& track : contents.Tracks) {
        digits += DigitSum(Seconds(track.Start));
    }
    const uint32_t playing =
        static_cast<uint32_t>(Seconds(contents.LeadOut) - Seconds(contents.Tracks.front().Start));
    return (digits % 255) << 24 | playing << 8 | static_cast<uint32_t>(contents.Tracks.size());
}

std::string MusicBrainzId(const TableOfContents& contents) {
    size_t tracks = contents.Tracks.size();
    int32_t leadOut = contents.LeadOut;
    size_t audioEnd = tracks;
    while (audioEnd > 0 && IsData(contents.Tracks[audioEnd - 1])) {
        --audioEnd;
    }
    // Data too close behind the audio for a session between them is the
    // single session's own: it stays, with the disc's lead-out.
    if (audioEnd > 0 && audioEnd < tracks &&
        contents.Tracks[audioEnd].Start - SessionGapSectors > contents.Tracks[audioEnd - 1].Start) {
        leadOut = contents.Tracks[audioEnd].Start - SessionGapSectors;
        tracks = audioEnd;
    }
    int offsets[MaxTrackNumber + 1] = {};
    offsets[0] = leadOut + LeadInFrames;
    for (size_t i = 0; i < tracks && contents.FirstTrack + i <= MaxTrackNumber; ++i) {
        offsets[contents.FirstTrack + i] = contents.Tracks[i].Start + LeadInFrames;
    }
    std::string id;
    DiscId* disc = discid_new();
    if (disc != nullptr &&
        discid_put(disc, contents.FirstTrack, static_cast<int>(contents.FirstTrack + tracks - 1),
                   offsets)) {
        id = discid_get_id(disc);
    }
    if (disc != nullptr) {
        discid_free(disc);
    }
    return id;
}
