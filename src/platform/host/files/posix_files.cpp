// SPDX-License-Identifier: GPL-3.0-or-later
// DOS file services 3Ch, 40h, 42h and 3Eh on POSIX files.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/disc_units.h"
#include "common/wave_layout.h"
#include "platform/host/console/host_console.h"
#include "platform/host/files/file_calls.h"
#include "platform/host/files/file_clashes.h"
#include "platform/host/files/file_reports.h"
#include "platform/host/files/output_folder.h"
#include "platform/host/files/plain_file.h"
#include "platform/platform.h"

namespace {

// DOS hands out handles from 5 up; 0 to 4 are the standard devices. Fifteen
// files at once is what FILES=20 leaves a program.
const FileHandle FirstHandle = 5;
const int MaxOpenFiles = 15;

struct OpenFile {
    bool Open;
    int Descriptor;
    char* Gathered;  // GatherSize bytes once allocated; kept for the next file
    size_t Used;
    uint16_t Error;    // a failure found after its write returned, reported from then on
    std::string Name;  // for the message on standard error
    // A WAV file's first write is its header: the sectors it claims then.
    bool FirstWriteSeen;
    bool Wave;
    uint32_t ClaimedSectors;
    unsigned EscapesAtCreate;
};

OpenFile Files[MaxOpenFiles];

// Lines for standard error that wait for the program's end, when the screen
// is done and the terminal itself again.
std::vector<std::string> EndNotes;

bool ReplaceNone;
const char* CutOffBy;  // what ends the program, once it cuts off the open file
bool EscapeEnded;

void NoteFirstWrite(OpenFile* file, const char* bytes, uint16_t count) {
    file->FirstWriteSeen = true;
    uint32_t dataBytes = 0;
    file->Wave = ReadWaveDataSize(bytes, count, &dataBytes);
    file->ClaimedSectors = dataBytes / RawSectorSize;
}

// A track that Escape or the program's end cut off says what it holds,
// which the screen does not.
void NoteCutTrack(const OpenFile& file) {
    const bool escaped = EscapesTaken() != file.EscapesAtCreate;
    struct stat status;
    if (!file.Wave || (!escaped && CutOffBy == nullptr) ||
        HostFileCalls.Stat(file.Descriptor, &status) != 0) {
        return;
    }
    EscapeEnded = EscapeEnded || escaped;
    const uint64_t held =
        status.st_size > WaveHeaderSize ? (status.st_size - WaveHeaderSize) / RawSectorSize : 0;
    EndNotes.push_back(file.Name + ": ended by " + (escaped ? "Escape" : CutOffBy) + ", holds " +
                       std::to_string(held) + " of " + std::to_string(file.ClaimedSectors) +
                       " sectors");
}

FileHandle HandleOf(const OpenFile* file) {
    return static_cast<FileHandle>(FirstHandle + (file - Files));
}

OpenFile* Find(FileHandle handle) {
    if (handle < FirstHandle || handle >= FirstHandle + MaxOpenFiles) {
        return nullptr;
    }
    OpenFile* file = &Files[handle - FirstHandle];
    return file->Open ? file : nullptr;
}

// The DOS error for a call on `name` that failed with `cause` (an errno).
// The screen shows only DOS's number, which does not say which file or what
// the system objected to; standard error gets both, so the user can act.
// The program's last attempt to mend a file after a failure (its header)
// often meets the same failure again: that is told once.
std::string ToldName;
int ToldCause;

uint16_t Failure(const std::string& name, int cause) {
    if (name != ToldName || cause != ToldCause) {
        fprintf(stderr, "schaufel: %s: %s\n", name.c_str(), strerror(cause));
        ToldName = name;
        ToldCause = cause;
    }
    return DosErrorFromErrno(cause);
}

// A name the program will not write to, though the system would let it;
// a folder, which the system refuses itself, as the system says it.
uint16_t NotAPlainFile(const std::string& name, const struct stat& status) {
    if (S_ISDIR(status.st_mode)) {
        return Failure(name, EISDIR);
    }
    fprintf(stderr, "schaufel: %s: Not a regular file\n", name.c_str());
    return DosAccessDenied;
}

// A name that is a file the run reads, or its log.
uint16_t WouldOverwrite(const std::string& name, const RunFile& guarded) {
    fprintf(stderr, "schaufel: %s would overwrite %s\n", Named(RunFile{name, "the file"}).c_str(),
            Named(guarded).c_str());
    return DosAccessDenied;
}

// Closes a descriptor the create will not use; -1 with `error` set.
int GiveUp(int descriptor, uint16_t failure, uint16_t* error) {
    HostFileCalls.Close(descriptor);
    *error = failure;
    return -1;
}

int CreateNew(const char* name, uint16_t* error) {
    int descriptor =
        HostFileCalls.Open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        *error = Failure(name, errno);
    }
    return descriptor;
}

