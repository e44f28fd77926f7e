// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/sound/audio_file.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

namespace cdrom {

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "decoded samples are handed on as they lie in memory: little-endian, as on a CD");

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

AudioFile::~AudioFile() {
    Rest();
}

sf_count_t AudioFile::Length(void* self) {
    return static_cast<sf_count_t>(static_cast<AudioFile*>(self)->Bytes.Size());
}

sf_count_t AudioFile::Seek(sf_count_t offset, int whence, void* self) {
    AudioFile* file = static_cast<AudioFile*>(self);
    const sf_count_t base = whence == SEEK_CUR   ? file->At
                            : whence == SEEK_END ? static_cast<sf_count_t>(file->Bytes.Size())
                                                 : 0;
    if (base + offset < 0) {
        return -1;
    }
    file->At = base + offset;
    return file->At;
}

sf_count_t AudioFile::ReadBytes(void* data, sf_count_t count, void* self) {
    AudioFile* file = static_cast<AudioFile*>(self);
    if (count <= 0) {
        return 0;
    }
    const int64_t got = file->Bytes.ReadSome(
        static_cast<uint64_t>(file->At), static_cast<size_t>(count), static_cast<uint8_t*>(data));
    if (got < 0) {
        return -1;
    }
    file->At += got;
    return got;
}

sf_count_t AudioFile::Tell(void* self) {
    return static_cast<AudioFile*>(self)->At;
}

// An Opus stream decodes at 48 kHz whatever it was made from; its header
// keeps the rate of the source, for information only. 44,100 Hz there says
// a CD (opusenc writes what it was given). 48,000 Hz says nothing: encoders
// that resample before encoding (ffmpeg) write 48,000 for every source, a
// CD rip included; 0 means the encoder did not say. Both are taken as CD
// audio, since refusing them would refuse most Opus rips for a field that
// cannot tell. Any other rate names a source that was not a CD, and is
// refused as a FLAC of that rate would be.
int AudioFile::OpusSourceRate() {
    int source = 0;
    sf_command(Sound, SFC_GET_ORIGINAL_SAMPLERATE, &source, sizeof source);
    return source == 0 || source == OpusRate ? SamplesPerSecond : source;
}

bool AudioFile::TakeOpus(std::string* reason) {
    // libsndfile decodes at the lowest Opus rate at or above the source's,
    // which for a 0 is 8 kHz.
    if (Info.samplerate != OpusRate) {
        int full = OpusRate;
        sf_command(Sound, SFC_SET_ORIGINAL_SAMPLERATE, &full, sizeof full);
        sf_command(Sound, SFC_GET_CURRENT_SF_INFO, &Info, sizeof Info);
    }
    if (Info.samplerate != OpusRate) {
        *reason = "Opus decoded at " + std::to_string(Info.samplerate) + " Hz, not 48000";
        return false;
    }
    Opus = std::make_unique<OpusAtCdRate>();
    return Opus->Open(Sound, Info.frames, reason);
}

bool AudioFile::Open(const std::string& path, std::string* reason) {
    if (!Bytes.Open(path, false, reason) || !StartDecoding(reason)) {
        return false;
    }
    // What the disc needs of the file is known now; its decoder waits for
    // the first read.
    Rest();
    return true;
}

