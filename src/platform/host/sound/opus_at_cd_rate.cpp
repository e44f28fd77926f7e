// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/sound/opus_at_cd_rate.h"

#include <string.h>

#include <algorithm>

namespace cdrom {

namespace {

constexpr sf_count_t CdSamplesPerSector = SamplesPerSector;
constexpr sf_count_t OpusSamplesPerSector = OpusRate / FramesPerSecond;
constexpr double Ratio = static_cast<double>(SamplesPerSecond) / OpusRate;
// The resampler's filter reaches about 160 decoded samples either side of
// a sample (fewer at lower qualities); a sector of audio before a seek fills it.
constexpr sf_count_t PrimingSectors = 1;
// Decoded at a time: the sectors the program asks for in one request.
constexpr size_t InputSamples = BlockSectors * OpusSamplesPerSector;

}  // namespace

OpusAtCdRate::~OpusAtCdRate() {
    if (Resampler != nullptr) {
        src_delete(Resampler);
    }
}

bool OpusAtCdRate::Open(SNDFILE* sound, sf_count_t samples, std::string* reason) {
    int error = 0;
    // Opus keeps the band up to 20 kHz. The medium converter passes 90% of
    // the 22.05 kHz a CD holds, so all of it, at about twice the cost of
    // decoding; the fastest would cut at 17.6 kHz, the best triple the time
    // for a band that is not there.
    Resampler = src_new(SRC_SINC_MEDIUM_QUALITY, SampleChannels, &error);
    if (Resampler == nullptr) {
        *reason = std::string("no resampler for its 48000 Hz (") + src_strerror(error) + ")";
        return false;
    }
    Sound = sound;
    SourceSamples = samples;
    // Only whole samples of audio: an encoder that rounded the length up by
    // a sample must not add a sector of silence to the disc.
    CdSamples = samples * CdSamplesPerSector / OpusSamplesPerSector;
    Input.resize(InputSamples * SampleChannels);
    return true;
}

// Starts the resampler a sector before the sector of `sample` (the file's
// first sector at the least), where a decoded sample meets a CD sample.
bool OpusAtCdRate::Restart(sf_count_t sample) {
    const sf_count_t sector = std::max<sf_count_t>(0, sample / CdSamplesPerSector - PrimingSectors);
    DecodedTo = sector * OpusSamplesPerSector;
    // Past the end there is nothing to seek to: Refill gives silence there.
    if (DecodedTo < SourceSamples && sf_seek(Sound, DecodedTo, SEEK_SET) != DecodedTo) {
        return false;
    }
    src_reset(Resampler);
    InputAt = InputEnd = 0;
    Next = sector * CdSamplesPerSector;
    return true;
}

// The next stretch of decoded audio; past the file's end, silence, which is
// what the disc holds there and lets the filter's last samples out.
bool OpusAtCdRate::Refill() {
    sf_count_t got = 0;
    if (DecodedTo < SourceSamples) {
        const sf_count_t want = std::min<sf_count_t>(InputSamples, SourceSamples - DecodedTo);
        got = sf_readf_float(Sound, Input.data(), want);
        if (got != want) {
            return false;
        }
    }
    std::fill(Input.begin() + got * SampleChannels, Input.end(), 0.0f);
    DecodedTo += InputSamples;
    InputAt = 0;
    InputEnd = InputSamples;
    return true;
}

bool OpusAtCdRate::Convert(sf_count_t count, float* out) {
    sf_count_t made = 0;
    while (made < count) {
        if (InputAt == InputEnd && !Refill()) {
            return false;
        }
        SRC_DATA data{};
        data.data_in = Input.data() + InputAt * SampleChannels;
        data.data_out = out + made * SampleChannels;
        data.input_frames = static_cast<long>(InputEnd - InputAt);
        data.output_frames = static_cast<long>(count - made);
        data.src_ratio = Ratio;
        if (src_process(Resampler, &data) != 0) {
            return false;
        }
        if (data.input_frames_used == 0 && data.output_frames_gen == 0) {
            return false;
        }
        InputAt += static_cast<size_t>(data.input_frames_used);
        made += data.output_frames_gen;
    }
    Next += count;
    return true;
}

bool OpusAtCdRate::Read(sf_count_t first, sf_count_t count, short* out) {
    Output.resize(static_cast<size_t>(std::max(count, CdSamplesPerSector)) * SampleChannels);
    if (first != Next) {
        if (!Restart(first)) {
            Next = -1;
            return false;
        }
        // The priming sector and the start of the sector asked for.
        while (Next < first) {
            if (!Convert(std::min(first - Next, CdSamplesPerSector), Output.data())) {
                Next = -1;
                return false;
            }
        }
    }
    if (!Convert(count, Output.data())) {
        Next = -1;  // wherever decoding stopped: start afresh next time
        return false;
    }
    // Resampled and clipped to 16 bits; the last sector's tail is silence.
    src_float_to_short_array(Output.data(), out, static_cast<int>(count * SampleChannels));
    if (first + count > CdSamples) {
        const sf_count_t from = std::max<sf_count_t>(0, CdSamples - first);
        memset(out + from * SampleChannels, 0, static_cast<size_t>(count - from) * BytesPerSample);
    }
    return true;
}

}  // namespace cdrom