// DOS's create (a new empty file, or the old one cut to nothing) with the
// care a folder that others may write to asks for. Whatever already bears
// the name is opened as a plain file without following a link and without
// creating, and passes only with write permission; none does when no file
// may be replaced. Returns the descriptor, or -1 with `error` set.
int OpenForCreate(const char* name, uint16_t* error) {
    if (ReplaceNone) {
        return CreateNew(name, error);
    }
    const PlainFile there = OpenPlainFile(name, O_WRONLY | O_NOFOLLOW);
    if (there.Descriptor < 0) {
        if (there.Cause == ENOENT) {
            return CreateNew(name, error);
        }
        *error = there.NotPlain ? NotAPlainFile(name, there.Status) : Failure(name, there.Cause);
        return -1;
    }
    const int descriptor = there.Descriptor;
    const struct stat& status = there.Status;
    if (const RunFile* guarded = GuardedFile(status)) {
        return GiveUp(descriptor, WouldOverwrite(name, *guarded), error);
    }
    // DOS refuses to create over a read-only file, whoever asks: root's
    // licence to write anyway must not overwrite what a user protected.
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return GiveUp(descriptor, Failure(name, EACCES), error);
    }
    // Another name shares this file (a hard link planted in a shared
    // folder): cutting it would cut that name's file too, so this name gets
    // a file of its own and the other keeps what it holds.
    if (status.st_nlink > 1) {
        HostFileCalls.Close(descriptor);
        if (HostFileCalls.Unlink(name) != 0) {
            *error = Failure(name, errno);
            return -1;
        }
        return CreateNew(name, error);
    }
    if (HostFileCalls.Truncate(descriptor, 0) != 0) {
        return GiveUp(descriptor, Failure(name, errno), error);
    }
    return descriptor;
}

// Writes all `count` bytes; 0 or the errno of the failure. `done` receives
// how many the disk took.
int WriteAll(int descriptor, const char* data, size_t count, size_t* done) {
    *done = 0;
    while (*done < count) {
        ssize_t written = HostFileCalls.Write(descriptor, data + *done, count - *done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return errno;
        }
        if (written == 0) {
            return ENOSPC;
        }
        *done += static_cast<size_t>(written);
    }
    return 0;
}

// Writes out what is gathered. A failure sticks to the file: the program was
// told its bytes were written, so every later call on the handle reports it,
// until PlatformFileEnd moves the position to where the disk stopped taking.
uint16_t Flush(OpenFile* file) {
    if (file->Error != 0 || file->Used == 0) {
        file->Used = 0;
        return file->Error;
    }
    size_t done;
    int cause = WriteAll(file->Descriptor, file->Gathered, file->Used, &done);
    HostFileReports.Written(HandleOf(file), file->Gathered, done);
    file->Error = cause != 0 ? Failure(file->Name, cause) : 0;
    if (cause != 0) {
        HostFileReports.Failed(HandleOf(file));
    }
    file->Used = 0;
    return file->Error;
}

uint16_t CloseOpenFile(OpenFile* file) {
    uint16_t error = Flush(file);
    NoteCutTrack(*file);
    if (HostFileCalls.Close(file->Descriptor) != 0 && error == 0 && errno != EINTR) {
        error = Failure(file->Name, errno);
    }
    file->Open = false;
    file->Error = 0;
    HostFileReports.Closed(HandleOf(file));
    return error;
}

}  // namespace

uint16_t DosErrorFromErrno(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EISDIR:
        case EEXIST:
            return DosAccessDenied;
        case ENOENT:
        case ENOTDIR:
            return DosPathNotFound;
        case EMFILE:
        case ENFILE:
            return DosTooManyOpenFiles;
        case EROFS:
            return DosWriteProtected;
        case ENOSPC:
        case EDQUOT:
            return DosDiskFull;
        default:
            return DosGeneralFailure;  // EIO among them
    }
}

