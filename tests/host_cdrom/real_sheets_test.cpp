// SPDX-License-Identifier: GPL-3.0-or-later
// Sheets as people have them: file names written for another system, other
// encodings and line ends, and things that are no sheet at all.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "image_fixture.h"
#include "platform/host/cue/cue_image.h"
#include "platform/host/text/code_page_1252.h"

using cdrom::DiscError;

namespace {

std::string Sheet(const std::string& name) {
    return "FILE \"" + name + "\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n";
}

// Opens `cue` and tells which fixture file its sector 0 comes from, or -1.
int SourceOfFirstSector(const std::string& cue, std::string* error) {
    std::vector<std::string> notes;
    auto disc = cdrom::OpenCueImage(cue, error, &notes);
    if (!disc) {
        return -1;
    }
    std::vector<uint8_t> out(2352);
    if (disc->ReadRaw(0, 1, out.data()) != DiscError::None) {
        return -1;
    }
    for (int id = 30; id < 40; ++id) {
        if (out == fixture::SectorBytes(id, 0, 2352)) {
            return id;
        }
    }
    return -1;
}

TEST(SheetNames, FoundAsRippersWroteThem) {
    const struct {
        const char* Name;
        const char* SheetSays;
        const char* OnDisk;  // "" for no file of ours
        int Expected;        // fixture id of the file found, -1 for none
    } cases[] = {
        {"the name as given", "album.bin", "album.bin", 30},
        {"another case", "CDDA.BIN", "cdda.bin", 31},
        {"a backslash for a folder", "Disc\\track.bin", "Disc/track.bin", 32},
        {"a backslash and another case", "DISC\\Track.Bin", "disc/track.bin", 33},
        {"a Windows path: the bare name beside the sheet", "C:\\Rips\\Album\\x.bin", "x.bin", 34},
        {"an absolute path elsewhere: the bare name beside the sheet", "/no/such/folder/y.bin",
         "y.bin", 35},
        {"the bare name matched without regard to case", "D:\\Z.BIN", "z.bin", 36},
        {"a Windows sheet's name in code page 1252, the file's in UTF-8",
         "Gr\xFC\xDF"
         "e.bin",
         "Gr\xC3\xBC\xC3\x9F"
         "e.bin",
         37},
        {"code page 1252 in the sheet and on the disk", "K\xF6ln \x96 \x80.bin",
         "K\xF6ln \x96 \x80.bin", 38},
        {"UTF-8 in the sheet, code page 1252 on the disk", "Caf\xC3\xA9 \xE2\x80\x99n.bin",
         "Caf\xE9 \x92n.bin", 30},
        {"no search of other folders", "lost.bin", "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fixture::Folder folder;
        if (*c.OnDisk) {
            folder.WriteBin(c.OnDisk, c.Expected, 1);
        }
        // The same name in a folder beside, which the sheet never means.
        folder.WriteBin(std::string("elsewhere/") + (*c.OnDisk ? c.OnDisk : "lost.bin"), 39, 1);
        std::string error;
        EXPECT_EQ(SourceOfFirstSector(folder.WriteText("sheet.cue", Sheet(c.SheetSays)), &error),
                  c.Expected)
            << error;
        if (c.Expected < 0) {
            EXPECT_EQ(error, folder.Path() + "/sheet.cue line 1: cannot open \"" + folder.Path() +
                                 "/lost.bin\": No such file or directory");
        }
    }
}

std::string Utf16(const std::string& ascii, bool bigEndian, bool mark) {
    std::string out = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (char c : ascii) {
        if (bigEndian) {
            out += '\0';
        }
        out += c;
        if (!bigEndian) {
            out += '\0';
        }
    }
    return out;
}

TEST(SheetText, EncodingsAndLineEnds) {
    // "ø" in the file name: UTF-16 units 00F8, UTF-8 bytes C3 B8.
    const std::string utf8Name = "Bj\xC3\xB8rk.bin";
    std::string utf16le = Utf16(Sheet("Bj_rk.bin"), false, true);
    utf16le[2 + 2 * 8] = '\xF8';
    std::string utf16be = Utf16(Sheet("Bj_rk.bin"), true, true);
    utf16be[2 + 2 * 8 + 1] = '\xF8';
    const struct {
        const char* Name;
        std::string Text;
    } cases[] = {
        {"UTF-8 without a mark", Sheet(utf8Name)},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + Sheet(utf8Name)},
        {"UTF-16 little-endian with a mark", utf16le},
        {"UTF-16 big-endian with a mark", utf16be},
        {"UTF-16 little-endian without a mark", utf16le.substr(2)},
        {"Windows code page 1252", Sheet("Bj\xF8rk.bin")},
        {"LF alone", "FILE \"" + utf8Name + "\" BINARY\n TRACK 01 AUDIO\n INDEX 01 00:00:00\n"},
        {"CR alone, no end at the end",
         "FILE \"" + utf8Name + "\" BINARY\r TRACK 01 AUDIO\r INDEX 01 00:00:00"},
    };
    fixture::Folder folder;
    folder.WriteBin(utf8Name, 37, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string error;
        EXPECT_EQ(SourceOfFirstSector(folder.WriteText("enc.cue", c.Text), &error), 37) << error;
    }
}

TEST(SheetText, CodePage1252IsReadAsWindowsReadsItAndEveryByteComesBack) {
    const struct {
        uint8_t Byte;
        const char* Utf8;
    } known[] = {
        {0x41, "A"},        {0x80, "\xE2\x82\xAC"}, {0x81, "\xC2\x81"}, {0x92, "\xE2\x80\x99"},
        {0x9F, "\xC5\xB8"}, {0xA0, "\xC2\xA0"},     {0xDF, "\xC3\x9F"}, {0xFF, "\xC3\xBF"},
    };
    for (const auto& k : known) {
        EXPECT_EQ(cdrom::FromCodePage1252(std::string(1, static_cast<char>(k.Byte))), k.Utf8)
            << int(k.Byte);
    }
    std::string every;
    for (int byte = 0; byte < 256; ++byte) {
        every += static_cast<char>(byte);
    }
    std::string back;
    EXPECT_TRUE(cdrom::ToCodePage1252(cdrom::FromCodePage1252(every), &back));
    EXPECT_EQ(back, every);
    // No byte for a character beyond the code page, nor for what is no UTF-8.
    for (const char* none : {"\xE6\x9D\xB1", "\xC2\x80", "\xFC", "\xC0\xAF"}) {
        EXPECT_FALSE(cdrom::ToCodePage1252(std::string("x") + none, &back)) << none;
    }
}

void NoAlarm(int) {}

TEST(SheetText, WhatIsNoSheetIsRefusedAndNothingWaits) {
    fixture::Folder folder;
    folder.WriteBin("ok.bin", 38, 4);
    mkfifo((folder.Path() + "/fifo.cue").c_str(), 0600);
    mkfifo((folder.Path() + "/fifo.bin").c_str(), 0600);
    const std::string big =
        folder.WriteText("big.cue", Sheet("ok.bin") + std::string(1 << 20, ' '));
    const struct {
        std::string Cue;
        std::string Error;  // after the sheet's path
    } cases[] = {
        {folder.WriteText("empty.cue", ""), ": empty: no TRACK in the sheet"},
        {folder.WriteText("blank.cue", "\r\n\r\n  \r\n"), ": empty: no TRACK in the sheet"},
        {big, ": larger than 1 MiB: not a sheet"},
        {folder.Path() + "/fifo.cue", ": not a regular file"},
        {folder.Path(), ": not a regular file"},
        {folder.WriteText("utf32.cue", std::string("\xFF\xFE\0\0F\0\0\0", 8)),
         ": UTF-32, which is not read (save the sheet as UTF-8)"},
        {folder.WriteText("fifofile.cue", Sheet("fifo.bin")),
         " line 1: cannot open \"" + folder.Path() + "/fifo.bin\": not a regular file"},
        {folder.WriteText("zero.cue", Sheet("/dev/zero")),
         " line 1: cannot open \"/dev/zero\": not a regular file"},
    };
    // A hang fails the test instead of stopping the suite.
    signal(SIGALRM, NoAlarm);
    alarm(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Cue);
        std::string error;
        std::vector<std::string> notes;
        EXPECT_FALSE(cdrom::OpenCueImage(c.Cue, &error, &notes));
        EXPECT_EQ(error, c.Cue + c.Error);
    }
    alarm(0);
}

