// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/drive/cd_text.h"

#include <iconv.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/track_data.h"
#include "platform/host/text/utf8.h"

namespace cdrom {

namespace {

constexpr uint8_t TitlePack = 0x80;
constexpr uint8_t PerformerPack = 0x81;
constexpr uint8_t SizePack = 0x8F;

constexpr size_t TextBytes = 12;
// Numbers above the last track a disc can have: strings a pack's padding
// would give the tracks after the last one.
constexpr int NoTrack = MaxTrackNumber + 1;

// The character codes a block's size information names.
constexpr uint8_t Latin1 = 0x00;
constexpr uint8_t Ascii = 0x01;  // ISO 646
constexpr uint8_t MsJis = 0x80;

struct Pack {
    const uint8_t* Bytes;

    uint8_t Kind() const { return Bytes[0]; }
    // Bit 7 marks an extension pack; the track is in the bits below.
    int Track() const { return Bytes[1] & 0x7F; }
    bool DoubleByte() const { return (Bytes[3] & 0x80) != 0; }
    int Block() const { return Bytes[3] >> 4 & 0x07; }
    // Characters of its first string that came before this pack; 15 stands
    // for 15 or more.
    size_t Position() const { return Bytes[3] & 0x0F; }
    const uint8_t* Text() const { return Bytes + 4; }
};

// MS-JIS is Microsoft's Shift JIS, code page 932 (where 5Ch is the
// backslash, not the yen sign). Text that is none gives no name rather than
// a wrong one.
std::string FromMsJis(const std::string& text) {
    iconv_t convert = iconv_open("UTF-8", "CP932");
    if (convert == reinterpret_cast<iconv_t>(-1)) {
        return "";
    }
    // No character of code page 932 takes more than three bytes in UTF-8.
    std::string out(text.size() * 3, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* at = &out[0];
    size_t outLeft = out.size();
    const size_t converted = iconv(convert, &in, &inLeft, &at, &outLeft);
    iconv_close(convert);
    if (converted == static_cast<size_t>(-1)) {
        return "";
    }
    out.resize(out.size() - outLeft);
    return out;
}

std::string InUtf8(const std::string& text, uint8_t characterCode) {
    switch (characterCode) {
        case Latin1:
        case Ascii: {
            // Bytes above 7Fh are no ISO 646; read as ISO 8859-1 they still
            // make a name.
            std::string out;
            for (const char c : text) {
                char bytes[4];
                out.append(bytes, EncodeUtf8(static_cast<uint8_t>(c), bytes));
            }
            return out;
        }
        case MsJis:
            return FromMsJis(text);
        default:
            return "";
    }
}

// The strings of one kind of pack, by the track each belongs to, in the
// block's own bytes. The strings follow one another, each ended by a zero
// character (two zero bytes in a double-byte block): the disc's first
// (track 0), then the first track's, then each next track's. Each pack names
// the track its first character belongs to and how many characters of that
// string came before, so a string whose pack went missing is known and
// dropped, and the next pack finds the count again.
std::map<int, std::string> Strings(const std::vector<Pack>& packs, uint8_t kind, int firstTrack) {
    std::map<int, std::string> strings;
    std::string text, previous;
    int track = -1;      // whose string `text` is; none before the first pack
    bool whole = false;  // `text` holds its string from the first character
    for (const Pack& pack : packs) {
        if (pack.Kind() != kind) {
            continue;
        }
        const size_t width = pack.DoubleByte() ? 2 : 1;
        const size_t before = std::min<size_t>(text.size() / width, 15);
        if (pack.Track() != track || pack.Position() != before) {
            text.clear();
            track = pack.Track();
            whole = pack.Position() == 0;
        }
        for (size_t at = 0; at + width <= TextBytes; at += width) {
            const char* character = reinterpret_cast<const char*>(pack.Text() + at);
            if (character[0] != 0 || character[width - 1] != 0) {
                text.append(character, width);
                continue;
            }
            // A lone tab stands for the string before it.
            if (text == std::string(width, '\t')) {
                text = previous;
            }
            if (whole && track < NoTrack) {
                strings[track] = text;
            }
            previous = whole ? text : std::string();
            text.clear();
            whole = true;
            track = track == 0 ? firstTrack : std::min(track + 1, NoTrack);
        }
    }
    return strings;
}

}  // namespace

void ReadCdText(const uint8_t* bytes,
                size_t size,
                const TableOfContents& contents,
                DiscLabels* labels) {
    std::vector<Pack> packs;
    for (size_t at = 0; at + CdTextPackSize <= size; at += CdTextPackSize) {
        const Pack pack{bytes + at};
        if (pack.Block() == 0) {
            packs.push_back(pack);
        }
    }
    // The first of the block's three size information packs names its
    // character code and first track.
    uint8_t characterCode = Latin1;
    int firstTrack = contents.FirstTrack;
    for (const Pack& pack : packs) {
        if (pack.Kind() == SizePack && pack.Track() == 0) {
            characterCode = pack.Text()[0];
            if (pack.Text()[1] >= 1 && pack.Text()[1] <= MaxTrackNumber) {
                firstTrack = pack.Text()[1];
            }
        }
    }
    const std::map<int, std::string> titles = Strings(packs, TitlePack, firstTrack);
    const std::map<int, std::string> performers = Strings(packs, PerformerPack, firstTrack);
    auto named = [&](const std::map<int, std::string>& strings, int track) {
        const auto found = strings.find(track);
        return found != strings.end() ? InUtf8(found->second, characterCode) : std::string();
    };
    labels->Performer = named(performers, 0);
    labels->Tracks.resize(contents.FirstTrack + contents.Tracks.size());
    for (size_t i = 0; i < contents.Tracks.size(); ++i) {
        const int track = firstTrack + static_cast<int>(i);
        labels->Tracks[contents.FirstTrack + i] =
            TrackLabel{named(titles, track), named(performers, track)};
    }
}

}  // namespace cdrom
