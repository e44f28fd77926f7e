// SPDX-License-Identifier: GPL-3.0-or-later
// Nero images through our own reader: the table and sectors the format's
// chunks describe, the same as libcdio's Nero driver reads from images it
// reads well, sessions, and damaged or crafted images refused with a reason.
#include <gtest/gtest.h>

#include <cdio/cdio.h>

#include "image_fixture.h"
#include "nero_fixture.h"
#include "platform/host/disc/bin_file.h"
#include "platform/host/drive/cdio_handle.h"
#include "platform/host/formats/open_disc.h"
#include "platform/host/nero/nero_image.h"
#include "platform/host/nero/nero_layout.h"

using cdrom::DiscError;
using fixture::Be;
using fixture::Chunk;
using fixture::NeroSessionSpec;
using fixture::NeroTrackSpec;

namespace {

constexpr uint32_t Raw = 2352;

std::vector<uint8_t> Sector(int track, int s, uint32_t stride = Raw) {
    std::vector<uint8_t> bytes = fixture::NeroSector(track, s, stride);
    bytes.resize(Raw);
    return bytes;
}

void ExpectSectors(cdrom::DiscSource& disc, int32_t start, int track, int first, int count) {
    std::vector<uint8_t> out(size_t{Raw} * count);
    ASSERT_EQ(disc.ReadRaw(start, static_cast<uint32_t>(count), out.data()), DiscError::None);
    for (int s = 0; s < count; ++s) {
        const std::vector<uint8_t> expected = Sector(track, first + s);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin() + s * Raw))
            << "sector " << start + s;
    }
}

struct Table {
    int First;
    std::vector<std::pair<int32_t, uint8_t>> Tracks;  // start, control
    int32_t LeadOut;
    bool operator==(const Table& o) const {
        return First == o.First && Tracks == o.Tracks && LeadOut == o.LeadOut;
    }
};

std::ostream& operator<<(std::ostream& out, const Table& t) {
    out << "first " << t.First << ":";
    for (const auto& track : t.Tracks) {
        out << " " << track.first << "/" << int{track.second};
    }
    return out << " lead-out " << t.LeadOut;
}

Table OurTable(cdrom::DiscSource& disc) {
    const cdrom::TableOfContents* contents;
    EXPECT_EQ(disc.Contents(true, &contents), DiscError::None);
    Table table{contents->FirstTrack, {}, contents->LeadOut};
    for (const cdrom::TrackEntry& t : contents->Tracks) {
        table.Tracks.emplace_back(t.Start, t.Control);
    }
    return table;
}

// libcdio's Nero driver, asked directly: the program no longer lets it see
// an image, but what it reads from a good one is the reference.
Table LibcdioTable(CdIo_t* cdio) {
    Table table{
        cdio_get_first_track_num(cdio), {}, cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK)};
    for (track_t t = cdio_get_first_track_num(cdio); t <= cdio_get_last_track_num(cdio); ++t) {
        uint8_t control = cdio_get_track_format(cdio, t) == TRACK_FORMAT_AUDIO ? 0 : 0x40;
        if (cdio_get_track_copy_permit(cdio, t) == CDIO_TRACK_FLAG_TRUE) {
            control |= 0x20;
        }
        if (cdio_get_track_preemphasis(cdio, t) == CDIO_TRACK_FLAG_TRUE) {
            control |= 0x10;
        }
        table.Tracks.emplace_back(cdio_get_track_lsn(cdio, t), control);
    }
    return table;
}

std::unique_ptr<cdrom::DiscSource> Open(const std::string& path) {
    std::string error;
    std::vector<std::string> notes;
    auto disc = cdrom::OpenNeroImage(path, &error, &notes);
    EXPECT_TRUE(disc) << error;
    return disc;
}

cdrom::NeroLayout Layout(const std::string& path) {
    cdrom::BinFile image;
    std::string error;
    cdrom::NeroLayout layout;
    EXPECT_TRUE(image.Open(path, false, &error)) << error;
    EXPECT_TRUE(cdrom::ReadNeroLayout(image, &layout, &error)) << error;
    return layout;
}

