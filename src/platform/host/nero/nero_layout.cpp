// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/nero/nero_layout.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "common/track_data.h"
#include "platform/host/disc/disc_source.h"
#include "platform/host/disc/msf.h"

namespace cdrom {

namespace {

// The list of chunks holds a few hundred bytes for an audio CD and some
// kilobytes with CD-TEXT; 256 KiB is far beyond any real one.
constexpr uint64_t MostChunkBytes = 256 << 10;
// The two seconds a track written track at once has before it.
constexpr int64_t TrackPregap = 2 * FramesPerSecond;
constexpr int LeadOutTrack = MaxTrackNumber + 1;  // 0xAA in a cue entry

uint64_t BigEndian(const uint8_t* p, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = value << 8 | p[i];
    }
    return value;
}

// Two BCD digits, or -1.
int Bcd(uint8_t value) {
    if ((value >> 4) > 9 || (value & 0x0F) > 9) {
        return -1;
    }
    return (value >> 4) * 10 + (value & 0x0F);
}

std::string Name(const uint8_t* id) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        if (id[i] < 0x20 || id[i] > 0x7E) {
            char hex[16];
            snprintf(hex, sizeof hex, "%02X%02X%02X%02X", id[0], id[1], id[2], id[3]);
            return hex;
        }
        name += static_cast<char>(id[i]);
    }
    return name;
}

std::string Damaged(const std::string& what) {
    return "damaged Nero image (" + what + ")";
}

// How the image keeps a track's sectors, by the mode number its track lists
// give; the same numbers in both kinds of list.
struct ModeEntry {
    uint32_t Code;
    TrackMode Mode;
    uint32_t Stride;
};
constexpr ModeEntry Modes[] = {
    {0x00, TrackMode::Mode1Cooked, CookedSectorSize},
    {0x02, TrackMode::Mode2Cooked, CookedSectorSize},
    {0x03, TrackMode::Mode2Formless, FormlessSectorSize},
    {0x05, TrackMode::Mode1Raw, RawSectorSize},
    {0x06, TrackMode::Mode2Raw, RawSectorSize},
    {0x07, TrackMode::Audio, RawSectorSize},
    {0x0F, TrackMode::Mode1Raw, SubcodedSectorSize},
    {0x10, TrackMode::Cdg, SubcodedSectorSize},  // audio with its subcode behind it
    {0x11, TrackMode::Mode2Raw, SubcodedSectorSize},
};

const ModeEntry* FindMode(uint32_t code) {
    for (const ModeEntry& m : Modes) {
        if (m.Code == code) {
            return &m;
        }
    }
    return nullptr;
}

struct CueEntry {
    int Track;  // 0 the lead-in, LeadOutTrack the lead-out
    int Index;
    int64_t Sector;  // HSG
    uint8_t Control;
};

// One track of a disc-at-once list: byte offsets in the image.
struct DaoTrack {
    int Number;
    uint32_t SectorSize;
    uint32_t ModeCode;
    uint64_t Index0;
    uint64_t Index1;
    uint64_t End;
};

// One track of a track-at-once list.
struct TaoTrack {
    uint64_t Offset;
    uint64_t Length;
    uint32_t ModeCode;
    int64_t Start;  // HSG sector, before the pregaps of the tracks before it
};

struct Chunks {
    std::vector<CueEntry> Cue;
    std::vector<std::vector<DaoTrack>> Dao;  // one list a session
    std::vector<std::vector<TaoTrack>> Tao;
    std::vector<uint64_t> SessionTracks;  // from the session chunks, in order
};

