// SPDX-License-Identifier: GPL-3.0-or-later
// The extension stand-in as the program meets it: register records through
// PlatformMultiplex, request blocks built here by hand, byte for byte, from
// the request layouts (not with the program's own request code, so that a
// layout mistake on either side shows).
#include <stdlib.h>
#include <string.h>

#include <array>

#include <gtest/gtest.h>

#include "image_fixture.h"
#include "platform/host/extension/extension_reports.h"
#include "platform/host/extension/extension_stand_in.h"
#include "platform/host/extension/request_decoder.h"
#include "platform/platform.h"

namespace {

constexpr size_t BlockBytes = 40;  // the 33 the program uses, and a margin to catch overruns
using Block = std::array<uint8_t, BlockBytes>;
constexpr uint8_t Untouched = 0xA5;

// Track 1 data, track 2 audio with DCP and a 2-sector INDEX 00 gap, track 3
// audio after a one-minute PREGAP, so that addresses reach minute 1.
const char Sheet[] =
    "FILE \"e.bin\" BINARY\n"
    "  TRACK 01 MODE1/2352\n"
    "    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n"
    "    FLAGS DCP\n"
    "    INDEX 00 00:00:10\n"
    "    INDEX 01 00:00:12\n"
    "  TRACK 03 AUDIO\n"
    "    PREGAP 01:00:00\n"
    "    INDEX 01 00:00:30\n";
constexpr int File = 20;
constexpr int FileSectorCount = 40;
constexpr int32_t LeadOut = 4540;  // 40 file sectors + 4,500 silent ones

void PutFar(uint8_t* p, const void* memory) {
    const FarAddress at = PlatformFarAddress(memory);
    p[0] = static_cast<uint8_t>(at.Offset);
    p[1] = static_cast<uint8_t>(at.Offset >> 8);
    p[2] = static_cast<uint8_t>(at.Segment);
    p[3] = static_cast<uint8_t>(at.Segment >> 8);
}

uint16_t Status(const Block& block) {
    return static_cast<uint16_t>(block[3] | block[4] << 8);
}

class ExtensionStandIn : public testing::Test {
   protected:
    static void SetUpTestSuite() {
        Folder = new fixture::Folder;
        Folder->WriteBin("e.bin", File, FileSectorCount);
        Cue = new std::string(Folder->WriteText("e.cue", Sheet));
    }
    static void TearDownTestSuite() {
        delete Folder;
        delete Cue;
        cdrom::CloseExtensionDisc();
    }

    void SetUp() override {
        Open(*Cue);
        Request.fill(0);
        Buffer.assign(16 * 2352, Untouched);
    }

    // As the program finds the drive: 1500h opens what SCHAUFEL_CDROM names.
    static RegisterRecord Open(const std::string& path) {
        setenv("SCHAUFEL_CDROM", path.c_str(), 1);
        cdrom::CloseExtensionDisc();
        RegisterRecord r{};
        r.AX = 0x1500;
        r.CX = 0x1234;
        PlatformMultiplex(&r);
        return r;
    }

    RegisterRecord Send(uint16_t drive = 3) {
        RegisterRecord r{};
        r.AX = 0x1510;
        r.CX = drive;
        const FarAddress at = PlatformFarAddress(Request.data());
        r.ES = at.Segment;
        r.BX = at.Offset;
        PlatformMultiplex(&r);
        return r;
    }

    void Ioctl(uint8_t code, uint8_t track = 0, uint8_t count = 7) {
        Request.fill(0);
        Request[0] = 26;
        Request[2] = 3;
        PutFar(&Request[14], &Request[26]);
        Request[18] = count;
        Request[26] = code;
        Request[27] = track;
    }

    void ReadLong(int32_t start, uint8_t count, uint8_t raw = 1) {
        Request.fill(0);
        Request[0] = 27;
        Request[2] = 128;
        PutFar(&Request[14], Buffer.data());
        Request[18] = count;
        for (int i = 0; i < 4; ++i) {
            Request[20 + i] = static_cast<uint8_t>(start >> (8 * i));
        }
        Request[24] = raw;
    }