TEST(SheetText, ADiscLongerThanACdIsRefused) {
    fixture::Folder folder;
    // 260 minutes of audio, as a file with a hole: nothing is written.
    const std::string bin = folder.Path() + "/long.bin";
    const int descriptor = open(bin.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_EQ(ftruncate(descriptor, off_t{260} * 60 * 75 * 2352), 0);
    close(descriptor);
    std::string error;
    std::vector<std::string> notes;
    EXPECT_FALSE(
        cdrom::OpenCueImage(folder.WriteText("long.cue", Sheet("long.bin")), &error, &notes));
    EXPECT_EQ(
        error,
        folder.Path() +
            "/long.cue line 2: the disc would end at 260:02:00, past 99:59:74: too long for a CD");
    EXPECT_FALSE(cdrom::OpenBareBin(bin, &error, &notes));
    EXPECT_EQ(error, bin + ": the disc would end at 260:02:00, past 99:59:74: too long for a CD");
}

TEST(SheetText, ABinShortOfAWholeSectorIsNamed) {
    fixture::Folder folder;
    folder.WriteBin("short.bin", 38, 3);
    folder.Cut("short.bin", 1);
    std::string error;
    std::vector<std::string> notes;
    const std::string cue = folder.WriteText("short.cue", Sheet("short.bin"));
    ASSERT_TRUE(cdrom::OpenCueImage(cue, &error, &notes)) << error;
    EXPECT_EQ(notes, std::vector<std::string>{cue + " line 1: \"" + folder.Path() +
                                              "/short.bin\" ends 1 byte short of a whole sector; "
                                              "its last sector cannot be read"});
}

}  // namespace
