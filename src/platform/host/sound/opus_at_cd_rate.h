// SPDX-License-Identifier: GPL-3.0-or-later
// Opus audio as a CD holds it. An Opus stream decodes at 48,000 Hz and no
// other full-band rate, whatever it was made from, so a CD ripped to Opus
// comes back at 48 kHz and is turned back into 44,100 Hz here.
//
// One CD sector (588 samples at 44,100 Hz) is exactly 640 decoded samples,
// so a sector always begins on a whole decoded sample: a read seeks to sector
// × 640, decodes 640 samples a sector and resamples them to 588 (through
// libsamplerate). Reads that follow one another go on through the same
// resampler, so the edges of the program's requests do not click; a seek
// starts it afresh a sector early, so its filter is full of the audio before
// the first sector asked for, not of silence.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_SOUND_OPUS_AT_CD_RATE_H
#define KLANGSCHAUFEL_PLATFORM_HOST_SOUND_OPUS_AT_CD_RATE_H

#include <samplerate.h>
#include <sndfile.h>

#include <string>
#include <vector>

#include "common/disc_units.h"

namespace cdrom {

// The one full-band rate an Opus stream decodes at.
constexpr int OpusRate = 48000;

class OpusAtCdRate {
   public:
    OpusAtCdRate() = default;
    OpusAtCdRate(const OpusAtCdRate&) = delete;
    OpusAtCdRate& operator=(const OpusAtCdRate&) = delete;
    ~OpusAtCdRate();

    // Reads the open stereo 48 kHz `sound` of `samples` decoded samples
    // (libsndfile keeps it open). False with the reason when no resampler
    // can be had.
    bool Open(SNDFILE* sound, sf_count_t samples, std::string* reason);
    // Samples at 44,100 Hz that the audio fills.
    sf_count_t Samples() const { return CdSamples; }
    // `count` stereo samples at 44,100 Hz from sample `first` into `out`; past
    // Samples() they are silence. False when the file cannot be decoded.
    bool Read(sf_count_t first, sf_count_t count, short* out);

   private:
    bool Restart(sf_count_t sample);
    bool Convert(sf_count_t count, float* out);
    bool Refill();

    SNDFILE* Sound = nullptr;
    SRC_STATE* Resampler = nullptr;
    sf_count_t SourceSamples = 0;  // decoded samples at 48 kHz
    sf_count_t CdSamples = 0;
    sf_count_t Next = -1;      // the CD sample the resampler gives next; -1: seek first
    sf_count_t DecodedTo = 0;  // the 48 kHz sample the decoder gives next
    std::vector<float> Input;  // decoded, not yet resampled
    size_t InputAt = 0;        // samples of Input the resampler has taken
    size_t InputEnd = 0;
    std::vector<float> Output;
};

}  // namespace cdrom

#endif