bool ReadCue(const uint8_t* data, uint32_t length, bool msf, Chunks* chunks, std::string* error) {
    const char* name = msf ? "CUES" : "CUEX";
    if (length % 8 != 0) {
        *error = Damaged(std::string("chunk ") + name + " of " + std::to_string(length) + " bytes");
        return false;
    }
    for (uint32_t at = 0; at < length; at += 8) {
        const uint8_t* e = data + at;
        const std::string where = std::string(name) + " entry " + std::to_string(at / 8 + 1);
        const int track = e[1] == 0xAA ? LeadOutTrack : Bcd(e[1]);
        const int index = Bcd(e[2]);
        int64_t sector;
        if (msf) {
            const int m = Bcd(e[5]), s = Bcd(e[6]), f = Bcd(e[7]);
            if (m < 0 || s < 0 || s >= SecondsPerMinute || f < 0 || f >= FramesPerSecond) {
                *error = Damaged(where + ": no address");
                return false;
            }
            sector = FramesOf(Msf{m, s, f}) - LeadInFrames;
        } else {
            sector = static_cast<int32_t>(BigEndian(e + 4, 4));
        }
        if (track < 0 || index < 0) {
            *error = Damaged(where + ": no track or index number");
            return false;
        }
        if (sector < -LeadInFrames || sector + LeadInFrames > LastFrame) {
            *error = Damaged(where + ": sector " + std::to_string(sector) + " lies on no CD");
            return false;
        }
        chunks->Cue.push_back(CueEntry{track, index, sector, static_cast<uint8_t>(e[0] & 0xF0)});
    }
    return true;
}

bool ReadDao(const uint8_t* data, uint32_t length, bool wide, Chunks* chunks, std::string* error) {
    const char* name = wide ? "DAOX" : "DAOI";
    const uint32_t entry = wide ? 42 : 30;
    const int width = wide ? 8 : 4;
    if (length < 22) {
        *error = Damaged(std::string("chunk ") + name + " of " + std::to_string(length) + " bytes");
        return false;
    }
    const int first = data[20], last = data[21];
    if (first < 1 || last > 99 || first > last) {
        *error = Damaged(std::string("chunk ") + name + " lists tracks " + std::to_string(first) +
                         " to " + std::to_string(last));
        return false;
    }
    const uint32_t count = static_cast<uint32_t>(last - first + 1);
    if ((length - 22) / entry < count) {
        *error = Damaged(std::string("chunk ") + name + " of " + std::to_string(length) +
                         " bytes is too short for " + std::to_string(count) + " tracks");
        return false;
    }
    std::vector<DaoTrack> tracks;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = data + 22 + i * entry;
        tracks.push_back(
            DaoTrack{first + static_cast<int>(i), static_cast<uint32_t>(BigEndian(e + 12, 2)),
                     static_cast<uint32_t>(e[14] | e[15] << 8), BigEndian(e + 18, width),
                     BigEndian(e + 18 + width, width), BigEndian(e + 18 + 2 * width, width)});
    }
    chunks->Dao.push_back(std::move(tracks));
    return true;
}

bool ReadTao(const uint8_t* data, uint32_t length, bool wide, Chunks* chunks, std::string* error) {
    const char* name = wide ? "ETN2" : "ETNF";
    const uint32_t entry = wide ? 32 : 20;
    const int width = wide ? 8 : 4;
    if (length == 0 || length % entry != 0) {
        *error = Damaged(std::string("chunk ") + name + " of " + std::to_string(length) + " bytes");
        return false;
    }
    std::vector<TaoTrack> tracks;
    for (uint32_t at = 0; at < length; at += entry) {
        const uint8_t* e = data + at;
        tracks.push_back(TaoTrack{BigEndian(e, width), BigEndian(e + width, width),
                                  static_cast<uint32_t>(BigEndian(e + 2 * width, 4)),
                                  static_cast<int64_t>(BigEndian(e + 2 * width + 4, 4))});
    }
    chunks->Tao.push_back(std::move(tracks));
    return true;
}

