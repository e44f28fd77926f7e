// SPDX-License-Identifier: GPL-3.0-or-later
// The DOS file services on Linux: error numbers, gathered writes, and that
// every failure reaches the program by the time the file is closed.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/files/file_calls.h"
#include "platform/host/files/file_reports.h"
#include "platform/platform.h"

namespace {

// A disk in memory with room for `room` bytes and a log of the calls made.
struct FakeDisk {
    std::string Bytes;
    size_t Position = 0;
    size_t Room = SIZE_MAX;
    int OpenError = 0;
    int WriteError = 0;  // when set, every write fails with it
    std::vector<std::string> Calls;
    int OpenFiles = 0;
};

FakeDisk Disk;

int FakeOpen(const char* name, int, mode_t) {
    if (Disk.OpenError != 0) {
        errno = Disk.OpenError;
        return -1;
    }
    Disk.Calls.push_back(std::string("open ") + name);
    ++Disk.OpenFiles;
    return 100;
}

ssize_t FakeWrite(int, const void* data, size_t count) {
    Disk.Calls.push_back("write " + std::to_string(count));
    if (Disk.WriteError != 0) {
        errno = Disk.WriteError;
        return -1;
    }
    // Bytes written over need no room; a nearly full disk takes what fits,
    // as write(2) does.
    size_t left = Disk.Room > Disk.Position ? Disk.Room - Disk.Position : 0;
    if (left == 0) {
        errno = ENOSPC;
        return -1;
    }
    size_t taken = count < left ? count : left;
    if (Disk.Bytes.size() < Disk.Position + taken) {
        Disk.Bytes.resize(Disk.Position + taken);
    }
    Disk.Bytes.replace(Disk.Position, taken, static_cast<const char*>(data), taken);
    Disk.Position += taken;
    return static_cast<ssize_t>(taken);
}

off_t FakeSeek(int, off_t offset, int whence) {
    if (whence == SEEK_END) {
        Disk.Calls.push_back("seek end");
        Disk.Position = Disk.Bytes.size() + static_cast<size_t>(offset);
    } else if (whence == SEEK_CUR) {
        Disk.Position += static_cast<size_t>(offset);
    } else {
        Disk.Calls.push_back("seek " + std::to_string(offset));
        Disk.Position = static_cast<size_t>(offset);
    }
    return static_cast<off_t>(Disk.Position);
}

int FakeTruncate(int, off_t) {
    return 0;
}

int FakeClose(int) {
    Disk.Calls.push_back("close");
    --Disk.OpenFiles;
    return 0;
}

int FakeStat(int, struct stat* status) {
    *status = {};
    status->st_mode = S_IFREG | 0644;
    status->st_nlink = 1;
    return 0;
}

int FakeUnlink(const char*) {
    return 0;
}

class FakeFiles : public ::testing::Test {
   protected:
    void SetUp() override {
        Disk = FakeDisk{};
        HostFileCalls = {FakeOpen,  FakeWrite, FakeSeek,  FakeTruncate,
                         FakeClose, FakeStat,  FakeUnlink};
    }
    void TearDown() override {
        FlushOpenFilesAtExit();
        HostFileCalls = SystemFileCalls;
    }

    FileHandle Create() {
        FileHandle handle = 0;
        EXPECT_EQ(PlatformCreateFile("TRACK01.WAV", &handle), 0);
        Disk.Calls.clear();
        return handle;
    }

    static std::string Block(char fill) { return std::string(37632, fill); }

    static uint16_t Write(FileHandle handle, const std::string& data) {
        uint16_t written = 0xFFFF;
        uint16_t error =
            PlatformWriteFile(handle, data.data(), static_cast<uint16_t>(data.size()), &written);
        if (error == 0) {
            EXPECT_EQ(written, data.size());
        }
        return error;
    }
};

TEST(DosErrors, FromErrno) {
    struct Case {
        int Error;
        uint16_t Dos;
    } cases[] = {
        {EACCES, 5},   {EPERM, 5},    {EISDIR, 5},  {EEXIST, 5},  {ENOENT, 3},
        {ENOTDIR, 3},  {EMFILE, 4},   {ENFILE, 4},  {EROFS, 150}, {EIO, 162},
        {ENOSPC, 101}, {EINVAL, 162}, {EBADF, 162},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DosErrorFromErrno(c.Error), c.Dos) << c.Error;
    }
}

