// SPDX-License-Identifier: GPL-3.0-or-later
// CD-TEXT packs as a drive hands them out, read into the names of the disc
// and its tracks: by the track numbers the packs give, whatever pack a
// string starts in, and nothing at all rather than a wrong name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/host/drive/cd_text.h"

namespace {

// One block of CD-TEXT: the disc's title and performer first, then each
// track's.
struct Block {
    std::vector<std::string> Titles, Performers;
    int FirstTrack = 1;
    uint8_t CharacterCode = 0x00;  // ISO 8859-1
    bool DoubleByte = false;
    int Number = 0;
};

// The packs of `block` as a lead-in holds them: each kind's strings one
// after the other, each ended by a zero character, in 12-byte pieces, each
// piece naming the track its first character belongs to and how many
// characters of that string came before; then the size information.
std::string PacksOf(const Block& block) {
    std::string out;
    const uint8_t flags = static_cast<uint8_t>((block.DoubleByte ? 0x80 : 0) | block.Number << 4);
    auto pack = [&](uint8_t kind, int track, size_t position, const std::string& text) {
        std::string bytes(18, '\0');
        bytes[0] = static_cast<char>(kind);
        bytes[1] = static_cast<char>(track);
        bytes[2] = static_cast<char>(out.size() / 18);
        bytes[3] = static_cast<char>(flags | std::min<size_t>(position, 15));
        text.copy(&bytes[4], 12);
        out += bytes;
    };
    const size_t width = block.DoubleByte ? 2 : 1;
    auto strings = [&](uint8_t kind, const std::vector<std::string>& texts) {
        std::string stream;
        std::vector<int> owner;
        std::vector<size_t> position;
        for (size_t i = 0; i < texts.size(); ++i) {
            for (size_t c = 0; c <= texts[i].size() / width; ++c) {
                owner.push_back(i == 0 ? 0 : block.FirstTrack + static_cast<int>(i) - 1);
                position.push_back(c);
            }
            stream += texts[i] + std::string(width, '\0');
        }
        for (size_t at = 0; at < stream.size(); at += 12) {
            pack(kind, owner[at / width], position[at / width], stream.substr(at, 12));
        }
    };
    strings(0x80, block.Titles);
    strings(0x81, block.Performers);
    const int lastTrack = block.FirstTrack + static_cast<int>(block.Titles.size()) - 2;
    pack(0x8F, 0, 0,
         std::string{static_cast<char>(block.CharacterCode), static_cast<char>(block.FirstTrack),
                     static_cast<char>(lastTrack)});
    pack(0x8F, 1, 0, "");
    pack(0x8F, 2, 0, "");
    return out;
}

cdrom::TableOfContents TableOf(int first, int count) {
    cdrom::TableOfContents contents;
    contents.FirstTrack = static_cast<uint8_t>(first);
    contents.Tracks.resize(static_cast<size_t>(count));
    return contents;
}

// Title (and performer) of each of the table's tracks, as "title/performer".
std::vector<std::string> Read(const std::string& packs, const cdrom::TableOfContents& contents) {
    cdrom::DiscLabels labels;
    cdrom::ReadCdText(reinterpret_cast<const uint8_t*>(packs.data()), packs.size(), contents,
                      &labels);
    std::vector<std::string> names{labels.Performer};
    for (size_t i = 0; i < contents.Tracks.size(); ++i) {
        const cdrom::TrackLabel& track = labels.Tracks.at(contents.FirstTrack + i);
        names.push_back(track.Title + "/" + track.Performer);
    }
    return names;
}

const std::string Long(40, 'x');

TEST(CdText, TracksAreNamedByTheNumbersThePacksGive) {
    Block onward{{"Box", "Drei", "Vier", "F\xFCnf"}, {"Band", "Band", "Gast", "Band"}, 3};
    Block tab{{"Disc", "Same", "\t", "Other"}, {"Band", "Band", "\t", "\t"}};
    Block sjis{{"Disc", "\x89\xB9\x8A\x79"}, {"\x93\xFA\x96\x7B", ""}, 1, 0x80, true};
    Block korean{{"Disc", "One"}, {"Band", "Band"}, 1, 0x81};
    // Counted from 1 by its authoring program on a disc whose table starts
    // at 14: taken in order.
    Block fromOne{{"Disc", "Vierzehn", "F\xFCnfzehn"}, {"Band", "", ""}, 1};
    Block later{{"Disc", "Anderes"}, {"Band", "Andere"}, 1, 0x00, false, 1};
    const std::string longTitles = PacksOf({{"Disc", Long, "Short", Long}, {"Band", "", "", ""}});
    const struct {
        const char* Name;
        std::string Packs;
        cdrom::TableOfContents Table;
        std::vector<std::string> Names;  // the disc's performer, then each track's
    } cases[] = {
        {"a disc numbered on from another",
         PacksOf(onward),
         TableOf(3, 3),
         {"Band", "Drei/Band", "Vier/Gast", "F\xC3\xBCnf/Band"}},
        {"strings longer than a pack",
         longTitles,
         TableOf(1, 3),
         {"Band", Long + "/", "Short/", Long + "/"}},
        {"a tab repeats the string before",
         PacksOf(tab),
         TableOf(1, 3),
         {"Band", "Same/Band", "Same/Band", "Other/Band"}},
        {"MS-JIS in double bytes",
         PacksOf(sjis),
         TableOf(1, 1),
         {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE9\x9F\xB3\xE6\xA5\xBD/"}},
        {"a character set not read names nothing", PacksOf(korean), TableOf(1, 1), {"", "/"}},
        {"numbered from 1 on a disc from 14",
         PacksOf(fromOne),
         TableOf(14, 2),
         {"Band", "Vierzehn/", "F\xC3\xBCnfzehn/"}},
        {"the first block only",
         PacksOf(onward) + PacksOf(later),
         TableOf(3, 3),
         {"Band", "Drei/Band", "Vier/Gast", "F\xC3\xBCnf/Band"}},
        // The second of the long titles' packs went missing: its string is
        // dropped, the next pack finds the count again.
        {"a pack missing",
         longTitles.substr(0, 18) + longTitles.substr(36),
         TableOf(1, 3),
         {"Band", "/", "Short/", Long + "/"}},
        {"no CD-TEXT at all", std::string(5 * 18 + 7, '\xFF'), TableOf(1, 2), {"", "/", "/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Read(c.Packs, c.Table), c.Names);
    }
}

}  // namespace
