// SPDX-License-Identifier: GPL-3.0-or-later
// A sound file named by a CUE sheet or a .toc file (WAVE, AIFF, FLAC, Ogg
// Vorbis or Opus, MP3), decoded by libsndfile into the 16-bit little-endian
// stereo samples of CD audio, 588 samples to a sector. Opus, which decodes
// at 48 kHz only, is resampled to 44.1 kHz (opus_at_cd_rate.h).
//
// Nothing is decoded ahead: a read seeks to the sample it needs and decodes
// just what it asks for, so a 70-minute FLAC never sits in memory. The
// decoder itself lives only while the file is read: opening a sheet checks
// each file and closes its decoder again, and the first read after a rest
// opens it anew.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_SOUND_AUDIO_FILE_H
#define KLANGSCHAUFEL_PLATFORM_HOST_SOUND_AUDIO_FILE_H

#include <sndfile.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/disc/bin_file.h"
#include "platform/host/sound/opus_at_cd_rate.h"

namespace cdrom {

class AudioFile : public DiscFile {
   public:
    AudioFile() = default;
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;
    ~AudioFile() override;

    // Opens `path`. False with the reason when libsndfile cannot read it or
    // it is not 44,100 Hz stereo ("48000 Hz, not CD audio").
    bool Open(const std::string& path, std::string* reason);
    uint64_t Size() const override;
    // The decoded audio's own bytes, before the padding to a whole sector.
    uint64_t SoundBytes() const { return static_cast<uint64_t>(Samples) * 4; }
    size_t Read(uint64_t offset, size_t length, uint8_t* out) override;
    std::string FailureCause() const override;
    void Rest() override;

   private:
    // libsndfile reads the file through these, so the bytes come through the
    // same chunked reader (and system-call table) as a BIN's.
    static sf_count_t Length(void* self);
    static sf_count_t Seek(sf_count_t offset, int whence, void* self);
    static sf_count_t ReadBytes(void* data, sf_count_t count, void* self);
    static sf_count_t Tell(void* self);
    bool StartDecoding(std::string* reason);
    int OpusSourceRate();
    bool TakeOpus(std::string* reason);
    size_t Decode(sf_count_t first, sf_count_t count, uint8_t* out);

    BinFile Bytes;
    sf_count_t At = 0;         // libsndfile's place in Bytes
    SNDFILE* Sound = nullptr;  // while the file is read
    SF_INFO Info{};
    bool RawPcm = false;        // the file holds the samples as the disc does
    sf_count_t Samples = 0;     // at 44,100 Hz
    sf_count_t NextSample = 0;  // the sample the next decode delivers
    std::unique_ptr<OpusAtCdRate> Opus;
    std::vector<short> Decoded;
};

}  // namespace cdrom

#endif