TEST_F(FakeFiles, CreateRefusedReportsTheDosError) {
    for (auto [error, dos] : {std::pair{EACCES, 5}, {ENOENT, 3}, {EROFS, 150}, {EMFILE, 4}}) {
        Disk.OpenError = error;
        FileHandle handle = 0;
        EXPECT_EQ(PlatformCreateFile("TRACK01.WAV", &handle), dos);
    }
}

TEST_F(FakeFiles, WritesAreGatheredIntoMebibytePieces) {
    FileHandle handle = Create();
    std::string expected;
    for (int block = 0; block < 30; ++block) {
        std::string data = Block(static_cast<char>('a' + block));
        ASSERT_EQ(Write(handle, data), 0);
        expected += data;
    }
    // 30 blocks are 1,128,960 bytes: one full piece so far, the rest at close.
    EXPECT_EQ(Disk.Calls, std::vector<std::string>{"write 1048576"});
    ASSERT_EQ(PlatformCloseFile(handle), 0);
    EXPECT_EQ(Disk.Calls, (std::vector<std::string>{"write 1048576", "write 80384", "close"}));
    EXPECT_EQ(Disk.Bytes, expected);
}

TEST_F(FakeFiles, SeekWritesOutWhatIsGatheredFirst) {
    FileHandle handle = Create();
    ASSERT_EQ(Write(handle, std::string(44, 'h')), 0);
    ASSERT_EQ(PlatformSeekFile(handle, 4), 0);
    EXPECT_EQ(Disk.Calls, (std::vector<std::string>{"write 44", "seek 4"}));
}

TEST_F(FakeFiles, DiskFullFoundWhileGatheringFailsThatWriteAndEveryLaterCall) {
    Disk.Room = 100000;
    FileHandle handle = Create();
    int block = 0;
    uint16_t error = 0;
    while (error == 0 && block < 100) {
        error = Write(handle, Block('x'));
        ++block;
    }
    // The 28th block fills the first piece; its write finds the disk full.
    EXPECT_EQ(error, 101);
    EXPECT_EQ(block, 28);
    EXPECT_EQ(Write(handle, Block('y')), 101);
    EXPECT_EQ(PlatformSeekFile(handle, 0), 101);
    EXPECT_EQ(PlatformCloseFile(handle), 101);
    EXPECT_EQ(Disk.OpenFiles, 0);
    EXPECT_EQ(Disk.Bytes.size(), 100000u);
}

// The program mends the header after a full disk: the end of the file is
// where the disk stopped, the failure is told once more, and from there on
// the file takes writes again.
TEST_F(FakeFiles, AfterAFullDiskTheEndIsWhereTheDiskStopped) {
    Disk.Room = 100000;
    FileHandle handle = Create();
    ASSERT_EQ(Write(handle, std::string(44, 'h')), 0);
    uint16_t error = 0;
    for (int block = 0; error == 0 && block < 100; ++block) {
        error = Write(handle, Block('x'));
    }
    ASSERT_EQ(error, 101);
    uint32_t length = 0;
    EXPECT_EQ(PlatformFileEnd(handle, &length), 101);
    EXPECT_EQ(length, 100000u);
    EXPECT_EQ(PlatformSeekFile(handle, 0), 0);
    EXPECT_EQ(Write(handle, std::string(44, 'H')), 0);
    EXPECT_EQ(PlatformCloseFile(handle), 0);
    EXPECT_EQ(Disk.Bytes.size(), 100000u);
    EXPECT_EQ(Disk.Bytes.substr(0, 45), std::string(44, 'H') + "x");

    // Without a failure: what was gathered goes out, then the end is asked.
    Disk = FakeDisk{};
    handle = Create();
    ASSERT_EQ(Write(handle, Block('y')), 0);
    EXPECT_EQ(PlatformFileEnd(handle, &length), 0);
    EXPECT_EQ(length, 37632u);
    EXPECT_EQ(Disk.Calls, (std::vector<std::string>{"write 37632", "seek end"}));
}

