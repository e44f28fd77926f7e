// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/drive/libcdio_disc.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <cdio/mmc.h>
#include <cdio/mmc_ll_cmds.h>

#include "common/track_data.h"
#include "platform/host/disc/disc_cause.h"
#include "platform/host/drive/cd_text.h"
#include "platform/host/drive/cdio_handle.h"
#include "platform/host/drive/sense_text.h"
#include "platform/host/drive/session_gaps.h"
#include "platform/host/files/file_calls.h"

namespace cdrom {

namespace {

// No disc is swapped faster: the tray goes out and in (or a slot loader
// gives one disc back and takes the next), and the drive spins the new disc
// up and reads its lead-in, which takes any drive seconds. So a read that
// ends within this time of the drive's word that its disc is unchanged read
// that disc. Asking after every read instead would cost the drive two
// commands every few milliseconds (the kernel asks it with GET EVENT STATUS
// NOTIFICATION and TEST UNIT READY).
constexpr int64_t QuickestSwapMilliseconds = 500;

// A clock that runs on while the machine sleeps: a disc can be swapped then.
int64_t BootMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// A handle on the drive at `devicePath`; null, with the system's reason, when
// there is none.
CdioHandle OpenDriveHandle(const std::string& devicePath, std::string* reason) {
    struct stat info;
    if (HostFileCalls.StatName(devicePath.c_str(), &info, 0) != 0) {
        *reason = strerror(errno);
        return nullptr;
    }
    // libcdio "opens" nearly anything (/dev/null reports track 255); only a
    // block device can be a drive.
    if (!S_ISBLK(info.st_mode)) {
        *reason = "not a CD-ROM drive, nor a .cue, .bin, .toc or .nrg image";
        return nullptr;
    }
    // Before libcdio, whose own failure says nothing about why.
    const int probe = HostFileCalls.Open(devicePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (probe < 0) {
        *reason = strerror(errno);
        return nullptr;
    }
    HostFileCalls.Close(probe);
    CdioHandle cdio = OpenCdio(devicePath, DRIVER_DEVICE);
    if (!cdio) {
        *reason = "libcdio cannot open it as a CD-ROM drive";
    }
    return cdio;
}

class LibcdioDisc : public DiscSource {
   public:
    LibcdioDisc(CdioHandle cdio, std::string source)
        : Cdio(std::move(cdio)), Source(std::move(source)) {}

    DiscError Contents(bool askForChange, const TableOfContents** contents) override;
    DiscLabels Labels() override;

   private:
    bool Reopen();
    bool DriveSaysChanged();
    DiscError EndDisc(lsn_t sector);
    DiscError ReadTable();
    DiscError Read(int32_t start, uint32_t count, bool raw, uint8_t* out) override;
    DiscError ReadRun(lsn_t start, uint32_t count, bool raw, bool audio, uint8_t* out);
    driver_return_code_t ReadOnce(lsn_t start, uint32_t count, bool raw, bool audio, uint8_t* out);
    std::vector<uint8_t> LastSense() const;
    DiscError Failed(lsn_t start, const std::vector<uint8_t>& sense, int error);
    std::vector<uint8_t> CdTextPacks();

    CdioHandle Cdio;  // none after a media change that could not open the drive again
    std::string Source;
    std::vector<uint8_t> Scratch;
    TableOfContents Table;
    bool HaveTable = false;        // Table is the table of the disc in the drive
    std::vector<SessionGap> Gaps;  // of the disc in the drive
    bool Ended = false;            // the disc of Table left the drive: nothing more is read
    bool AnswersChange = true;     // the drive can say whether its disc was changed
    int64_t LastUnchanged = 0;     // BootMilliseconds when it last said its disc was the same
    // The most blocks the drive takes in one request, once it refused more.
    uint32_t MostBlocks = UINT32_MAX;
};

DiscError LibcdioDisc::Contents(bool askForChange, const TableOfContents** contents) {
    if (Ended) {
        return DiscError::DiscChanged;
    }
    if (!HaveTable) {
        // Before its table is read, a changed disc is simply the disc in the
        // drive, and read afresh. The drive is asked before the table, whoever
        // asks first, so that a change it still holds from before the program
        // came is not taken for one during the rip. A drive whose handle was
        // lost is tried again, as a changed one, when the program asks.
        if ((Cdio ? DriveSaysChanged() : askForChange) && !Reopen()) {
            return DiscError::NotReady;
        }
        if (!Cdio) {
            return DiscError::NotReady;
        }
        const DiscError error = ReadTable();
        if (error != DiscError::None) {
            return error;
        }
        HaveTable = true;
    } else if (askForChange && DriveSaysChanged()) {
        // The table was handed out: from here on a change ends its disc.
        return EndDisc(-1);
    }
    *contents = &Table;
    return DiscError::None;
}

// libcdio keeps the table it read first: a new disc needs a new handle. The
// old one goes first, whatever comes of the new: it holds a disc that is no
// longer there.
bool LibcdioDisc::Reopen() {
    HaveTable = false;
    Cdio.reset();
    std::string reason;
    Cdio = OpenDriveHandle(Source, &reason);
    if (!Cdio) {
        ReportDiscCause(Source, -1, reason);
    }
    return static_cast<bool>(Cdio);
}

// Whether the drive says its disc was changed since it was last asked. One
// that cannot say (the kernel knows no way to ask it) never will: that is
// told once, and only a read that meets the change tells from then on.
bool LibcdioDisc::DriveSaysChanged() {
    if (!AnswersChange) {
        return false;
    }
    errno = 0;
    const int changed = cdio_get_media_changed(Cdio.get());
    if (changed < 0) {
        AnswersChange = false;
        ReportDiscCause(Source, -1, errno != 0 ? strerror(errno) : "no answer to a media change");
        return false;
    }
    LastUnchanged = BootMilliseconds();
    return changed == 1;
}

// The disc the table describes has left the drive. No read reaches the
// drive after this, so no track gets a sector of another disc: the track
// under way is cut where the change was met, each later one at its start.
DiscError LibcdioDisc::EndDisc(lsn_t sector) {
    Ended = true;
    ReportDiscCause(Source, sector, "disc changed: nothing more is read from the drive");
    return DiscError::DiscChanged;
}

DiscError LibcdioDisc::ReadTable() {
    CdIo_t* cdio = Cdio.get();
    errno = 0;
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0 ||
        first + count - 1 > MaxTrackNumber) {
        // An empty drive's table questions fail with ENOMEDIUM.
        ReportDiscCause(Source, -1, errno != 0 ? strerror(errno) : "no table of contents");
        return DiscError::NotReady;
    }
    TableOfContents contents;
    contents.FirstTrack = first;
    for (track_t track = first; track < first + count; ++track) {
        uint8_t control = 0;
        if (cdio_get_track_format(cdio, track) != TRACK_FORMAT_AUDIO) {
            control |= ControlData;
        }
        if (cdio_get_track_copy_permit(cdio, track) == CDIO_TRACK_FLAG_TRUE) {
            control |= ControlCopyPermitted;
        }
        if (cdio_get_track_preemphasis(cdio, track) == CDIO_TRACK_FLAG_TRUE) {
            control |= ControlPreEmphasis;
        }
        if (cdio_get_track_channels(cdio, track) == 4) {
            control |= ControlFourChannels;
        }
        contents.Tracks.push_back(TrackEntry{cdio_get_track_lsn(cdio, track), control});
    }
    contents.LeadOut = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
    if (contents.LeadOut == CDIO_INVALID_LSN) {
        return DiscError::NotReady;
    }
    Table = std::move(contents);
    Gaps = ReadSessionGaps(cdio);
    return DiscError::None;
}

// A drive's audio read asks for CD-DA sectors only; a data sector's raw 2,352
// bytes (sync, header, ECC) need READ CD for any sector type.
driver_return_code_t LibcdioDisc::ReadOnce(lsn_t start,
                                           uint32_t count,
                                           bool raw,
                                           bool audio,
                                           uint8_t* out) {
    CdIo_t* cdio = Cdio.get();
    if (!raw) {
        return cdio_read_data_sectors(cdio, out, start, CookedSectorSize, count);
    }
    if (audio) {
        return cdio_read_audio_sectors(cdio, out, start, count);
    }
    return mmc_read_cd(cdio, out, start, 0 /* any type */, false, true /* sync */,
                       3 /* all headers */, true /* user data */, true /* EDC and ECC */, 0, 0,
                       RawSectorSize, count);
}

// The sense data of the drive's last command; none for a cooked read, which goes through the block
// device, not a command.
std::vector<uint8_t> LibcdioDisc::LastSense() const {
    std::vector<uint8_t> bytes;
    cdio_mmc_request_sense_t* sense = nullptr;
    const int length = mmc_last_cmd_sense(Cdio.get(), &sense);
    if (length > 0 && sense != nullptr) {
        const uint8_t* first = reinterpret_cast<const uint8_t*>(sense);
        bytes.assign(first, first + length);
    }
    cdio_free(sense);
    return bytes;
}

// The cause goes to the user; the program gets what a DOS driver would say.
DiscError LibcdioDisc::Failed(lsn_t start, const std::vector<uint8_t>& sense, int error) {
    const uint8_t key = sense.size() >= 14 ? sense[2] & 0x0F : 0;
    // Unit attention, medium may have changed: what the first command after
    // a change meets.
    if (key == 0x06 && sense[12] == 0x28) {
        return EndDisc(start);
    }
    lsn_t sector = start;
    std::string cause = error != 0 ? strerror(error) : "read failed";
    if (sense.size() >= 14) {
        // A valid information field names the sector the drive stopped at.
        if ((sense[0] & 0x80) != 0) {
            sector = static_cast<lsn_t>(static_cast<uint32_t>(sense[3]) << 24 | sense[4] << 16 |
                                        sense[5] << 8 | sense[6]);
        }
        cause = SenseText(sense.data(), sense.size());
    }
    ReportDiscCause(Source, sector, cause);
    // A read also fails while a disc goes, or after it went: the kernel
    // knows of a change whose unit attention went elsewhere.
    if (DriveSaysChanged()) {
        return EndDisc(sector);
    }
    if (key == 0x02 || error == ENOMEDIUM) {
        return DiscError::NotReady;
    }
    if (key == 0x05 && sense[12] == 0x21) {
        return DiscError::SectorNotFound;
    }
    return DiscError::ReadFault;
}

// One track's sectors in as few requests as the drive takes. A drive that
// refuses a request as too long (illegal request, invalid field in the
// command) has read nothing: the request is halved until the drive takes it,
// and the rest of the rip asks no more than that. A read that fails is
// answered as failed, once: trying again, and sector by sector, is the
// program's to do, as it is under DOS.
DiscError LibcdioDisc::ReadRun(lsn_t start, uint32_t count, bool raw, bool audio, uint8_t* out) {
    const uint32_t size = raw ? RawSectorSize : CookedSectorSize;
    const uint32_t mostBefore = MostBlocks;
    uint32_t done = 0;
    while (done < count) {
        const uint32_t ask = std::min(count - done, MostBlocks);
        const lsn_t at = start + static_cast<lsn_t>(done);
        errno = 0;
        if (ReadOnce(at, ask, raw, audio, out + size_t{done} * size) == DRIVER_OP_SUCCESS) {
            done += ask;
            continue;
        }
        const int error = errno;
        const std::vector<uint8_t> sense = raw ? LastSense() : std::vector<uint8_t>();
        const bool refused = sense.size() >= 14 && (sense[2] & 0x0F) == 0x05 && sense[12] == 0x24 &&
                             sense[13] == 0x00;
        if (refused && ask > 1) {
            MostBlocks = ask / 2;
            continue;
        }
        // Refused even alone: not a matter of length.
        if (refused) {
            MostBlocks = mostBefore;
        }
        return Failed(at, sense, error);
    }
    return DiscError::None;
}

DiscError LibcdioDisc::Read(int32_t start, uint32_t count, bool raw, uint8_t* out) {
    if (Ended) {
        return DiscError::DiscChanged;
    }
    if (!Cdio) {
        return DiscError::NotReady;
    }
    const uint32_t size = raw ? RawSectorSize : CookedSectorSize;
    CdIo_t* cdio = Cdio.get();
    uint32_t done = 0;
    while (done < count) {
        const lsn_t lsn = start + static_cast<lsn_t>(done);
        const track_t track = cdio_get_track(cdio, lsn);
        if (track == CDIO_INVALID_TRACK) {
            return DiscError::SectorNotFound;
        }
        const bool audio = cdio_get_track_format(cdio, track) == TRACK_FORMAT_AUDIO;
        if (!raw && audio) {
            return DiscError::ReadFault;
        }
        // One run per track, since a track decides how its sectors are read.
        const lsn_t last = cdio_get_track_last_lsn(cdio, track);
        uint32_t run = count - done;
        if (last != CDIO_INVALID_LSN && last >= lsn) {
            run = std::min<uint32_t>(run, static_cast<uint32_t>(last - lsn + 1));
        }
        // Between sessions the disc has no sectors, as past its lead-out: no
        // drive is asked for them (it would take its time to fail).
        for (const SessionGap& gap : Gaps) {
            if (lsn >= gap.First && lsn < gap.End) {
                return DiscError::SectorNotFound;
            }
            if (lsn < gap.First) {
                run = std::min<uint32_t>(run, static_cast<uint32_t>(gap.First - lsn));
            }
        }
        // Into scratch first: a failed read may leave anything in its buffer,
        // and the caller's buffer gets only sectors that were read.
        Scratch.resize(static_cast<size_t>(run) * size);
        const DiscError error = ReadRun(lsn, run, raw, audio, Scratch.data());
        if (error != DiscError::None) {
            return error;
        }
        // A disc swapped while the program was away (stopped, or the machine
        // asleep) reads well when another program's command met its unit
        // attention (udev probes every new disc): then only the kernel's word
        // tells, asked before the sectors are handed on.
        if (BootMilliseconds() - LastUnchanged >= QuickestSwapMilliseconds && DriveSaysChanged()) {
            return EndDisc(lsn);
        }
        memcpy(out + static_cast<size_t>(done) * size, Scratch.data(), Scratch.size());
        done += run;
    }
    return DiscError::None;
}

// The packs of CD-TEXT in the disc's lead-in, read by ourselves: libcdio
// 2.1 gives the titles after the disc's own the numbers 1, 2, ... up to the
// end of their pack, whatever the disc's first track is, so a box set's
// second disc got the titles of other tracks. Empty when the disc has none.
std::vector<uint8_t> LibcdioDisc::CdTextPacks() {
    std::vector<uint8_t> reply(4 + MostCdTextBytes);
    mmc_cdb_t command{};
    command.field[0] = CDIO_MMC_GPCMD_READ_TOC;
    command.field[2] = CDIO_MMC_READTOC_FMT_CDTEXT;
    CDIO_MMC_SET_READ_LENGTH16(command.field, reply.size());
    if (mmc_run_cmd(Cdio.get(), mmc_timeout_ms, &command, SCSI_MMC_DATA_READ,
                    static_cast<unsigned int>(reply.size()), reply.data()) != DRIVER_OP_SUCCESS) {
        return {};
    }
    // The reply's length leaves out its own two bytes.
    const size_t length = std::min<size_t>(CDIO_MMC_GET_LEN16(reply.data()) + 2, reply.size());
    if (length <= 4) {
        return {};
    }
    return std::vector<uint8_t>(reply.begin() + 4, reply.begin() + static_cast<long>(length));
}

// The disc's names from its CD-TEXT; a drive's identity as it answers
// INQUIRY.
DiscLabels LibcdioDisc::Labels() {
    DiscLabels labels;
    CdIo_t* cdio = Cdio.get();
    if (cdio == nullptr) {
        return labels;
    }
    cdio_hwinfo_t drive;
    if (cdio_get_hwinfo(cdio, &drive)) {
        // INQUIRY pads each field with blanks.
        auto trimmed = [](const char* field) {
            const std::string text = field;
            const size_t first = text.find_first_not_of(' ');
            return first == std::string::npos
                       ? ""
                       : text.substr(first, text.find_last_not_of(' ') + 1 - first);
        };
        labels.Vendor = trimmed(drive.psz_vendor);
        labels.Model = trimmed(drive.psz_model);
        labels.Revision = trimmed(drive.psz_revision);
    }
    // Only the disc the table describes names the tracks.
    if (HaveTable && !Ended) {
        const std::vector<uint8_t> packs = CdTextPacks();
        if (!packs.empty()) {
            ReadCdText(packs.data(), packs.size(), Table, &labels);
        }
    }
    return labels;
}

}  // namespace

std::unique_ptr<DiscSource> OpenDrive(const std::string& devicePath,
                                      std::string* error,
                                      std::vector<std::string>*) {
    std::string reason;
    CdioHandle cdio = OpenDriveHandle(devicePath, &reason);
    if (!cdio) {
        *error = devicePath + ": " + reason;
        return nullptr;
    }
    return std::make_unique<LibcdioDisc>(std::move(cdio), devicePath);
}

}  // namespace cdrom
