// SPDX-License-Identifier: GPL-3.0-or-later
// The CD-ROM ioctls answered as the kernel's CD-ROM layer answers them for an
// MMC drive (drivers/cdrom/cdrom.c, drivers/scsi/sr*.c): table of contents
// questions fail with ENOMEDIUM without a disc, a media change is answered
// once, and what it does not know is ENOTTY.
#include <errno.h>
#include <scsi/scsi.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "drive_requests.h"

namespace fakedrive {

namespace {

// The drive's capabilities as the kernel reports them for a DVD-ROM drive
// that reads CD-R and CD-RW.
constexpr int Capabilities = CDC_CLOSE_TRAY | CDC_OPEN_TRAY | CDC_LOCK | CDC_SELECT_SPEED |
                             CDC_MULTI_SESSION | CDC_MCN | CDC_MEDIA_CHANGED | CDC_PLAY_AUDIO |
                             CDC_RESET | CDC_DRIVE_STATUS | CDC_GENERIC_PACKET | CDC_CD_R |
                             CDC_CD_RW | CDC_DVD;

const Track* FindTrack(const DiscDescription& disc, int number) {
    for (const Track& track : disc.Tracks) {
        if (track.Number == number) {
            return &track;
        }
    }
    return nullptr;
}

void PutAddress(int32_t sector, int format, cdrom_addr* address) {
    if (format == CDROM_MSF) {
        PutMsf(sector, &address->msf.minute, &address->msf.second, &address->msf.frame);
    } else {
        address->lba = sector;
    }
}

// The answer and the log line share one place: `result` is what the log says.
int Answer(Drive& drive,
           const std::string& request,
           int value,
           int error,
           const std::string& result = "ok") {
    drive.Log(request, error != 0 ? ErrorName(error) : result);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return value;
}

int ReadTocHeader(Drive& drive, cdrom_tochdr* header) {
    const DiscDescription* disc = drive.Disc();
    if (disc == nullptr) {
        return Answer(drive, "CDROMREADTOCHDR", -1, ENOMEDIUM);
    }
    header->cdth_trk0 = static_cast<uint8_t>(disc->Tracks.front().Number);
    header->cdth_trk1 = static_cast<uint8_t>(disc->Tracks.back().Number);
    return Answer(drive, "CDROMREADTOCHDR", 0, 0);
}

int ReadTocEntry(Drive& drive, cdrom_tocentry* entry) {
    const std::string request = "CDROMREADTOCENTRY track=" + std::to_string(entry->cdte_track);
    const DiscDescription* disc = drive.Disc();
    if (entry->cdte_format != CDROM_MSF && entry->cdte_format != CDROM_LBA) {
        return Answer(drive, request, -1, EINVAL);
    }
    if (disc == nullptr) {
        return Answer(drive, request, -1, ENOMEDIUM);
    }
    int32_t start;
    uint8_t control;
    if (entry->cdte_track == CDROM_LEADOUT) {
        start = disc->LeadOut();
        control = disc->Tracks.back().Control;
    } else if (const Track* track = FindTrack(*disc, entry->cdte_track)) {
        start = track->Start;
        control = track->Control;
    } else {
        // The drive refuses a track the disc does not have.
        return Answer(drive, request, -1, EIO);
    }
    entry->cdte_adr = 1;
    entry->cdte_ctrl = control;
    entry->cdte_datamode = (control & ControlData) != 0 ? 1 : 0;
    PutAddress(start, entry->cdte_format, &entry->cdte_addr);
    return Answer(drive, request, 0, 0);
}

int MultiSession(Drive& drive, cdrom_multisession* session) {
    if (session->addr_format != CDROM_MSF && session->addr_format != CDROM_LBA) {
        return Answer(drive, "CDROMMULTISESSION", -1, EINVAL);
    }
    // The kernel answers from what it learnt when the disc came in: the start
    // of the last session's first track, 0 on a disc of one session (and
    // without a disc).
    const DiscDescription* disc = drive.Disc();
    int32_t start = 0;
    bool extended = false;
    if (disc != nullptr && disc->Sessions() > 1) {
        for (const Track& track : disc->Tracks) {
            if (track.Session == disc->Sessions()) {
                start = track.Start;
                break;
            }
        }
        extended = true;
    }
    session->xa_flag = extended ? 1 : 0;
    PutAddress(start, session->addr_format, &session->addr);
    return Answer(drive, "CDROMMULTISESSION", 0, 0, "lba=" + std::to_string(start));
}

int DriveStatus(Drive& drive) {
    const int status = drive.TrayOpen()          ? CDS_TRAY_OPEN
                       : drive.Disc() == nullptr ? CDS_NO_DISC
                                                 : CDS_DISC_OK;
    return Answer(drive, "CDROM_DRIVE_STATUS", status, 0, std::to_string(status));
}

int DiscStatus(Drive& drive) {
    const DiscDescription* disc = drive.Disc();
    int status = CDS_NO_DISC;
    if (disc != nullptr) {
        int audio = 0;
        for (const Track& track : disc->Tracks) {
            audio += (track.Control & ControlData) == 0 ? 1 : 0;
        }
        const int data = static_cast<int>(disc->Tracks.size()) - audio;
        status = data == 0 ? CDS_AUDIO : audio == 0 ? CDS_DATA_1 : CDS_MIXED;
    }
    return Answer(drive, "CDROM_DISC_STATUS", status, 0, std::to_string(status));
}

int MediaChanged(Drive& drive) {
    const int changed = drive.TakeMediaChange() ? 1 : 0;
    return Answer(drive, "CDROM_MEDIA_CHANGED", changed, 0, std::to_string(changed));
}

// An ioctl the log has no name for: "ioctl request=0x5309".
std::string IoctlName(unsigned long request) {
    char name[40];
    snprintf(name, sizeof name, "ioctl request=0x%lX", request);
    return name;
}

int NeedsDisc(Drive& drive, const char* request) {
    return Answer(drive, request, drive.Disc() != nullptr ? 0 : -1,
                  drive.Disc() != nullptr ? 0 : ENOMEDIUM);
}

}  // namespace

int AnswerIoctl(Drive& drive, unsigned long request, void* argument) {
    // A drive pulled out still tells that its disc went; nothing else.
    if (drive.Gone() && request != CDROM_MEDIA_CHANGED) {
        return Answer(drive, IoctlName(request), -1, ENODEV);
    }
    switch (request) {
        case CDROM_GET_CAPABILITY:
            return Answer(drive, "CDROM_GET_CAPABILITY", Capabilities, 0);
        case CDROMREADTOCHDR:
            return ReadTocHeader(drive, static_cast<cdrom_tochdr*>(argument));
        case CDROMREADTOCENTRY:
            return ReadTocEntry(drive, static_cast<cdrom_tocentry*>(argument));
        case CDROMMULTISESSION:
            return MultiSession(drive, static_cast<cdrom_multisession*>(argument));
        case CDROM_MEDIA_CHANGED:
            return MediaChanged(drive);
        case CDROM_DRIVE_STATUS:
            return DriveStatus(drive);
        case CDROM_DISC_STATUS:
            return DiscStatus(drive);
        case CDROM_SEND_PACKET:
            return AnswerPacket(drive, static_cast<cdrom_generic_command*>(argument));
        case CDROM_GET_MCN:
            // A disc without a catalogue number: all zeros.
            memset(argument, 0, sizeof(cdrom_mcn));
            return NeedsDisc(drive, "CDROM_GET_MCN");
        case CDROMSUBCHNL: {
            auto* channel = static_cast<cdrom_subchnl*>(argument);
            const uint8_t format = channel->cdsc_format;
            memset(channel, 0, sizeof *channel);
            channel->cdsc_format = format;
            channel->cdsc_audiostatus = CDROM_AUDIO_NO_STATUS;
            return NeedsDisc(drive, "CDROMSUBCHNL");
        }
        case CDROMVOLREAD:
            memset(argument, 0xFF, sizeof(cdrom_volctrl));
            return Answer(drive, "CDROMVOLREAD", 0, 0);
        case DVD_READ_STRUCT:
            // A CD has no DVD structures; the drive's refusal is EIO.
            return Answer(drive, "DVD_READ_STRUCT", -1, drive.Disc() != nullptr ? EIO : ENOMEDIUM);
        case SCSI_IOCTL_GET_BUS_NUMBER:
            *static_cast<int*>(argument) = 0;
            return Answer(drive, "SCSI_IOCTL_GET_BUS_NUMBER", 0, 0);
        case SCSI_IOCTL_GET_IDLUN:
            memset(argument, 0, 2 * sizeof(int));
            return Answer(drive, "SCSI_IOCTL_GET_IDLUN", 0, 0);
        case CDROM_SELECT_SPEED:
            return Answer(drive, "CDROM_SELECT_SPEED", 0, 0);
        case CDROM_LOCKDOOR:
            return Answer(drive, "CDROM_LOCKDOOR", 0, 0);
        default:
            return Answer(drive, IoctlName(request), -1, ENOTTY);
    }
}

void PutMsf(int32_t sector, uint8_t* minute, uint8_t* second, uint8_t* frame) {
    const int32_t frames = sector + LeadInFrames;
    *minute = static_cast<uint8_t>(frames / 4500);
    *second = static_cast<uint8_t>(frames / 75 % 60);
    *frame = static_cast<uint8_t>(frames % 75);
}

}  // namespace fakedrive