    // What the block must hold after the request: as sent, with the status
    // word and the answer bytes from byte 27 on.
    Block Answered(uint16_t status, std::vector<uint8_t> answer = {}) const {
        Block expected = Sent;
        expected[3] = static_cast<uint8_t>(status);
        expected[4] = static_cast<uint8_t>(status >> 8);
        std::copy(answer.begin(), answer.end(), expected.begin() + 27);
        return expected;
    }

    RegisterRecord SendAndKeep(uint16_t drive = 3) {
        Sent = Request;
        return Send(drive);
    }

    static std::vector<uint8_t> FileSectors(int first, int count) {
        std::vector<uint8_t> bytes;
        for (int s = first; s < first + count; ++s) {
            std::vector<uint8_t> one = fixture::SectorBytes(File, s, 2352);
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        return bytes;
    }

    static fixture::Folder* Folder;
    static std::string* Cue;
    alignas(4) Block Request{};
    Block Sent{};
    std::vector<uint8_t> Buffer;
};

fixture::Folder* ExtensionStandIn::Folder;
std::string* ExtensionStandIn::Cue;

TEST_F(ExtensionStandIn, OneDriveDVersion221) {
    RegisterRecord r = Open(*Cue);
    EXPECT_EQ(r.AX, 0x1500);
    EXPECT_EQ(r.BX, 1);
    EXPECT_EQ(r.CX, 3);
    r.AX = 0x150C;
    PlatformMultiplex(&r);
    EXPECT_EQ(r.BX, 0x0215);
}

TEST_F(ExtensionStandIn, IoctlAnswers) {
    struct Case {
        const char* What;
        uint8_t Code, Track, Count;
        uint16_t Status;
        std::vector<uint8_t> Answer;  // from byte 27 of the block
    };
    const Case cases[] = {
        {"media not changed", 9, 0, 2, 0x0100, {1}},
        {"tracks 1-3, lead-out 1:02:40", 10, 0, 7, 0x0100, {1, 3, 40, 2, 1, 0}},
        {"data track at 0:02:00", 11, 1, 7, 0x0100, {1, 0, 2, 0, 0, 0x40}},
        {"audio track with DCP at 0:02:12", 11, 2, 7, 0x0100, {2, 12, 2, 0, 0, 0x20}},
        {"track after the PREGAP at 1:02:30", 11, 3, 7, 0x0100, {3, 30, 2, 1, 0, 0x00}},
        {"track 0 is not on the disc", 11, 0, 7, 0x8008, {}},
        {"track 4 is not on the disc", 11, 4, 7, 0x8008, {}},
        {"control code 12 is unknown", 12, 0, 7, 0x8003, {}},
        {"a transfer area too small for the answer", 10, 0, 6, 0x800C, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Ioctl(c.Code, c.Track, c.Count);
        const RegisterRecord r = SendAndKeep();
        EXPECT_EQ(r.Flags & 1, 0);
        EXPECT_EQ(Request, Answered(c.Status, c.Answer));
    }
}

TEST_F(ExtensionStandIn, UnknownCommandAndUnknownTransferAddress) {
    Ioctl(10);
    Request[2] = 4;  // INPUT, which a CD-ROM driver of ours does not do
    SendAndKeep();
    EXPECT_EQ(Request, Answered(0x8003));

    Ioctl(10);
    Request[16] = 0xFF;  // segment FFxxh was never handed out
    Request[17] = 0xFF;
    SendAndKeep();
    EXPECT_EQ(Request, Answered(0x800C));
}

TEST_F(ExtensionStandIn, ReadLongRawInHsgAndRedBook) {
    ReadLong(12, 16);
    SendAndKeep();
    EXPECT_EQ(Request, Answered(0x0100));
    EXPECT_TRUE(Buffer == FileSectors(12, 16));

    Buffer.assign(Buffer.size(), Untouched);
    ReadLong(0, 3);
    Request[13] = 1;  // Red Book: frame 12, second 2, minute 0
    Request[20] = 12, Request[21] = 2, Request[22] = 0, Request[23] = 0;
    SendAndKeep();
    EXPECT_EQ(Request, Answered(0x0100));
    std::vector<uint8_t> expected = FileSectors(12, 3);
    expected.resize(Buffer.size(), Untouched);
    EXPECT_TRUE(Buffer == expected) << "wrote past the sectors asked for";
}

TEST_F(ExtensionStandIn, ReadLongCookedAndSilence) {
    ReadLong(1, 2, 0);
    SendAndKeep();
    EXPECT_EQ(Status(Request), 0x0100);
    std::vector<uint8_t> expected;
    for (int s = 1; s <= 2; ++s) {
        std::vector<uint8_t> raw = fixture::SectorBytes(File, s, 2352);
        expected.insert(expected.end(), raw.begin() + 16, raw.begin() + 16 + 2048);
    }
    expected.resize(Buffer.size(), Untouched);
    EXPECT_TRUE(Buffer == expected);

    ReadLong(30, 2);  // inside track 3's PREGAP
    SendAndKeep();
    EXPECT_EQ(Status(Request), 0x0100);
    EXPECT_TRUE(
        std::all_of(Buffer.begin(), Buffer.begin() + 2 * 2352, [](uint8_t b) { return b == 0; }));

    ReadLong(12, 1, 0);  // audio has no cooked form
    SendAndKeep();
    EXPECT_EQ(Request, Answered(0x800B));
}

TEST_F(ExtensionStandIn, ReadLongPastTheLeadOutFailsAfterTheGoodSectors) {
    ReadLong(LeadOut - 5, 16);
    SendAndKeep();
    EXPECT_EQ(Request, Answered(0x8008));
    std::vector<uint8_t> expected = FileSectors(FileSectorCount - 5, 5);
    expected.resize(Buffer.size(), Untouched);
    EXPECT_TRUE(Buffer == expected);

    Buffer.assign(Buffer.size(), Untouched);
    for (int32_t start : {LeadOut, -1}) {
        ReadLong(start, 1);
        SendAndKeep();
        EXPECT_EQ(Request, Answered(0x8008)) << start;
    }
    EXPECT_TRUE(
        std::all_of(Buffer.begin(), Buffer.end(), [](uint8_t b) { return b == Untouched; }));
}

TEST_F(ExtensionStandIn, AnotherDriveNumberIsRefusedUntouched) {
    Ioctl(10);
    const RegisterRecord r = SendAndKeep(2);
    EXPECT_EQ(r.Flags & 1, 1);
    EXPECT_EQ(r.AX, 0x000F);
    EXPECT_EQ(Request, Sent);
}

// The disc named on the command line goes before SCHAUFEL_CDROM; it counts
// as read once it answered a request, and one that did not open never does.
TEST_F(ExtensionStandIn, TheDiscChosenGoesFirstAndIsRefusedUntilItAnswers) {
    setenv("SCHAUFEL_CDROM", "/nonexistent/disc.cue", 1);
    cdrom::ChooseDisc(*Cue);
    cdrom::CloseExtensionDisc();
    RegisterRecord r{};
    r.AX = 0x1500;
    PlatformMultiplex(&r);
    EXPECT_EQ(r.BX, 1);
    EXPECT_TRUE(cdrom::DiscRefused());
    Ioctl(12);  // a question it has no answer for
    SendAndKeep();
    EXPECT_TRUE(cdrom::DiscRefused());
    Ioctl(10);
    SendAndKeep();
    EXPECT_FALSE(cdrom::DiscRefused());

    cdrom::ChooseDisc("/nonexistent/chosen.cue");
    cdrom::CloseExtensionDisc();
    EXPECT_FALSE(cdrom::DiscRefused());  // not asked for yet
    testing::internal::CaptureStderr();
    PlatformMultiplex(&r);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "schaufel: CD-ROM /nonexistent/chosen.cue: cannot read: No such file or directory\n");
    EXPECT_EQ(r.BX, 0);
    EXPECT_TRUE(cdrom::DiscRefused());
    cdrom::ChooseDisc("");
}

std::vector<std::string> Reports;

// Stops listening, whatever the test's outcome.
struct Listening {
    Listening() {
        Reports.clear();
        cdrom::HostExtensionReports.DiscOpened = [](const std::string& path,
                                                    cdrom::DiscSource* disc,
                                                    const std::string& error) {
            Reports.push_back("opened " + path + (disc != nullptr ? "" : ", not read: " + error));
        };
        cdrom::HostExtensionReports.DiscClosed = [] { Reports.push_back("closed"); };
        cdrom::HostExtensionReports.RequestAnswered = [](cdrom::DiscError error) {
            Reports.push_back("answered " + std::to_string(static_cast<int>(error)));
        };
    }
    ~Listening() {
        cdrom::HostExtensionReports = cdrom::ExtensionReports{};
        cdrom::ChooseDisc("");
    }
};

// The record writes the disc's lines into a log that opens after the start-up
// opened the disc: a report at the opening would find no log yet. A request
// answered or failed is what tells a track cut by a read error from one
// Escape ended; a call the stand-in refuses reached no disc and says nothing.
TEST_F(ExtensionStandIn, TheDiscIsReportedWhenTheProgramAsksForItAndEveryRequestWithItsOutcome) {
    Listening listening;
    cdrom::ChooseDisc(*Cue);
    cdrom::CloseExtensionDisc();
    std::string path;
    ASSERT_NE(cdrom::OpenChosenDisc(&path), nullptr);
    EXPECT_EQ(Reports, std::vector<std::string>{"closed"});
    RegisterRecord r{};
    r.AX = 0x1500;
    PlatformMultiplex(&r);
    r.AX = 0x1500;
    PlatformMultiplex(&r);
    Ioctl(10);
    Send();
    ReadLong(LeadOut, 1);
    Send();
    Send(2);
    cdrom::CloseExtensionDisc();
    EXPECT_EQ(Reports, (std::vector<std::string>{"closed", "opened " + *Cue, "answered 0",
                                                 "answered 8", "closed"}));

    Reports.clear();
    cdrom::ChooseDisc("/nonexistent/chosen.cue");
    testing::internal::CaptureStderr();
    r.AX = 0x1500;
    PlatformMultiplex(&r);
    testing::internal::GetCapturedStderr();
    Ioctl(10);
    Send();
    EXPECT_EQ(Reports, std::vector<std::string>{"opened /nonexistent/chosen.cue, not read: "
                                                "/nonexistent/chosen.cue: cannot read: No such "
                                                "file or directory"});
}

TEST(ExtensionStandInWithoutDisc, ReportsNoDriveWithOneLineNamingPathAndReason) {
    fixture::Folder folder;
    const std::string badSheet = folder.WriteText(
        "bad.cue", "FILE \"x.bin\" BINARY\n  TRACK 01 MODE3/2352\n    INDEX 01 00:00:00\n");
    const struct {
        std::string Path;
        std::string Line;
    } cases[] = {
        {"/nonexistent/disc.cue",
         "schaufel: CD-ROM /nonexistent/disc.cue: cannot read: No such file or directory\n"},
        {"/nonexistent/cdrom", "schaufel: CD-ROM /nonexistent/cdrom: No such file or directory\n"},
        {"/dev/null",
         "schaufel: CD-ROM /dev/null: not a CD-ROM drive, nor a .cue, .bin, .toc or .nrg image\n"},
        {badSheet, "schaufel: CD-ROM " + badSheet + " line 2: unknown track type MODE3/2352\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        setenv("SCHAUFEL_CDROM", c.Path.c_str(), 1);
        cdrom::CloseExtensionDisc();
        RegisterRecord r{};
        r.AX = 0x1500;
        r.CX = 0x1234;
        testing::internal::CaptureStderr();
        PlatformMultiplex(&r);
        PlatformMultiplex(&r);  // asking again does not repeat the complaint
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.Line);
        EXPECT_EQ(r.BX, 0);
        EXPECT_EQ(r.CX, 0x1234);
        EXPECT_TRUE(cdrom::DiscRefused());

        uint8_t block[33] = {26, 0, 3};
        const FarAddress at = PlatformFarAddress(block);
        RegisterRecord send{};
        send.AX = 0x1510;
        send.CX = 3;
        send.ES = at.Segment;
        send.BX = at.Offset;
        PlatformMultiplex(&send);
        EXPECT_EQ(send.Flags & 1, 1);
        EXPECT_EQ(send.AX, 0x000F);
    }
    cdrom::CloseExtensionDisc();
}

// A drive without a disc, which no machine here has: a source that is never
// ready, under the same decoder.
class EmptyDrive : public cdrom::DiscSource {
   public:
    cdrom::DiscError Contents(bool, const cdrom::TableOfContents**) override {
        return cdrom::DiscError::NotReady;
    }
    cdrom::DiscError Read(int32_t, uint32_t, bool, uint8_t*) override {
        return cdrom::DiscError::NotReady;
    }
};

// An IOCTL Input request for `code` (track 1 where one is asked for), its
// control block in the request's own tail.
std::array<uint8_t, 33> IoctlRequest(uint8_t code) {
    std::array<uint8_t, 33> block{26, 0, 3};
    PutFar(block.data() + 14, block.data() + 26);
    block[18] = 7;
    block[26] = code;
    block[27] = 1;
    return block;
}

// READ LONG in raw mode of `count` sectors from HSG sector `start`.
std::array<uint8_t, 33> ReadLongRequest(uint8_t* buffer, int start, uint8_t count) {
    std::array<uint8_t, 33> read{27, 0, 128};
    PutFar(read.data() + 14, buffer);
    read[18] = count;
    read[20] = static_cast<uint8_t>(start);
    read[21] = static_cast<uint8_t>(start >> 8);
    read[24] = 1;
    return read;
}

uint16_t Status(const std::array<uint8_t, 33>& block) {
    return static_cast<uint16_t>(block[3] | block[4] << 8);
}

TEST(DeviceRequest, EmptyDriveAnswersNotReadyToEveryDiscRequest) {
    EmptyDrive drive;
    static uint8_t Buffer[2352];
    for (uint8_t code : {9, 10, 11}) {
        std::array<uint8_t, 33> block = IoctlRequest(code);
        cdrom::CarryOutRequest(drive, block.data());
        EXPECT_EQ(Status(block), 0x8002) << int(code);
        EXPECT_EQ(block[28], 0);  // answers stay cleared: last track 0
    }
    std::array<uint8_t, 33> read = ReadLongRequest(Buffer, 0, 1);
    cdrom::CarryOutRequest(drive, read.data());
    EXPECT_EQ(Status(read), 0x8002);
}

// A drive that counts how often it is asked about its disc.
class CountingDrive : public cdrom::DiscSource {
   public:
    cdrom::DiscError Contents(bool askForChange, const cdrom::TableOfContents** contents) override {
        Asked += askForChange ? 1 : 0;
        *contents = &Table;
        return cdrom::DiscError::None;
    }
    cdrom::DiscError Read(int32_t, uint32_t count, bool, uint8_t* out) override {
        memset(out, 0, count * 2352);
        return cdrom::DiscError::None;
    }
    int Asked = 0;

   private:
    cdrom::TableOfContents Table{1, {{0, 0}}, 400};
};

TEST(DeviceRequest, OnlyTheMediaChangedQuestionAsksTheDriveForAChange) {
    CountingDrive drive;
    static uint8_t Buffer[16 * 2352];
    for (uint8_t code : {9, 10, 11}) {
        std::array<uint8_t, 33> block = IoctlRequest(code);
        cdrom::CarryOutRequest(drive, block.data());
        EXPECT_EQ(Status(block), 0x0100) << int(code);
    }
    for (int sector = 0; sector < 400; sector += 16) {
        std::array<uint8_t, 33> read = ReadLongRequest(Buffer, sector, 16);
        cdrom::CarryOutRequest(drive, read.data());
        EXPECT_EQ(Status(read), 0x0100) << sector;
    }
    EXPECT_EQ(drive.Asked, 1);
}

}  // namespace