// Walks the chunks from the footer's offset to END!.
bool ReadChunks(DiscFile& image, Chunks* chunks, uint64_t* dataEnd, std::string* error) {
    const uint64_t size = image.Size();
    uint8_t tail[12];
    if (size < sizeof tail || image.Read(size - sizeof tail, sizeof tail, tail) != sizeof tail) {
        *error = "too short for a Nero image";
        return false;
    }
    uint64_t footer;
    uint64_t mark;
    if (memcmp(tail + 4, "NERO", 4) == 0) {
        footer = BigEndian(tail + 8, 4);
        mark = 8;
    } else if (memcmp(tail, "NER5", 4) == 0) {
        footer = BigEndian(tail + 4, 8);
        mark = 12;
    } else {
        *error = "no Nero image (no NERO or NER5 mark at its end)";
        return false;
    }
    if (footer > size - mark || size - mark - footer > MostChunkBytes) {
        *error = Damaged("footer out of place");
        return false;
    }
    std::vector<uint8_t> list(size - mark - footer);
    if (!list.empty() && image.Read(footer, list.size(), list.data()) != list.size()) {
        *error = "cannot read its chunks";
        return false;
    }
    *dataEnd = footer;
    size_t at = 0;
    while (at + 8 <= list.size()) {
        const uint8_t* id = &list[at];
        const uint32_t length = static_cast<uint32_t>(BigEndian(id + 4, 4));
        if (length > list.size() - at - 8) {
            *error = Damaged("chunk " + Name(id) + " runs past the end");
            return false;
        }
        const uint8_t* data = id + 8;
        bool read = true;
        if (memcmp(id, "END!", 4) == 0) {
            return true;
        } else if (memcmp(id, "CUES", 4) == 0 || memcmp(id, "CUEX", 4) == 0) {
            read = ReadCue(data, length, id[3] == 'S', chunks, error);
        } else if (memcmp(id, "DAOI", 4) == 0 || memcmp(id, "DAOX", 4) == 0) {
            read = ReadDao(data, length, id[3] == 'X', chunks, error);
        } else if (memcmp(id, "ETNF", 4) == 0 || memcmp(id, "ETN2", 4) == 0) {
            read = ReadTao(data, length, id[3] == '2', chunks, error);
        } else if (memcmp(id, "SINF", 4) == 0) {
            if (length < 4) {
                *error = Damaged("chunk SINF of " + std::to_string(length) + " bytes");
                return false;
            }
            chunks->SessionTracks.push_back(BigEndian(data, 4));
        }
        // CD-TEXT, the media type and the rest say nothing about sectors.
        if (!read) {
            return false;
        }
        at += 8 + size_t{length};
    }
    *error = Damaged("no END! chunk");
    return false;
}

// Sessions: as the session chunks count their tracks, or one for each track
// list when there are none.
bool SplitSessions(const Chunks& chunks,
                   const std::vector<size_t>& listSizes,
                   std::vector<int>* sessionOf,
                   std::string* error) {
    size_t total = 0;
    for (size_t n : listSizes) {
        total += n;
    }
    sessionOf->clear();
    if (chunks.SessionTracks.empty()) {
        for (size_t list = 0; list < listSizes.size(); ++list) {
            sessionOf->insert(sessionOf->end(), listSizes[list], static_cast<int>(list) + 1);
        }
        return true;
    }
    for (size_t s = 0; s < chunks.SessionTracks.size(); ++s) {
        const uint64_t count = chunks.SessionTracks[s];
        if (count == 0 || count > total - sessionOf->size()) {
            *error = Damaged("session " + std::to_string(s + 1) + " of " + std::to_string(count) +
                             " tracks, of " + std::to_string(total) + " in all");
            return false;
        }
        sessionOf->insert(sessionOf->end(), count, static_cast<int>(s) + 1);
    }
    if (sessionOf->size() != total) {
        *error = Damaged("its sessions hold " + std::to_string(sessionOf->size()) + " of its " +
                         std::to_string(total) + " tracks");
        return false;
    }
    return true;
}

const CueEntry* FindCue(const Chunks& chunks, int track, int index) {
    for (const CueEntry& e : chunks.Cue) {
        if (e.Track == track && e.Index == index) {
            return &e;
        }
    }
    return nullptr;
}

// The control bits the cue chunk gives a track, the data bit as its mode
// has it.
uint8_t ControlOf(const Chunks& chunks, int track, TrackMode mode) {
    const CueEntry* e = FindCue(chunks, track, 1);
    if (e == nullptr) {
        e = FindCue(chunks, track, 0);
    }
    uint8_t control = e != nullptr ? static_cast<uint8_t>(e->Control & ~ControlData) : 0;
    return IsAudioMode(mode) ? control : control | ControlData;
}