const NeroSessionSpec AudioSession{
    -150,
    {{7, Raw, 150, 30, 0x20}, {7, Raw, 10, 20, 0x00}, {7, Raw, 0, 12, 0x10}}};

TEST(NeroImage, AudioDiscAtOnceReadsAsTheChunksSay) {
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "CUEX, DAOX, NER5" : "CUES, DAOI, NERO");
        fixture::Folder folder;
        const std::string nrg =
            folder.WriteText("a.nrg", fixture::NeroDaoImage({AudioSession}, wide));
        auto disc = Open(nrg);
        ASSERT_TRUE(disc);
        EXPECT_EQ(OurTable(*disc), (Table{1, {{0, 0x20}, {40, 0x00}, {60, 0x10}}, 72}));
        // Track 1's two seconds before sector 0 are in the image, not on the
        // disc; each track's INDEX 00 stretch reads with the track before.
        ExpectSectors(*disc, 0, 1, 150, 16);
        ExpectSectors(*disc, 28, 1, 178, 2);
        ExpectSectors(*disc, 30, 2, 0, 10);
        ExpectSectors(*disc, 59, 2, 29, 1);
        ExpectSectors(*disc, 60, 3, 0, 12);
        std::vector<uint8_t> out(Raw * 2);
        EXPECT_EQ(disc->ReadRaw(71, 2, out.data()), DiscError::SectorNotFound);
        EXPECT_EQ(disc->ReadCooked(0, 1, out.data()), DiscError::ReadFault);
    }
}

