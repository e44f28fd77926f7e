// SPDX-License-Identifier: GPL-3.0-or-later
// Every file and folder the program touches goes through the one table of
// file calls: a fault put into one entry reaches the reader or writer of
// each kind of file, and comes out as that file's own message. A kind that
// stepped around the table would open the real file and pass no fault on.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "image_fixture.h"
#include "platform/host/files/file_calls.h"
#include "platform/host/files/file_clashes.h"
#include "platform/host/files/output_folder.h"
#include "platform/host/files/plain_file.h"
#include "platform/host/formats/open_disc.h"
#include "platform/host/record/dbar_file.h"
#include "platform/host/record/rip_log.h"
#include "platform/platform.h"

namespace {

// The call that fails, for every name that ends as `Name` does (descriptor
// calls: for every descriptor), with `Cause`.
enum class Call { Open, Write, ReadAt, StatName, Access, MakeFolder, OpenFolder };
struct {
    Call Failing;
    std::string Name;
    int Cause;
} Fault;

bool Hits(Call call, const char* name = "") {
    const std::string text = name;
    return Fault.Failing == call && text.size() >= Fault.Name.size() &&
           text.compare(text.size() - Fault.Name.size(), Fault.Name.size(), Fault.Name) == 0;
}

template <typename Result>
Result Fail() {
    errno = Fault.Cause;
    return static_cast<Result>(-1);
}

const FileCalls FaultyCalls = [] {
    FileCalls calls;
    calls.Open = [](const char* name, int flags, mode_t mode) {
        return Hits(Call::Open, name) ? Fail<int>() : SystemFileCalls.Open(name, flags, mode);
    };
    calls.Write = [](int descriptor, const void* data, size_t count) {
        return Hits(Call::Write) ? Fail<ssize_t>() : SystemFileCalls.Write(descriptor, data, count);
    };
    calls.ReadAt = [](int descriptor, void* data, size_t count, off_t offset) {
        return Hits(Call::ReadAt) ? Fail<ssize_t>()
                                  : SystemFileCalls.ReadAt(descriptor, data, count, offset);
    };
    calls.StatName = [](const char* name, struct stat* status, int flags) {
        return Hits(Call::StatName, name) ? Fail<int>()
                                          : SystemFileCalls.StatName(name, status, flags);
    };
    calls.Access = [](const char* name, int mode) {
        return Hits(Call::Access, name) ? Fail<int>() : SystemFileCalls.Access(name, mode);
    };
    calls.MakeFolder = [](const char* name, mode_t mode) {
        return Hits(Call::MakeFolder, name) ? Fail<int>() : SystemFileCalls.MakeFolder(name, mode);
    };
    calls.OpenFolder = [](const char* name) {
        return Hits(Call::OpenFolder, name) ? (errno = Fault.Cause, nullptr)
                                            : SystemFileCalls.OpenFolder(name);
    };
    return calls;
}();

std::string Disc(const std::string& path) {
    std::string error;
    std::vector<std::string> notes;
    return cdrom::OpenDisc(path, &error, &notes) ? "opened" : error;
}

std::string Cue(const std::string& file, const char* type) {
    return "FILE \"" + file + "\" " + type + "\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
}

struct Kind {
    const char* Name;
    std::function<void(const fixture::Folder&)> Make;
    Call Failing;
    const char* FailingName;
    int Cause;
    // What the program makes of it: its message, with the folder as DIR.
    std::function<std::string(const std::string& folder)> Try;
    std::string Told;
};

// A track file's create, as the copier asks for it: the DOS error, then
// what standard error got.
std::string Create(const std::string& name) {
    testing::internal::CaptureStderr();
    FileHandle handle;
    const uint16_t error = PlatformCreateFile(name.c_str(), &handle);
    if (error == 0) {
        PlatformCloseFile(handle);
    }
    return std::to_string(error) + " " + testing::internal::GetCapturedStderr();
}

std::string Replaced(std::string text, const std::string& folder) {
    for (size_t at; (at = text.find("DIR")) != std::string::npos;) {
        text.replace(at, 3, folder);
    }
    return text;
}

TEST(FileSeam, EveryKindOfFileFailsThroughTheTable) {
    const auto bin = [](const fixture::Folder& f) { f.WriteBin("d.bin", 1, 4); };
    const auto cue = [](const fixture::Folder& f) {
        f.WriteBin("d.bin", 1, 4);
        f.WriteText("d.cue", Cue("d.bin", "BINARY"));
    };
    const Kind kinds[] = {
        {"a CUE sheet", cue, Call::Open, "/d.cue", EACCES,
         [](const std::string& d) { return Disc(d + "/d.cue"); },
         "DIR/d.cue: cannot read: Permission denied"},
        {"a BIN its sheet names", cue, Call::Open, "/d.bin", EIO,
         [](const std::string& d) { return Disc(d + "/d.cue"); },
         "DIR/d.cue line 1: cannot open \"DIR/d.bin\": Input/output error"},
        {"a BIN named alone", bin, Call::Open, "/d.bin", EACCES,
         [](const std::string& d) { return Disc(d + "/d.bin"); }, "DIR/d.bin: Permission denied"},
        {"the folder a sheet's file is found in, whatever its case",
         [](const fixture::Folder& f) {
             f.WriteBin("d.bin", 1, 4);
             f.WriteText("d.cue", Cue("D.BIN", "BINARY"));
         },
         Call::OpenFolder, "", EACCES, [](const std::string& d) { return Disc(d + "/d.cue"); },
         "DIR/d.cue line 1: cannot open \"DIR/D.BIN\": No such file or directory"},
        {"a sound file its sheet names",
         [](const fixture::Folder& f) {
             f.WriteWave("t.wav", 1, 4);
             f.WriteText("d.cue", Cue("t.wav", "WAVE"));
         },
         Call::Open, "/t.wav", EACCES, [](const std::string& d) { return Disc(d + "/d.cue"); },
         "DIR/d.cue line 1: cannot open \"DIR/t.wav\": Permission denied"},
        {"a .toc file",
         [](const fixture::Folder& f) {
             f.WriteBin("d.bin", 1, 4);
             f.WriteText("d.toc", "CD_DA\nTRACK AUDIO\nFILE \"d.bin\" 0\n");
         },
         Call::Open, "/d.toc", EACCES, [](const std::string& d) { return Disc(d + "/d.toc"); },
         "DIR/d.toc: cannot read: Permission denied"},
        {"a file its .toc names",
         [](const fixture::Folder& f) {
             f.WriteBin("d.bin", 1, 4);
             f.WriteText("d.toc", "CD_DA\nTRACK AUDIO\nFILE \"d.bin\" 0\n");
         },
         Call::Open, "/d.bin", EACCES, [](const std::string& d) { return Disc(d + "/d.toc"); },
         "DIR/d.toc line 3: cannot open \"DIR/d.bin\": Permission denied"},
        {"a Nero image", [](const fixture::Folder& f) { f.WriteBin("d.nrg", 1, 4); }, Call::Open,
         "/d.nrg", EACCES, [](const std::string& d) { return Disc(d + "/d.nrg"); },
         "DIR/d.nrg: Permission denied"},
        {"the log", [](const fixture::Folder&) {}, Call::Open, "/rip.log", EROFS,
         [](const std::string& d) {
             std::string reason;
             return OpenRipLog(d + "/rip.log", &reason) ? "opened" : reason;
         },
         "Read-only file system"},
        {"a line of the log", [](const fixture::Folder&) {}, Call::Write, "", ENOSPC,
         [](const std::string& d) {
             std::string reason;
             if (!OpenRipLog(d + "/rip.log", &reason)) {
                 return reason;
             }
             testing::internal::CaptureStderr();
             WriteLogLine("one");
             WriteLogLine("two");
             CloseRipLog();
             return std::to_string(RipLogIncomplete()) + " " +
                    testing::internal::GetCapturedStderr();
         },
         "1 schaufel: DIR/rip.log: No space left on device; the log is incomplete\n"},
        {"the dBAR file", bin, Call::Open, "/d.bin", EACCES,
         [](const std::string& d) {
             std::vector<DbarSubmission> submissions;
             std::string reason;
             return ReadDbarFile(d + "/d.bin", &submissions, &reason) ? "read" : reason;
         },
         "Permission denied"},
        {"the dBAR file's bytes", bin, Call::ReadAt, "", EIO,
         [](const std::string& d) {
             std::vector<DbarSubmission> submissions;
             std::string reason;
             return ReadDbarFile(d + "/d.bin", &submissions, &reason) ? "read" : reason;
         },
         "Input/output error"},
        {"a track file", [](const fixture::Folder&) {}, Call::Open, "/TRACK01.WAV", EACCES,
         [](const std::string& d) { return Create(d + "/TRACK01.WAV"); },
         "5 schaufel: DIR/TRACK01.WAV: Permission denied\n"},
        {"a track file's bytes", [](const fixture::Folder&) {}, Call::Write, "", EIO,
         [](const std::string& d) {
             FileHandle handle;
             uint16_t written;
             testing::internal::CaptureStderr();
             PlatformCreateFile((d + "/TRACK01.WAV").c_str(), &handle);
             PlatformWriteFile(handle, "RIFF", 4, &written);
             const uint16_t error = PlatformCloseFile(handle);
             return std::to_string(error) + " " + testing::internal::GetCapturedStderr();
         },
         "162 schaufel: DIR/TRACK01.WAV: Input/output error\n"},
        {"the output folder, looked at before the run", [](const fixture::Folder&) {},
         Call::StatName, "/out", EACCES,
         [](const std::string& d) {
             SetOutputFolder(d + "/out");
             return OutputFolderProblem();
         },
         "the output folder 'DIR/out': Permission denied"},
        {"the folder the output folder is made in", [](const fixture::Folder&) {}, Call::Access, "",
         EROFS,
         [](const std::string& d) {
             SetOutputFolder(d + "/out");
             return OutputFolderProblem();
         },
         "the output folder 'DIR/out' cannot be made in 'DIR': Read-only file system"},
        {"the output folder, made for the first track file", [](const fixture::Folder&) {},
         Call::MakeFolder, "/out", EACCES,
         [](const std::string& d) {
             SetOutputFolder(d + "/out");
             return Create("TRACK01.WAV");
         },
         "5 schaufel: DIR/out: Permission denied\n"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.Name);
        fixture::Folder folder;
        kind.Make(folder);
        Fault = {kind.Failing, kind.FailingName, kind.Cause};
        HostFileCalls = FaultyCalls;
        const std::string told = kind.Try(folder.Path());
        HostFileCalls = SystemFileCalls;
        SetOutputFolder("");
        EXPECT_EQ(told, Replaced(kind.Told, folder.Path()));
    }
}

// What the program looks at before a run writes anything, it looks at
// through the table: a name that is there as far as the table says is
// there, for the checks of the files the run reads and writes too.
TEST(FileSeam, TheChecksOfTheRunsFilesLookThroughTheTable) {
    fixture::Folder folder;
    const std::string disc = folder.WriteText("d.bin", "bytes");
    const std::string track = folder.Path() + "/TRACK01.WAV";
    EXPECT_EQ(FirstClash({{disc, "the disc"}}, {{track, "track 1's file"}}), "");
    // As a hard link planted under the track file's name would make it.
    HostFileCalls.StatName = [](const char* name, struct stat* status, int flags) {
        std::string text = name;
        const size_t at = text.rfind("/TRACK01.WAV");
        if (at != std::string::npos && at + 12 == text.size()) {
            text.replace(at + 1, 11, "d.bin");
        }
        return SystemFileCalls.StatName(text.c_str(), status, flags);
    };
    const std::string clash = FirstClash({{disc, "the disc"}}, {{track, "track 1's file"}});
    HostFileCalls = SystemFileCalls;
    EXPECT_EQ(clash, "track 1's file '" + track + "' would overwrite the disc '" + disc + "'");
}

// The one opening by name: a plain file opens, anything else is refused
// without being opened where it is seen first, and the system's own
// failure is kept with its cause.
TEST(FileSeam, OnlyAPlainFileOpens) {
    fixture::Folder folder;
    const std::string plain = folder.WriteText("plain", "bytes");
    ASSERT_EQ(mkfifo((folder.Path() + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink(plain.c_str(), (folder.Path() + "/link").c_str()), 0);
    static int Opens;
    HostFileCalls.Open = [](const char* name, int flags, mode_t mode) {
        ++Opens;
        return SystemFileCalls.Open(name, flags, mode);
    };
    const struct {
        std::string Name;
        int Flags;
        bool Opened;
        bool NotPlain;
        int Cause;
        int Opens;
    } cases[] = {
        {plain, O_RDONLY, true, false, 0, 1},
        {folder.Path() + "/link", O_RDONLY, true, false, 0, 1},
        {folder.Path() + "/link", O_WRONLY | O_NOFOLLOW, false, true, 0, 0},
        {folder.Path() + "/fifo", O_RDONLY, false, true, 0, 0},
        {folder.Path() + "/fifo", O_WRONLY, false, true, 0, 0},
        {folder.Path(), O_RDONLY, false, true, 0, 0},
        {"/dev/null", O_WRONLY, false, true, 0, 0},
        {folder.Path() + "/missing", O_RDONLY, false, false, ENOENT, 1},
        {folder.Path() + "/made", O_WRONLY | O_CREAT, true, false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name + " " + std::to_string(c.Flags));
        Opens = 0;
        const PlainFile file = OpenPlainFile(c.Name.c_str(), c.Flags, 0600);
        EXPECT_EQ(file.Descriptor >= 0, c.Opened);
        EXPECT_EQ(file.NotPlain, c.NotPlain);
        EXPECT_EQ(file.Cause, c.Cause);
        EXPECT_EQ(Opens, c.Opens);
        if (file.Descriptor >= 0) {
            EXPECT_TRUE(S_ISREG(file.Status.st_mode));
            close(file.Descriptor);
        }
    }
    HostFileCalls = SystemFileCalls;
}

}  // namespace