// The mode of a track from its number and, in a disc-at-once list, the
// sector size beside it. Some writers put 2,352 beside the numbers of the
// cooked data modes; their sectors are then whole.
bool ModeOf(uint32_t code,
            uint32_t sectorSize,
            int track,
            TrackMode* mode,
            uint32_t* stride,
            std::string* error) {
    const ModeEntry* entry = FindMode(code);
    if (entry == nullptr) {
        *error =
            Damaged("track " + std::to_string(track) + " of unknown mode " + std::to_string(code));
        return false;
    }
    *mode = entry->Mode;
    *stride = entry->Stride;
    if (sectorSize == 0 || sectorSize == entry->Stride) {
        return true;
    }
    if (sectorSize == RawSectorSize && (code == 0x00 || code == 0x02 || code == 0x03)) {
        *mode = code == 0x00 ? TrackMode::Mode1Raw : TrackMode::Mode2Raw;
        *stride = RawSectorSize;
        return true;
    }
    *error = Damaged("track " + std::to_string(track) + " of mode " + std::to_string(code) +
                     " in sectors of " + std::to_string(sectorSize) + " bytes");
    return false;
}

// A track's bytes begin where the bytes of the track before end, or, in a
// later session, somewhere behind them: never on bytes already laid out,
// which would give the same sectors twice.
bool FollowsInImage(int number,
                    uint64_t begin,
                    int before,
                    uint64_t beforeEnd,
                    bool newSession,
                    std::string* error) {
    if (newSession ? begin >= beforeEnd : begin == beforeEnd) {
        return true;
    }
    *error = Damaged("track " + std::to_string(number) + " begins at byte " +
                     std::to_string(begin) + (newSession ? ", before" : ", not where") + " track " +
                     std::to_string(before) + " ends (byte " + std::to_string(beforeEnd) + ")");
    return false;
}

// Disc at once: each session's sectors lie in the image one after the other,
// from its first track's INDEX 00 on, where the cue chunk puts that.
bool LayOutDao(const Chunks& chunks, uint64_t dataEnd, NeroLayout* layout, std::string* error) {
    std::vector<size_t> sizes;
    std::vector<const DaoTrack*> tracks;
    for (const std::vector<DaoTrack>& list : chunks.Dao) {
        sizes.push_back(list.size());
        for (const DaoTrack& t : list) {
            if (!tracks.empty() && t.Number != tracks.back()->Number + 1) {
                *error = Damaged("track " + std::to_string(t.Number) + " follows track " +
                                 std::to_string(tracks.back()->Number));
                return false;
            }
            tracks.push_back(&t);
        }
    }
    std::vector<int> sessionOf;
    if (!SplitSessions(chunks, sizes, &sessionOf, error)) {
        return false;
    }
    int64_t next = 0;  // the disc sector after the last one laid out
    for (size_t i = 0; i < tracks.size(); ++i) {
        const DaoTrack& t = *tracks[i];
        const std::string track = "track " + std::to_string(t.Number);
        NeroTrack out{};
        out.Number = t.Number;
        out.Session = sessionOf[i];
        if (!ModeOf(t.ModeCode, t.SectorSize, t.Number, &out.Mode, &out.Stride, error)) {
            return false;
        }
        if (t.Index0 > t.Index1 || t.Index1 >= t.End || t.End > dataEnd ||
            (t.Index1 - t.Index0) % out.Stride != 0 || (t.End - t.Index1) % out.Stride != 0) {
            *error = Damaged(track + " lies at bytes " + std::to_string(t.Index0) + ", " +
                             std::to_string(t.Index1) + " to " + std::to_string(t.End) +
                             " of its sectors of " + std::to_string(out.Stride));
            return false;
        }
        if (i > 0 && !FollowsInImage(t.Number, t.Index0, tracks[i - 1]->Number, tracks[i - 1]->End,
                                     out.Session != sessionOf[i - 1], error)) {
            return false;
        }
        const int64_t pregap = static_cast<int64_t>((t.Index1 - t.Index0) / out.Stride);
        out.Begin = next;
        if (i == 0 || out.Session != sessionOf[i - 1]) {
            const CueEntry* index0 = FindCue(chunks, t.Number, 0);
            const CueEntry* index1 = FindCue(chunks, t.Number, 1);
            if (index0 == nullptr && index1 == nullptr) {
                *error = Damaged("the cue chunk does not place " + track);
                return false;
            }
            out.Begin = index0 != nullptr ? index0->Sector : index1->Sector - pregap;
            if (i > 0 && out.Begin < next) {
                *error = Damaged("session " + std::to_string(out.Session) +
                                 " begins inside the one before");
                return false;
            }
        }
        out.Start = out.Begin + pregap;
        out.Sectors = static_cast<int64_t>((t.End - t.Index0) / out.Stride);
        out.Offset = t.Index0;
        out.Control = ControlOf(chunks, t.Number, out.Mode);
        if (out.Start < 0) {
            *error = Damaged(track + " begins before the disc");
            return false;
        }
        if (out.Begin + out.Sectors + LeadInFrames > LastFrame) {
            *error = Damaged(track + " ends past 99:59:74");
            return false;
        }
        next = out.Begin + out.Sectors;
        layout->Tracks.push_back(out);
    }
    layout->LeadOut = next;
    return true;
}