// What libcdio reads from the images it reads well: one session of audio
// disc at once, and track at once, whose sectors its raw read finds where
// they lie. (It never reports pre-emphasis for a Nero image.)
TEST(NeroImage, TableAndSectorsEqualLibcdios) {
    NeroSessionSpec audio = AudioSession;
    audio.Tracks[2].Control = 0x20;
    const struct {
        const char* Name;
        std::string Image;
    } cases[] = {
        {"audio disc at once", fixture::NeroDaoImage({audio})},
        {"audio, track at once", fixture::NeroTaoImage({{7, Raw, 0, 40, 0}, {7, Raw, 0, 25, 0}})},
        {"audio, track at once, 32-bit",
         fixture::NeroTaoImage({{7, Raw, 0, 3, 0}, {7, Raw, 0, 5, 0}}, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fixture::Folder folder;
        const std::string nrg = folder.WriteText("c.nrg", c.Image);
        auto ours = Open(nrg);
        cdrom::CdioHandle theirs = cdrom::OpenCdio(nrg, DRIVER_NRG);
        ASSERT_TRUE(ours && theirs);
        const Table table = OurTable(*ours);
        EXPECT_EQ(table, LibcdioTable(theirs.get()));
        int compared = 0;
        for (int32_t s = 0; s < table.LeadOut; ++s) {
            std::vector<uint8_t> mine(Raw), reference(Raw);
            const bool read = ours->ReadRaw(s, 1, mine.data()) == DiscError::None;
            const bool theirsRead =
                cdio_read_audio_sectors(theirs.get(), reference.data(), s, 1) == DRIVER_OP_SUCCESS;
            // libcdio reads the unheld gaps before track-at-once tracks as
            // whatever its buffer held: those are silence here.
            if (!read || !theirsRead ||
                std::all_of(mine.begin(), mine.end(), [](uint8_t b) { return b == 0; })) {
                continue;
            }
            EXPECT_EQ(mine, reference) << "sector " << s;
            ++compared;
        }
        EXPECT_GT(compared, 0);
    }
}

// An Enhanced CD: audio in session 1, a data track in session 2 after the
// lead-out, lead-in and pregap between them (11,400 sectors) that no image
// holds and no drive reads.
TEST(NeroImage, SessionsLieWhereTheCueChunksPutThem) {
    const NeroSessionSpec audio{-150, {{7, Raw, 150, 40, 0}, {7, Raw, 0, 25, 0}}};
    const NeroSessionSpec data{65 + 11400 - 150, {{5, Raw, 150, 30, 0x40}}};
    fixture::Folder folder;
    const std::string nrg = folder.WriteText("e.nrg", fixture::NeroDaoImage({audio, data}));
    auto disc = Open(nrg);
    ASSERT_TRUE(disc);
    EXPECT_EQ(OurTable(*disc), (Table{1, {{0, 0x00}, {40, 0x00}, {11465, 0x40}}, 11495}));
    ExpectSectors(*disc, 40, 2, 0, 25);
    ExpectSectors(*disc, 11465 - 150, 3, 0, 16);
    ExpectSectors(*disc, 11465, 3, 150, 16);
    std::vector<uint8_t> out(Raw * 16);
    EXPECT_EQ(disc->ReadRaw(65, 1, out.data()), DiscError::SectorNotFound);
    EXPECT_EQ(disc->ReadRaw(11465 - 151, 2, out.data()), DiscError::SectorNotFound);
    // The run of a read that reaches into the gap keeps the sectors before it.
    EXPECT_EQ(disc->ReadRaw(60, 16, out.data()), DiscError::SectorNotFound);
    const std::vector<uint8_t> last = Sector(2, 24);
    EXPECT_TRUE(std::equal(last.begin(), last.end(), out.begin() + 4 * Raw));

    const cdrom::NeroLayout layout = Layout(nrg);
    ASSERT_EQ(layout.Tracks.size(), 3u);
    EXPECT_EQ(layout.Tracks[1].Session, 1);
    EXPECT_EQ(layout.Tracks[2].Session, 2);
    EXPECT_EQ(layout.Tracks[2].Begin, 11315);
}

// Data kept as less than a raw sector reads raw as a drive returns it; data
// and audio kept with subcode behind each sector read without it.
TEST(NeroImage, DataAndSubcodeModes) {
    const NeroSessionSpec session{-150,
                                  {{0x00, 2048, 150, 4, 0},
                                   {0x10, 2448, 0, 3, 0},
                                   {0x0F, 2448, 0, 3, 0},
                                   {0x03, 2336, 0, 2, 0}}};
    fixture::Folder folder;
    const std::string nrg = folder.WriteText("d.nrg", fixture::NeroDaoImage({session}));
    auto disc = Open(nrg);
    ASSERT_TRUE(disc);
    EXPECT_EQ(OurTable(*disc), (Table{1, {{0, 0x40}, {4, 0x00}, {7, 0x40}, {10, 0x40}}, 12}));
    std::vector<uint8_t> out(Raw);
    ASSERT_EQ(disc->ReadRaw(1, 1, out.data()), DiscError::None);
    const std::vector<uint8_t> user = fixture::NeroSector(1, 151, 2048);
    EXPECT_TRUE(std::equal(user.begin(), user.end(), out.begin() + 16));
    EXPECT_EQ(out[15], 1);  // mode 1 header
    ASSERT_EQ(disc->ReadCooked(1, 1, out.data()), DiscError::None);
    EXPECT_TRUE(std::equal(user.begin(), user.end(), out.begin()));
    ExpectSectors(*disc, 4, 2, 0, 3);  // audio: the first 2,352 of each 2,448
    ASSERT_EQ(disc->ReadCooked(8, 1, out.data()), DiscError::None);
    const std::vector<uint8_t> raw = fixture::NeroSector(3, 1, 2448);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 2048, raw.begin() + 16));
    ASSERT_EQ(disc->ReadRaw(11, 1, out.data()), DiscError::None);
    const std::vector<uint8_t> formless = fixture::NeroSector(4, 1, 2336);
    EXPECT_TRUE(std::equal(formless.begin(), formless.end(), out.begin() + 16));
}