uint16_t PlatformCreateFile(const char* name, FileHandle* handle) {
    int slot = 0;
    while (slot < MaxOpenFiles && Files[slot].Open) {
        ++slot;
    }
    if (slot == MaxOpenFiles) {
        return DosTooManyOpenFiles;
    }
    ToldName.clear();  // a new file: its failures are news
    const std::string wanted = HostFileReports.NameFor(name);
    std::string place, folder;
    if (int cause = PlaceForFile(wanted.c_str(), &place, &folder)) {
        HostFileReports.NotCreated(name, wanted);
        return Failure(folder, cause);
    }
    uint16_t error = 0;
    int descriptor = OpenForCreate(place.c_str(), &error);
    if (descriptor < 0) {
        HostFileReports.NotCreated(name, place);
        return error;
    }
    OpenFile& file = Files[slot];
    if (file.Gathered == nullptr) {
        // Without the memory the file is written straight through.
        file.Gathered = static_cast<char*>(malloc(GatherSize));
    }
    file.Open = true;
    file.Descriptor = descriptor;
    file.Used = 0;
    file.Error = 0;
    file.Name = place;
    file.FirstWriteSeen = false;
    file.Wave = false;
    file.EscapesAtCreate = EscapesTaken();
    *handle = HandleOf(&file);
    HostFileReports.Created(*handle, name, place);
    return 0;
}

uint16_t PlatformWriteFile(FileHandle handle, const void* data, uint16_t count, uint16_t* written) {
    *written = 0;
    OpenFile* file = Find(handle);
    if (file == nullptr) {
        return DosInvalidHandle;
    }
    if (file->Error != 0) {
        return file->Error;
    }
    const char* bytes = static_cast<const char*>(data);
    if (!file->FirstWriteSeen) {
        NoteFirstWrite(file, bytes, count);
    }
    if (count == 0) {
        // DOS cuts the file at the current position on a write of nothing.
        if (Flush(file) != 0) {
            return file->Error;
        }
        off_t position = HostFileCalls.Seek(file->Descriptor, 0, SEEK_CUR);
        if (position < 0 || HostFileCalls.Truncate(file->Descriptor, position) != 0) {
            return Failure(file->Name, errno);
        }
        return 0;
    }
    if (file->Gathered == nullptr) {
        size_t done;
        int cause = WriteAll(file->Descriptor, bytes, count, &done);
        HostFileReports.Written(handle, bytes, done);
        *written = static_cast<uint16_t>(done);
        if (cause != 0) {
            HostFileReports.Failed(handle);
            return Failure(file->Name, cause);
        }
        return 0;
    }
    size_t left = count;
    while (left > 0) {
        size_t room = GatherSize - file->Used;
        size_t part = left < room ? left : room;
        memcpy(file->Gathered + file->Used, bytes, part);
        file->Used += part;
        bytes += part;
        left -= part;
        if (file->Used == GatherSize && Flush(file) != 0) {
            return file->Error;
        }
    }
    *written = count;
    return 0;
}

uint16_t PlatformSeekFile(FileHandle handle, uint32_t offset) {
    OpenFile* file = Find(handle);
    if (file == nullptr) {
        return DosInvalidHandle;
    }
    if (Flush(file) != 0) {
        return file->Error;
    }
    if (HostFileCalls.Seek(file->Descriptor, static_cast<off_t>(offset), SEEK_SET) < 0) {
        return Failure(file->Name, errno);
    }
    HostFileReports.Moved(handle, offset);
    return 0;
}

uint16_t PlatformFileEnd(FileHandle handle, uint32_t* length) {
    *length = 0;
    OpenFile* file = Find(handle);
    if (file == nullptr) {
        return DosInvalidHandle;
    }
    // After a failure the gathered bytes are lost; at the true end of the
    // file a later write leaves no hole where they were, so the failure,
    // once reported, stops sticking.
    uint16_t error = Flush(file);
    file->Error = 0;
    off_t end = HostFileCalls.Seek(file->Descriptor, 0, SEEK_END);
    if (end < 0) {
        return error != 0 ? error : Failure(file->Name, errno);
    }
    *length = static_cast<uint32_t>(end);
    HostFileReports.Moved(handle, static_cast<uint64_t>(end));
    return error;
}

uint16_t PlatformCloseFile(FileHandle handle) {
    OpenFile* file = Find(handle);
    if (file == nullptr) {
        return DosInvalidHandle;
    }
    return CloseOpenFile(file);
}

void ReplaceNoFiles() {
    ReplaceNone = true;
}

void FilesCutOffBy(const char* cause) {
    CutOffBy = cause;
}

bool EscapeEndedATrack() {
    return EscapeEnded;
}

void TellFilesAtExit() {
    for (const std::string& note : EndNotes) {
        fprintf(stderr, "schaufel: %s\n", note.c_str());
    }
    EndNotes.clear();
}

void FlushOpenFilesAtExit() {
    for (OpenFile& file : Files) {
        if (file.Open) {
            CloseOpenFile(&file);
        }
    }
}