TEST_F(FakeFiles, FailureOfTheLastPieceSurfacesAtCloseNamingTheFile) {
    for (auto [error, dos] : {std::pair{ENOSPC, 101}, {EIO, 162}}) {
        FileHandle handle = Create();
        ASSERT_EQ(Write(handle, std::string(44, 'h')), 0);
        ASSERT_EQ(Write(handle, Block('x')), 0);
        Disk.WriteError = error;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(PlatformCloseFile(handle), dos);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  std::string("schaufel: TRACK01.WAV: ") + strerror(error) + "\n");
        EXPECT_EQ(Disk.Calls.back(), "close");
        Disk.WriteError = 0;
    }
}

TEST_F(FakeFiles, HandlesAreDosLikeAndLimited) {
    std::vector<FileHandle> handles;
    FileHandle handle;
    while (PlatformCreateFile("F", &handle) == 0 && handles.size() < 100) {
        handles.push_back(handle);
    }
    EXPECT_EQ(handles.size(), 15u);
    EXPECT_EQ(handles.front(), 5);
    EXPECT_EQ(PlatformCreateFile("F", &handle), 4);
    ASSERT_EQ(PlatformCloseFile(handles[3]), 0);
    EXPECT_EQ(PlatformCloseFile(handles[3]), 6);
    uint16_t written;
    EXPECT_EQ(PlatformWriteFile(2, "x", 1, &written), 6);
    EXPECT_EQ(PlatformCreateFile("F", &handle), 0);
    EXPECT_EQ(handle, handles[3]);
}

// What the file layer reports as the listener above it hears it: the name
// it asks for, then what the disk took of each write, where, and when.
std::vector<std::string> Reports;

class ReportedFiles : public FakeFiles {
   protected:
    void SetUp() override {
        FakeFiles::SetUp();
        Reports.clear();
        HostFileReports.NameFor = [](const char* name) {
            return std::string(name) == "TRACK01.WAV" ? std::string("01 - Titel.wav") : name;
        };
        HostFileReports.Created = [](FileHandle handle, const char* name,
                                     const std::string& place) {
            Reports.push_back("created " + std::to_string(handle) + " " + name + " as " + place);
        };
        HostFileReports.NotCreated = [](const char* name, const std::string& place) {
            Reports.push_back(std::string("not created ") + name + " as " + place);
        };
        HostFileReports.Written = [](FileHandle handle, const void* data, size_t count) {
            const char* bytes = static_cast<const char*>(data);
            Reports.push_back("written " + std::to_string(handle) + " " + std::to_string(count) +
                              (count > 0 ? std::string(" from ") + bytes[0] : ""));
        };
        HostFileReports.Failed = [](FileHandle handle) {
            Reports.push_back("failed " + std::to_string(handle));
        };
        HostFileReports.Moved = [](FileHandle handle, uint64_t position) {
            Reports.push_back("moved " + std::to_string(handle) + " to " +
                              std::to_string(position));
        };
        HostFileReports.Closed = [](FileHandle handle) {
            Reports.push_back("closed " + std::to_string(handle));
        };
    }
    void TearDown() override {
        FakeFiles::TearDown();
        HostFileReports = FileReports{};
    }
};