// Track at once: each track as long as the image holds it, where its list
// puts it once the two seconds before every track but the first are added.
bool LayOutTao(const Chunks& chunks, uint64_t dataEnd, NeroLayout* layout, std::string* error) {
    std::vector<size_t> sizes;
    std::vector<const TaoTrack*> tracks;
    for (const std::vector<TaoTrack>& list : chunks.Tao) {
        sizes.push_back(list.size());
        for (const TaoTrack& t : list) {
            tracks.push_back(&t);
        }
    }
    if (tracks.size() > 99) {
        *error = Damaged(std::to_string(tracks.size()) + " tracks");
        return false;
    }
    std::vector<int> sessionOf;
    if (!SplitSessions(chunks, sizes, &sessionOf, error)) {
        return false;
    }
    int64_t next = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const TaoTrack& t = *tracks[i];
        const int number = static_cast<int>(i) + 1;
        const std::string track = "track " + std::to_string(number);
        NeroTrack out{};
        out.Number = number;
        out.Session = sessionOf[i];
        if (!ModeOf(t.ModeCode, 0, number, &out.Mode, &out.Stride, error)) {
            return false;
        }
        if (t.Length == 0 || t.Length % out.Stride != 0 || t.Offset > dataEnd ||
            t.Length > dataEnd - t.Offset) {
            *error =
                Damaged(track + " of " + std::to_string(t.Length) + " bytes at byte " +
                        std::to_string(t.Offset) + ", in sectors of " + std::to_string(out.Stride));
            return false;
        }
        if (i > 0 && !FollowsInImage(number, t.Offset, number - 1,
                                     tracks[i - 1]->Offset + tracks[i - 1]->Length,
                                     out.Session != sessionOf[i - 1], error)) {
            return false;
        }
        out.Begin = t.Start + TrackPregap * static_cast<int64_t>(i);
        out.Start = out.Begin;
        out.Sectors = static_cast<int64_t>(t.Length / out.Stride);
        out.Offset = t.Offset;
        out.Control = ControlOf(chunks, number, out.Mode);
        if (out.Begin < next) {
            *error = Damaged(track + " begins inside the track before");
            return false;
        }
        if (out.Begin + out.Sectors + LeadInFrames > LastFrame) {
            *error = Damaged(track + " ends past 99:59:74");
            return false;
        }
        out.Pregap = out.Begin - next;
        next = out.Begin + out.Sectors;
        layout->Tracks.push_back(out);
    }
    layout->LeadOut = next;
    return true;
}

}  // namespace

bool ReadNeroLayout(DiscFile& image, NeroLayout* layout, std::string* error) {
    Chunks chunks;
    uint64_t dataEnd = 0;
    if (!ReadChunks(image, &chunks, &dataEnd, error)) {
        return false;
    }
    layout->Tracks.clear();
    if (!chunks.Dao.empty() && !chunks.Tao.empty()) {
        *error = Damaged("it lists its tracks both disc at once and track at once");
        return false;
    }
    if (chunks.Dao.empty() && chunks.Tao.empty()) {
        *error = Damaged("no track list");
        return false;
    }
    const bool laid = chunks.Dao.empty() ? LayOutTao(chunks, dataEnd, layout, error)
                                         : LayOutDao(chunks, dataEnd, layout, error);
    if (!laid) {
        return false;
    }
    // A cue chunk that tells of more tracks than the lists hold was written
    // for another image.
    for (const CueEntry& e : chunks.Cue) {
        if (e.Track != 0 && e.Track != LeadOutTrack &&
            (e.Track < layout->Tracks.front().Number || e.Track > layout->Tracks.back().Number)) {
            *error = Damaged("the cue chunk places track " + std::to_string(e.Track) +
                             ", which no track list holds");
            return false;
        }
    }
    return true;
}

}  // namespace cdrom
