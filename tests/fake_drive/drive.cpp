// SPDX-License-Identifier: GPL-3.0-or-later
#include "drive.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "libc_calls.h"

namespace fakedrive {

namespace {

// A drive does not stop for a signal: the whole delay is spent.
void Wait(uint32_t microseconds) {
    timespec left{static_cast<time_t>(microseconds / 1000000),
                  static_cast<long>(microseconds % 1000000) * 1000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// Where the user data of a data sector lies in its raw bytes.
int UserDataOffset(SectorMode mode) {
    return mode == SectorMode::Mode2 ? 24 : 16;
}

}  // namespace

std::string Sense::Text() const {
    char text[40];
    snprintf(text, sizeof text, "%X/%02X/%02X", Key, Asc, Ascq);
    return Sector >= 0 ? std::string(text) + " at " + std::to_string(Sector) : text;
}

std::string ErrorName(int error) {
    const char* name = strerrorname_np(error);
    return name != nullptr ? name : std::to_string(error);
}

Drive::Drive(DriveSetup setup) : Setup(std::move(setup)) {
    if (!Setup.Log.empty()) {
        LogFile = Libc().Open(Setup.Log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (LogFile < 0) {
            fprintf(stderr, "fake drive: %s: %s\n", Setup.Log.c_str(), strerror(errno));
            exit(125);
        }
    }
    if (Setup.TrayOpen) {
        State = Bay::TrayOpen;
    } else if (!Setup.Disc.empty()) {
        LoadDisc(Setup.Disc);
    }
    ChangePending = Setup.ChangedAtStart;
}

void Drive::LoadDisc(const std::string& path) {
    std::string error;
    DiscDescription disc;
    if (!LoadDiscDescription(path, &disc, &error)) {
        fprintf(stderr, "fake drive: %s\n", error.c_str());
        exit(125);
    }
    Medium = std::move(disc);
    State = Bay::Disc;
}

Sense Drive::NotReady() const {
    // Medium not present: tray closed (1) or open (2).
    return Sense{2, 0x3A, static_cast<uint8_t>(TrayOpen() ? 2 : 1)};
}

Sense Drive::MediumReady() {
    if (TakeAttention()) {
        return MediumChanged;
    }
    return Disc() != nullptr ? Sense{} : NotReady();
}

bool Drive::TakeAttention() {
    if (std::exchange(ChangeDue, false)) {
        Change();
    }
    return std::exchange(Attention, false);
}

void Drive::Log(const std::string& request, const std::string& result) const {
    if (LogFile < 0) {
        return;
    }
    const std::string line = request + " => " + result + "\n";
    // One write a line: O_APPEND keeps lines whole.
    if (write(LogFile, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        fprintf(stderr, "fake drive: cannot write its log\n");
        exit(125);
    }
}

int Drive::Open(int flags) {
    // As the kernel's CD-ROM driver: only O_NONBLOCK opens a drive without
    // a disc in it.
    int error = 0;
    if (Gone()) {
        error = ENOENT;
    } else if (Disc() == nullptr && (flags & O_NONBLOCK) == 0) {
        error = ENOMEDIUM;
    }
    const int descriptor =
        error != 0 ? -1 : Libc().Open("/dev/null", O_RDONLY | (flags & O_CLOEXEC));
    if (descriptor < 0 && error == 0) {
        error = errno;
    }
    Log("open", error != 0 ? ErrorName(error) : "ok");
    if (error != 0) {
        errno = error;
        return -1;
    }
    Descriptors[descriptor] = 0;
    if (++OpensDone == Setup.ChangeAfterOpens) {
        Change();
    }
    return descriptor;
}

int Drive::Close(int descriptor) {
    Descriptors.erase(descriptor);
    Log("close", "ok");
    return Libc().Close(descriptor);
}

void Drive::Describe(struct stat* info) const {
    // What stat says of /dev/sr0.
    memset(info, 0, sizeof *info);
    info->st_dev = makedev(0, 5);
    info->st_ino = 541;
    info->st_mode = S_IFBLK | 0660;
    info->st_nlink = 1;
    info->st_gid = 24;
    info->st_rdev = makedev(11, 0);
    info->st_blksize = 4096;
}

off_t Drive::Seek(int descriptor, off_t offset, int whence) {
    off_t& position = Descriptors[descriptor];
    const DiscDescription* disc = Disc();
    const off_t end = disc != nullptr ? static_cast<off_t>(disc->LeadOut()) * UserDataSize : 0;
    const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position : end;
    if ((whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) || base + offset < 0) {
        errno = EINVAL;
        return -1;
    }
    position = base + offset;
    return position;
}

ssize_t Drive::ReadBlocks(off_t* position, uint8_t* out, size_t size) {
    // The block layer fails a request that meets a unit attention.
    Sense sense = TakeAttention() ? MediumChanged : Sense{};
    const DiscDescription* disc = Disc();
    const off_t end = disc != nullptr ? static_cast<off_t>(disc->LeadOut()) * UserDataSize : 0;
    size = static_cast<size_t>(
        std::min<off_t>(static_cast<off_t>(size), std::max<off_t>(end - *position, 0)));
    const int32_t first = static_cast<int32_t>(*position / UserDataSize);
    const int32_t count =
        size == 0 ? 0 : static_cast<int32_t>((*position + size - 1) / UserDataSize) - first + 1;
    size_t done = 0;
    uint8_t raw[RawSectorSize];
    for (int32_t sector = first; sense.Good() && done < size; ++sector) {
        const Track* track = TrackAt(*disc, sector);
        if (track != nullptr && track->Mode == SectorMode::Audio) {
            sense = IllegalMode;
            sense.Sector = sector;
        } else {
            sense = FetchSector(sector, raw);
        }
        if (!sense.Good()) {
            break;
        }
        const size_t skip = static_cast<size_t>(*position % UserDataSize);
        const size_t part = std::min(size - done, static_cast<size_t>(UserDataSize) - skip);
        memcpy(out + done, raw + UserDataOffset(track->Mode) + skip, part);
        done += part;
        *position += static_cast<off_t>(part);
    }
    Log("read lba=" + std::to_string(first) + " count=" + std::to_string(count),
        sense.Good() ? "ok" : sense.Text());
    if (count > 0) {
        CountRead();
    }
    // The kernel hands out what it read; only a read that got nothing fails.
    if (done == 0 && !sense.Good()) {
        errno = EIO;
        return -1;
    }
    return static_cast<ssize_t>(done);
}

ssize_t Drive::Read(int descriptor, void* out, size_t size) {
    if (Gone()) {
        Log("read", ErrorName(ENODEV));
        errno = ENODEV;
        return -1;
    }
    return ReadBlocks(&Descriptors[descriptor], static_cast<uint8_t*>(out), size);
}

ssize_t Drive::ReadAt(int descriptor, void* out, size_t size, off_t at) {
    (void)descriptor;
    if (Gone()) {
        Log("read", ErrorName(ENODEV));
        errno = ENODEV;
        return -1;
    }
    return ReadBlocks(&at, static_cast<uint8_t*>(out), size);
}

Sense Drive::FetchSector(int32_t sector, uint8_t* raw) {
    Wait(Setup.DelayMicroseconds);
    Sense failed = MediumError;
    failed.Sector = sector;
    const DiscDescription* disc = Disc();
    if (disc == nullptr) {
        failed = NotReady();
        failed.Sector = sector;
        return failed;
    }
    if (TrackAt(*disc, sector) == nullptr) {
        failed = OutOfRange;
        failed.Sector = sector;
        return failed;
    }
    if (Setup.BadSectors.count(sector) != 0) {
        return failed;
    }
    const auto flaky = Setup.FlakySectors.find(sector);
    if (flaky != Setup.FlakySectors.end() && flaky->second > 0) {
        --flaky->second;
        return failed;
    }
    if (!ReadRawSector(*disc, sector, raw)) {
        fprintf(stderr, "fake drive: cannot read sector %d of its image\n", sector);
        exit(125);
    }
    return Sense{};
}

void Drive::CountRead() {
    if (++ReadsDone == Setup.ChangeAfterReads) {
        ChangeDue = true;
    }
}

void Drive::Change() {
    ChangePending = true;
    Attention = !Setup.AttentionTaken;
    if (Setup.AfterChange == "empty") {
        State = Bay::Empty;
    } else if (Setup.AfterChange == "gone") {
        State = Bay::Gone;
    } else if (Setup.AfterChange != "same") {
        LoadDisc(Setup.AfterChange);
    }
    Log("CHANGE to=" + Setup.AfterChange, "ok");
}

bool Drive::TakeMediaChange() {
    Attention = false;
    return std::exchange(ChangePending, false);
}

Drive& TheDrive() {
    // Never destroyed: a program's own exit handlers may still close the
    // device after static objects are gone.
    static Drive* const drive = new Drive(ReadDriveSetup());
    return *drive;
}

}  // namespace fakedrive