// The record sums the bytes it is told of as the track's audio: a report of
// bytes the disk did not take, or of bytes gathered but not yet written,
// would give the log a checksum of audio the file does not hold.
TEST_F(ReportedFiles, WhatTheDiskTookIsReportedWhereItLandsUnderTheNameAskedFor) {
    FileHandle handle = 0;
    ASSERT_EQ(PlatformCreateFile("TRACK01.WAV", &handle), 0);
    EXPECT_EQ(Disk.Calls, std::vector<std::string>{"open 01 - Titel.wav"});
    ASSERT_EQ(Write(handle, std::string(44, 'h')), 0);
    ASSERT_EQ(Write(handle, Block('a')), 0);
    EXPECT_EQ(Reports, std::vector<std::string>{"created 5 TRACK01.WAV as 01 - Titel.wav"});
    ASSERT_EQ(PlatformSeekFile(handle, 4), 0);
    ASSERT_EQ(Write(handle, "1234"), 0);
    uint32_t length = 0;
    ASSERT_EQ(PlatformFileEnd(handle, &length), 0);
    Disk.Room = Disk.Bytes.size() + 1000;
    EXPECT_EQ(Write(handle, Block('b')), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(PlatformCloseFile(handle), 101);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "schaufel: 01 - Titel.wav: No space left on device\n");
    EXPECT_EQ(Reports, (std::vector<std::string>{
                           "created 5 TRACK01.WAV as 01 - Titel.wav",
                           "written 5 37676 from h",
                           "moved 5 to 4",
                           "written 5 4 from 1",
                           "moved 5 to 37676",
                           "written 5 1000 from b",
                           "failed 5",
                           "closed 5",
                       }));

    Reports.clear();
    Disk.OpenError = EACCES;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(PlatformCreateFile("TRACK02.WAV", &handle), 5);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Reports, std::vector<std::string>{"not created TRACK02.WAV as TRACK02.WAV"});
}

// The real file system, in a folder of its own.
class RealFiles : public ::testing::Test {
   protected:
    void SetUp() override {
        char pattern[] = "/tmp/schaufel-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Folder = pattern;
        ASSERT_EQ(getcwd(Previous, sizeof Previous), Previous);
        ASSERT_EQ(chdir(Folder.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(Previous), 0);
        std::string command = "rm -rf " + Folder;
        ASSERT_EQ(system(command.c_str()), 0);
    }

    std::string Read(const std::string& name) {
        std::ifstream in(Folder + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string Folder;
    char Previous[4096];
};

TEST_F(RealFiles, CreateCutsAnExistingFileAndSeekOverwrites) {
    std::ofstream("TRACK01.WAV") << std::string(5000, 'o');
    FileHandle handle;
    uint16_t written;
    ASSERT_EQ(PlatformCreateFile("TRACK01.WAV", &handle), 0);
    ASSERT_EQ(PlatformWriteFile(handle, "RIFF....WAVE", 12, &written), 0);
    ASSERT_EQ(PlatformSeekFile(handle, 4), 0);
    ASSERT_EQ(PlatformWriteFile(handle, "1234", 4, &written), 0);
    ASSERT_EQ(PlatformCloseFile(handle), 0);
    EXPECT_EQ(Read("TRACK01.WAV"), "RIFF1234WAVE");
}

TEST_F(RealFiles, CreateInAMissingFolderOrOverAFolder) {
    FileHandle handle;
    EXPECT_EQ(PlatformCreateFile("nowhere/TRACK01.WAV", &handle), 3);
    ASSERT_EQ(mkdir("TRACK02.WAV", 0777), 0);
    EXPECT_EQ(PlatformCreateFile("TRACK02.WAV", &handle), 5);
}

TEST_F(RealFiles, ExitWritesOutWhatIsGatheredForOpenFiles) {
    std::string data(3 * 37632, 's');
    EXPECT_EXIT(
        {
            FileHandle handle;
            uint16_t written;
            if (PlatformCreateFile("TRACK03.WAV", &handle) != 0) {
                _exit(99);
            }
            for (int block = 0; block < 3; ++block) {
                PlatformWriteFile(handle, data.data(), 37632, &written);
            }
            PlatformExit(7);
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(Read("TRACK03.WAV"), data);
}

}  // namespace
