// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/record/accuraterip_sums.h"

#include <string.h>

#include "common/disc_units.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Multiplies each sample of a track by its position and adds up the low and high 32-bit halves of
// the products in two sums. Add takes the track's bytes in pieces of any size, joins samples split
// between calls and hands whole ones to AddSamples, which drops positions outside From to To.
// AddAccurateRipProducts then picks AVX2 or SSE2 on x86-64 and the plain loop elsewhere. Each
// wider routine leaves its remainder to a narrower one, so all must agree to the bit. The bytes
// must come in track order, because positions are counted on from call to call.
constexpr uint32_t SkippedSamples = 5 * SamplesPerSector;

// Put together byte by byte, so neither the alignment of `data` nor the byte order of the machine
// matters. The casts come before the shifts because a top byte of 128 or more shifted by 24 would
// not fit a signed int.
uint32_t Word(const uint8_t* data) {
    return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
           static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
}

}  // namespace

// Both bounds are inclusive. At 588 samples a sector the first track counts from position 2940,
// and a last track of 10000 samples up to 7060. A last track too short for the margin gets To = 0,
// below any From, so nothing of it counts and the subtraction cannot wrap.
AccurateRipSums::AccurateRipSums(uint32_t samples, bool firstTrack, bool lastTrack)
    : From(firstTrack ? SkippedSamples : 1),
      To(!lastTrack                 ? samples
         : samples > SkippedSamples ? samples - SkippedSamples
                                    : 0) {}

void AddAccurateRipProductsPlainly(const uint8_t* data,
                                   uint32_t samples,
                                   uint32_t position,
                                   uint64_t* sumLow,
                                   uint64_t* sumHigh) {
    for (uint32_t i = 0; i < samples; ++i) {
        // Widened before the multiplication, or the upper half would be lost: 0xFFFFFFFF at
        // position 2 gives 0x1FFFFFFFE, which adds 0xFFFFFFFE to the low sum and 1 to the high
        // one.
        const uint64_t product = uint64_t{Word(data + 4 * i)} * (position + i);
        *sumLow += static_cast<uint32_t>(product);
        *sumHigh += product >> 32;
    }
}

#if defined(__x86_64__)

// Four samples at a time: the even ones and the odd ones each give two
// 64-bit products (PMULUDQ), whose halves go to two lanes of each sum.
void AddAccurateRipProductsBySse2(const uint8_t* data,
                                  uint32_t samples,
                                  uint32_t position,
                                  uint64_t* sumLow,
                                  uint64_t* sumHigh) {
    const uint32_t groups = samples / 4;
    // The set call takes the upper lane first, so `position` lands in the lower lane, beside the
    // first sample.
    __m128i evenPositions = _mm_set_epi64x(position + 2, position);
    __m128i oddPositions = _mm_set_epi64x(position + 3, position + 1);
    const __m128i four = _mm_set1_epi64x(4);
    // Masks off the upper halves, so that the low sum gathers the same 32-bit parts as the plain
    // loop's cast.
    const __m128i low32 = _mm_set1_epi64x(0xFFFFFFFF);
    __m128i low = _mm_setzero_si128();
    __m128i high = _mm_setzero_si128();
    for (uint32_t g = 0; g < groups; ++g) {
        // An unaligned load, since the samples may start at any byte of the caller's buffer.
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * g));
        const __m128i even = _mm_mul_epu32(words, evenPositions);
        // The multiplication reads only the lower 32 bits of each lane, so the odd samples are
        // first shifted down from the upper ones.
        const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(words, 32), oddPositions);
        low = _mm_add_epi64(low,
                            _mm_add_epi64(_mm_and_si128(even, low32), _mm_and_si128(odd, low32)));
        high =
            _mm_add_epi64(high, _mm_add_epi64(_mm_srli_epi64(even, 32), _mm_srli_epi64(odd, 32)));
        evenPositions = _mm_add_epi64(evenPositions, four);
        oddPositions = _mm_add_epi64(oddPositions, four);
    }
    uint64_t lanes[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), low);
    *sumLow += lanes[0] + lanes[1];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), high);
    *sumHigh += lanes[0] + lanes[1];
    // The 0 to 3 samples left over go on at their own positions: of 10 samples from position 1,
    // two groups cover 1 to 8 and the plain loop takes 9 and 10.
    AddAccurateRipProductsPlainly(data + 16 * groups, samples % 4, position + 4 * groups, sumLow,
                                  sumHigh);
}

// Must be true before AddAccurateRipProductsByAvx2 is called on x86-64, as a processor without
// AVX2 faults on its instructions. The answer is found once and kept.
bool AccurateRipCanUseAvx2() {
    static const bool Can = __builtin_cpu_supports("avx2");
    return Can;
}

