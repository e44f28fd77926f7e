// SPDX-License-Identifier: GPL-3.0-or-later
// cdrdao's .toc files read by our own reader. Where tracks lie and what
// their samples are is held against cdrdao itself (toc_peer_test.py); here:
// what cdrdao cannot show (data sectors, names, notes), and what is refused,
// among it every file that crashed libcdio's parser.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image_fixture.h"
#include "platform/host/toc/toc_image.h"

using cdrom::DiscError;

namespace {

std::vector<uint8_t> Swapped(std::vector<uint8_t> bytes) {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::swap(bytes[i], bytes[i + 1]);
    }
    return bytes;
}

TEST(TocImage, OneFileHoldsDataAsItIsAndAudioBigEndian) {
    fixture::Folder folder;
    folder.WriteBin("disc.bin", 1, 40);
    folder.WriteBin("data.iso", 2, 8, 2048);
    // As cdrdao read-cd writes them: a mode 1 track, then audio, from one file.
    const std::string toc =
        folder.WriteText("d.toc",
                         "CD_ROM\n"
                         "TRACK MODE1_RAW\n"
                         "DATAFILE \"disc.bin\" 00:00:10 // length in bytes: 23520\n"
                         "TRACK AUDIO\n"
                         "DATAFILE \"disc.bin\" #23520 00:00:30\n"
                         "TRACK MODE1\n"
                         "DATAFILE \"data.iso\"\n");
    std::string error;
    std::vector<std::string> notes;
    auto disc = cdrom::OpenTocImage(toc, &error, &notes);
    ASSERT_TRUE(disc) << error;
    EXPECT_TRUE(notes.empty());
    const cdrom::TableOfContents* table;
    ASSERT_EQ(disc->Contents(false, &table), DiscError::None);
    ASSERT_EQ(table->Tracks.size(), 3u);
    EXPECT_EQ(table->Tracks[1].Start, 10);
    EXPECT_EQ(table->Tracks[1].Control, 0x00);
    EXPECT_EQ(table->Tracks[2].Start, 40);
    EXPECT_EQ(table->Tracks[2].Control, 0x40);
    EXPECT_EQ(table->LeadOut, 48);

    std::vector<uint8_t> out(2352);
    ASSERT_EQ(disc->ReadRaw(9, 1, out.data()), DiscError::None);
    EXPECT_EQ(out, fixture::SectorBytes(1, 9, 2352)) << "a raw data sector, as it lies";
    ASSERT_EQ(disc->ReadRaw(10, 1, out.data()), DiscError::None);
    EXPECT_EQ(out, Swapped(fixture::SectorBytes(1, 10, 2352))) << "audio, turned round";
    ASSERT_EQ(disc->ReadCooked(45, 1, out.data()), DiscError::None);
    out.resize(2048);
    EXPECT_EQ(out, fixture::SectorBytes(2, 5, 2048)) << "a cooked mode 1 sector";
}

TEST(TocImage, ADataTrackThatEndsInsideASectorReadsZerosBehindIt) {
    fixture::Folder folder;
    folder.WriteBin("disc.bin", 1, 4);
    // The track's last sector holds 5 bytes of the file, and the file goes
    // on behind them; a cooked read starts 16 bytes into the sector.
    const std::string toc =
        folder.WriteText("d.toc", "CD_ROM\nTRACK MODE1_RAW\nDATAFILE \"disc.bin\" 2357\n");
    std::string error;
    std::vector<std::string> notes;
    auto disc = cdrom::OpenTocImage(toc, &error, &notes);
    ASSERT_TRUE(disc) << error;
    std::vector<uint8_t> out(2048, 0xAA);
    ASSERT_EQ(disc->ReadCooked(1, 1, out.data()), DiscError::None);
    EXPECT_EQ(out, std::vector<uint8_t>(2048, 0));
}

TEST(TocImage, NamesInUtf8AndLatin1AndAFileCutShort) {
    fixture::Folder folder;
    folder.WriteBin("disc.bin", 1, 30);
    const std::string toc = folder.WriteText(
        "n.toc",
        "CD_DA\n"
        "CD_TEXT { LANGUAGE_MAP { 0 : EN }\n"
        "  LANGUAGE 0 { TITLE \"Stra\\337e\" PERFORMER \"Die \\\"Schaufler\\\"\" GENRE { 0, 10 } "
        "}\n"
        "  LANGUAGE 1 { PERFORMER \"Other\" } }\n"
        "TRACK AUDIO\n"
        "CD_TEXT { LANGUAGE 0 { TITLE \"Gr\xC3\xBC\xC3\x9F Gott\" PERFORMER \"\" } }\n"
        "FILE \"disc.bin\" 0 00:00:20\n"
        "TRACK AUDIO\n"
        "CD_TEXT { LANGUAGE 0 { TITLE \"K\\366nig\" } }\n"
        "FILE \"disc.bin\" 00:00:20 00:00:15\n");
    std::string error;
    std::vector<std::string> notes;
    auto disc = cdrom::OpenTocImage(toc, &error, &notes);
    ASSERT_TRUE(disc) << error;
    const cdrom::DiscLabels labels = disc->Labels();
    EXPECT_EQ(labels.Performer, "Die \"Schaufler\"");
    ASSERT_EQ(labels.Tracks.size(), 3u);
    EXPECT_EQ(labels.Tracks[1].Title, "Gr\xC3\xBC\xC3\x9F Gott");
    EXPECT_EQ(labels.Tracks[2].Title, "K\xC3\xB6nig");
    // The file holds 10 of the second track's 15 sectors.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], toc + " line 10: \"" + folder.Path() +
                            "/disc.bin\" ends 11760 bytes short of this piece; what it lacks "
                            "cannot be read");
    std::vector<uint8_t> out(2352);
    EXPECT_EQ(disc->ReadRaw(29, 1, out.data()), DiscError::None);
    EXPECT_EQ(disc->ReadRaw(30, 1, out.data()), DiscError::ReadFault);
}

