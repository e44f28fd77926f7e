// SPDX-License-Identifier: GPL-3.0-or-later
// The few questions the CD-ROM extension stand-in asks of a disc, whatever
// the disc is: an image of one of the formats in formats/ (a CUE sheet and
// its files, a bare BIN, a cdrdao .toc file and its files, a Nero image) or
// a medium in a real drive. Every format's reader answers them alike, and
// is opened alike (DiscOpener).
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_DISC_DISC_SOURCE_H
#define KLANGSCHAUFEL_PLATFORM_HOST_DISC_DISC_SOURCE_H

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

// The disc's raw sector size and lead-in (RawSectorSize, LeadInFrames),
// which the program shares.
#include "common/disc_units.h"

namespace cdrom {

// The user data of a data sector, what a cooked read delivers.
constexpr uint32_t CookedSectorSize = 2048;
// A mode 2 sector without its sync and header (MODE2/2336).
constexpr uint32_t FormlessSectorSize = 2336;
// A raw sector with the 96 bytes of its subcode behind it, as some images
// keep it (CD+G).
constexpr uint32_t SubcodedSectorSize = RawSectorSize + 96;

// Device driver error codes, as the status word carries them (8000h + code).
enum class DiscError : uint8_t {
    None = 0x00,
    NotReady = 0x02,
    UnknownCommand = 0x03,
    SectorNotFound = 0x08,
    ReadFault = 0x0B,
    GeneralFailure = 0x0C,
    // DOS's "invalid disk change": the disc was changed after its table was
    // read, so what the drive holds now is not the disc the table describes.
    DiscChanged = 0x0F,
};

// Control nibble of a track, already in the upper four bits as the audio
// track information answers it.
constexpr uint8_t ControlPreEmphasis = 0x10;
constexpr uint8_t ControlCopyPermitted = 0x20;
constexpr uint8_t ControlData = 0x40;
constexpr uint8_t ControlFourChannels = 0x80;

struct TrackEntry {
    int32_t Start;    // HSG sector of the track's INDEX 01
    uint8_t Control;  // Control* bits
};

struct TableOfContents {
    uint8_t FirstTrack = 0;
    std::vector<TrackEntry> Tracks;  // firstTrack, firstTrack + 1, ...
    int32_t LeadOut = 0;             // HSG sector

    uint8_t LastTrack() const { return static_cast<uint8_t>(FirstTrack + Tracks.size() - 1); }
};

// What a disc says of itself beside its table: the names a sheet or the
// disc's CD-TEXT gives it (UTF-8 as far as the sheet is), and the drive that
// holds it. For the rip log and the track files' names only; nothing here
// shapes a read.
struct TrackLabel {
    std::string Title;
    std::string Performer;
};

struct DiscLabels {
    std::string Vendor, Model, Revision;  // a drive's, as it answers INQUIRY
    std::string Performer;                // the whole disc's
    std::vector<TrackLabel> Tracks;       // by track number; missing or empty: none given
};

class DiscSource {
   public:
    virtual ~DiscSource() = default;

    // The disc's table of contents, read once per disc and kept in the
    // source. With `askForChange` a drive is first asked whether its disc was
    // changed: before the table is read, a new disc's table is read; once it
    // was read, a change ends the disc and DiscChanged answers every question
    // and read from then on, as it does after a read met the change. An image
    // never changes. NotReady when the drive holds no disc; `contents` is
    // then untouched.
    virtual DiscError Contents(bool askForChange, const TableOfContents** contents) = 0;

    // `count` sectors from HSG sector `start`, every one inside the disc, into
    // `out`: RawSectorSize bytes a sector, or CookedSectorSize of a data
    // sector's user data. On failure `out` holds at most the sectors before
    // the failing one (a drive does not tell which of them it read); the
    // failing one's place may hold part of what was read (as a drive's buffer
    // holds what it could not finish), and nothing is written past it.
    DiscError ReadRaw(int32_t start, uint32_t count, uint8_t* out) {
        return Read(start, count, true, out);
    }
    DiscError ReadCooked(int32_t start, uint32_t count, uint8_t* out) {
        return Read(start, count, false, out);
    }

    // The disc's names and its drive's, as far as it has any. A drive's are
    // those of the disc whose table Contents read last.
    virtual DiscLabels Labels() { return {}; }

    // The files the disc is read from, as they were found: an image's sheet
    // or .toc file, its BINs and sound files, a Nero image; none for a drive.
    virtual std::vector<std::string> FilesRead() const { return {}; }

   protected:
    // Both kinds of read, as each source implements them.
    virtual DiscError Read(int32_t start, uint32_t count, bool raw, uint8_t* out) = 0;
};

// How every format's disc is opened (the table in formats/open_disc.cpp
// lists them): the disc at `path`, or nullptr with `error` set to one line
// naming the path and what is wrong. What the user should know of a disc
// that opens anyway goes to `notes`, one line each.
using DiscOpener = std::unique_ptr<DiscSource> (*)(const std::string& path,
                                                   std::string* error,
                                                   std::vector<std::string>* notes);

}  // namespace cdrom

#endif