// Images that crashed libcdio's Nero driver, and damage of every chunk the
// reader believes: each refused with the reason, none followed.
TEST(NeroImage, DamagedAndCraftedImagesAreRefused) {
    const std::string body(Raw * 4, '\0');
    const std::string end = Chunk("END!", "");
    auto image = [&](const std::string& chunks) {
        return body + chunks + "NER5" + Be(body.size(), 8);
    };
    auto cuex = [](int tracks) {
        std::string cue = std::string("\x01\x00\x00\x00", 4) + Be(0xFFFFFF6A, 4);
        for (int t = 1; t <= tracks; ++t) {
            // Track numbers as libcdio counts them, not as the format
            // writes them (in BCD).
            cue += std::string("\x01", 1) + static_cast<char>(t) + std::string("\x01\x00", 2) +
                   Be(static_cast<uint32_t>(t - 1), 4);
        }
        return Chunk("CUEX", cue);
    };
    auto daox = [](int first, int last, int entries, uint64_t end) {
        std::string dao = fixture::Le(0, 4) + std::string(16, '\0') + static_cast<char>(first) +
                          static_cast<char>(last);
        for (int t = 0; t < entries; ++t) {
            dao += std::string(12, '\0') + Be(Raw, 2) + std::string("\x07\x00", 2) + Be(1, 2) +
                   Be(0, 8) + Be(0, 8) + Be(end, 8);
        }
        return Chunk("DAOX", dao);
    };
    const struct {
        const char* Name;
        std::string Image;
        std::string Reason;
    } cases[] = {
        // The three that crashed libcdio 2.1: a double free, a segfault, a
        // read past its buffer.
        {"28 bytes, an empty CD-TEXT chunk", Chunk("CDTX", "") + end + "NER5" + Be(0, 8),
         "damaged Nero image (no track list)"},
        {"a cue chunk of 101 tracks", image(cuex(101) + daox(1, 1, 1, Raw) + end),
         "damaged Nero image (CUEX entry 11: no track or index number)"},
        {"a DAOX chunk shorter than its tracks", image(cuex(2) + daox(1, 2, 1, Raw) + end),
         "damaged Nero image (chunk DAOX of 64 bytes is too short for 2 tracks)"},
        {"no mark", body + "nothing at the end", "no Nero image (no NERO or NER5 mark at its end)"},
        {"too short", "NER5", "too short for a Nero image"},
        {"footer past the end", body + end + "NER5" + Be(1u << 30, 8),
         "damaged Nero image (footer out of place)"},
        {"32-bit footer past the end", body + end + "NERO" + Be(0xFFFFFFF0u, 4),
         "damaged Nero image (footer out of place)"},
        {"a chunk longer than the footer",
         image(Chunk("CUEX", "").substr(0, 4) + Be(0x7FFFFFF0u, 4) + end),
         "damaged Nero image (chunk CUEX runs past the end)"},
        {"a cue chunk of part entries", image(Chunk("CUEX", std::string(12, '\0')) + end),
         "damaged Nero image (chunk CUEX of 12 bytes)"},
        {"no END!", image(Chunk("SINF", Be(1, 4))), "damaged Nero image (no END! chunk)"},
        {"a track past the image's sectors", image(cuex(1) + daox(1, 1, 1, Raw * 5) + end),
         "damaged Nero image (track 1 lies at bytes 0, 0 to 11760 of its sectors of 2352)"},
        {"a track of part sectors", image(cuex(1) + daox(1, 1, 1, 1000) + end),
         "damaged Nero image (track 1 lies at bytes 0, 0 to 1000 of its sectors of 2352)"},
        {"tracks 0 to 1", image(cuex(1) + daox(0, 1, 2, Raw) + end),
         "damaged Nero image (chunk DAOX lists tracks 0 to 1)"},
        {"more tracks in sessions than listed",
         image(cuex(1) + daox(1, 1, 1, Raw) + Chunk("SINF", Be(2, 4)) + end),
         "damaged Nero image (session 1 of 2 tracks, of 1 in all)"},
        {"a track the cue chunk does not place",
         image(Chunk("CUEX", "") + daox(1, 1, 1, Raw) + end),
         "damaged Nero image (the cue chunk does not place track 1)"},
        {"a track at once list of part entries", image(Chunk("ETN2", std::string(31, '\0')) + end),
         "damaged Nero image (chunk ETN2 of 31 bytes)"},
        {"both kinds of list",
         image(cuex(1) + daox(1, 1, 1, Raw) + Chunk("ETN2", std::string(32, '\0')) + end),
         "damaged Nero image (it lists its tracks both disc at once and track at once)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fixture::Folder folder;
        const std::string nrg = folder.WriteText("d.nrg", c.Image);
        std::string error;
        std::vector<std::string> notes;
        EXPECT_FALSE(cdrom::OpenDisc(nrg, &error, &notes));
        EXPECT_EQ(error, nrg + ": " + c.Reason);
    }
}

}  // namespace