TEST(TocImage, WhatIsNoDiscIsRefusedWithItsLine) {
    std::string hundred;
    for (int t = 0; t < 100; ++t) {
        hundred += "TRACK AUDIO\nFILE \"disc.bin\" 0 00:00:01\n";
    }
    const struct {
        const char* Name;
        std::string Text;
        std::string Reason;
    } cases[] = {
        // Each of these crashed libcdio 2.1's parser or wrote outside its table.
        {"100 tracks", hundred, "line 199: more tracks than a CD has"},
        {"a TRACK without mode", "TRACK\nFILE \"disc.bin\" 0\n",
         "line 2: \"FILE\" is no track mode"},
        {"MODE2 to the file's end", "TRACK MODE2_FORM1\nFILE \"disc.bin\" 0\n",
         "line 2: FILE and AUDIOFILE belong to audio tracks without sub-channel data"},
        {"ISRC before a track", "ISRC \"USEM39600078\"\nTRACK AUDIO\n",
         "line 1: TRACK expected, not \"ISRC\""},
        {"NO COPY before a track", "NO COPY\nTRACK AUDIO\nFILE \"disc.bin\" 0\n",
         "line 1: TRACK expected, not \"NO\""},
        // And what is no disc.
        {"no track", "CD_DA\n", "line 2: TRACK expected, not the end of the file"},
        {"a track without data", "TRACK AUDIO\nSTART\n", "line 1: a TRACK without data"},
        {"a FIFO statement", "TRACK AUDIO\nFIFO \"pipe\" 00:00:10\n",
         "line 2: FIFO: a pipe cannot be read as an image"},
        {"standard input", "TRACK AUDIO\nFILE \"-\" 0\n",
         "line 2: data from standard input (\"-\") cannot be read from an image"},
        {"a FIFO for a file", "TRACK AUDIO\nFILE \"pipe\" 0\n",
         "line 2: cannot open \"DIR/pipe\": not a regular file"},
        {"a missing file", "TRACK AUDIO\nFILE \"gone.bin\" 0\n",
         "line 2: cannot open \"DIR/gone.bin\": No such file or directory"},
        {"a START that is no time", "TRACK AUDIO\nFILE \"disc.bin\" 0\nSTART 1:99:0\n",
         "line 3: no time: seconds or frames out of range"},
        {"a START at the track's end",
         "TRACK AUDIO\nFILE \"disc.bin\" 0 00:00:10\nSTART 00:00:10\n",
         "line 1: its START lies at or behind the track's end"},
        {"minutes past any file", "TRACK AUDIO\nFILE \"disc.bin\" 99999999999999:00:00\n",
         "line 2: 99999999999999 is too large"},
        {"a negative offset", "TRACK AUDIO\nDATAFILE \"disc.bin\" #-5 0\n",
         "line 2: \"-\" is no word of a .toc file"},
        {"a start past the file's end", "TRACK AUDIO\nFILE \"disc.bin\" 00:00:40\n",
         "line 2: \"DIR/disc.bin\" holds no data from there"},
        {"a file's end less than a sample behind its offset",
         "TRACK AUDIO\nFILE \"disc.bin\" #94078 0\n",
         "line 2: \"DIR/disc.bin\" holds no whole sample"},
        {"less than a sample of bytes", "TRACK AUDIO\nDATAFILE \"disc.bin\" 3\n",
         "line 2: a length of 3 bytes holds no whole sample"},
        {"an open text", "TRACK AUDIO\nFILE \"disc.bin 0\n",
         "line 2: a text without its closing quote"},
        {"an open CD_TEXT", "CD_TEXT { LANGUAGE 0 { TITLE { 1, 2 }\n",
         "line 2: a CD-TEXT item expected, not the end of the file"},
        {"2,324-byte sectors", "TRACK MODE2_FORM2\nDATAFILE \"disc.bin\"\n",
         "line 1: MODE2_FORM2 tracks (2,324-byte sectors) are not read"},
        {"longer than a CD", "TRACK AUDIO\nSILENCE 99:59:00\nFILE \"disc.bin\" 0\n",
         "line 1: the disc would end at 100:01:40, past 99:59:74: too long for a CD"},
        {"a word that is no cdrdao word", "TRACK AUDIO\n\xC3\x84 FILE \"disc.bin\" 0\n",
         "line 2: byte C3h is no word of a .toc file"},
        {"ZERO without a length", "TRACK AUDIO\nZERO\nTRACK AUDIO\n",
         "line 3: a number expected, not \"TRACK\""},
        {"a zero byte", std::string("TRACK AUDIO\0\n", 13), "zero bytes in the text: not a sheet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fixture::Folder folder;
        folder.WriteBin("disc.bin", 1, 40);
        mkfifo((folder.Path() + "/pipe").c_str(), 0600);
        const std::string toc = folder.WriteText("x.toc", c.Text);
        std::string reason = c.Reason;
        const size_t dir = reason.find("DIR/");
        if (dir != std::string::npos) {
            reason.replace(dir, 3, folder.Path());
        }
        std::string error;
        std::vector<std::string> notes;
        EXPECT_FALSE(cdrom::OpenTocImage(toc, &error, &notes));
        EXPECT_EQ(error, toc + (c.Reason.compare(0, 5, "line ") == 0 ? " " : ": ") + reason);
    }
}

}  // namespace