// Opens the decoder at the start of the file and checks that the file holds
// CD audio.
bool AudioFile::StartDecoding(std::string* reason) {
    At = 0;
    NextSample = 0;
    SF_VIRTUAL_IO io{Length, Seek, ReadBytes, nullptr, Tell};
    Sound = sf_open_virtual(&io, SFM_READ, &Info, this);
    if (Sound == nullptr) {
        *reason = std::string("not a sound file libsndfile reads (") + sf_strerror(nullptr) + ")";
        return false;
    }
    const bool opus = (Info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS;
    const int rate = opus ? OpusSourceRate() : Info.samplerate;
    if (rate != SamplesPerSecond || Info.channels != SampleChannels) {
        std::string what;
        if (rate != SamplesPerSecond) {
            what = std::to_string(rate) + " Hz";
        }
        if (Info.channels != SampleChannels) {
            what += (what.empty() ? "" : ", ") + Plural(Info.channels, "channel", "channels");
        }
        *reason = what + ", not CD audio";
        return false;
    }
    if (Info.frames < 0 || Info.frames == SF_COUNT_MAX) {
        *reason = "of unknown length";
        return false;
    }
    if (opus && !TakeOpus(reason)) {
        return false;
    }
    Samples = Opus ? Opus->Samples() : Info.frames;
    // Float and compressed sources are scaled to 16 bits; past full scale
    // they must clip, not wrap round.
    sf_command(Sound, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const int major = Info.format & SF_FORMAT_TYPEMASK;
    const int endian = Info.format & SF_FORMAT_ENDMASK;
    RawPcm = (Info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 &&
             (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_W64 ||
              major == SF_FORMAT_RF64) &&
             (endian == SF_ENDIAN_FILE || endian == SF_ENDIAN_LITTLE);
    if (RawPcm) {
        // The samples go straight to their place from here on: what the
        // header's reading took ahead would only be copied once more.
        Bytes.Rest();
    }
    return true;
}

void AudioFile::Rest() {
    Opus.reset();
    if (Sound != nullptr) {
        sf_close(Sound);
        Sound = nullptr;
    }
    std::vector<short>().swap(Decoded);
    Bytes.Rest();
}

uint64_t AudioFile::Size() const {
    const sf_count_t sectors = (Samples + SamplesPerSector - 1) / SamplesPerSector;
    return static_cast<uint64_t>(sectors * SamplesPerSector) * BytesPerSample;
}

size_t AudioFile::Read(uint64_t offset, size_t length, uint8_t* out) {
    if (offset % BytesPerSample != 0 || length % BytesPerSample != 0 || offset + length > Size()) {
        return 0;
    }
    std::string ignored;  // told when the sheet was opened
    if (Sound == nullptr && !StartDecoding(&ignored)) {
        Rest();
        return 0;
    }
    return Decode(static_cast<sf_count_t>(offset / BytesPerSample),
                  static_cast<sf_count_t>(length / BytesPerSample), out);
}

// `wanted` samples from sample `first` into `out`; how many bytes came.
size_t AudioFile::Decode(sf_count_t first, sf_count_t wanted, uint8_t* out) {
    const size_t length = static_cast<size_t>(wanted) * BytesPerSample;
    if (Opus) {
        // Its silence past the end comes out of the resampler.
        Decoded.resize(static_cast<size_t>(wanted) * SampleChannels);
        if (!Opus->Read(first, wanted, Decoded.data())) {
            return 0;
        }
        memcpy(out, Decoded.data(), length);
        return length;
    }
    const sf_count_t real = std::max<sf_count_t>(0, std::min(wanted, Samples - first));
    if (real > 0) {
        if (first != NextSample && sf_seek(Sound, first, SEEK_SET) != first) {
            return 0;
        }
        NextSample = first;
        sf_count_t got;
        if (RawPcm) {
            // The file's own bytes, straight into place: nothing to convert.
            got = sf_read_raw(Sound, out, real * BytesPerSample) / BytesPerSample;
        } else {
            Decoded.resize(static_cast<size_t>(real) * SampleChannels);
            got = std::max<sf_count_t>(0, sf_readf_short(Sound, Decoded.data(), real));
            memcpy(out, Decoded.data(), static_cast<size_t>(got) * BytesPerSample);
        }
        if (got != real) {
            NextSample = -1;  // wherever the decoder stopped: seek before the next read
            return static_cast<size_t>(std::max<sf_count_t>(0, got)) * BytesPerSample;
        }
        NextSample += real;
    }
    // The silence that fills the last sector.
    memset(out + real * BytesPerSample, 0, static_cast<size_t>(wanted - real) * BytesPerSample);
    return length;
}

// The file's own bytes failing tell more than the decoder that met them.
std::string AudioFile::FailureCause() const {
    const std::string bytes = Bytes.FailureCause();
    if (!bytes.empty()) {
        return bytes;
    }
    return Sound != nullptr && sf_error(Sound) != SF_ERR_NO_ERROR
               ? sf_strerror(Sound)
               : "decoding stopped short of the samples the file claims";
}

}  // namespace cdrom