// The same, eight samples at a time.
__attribute__((target("avx2"))) void AddAccurateRipProductsByAvx2(const uint8_t* data,
                                                                  uint32_t samples,
                                                                  uint32_t position,
                                                                  uint64_t* sumLow,
                                                                  uint64_t* sumHigh) {
    const uint32_t groups = samples / 8;
    __m256i evenPositions = _mm256_set_epi64x(position + 6, position + 4, position + 2, position);
    __m256i oddPositions =
        _mm256_set_epi64x(position + 7, position + 5, position + 3, position + 1);
    const __m256i eight = _mm256_set1_epi64x(8);
    const __m256i low32 = _mm256_set1_epi64x(0xFFFFFFFF);
    __m256i low = _mm256_setzero_si256();
    __m256i high = _mm256_setzero_si256();
    for (uint32_t g = 0; g < groups; ++g) {
        const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32 * g));
        const __m256i even = _mm256_mul_epu32(words, evenPositions);
        const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(words, 32), oddPositions);
        low = _mm256_add_epi64(
            low, _mm256_add_epi64(_mm256_and_si256(even, low32), _mm256_and_si256(odd, low32)));
        high = _mm256_add_epi64(
            high, _mm256_add_epi64(_mm256_srli_epi64(even, 32), _mm256_srli_epi64(odd, 32)));
        evenPositions = _mm256_add_epi64(evenPositions, eight);
        oddPositions = _mm256_add_epi64(oddPositions, eight);
    }
    uint64_t lanes[4];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), low);
    *sumLow += lanes[0] + lanes[1] + lanes[2] + lanes[3];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), high);
    *sumHigh += lanes[0] + lanes[1] + lanes[2] + lanes[3];
    // Up to 7 samples are left, which the SSE2 routine splits again: 15 samples are done as 8, 4
    // and 3.
    AddAccurateRipProductsBySse2(data + 32 * groups, samples % 8, position + 8 * groups, sumLow,
                                 sumHigh);
}

void AddAccurateRipProducts(const uint8_t* data,
                            uint32_t samples,
                            uint32_t position,
                            uint64_t* sumLow,
                            uint64_t* sumHigh) {
    if (AccurateRipCanUseAvx2()) {
        AddAccurateRipProductsByAvx2(data, samples, position, sumLow, sumHigh);
    } else {
        // SSE2 needs no check, being part of every x86-64 processor.
        AddAccurateRipProductsBySse2(data, samples, position, sumLow, sumHigh);
    }
}

#else

bool AccurateRipCanUseAvx2() {
    return false;
}

// Away from x86-64 the names of both vector routines remain, so callers need no condition of their
// own, and they give the plain loop's sums.
void AddAccurateRipProductsByAvx2(const uint8_t* data,
                                  uint32_t samples,
                                  uint32_t position,
                                  uint64_t* sumLow,
                                  uint64_t* sumHigh) {
    AddAccurateRipProductsPlainly(data, samples, position, sumLow, sumHigh);
}

void AddAccurateRipProductsBySse2(const uint8_t* data,
                                  uint32_t samples,
                                  uint32_t position,
                                  uint64_t* sumLow,
                                  uint64_t* sumHigh) {
    AddAccurateRipProductsPlainly(data, samples, position, sumLow, sumHigh);
}

void AddAccurateRipProducts(const uint8_t* data,
                            uint32_t samples,
                            uint32_t position,
                            uint64_t* sumLow,
                            uint64_t* sumHigh) {
    AddAccurateRipProductsPlainly(data, samples, position, sumLow, sumHigh);
}

#endif

// Whole samples, positions Next to Next + samples - 1; only those from From
// to To count.
void AccurateRipSums::AddSamples(const uint8_t* data, uint32_t samples) {
    // Next moves on even when no sample of the piece counts; otherwise all later positions would
    // be wrong.
    const uint32_t first = Next;
    Next += samples;
    const uint32_t begin = first > From ? first : From;
    const uint32_t end = Next - 1 < To ? Next - 1 : To;
    // A piece wholly outside the bounds, or one of 0 samples, leaves begin above end. Without this
    // test the unsigned count below would wrap to a huge number.
    if (begin <= end) {
        // With From at 2940, a piece of 100 samples from position 2900 skips 40 samples, or 160
        // bytes, and adds the 60 at positions 2940 to 2999.
        AddAccurateRipProducts(data + 4 * (begin - first), end - begin + 1, begin, &SumLow,
                               &SumHigh);
    }
}

// Between calls Partial holds the 0 to 3 bytes of a sample not yet complete. Two pieces of 6 bytes
// make three samples: one from the first piece, one from its last 2 bytes and the next 2, and one
// from the 4 that remain.
void AccurateRipSums::Add(const uint8_t* data, size_t count) {
    if (PartialBytes > 0) {
        const size_t taken = count < 4u - PartialBytes ? count : 4u - PartialBytes;
        memcpy(Partial + PartialBytes, data, taken);
        PartialBytes = static_cast<uint8_t>(PartialBytes + taken);
        data += taken;
        count -= taken;
        // The piece was too short to complete the sample, so its bytes wait for the next call.
        if (PartialBytes < 4) {
            return;
        }
        AddSamples(Partial, 1);
        PartialBytes = 0;
    }
    // From here on `data` stands at the start of a sample and Partial is free, so the tail kept
    // below overwrites nothing still needed.
    AddSamples(data, static_cast<uint32_t>(count / 4));
    PartialBytes = static_cast<uint8_t>(count % 4);
    memcpy(Partial, data + count - PartialBytes, PartialBytes);
}
