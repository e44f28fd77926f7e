// SPDX-License-Identifier: GPL-3.0-or-later
// The fake drive's state: the disc in it (or none), the faults it was given,
// the descriptors opened on its device node, and the log every request
// leaves. The ioctls and MMC commands (drive_ioctls.cpp, mmc_commands.cpp)
// ask it for sectors; it decides what a read head would find.
#ifndef KLANGSCHAUFEL_TESTS_FAKE_DRIVE_DRIVE_H
#define KLANGSCHAUFEL_TESTS_FAKE_DRIVE_DRIVE_H

#include <stdint.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <string>

#include "disc_description.h"
#include "drive_setup.h"

namespace fakedrive {

// SCSI sense: key, additional sense code and its qualifier. Key 0 is success.
struct Sense {
    uint8_t Key = 0;
    uint8_t Asc = 0;
    uint8_t Ascq = 0;
    int32_t Sector = -1;  // the sector a read failed at, -1 for none

    bool Good() const { return Key == 0; }
    // "3/11/00", and " at N" for a read that failed at sector N.
    std::string Text() const;
};

constexpr Sense MediumError{3, 0x11, 0x00};     // unrecovered read error
constexpr Sense OutOfRange{5, 0x21, 0x00};      // logical block address out of range
constexpr Sense InvalidField{5, 0x24, 0x00};    // invalid field in CDB
constexpr Sense IllegalMode{5, 0x64, 0x00};     // illegal mode for this track
constexpr Sense InvalidCommand{5, 0x20, 0x00};  // invalid command operation code
constexpr Sense MediumChanged{6, 0x28, 0x00};   // unit attention: medium may have changed

class Drive {
   public:
    explicit Drive(DriveSetup setup);

    const std::string& Device() const { return Setup.Device; }
    // The device node went away (a drive pulled out): nothing opens any more.
    bool Gone() const { return State == Bay::Gone; }
    bool TrayOpen() const { return State == Bay::TrayOpen; }
    // The disc in the drive; nullptr with the tray open or no disc in it.
    const DiscDescription* Disc() const { return State == Bay::Disc ? &Medium : nullptr; }
    // What a command that needs a disc gets without one.
    Sense NotReady() const;
    // What a command that reaches the medium meets first: a change that is
    // due happens, then the unit attention a change left (once), else,
    // without a disc, not ready.
    Sense MediumReady();
    // A change that is due happens; the unit attention a change left is taken
    // by the command that meets it.
    bool TakeAttention();

    // The device node, as open, fstat, lseek, read and close see it.
    int Open(int flags);
    bool Owns(int descriptor) const { return Descriptors.count(descriptor) != 0; }
    int Close(int descriptor);
    void Describe(struct stat* info) const;
    off_t Seek(int descriptor, off_t offset, int whence);
    // A read of the block device: 2,048 bytes of user data a block, as the
    // kernel reads a data track. `position` is advanced for read, not pread.
    ssize_t ReadBlocks(off_t* position, uint8_t* out, size_t size);
    ssize_t Read(int descriptor, void* out, size_t size);
    ssize_t ReadAt(int descriptor, void* out, size_t size, off_t at);

    // One sector as the read head finds it: the faults first, then the
    // disc's sectors; the drive's delay is spent on them either way.
    Sense FetchSector(int32_t sector, uint8_t* raw);
    // Every read request counts, whatever became of it: a change may be due,
    // for the next command that reaches the medium. Until then the disc is
    // the one read, and the kernel knows of no change.
    void CountRead();
    // Whether the disc was changed since this was last asked; the kernel
    // answers a change once. It asks the drive with TEST UNIT READY, which
    // takes the drive's unit attention too.
    bool TakeMediaChange();
    uint32_t MaxBlocks() const { return Setup.MaxBlocks; }

    // One line of the request log: "REQUEST [key=value ...] => RESULT", the
    // request one word.
    void Log(const std::string& request, const std::string& result) const;

   private:
    enum class Bay { Disc, Empty, TrayOpen, Gone };

    void LoadDisc(const std::string& path);
    void Change();

    DriveSetup Setup;
    Bay State = Bay::Empty;
    DiscDescription Medium;
    bool ChangePending = false;
    bool ChangeDue = false;
    bool Attention = false;  // a change mid-run, not yet met by a command
    uint32_t ReadsDone = 0;
    uint32_t OpensDone = 0;
    std::map<int, off_t> Descriptors;  // open descriptor: its position
    int LogFile = -1;
};

// The drive of this process, set up from the environment at its first use.
Drive& TheDrive();

// The name of an errno value ("ENOMEDIUM") for the log.
std::string ErrorName(int error);

}  // namespace fakedrive

#endif
