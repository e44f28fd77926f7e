// SPDX-License-Identifier: GPL-3.0-or-later
// Sound files as FILEs: every format libsndfile writes is made here, then
// read back through a sheet. Lossless ones must give back every sample;
// lossy ones the length they decode to.
#include <math.h>
#include <sndfile.h>
#include <string.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "image_fixture.h"
#include "platform/host/cue/cue_image.h"

using cdrom::DiscError;

namespace {

// Frames of a test sound: 5 whole sectors and 100 frames of a sixth.
constexpr sf_count_t Frames = 5 * 588 + 100;

std::vector<short> Samples(sf_count_t frames) {
    std::vector<short> samples(static_cast<size_t>(frames) * 2);
    uint32_t state = 12345;
    for (short& s : samples) {
        state = state * 1664525u + 1013904223u;
        s = static_cast<short>(state >> 16);
    }
    return samples;
}

bool WriteSound(const std::string& path, int format, int rate, int channels, sf_count_t frames) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* sound = sf_open(path.c_str(), SFM_WRITE, &info);
    if (sound == nullptr) {
        return false;
    }
    const std::vector<short> samples = Samples(frames * channels / 2 + 1);
    sf_writef_short(sound, samples.data(), frames);
    sf_close(sound);
    return true;
}

sf_count_t FramesOf(const std::string& path) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
    if (sound == nullptr) {
        return -1;
    }
    sf_close(sound);
    return info.frames;
}

std::string Sheet(const std::string& name) {
    return "FILE \"" + name +
           "\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
           "  TRACK 02 AUDIO\n    INDEX 01 00:00:03\n";
}

TEST(AudioFile, LosslessFormatsGiveBackEverySampleAndPadTheLastSector) {
    const struct {
        const char* Name;
        int Format;
    } formats[] = {
        {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    };
    std::vector<uint8_t> pcm(6 * 2352, 0);
    const std::vector<short> samples = Samples(Frames);
    memcpy(pcm.data(), samples.data(), static_cast<size_t>(Frames) * 4);
    for (const auto& f : formats) {
        SCOPED_TRACE(f.Name);
        fixture::Folder folder;
        ASSERT_TRUE(WriteSound(folder.Path() + "/" + f.Name, f.Format, 44100, 2, Frames));
        std::string error;
        std::vector<std::string> notes;
        auto disc = cdrom::OpenCueImage(folder.WriteText("s.cue", Sheet(f.Name)), &error, &notes);
        ASSERT_TRUE(disc) << error;
        EXPECT_TRUE(notes.empty());
        const cdrom::TableOfContents* contents;
        ASSERT_EQ(disc->Contents(true, &contents), DiscError::None);
        EXPECT_EQ(contents->Tracks[1].Start, 3);
        EXPECT_EQ(contents->LeadOut, 6);
        // Out of order, as a seek back and forth.
        for (int sector : {4, 1, 0, 5, 2, 3}) {
            SCOPED_TRACE(sector);
            std::vector<uint8_t> out(2352, 0xA5);
            ASSERT_EQ(disc->ReadRaw(sector, 1, out.data()), DiscError::None);
            EXPECT_TRUE(std::equal(out.begin(), out.end(), pcm.begin() + sector * 2352));
        }
        std::vector<uint8_t> all(6 * 2352, 0xA5);
        ASSERT_EQ(disc->ReadRaw(0, 6, all.data()), DiscError::None);
        EXPECT_TRUE(all == pcm);
        EXPECT_EQ(disc->ReadRaw(6, 1, all.data()), DiscError::SectorNotFound);
    }
}

// A file keeps its decoder only while the disc reads it: one the disc comes
// back to starts decoding afresh and must give the same samples, wherever
// the read before it left off.
TEST(AudioFile, AFileTheDiscComesBackToReadsTheSame) {
    fixture::Folder folder;
    ASSERT_TRUE(
        WriteSound(folder.Path() + "/a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, Frames));
    ASSERT_TRUE(
        WriteSound(folder.Path() + "/b.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, Frames));
    std::string error;
    std::vector<std::string> notes;
    auto disc = cdrom::OpenCueImage(folder.WriteText("s.cue",
                                                     "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n"
                                                     "    INDEX 01 00:00:00\n"
                                                     "FILE \"b.flac\" WAVE\n  TRACK 02 AUDIO\n"
                                                     "    INDEX 01 00:00:00\n"),
                                    &error, &notes);
    ASSERT_TRUE(disc) << error;
    // Both files hold the same samples, six sectors each.
    std::vector<uint8_t> pcm(6 * 2352, 0);
    const std::vector<short> samples = Samples(Frames);
    memcpy(pcm.data(), samples.data(), static_cast<size_t>(Frames) * 4);
    for (int sector : {2, 8, 3, 9, 4, 10, 1, 7, 5, 11, 0, 6}) {
        SCOPED_TRACE(sector);
        std::vector<uint8_t> out(2352, 0xA5);
        ASSERT_EQ(disc->ReadRaw(sector, 1, out.data()), DiscError::None);
        EXPECT_TRUE(std::equal(out.begin(), out.end(), pcm.begin() + sector % 6 * 2352));
    }
    std::vector<uint8_t> all(12 * 2352, 0xA5);
    ASSERT_EQ(disc->ReadRaw(0, 12, all.data()), DiscError::None);
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), all.begin()));
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), all.begin() + 6 * 2352));
}

TEST(AudioFile, LossyFormatsLastAsLongAsTheyDecode) {
    const struct {
        const char* Name;
        int Format;
    } formats[] = {
        {"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"a.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.Name);
        fixture::Folder folder;
        const std::string path = folder.Path() + "/" + f.Name;
        ASSERT_TRUE(WriteSound(path, f.Format, 44100, 2, 20 * 588));
        const sf_count_t frames = FramesOf(path);
        ASSERT_GT(frames, 0);
        std::string error;
        std::vector<std::string> notes;
        auto disc = cdrom::OpenCueImage(folder.WriteText("s.cue", Sheet(f.Name)), &error, &notes);
        ASSERT_TRUE(disc) << error;
        const cdrom::TableOfContents* contents;
        ASSERT_EQ(disc->Contents(true, &contents), DiscError::None);
        EXPECT_EQ(contents->LeadOut, (frames + 587) / 588);
        std::vector<uint8_t> out(static_cast<size_t>(contents->LeadOut) * 2352);
        ASSERT_EQ(disc->ReadRaw(3, static_cast<uint32_t>(contents->LeadOut - 3), out.data()),
                  DiscError::None);
        ASSERT_EQ(disc->ReadRaw(0, 1, out.data()), DiscError::None);
    }
}

TEST(AudioFile, WhatIsNotCdAudioIsRefusedByName) {
    const struct {
        const char* Name;
        int Format;
        int Rate;
        int Channels;
        const char* What;
    } cases[] = {
        {"hi.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, "48000 Hz, not CD audio"},
        {"mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, "1 channel, not CD audio"},
        {"surround.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 6,
         "22050 Hz, 6 channels, not CD audio"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fixture::Folder folder;
        ASSERT_TRUE(WriteSound(folder.Path() + "/" + c.Name, c.Format, c.Rate, c.Channels, 2000));
        const std::string cue = folder.WriteText("s.cue", Sheet(c.Name));
        std::string error;
        std::vector<std::string> notes;
        EXPECT_FALSE(cdrom::OpenCueImage(cue, &error, &notes));
        EXPECT_EQ(error,
                  cue + " line 1: cannot open \"" + folder.Path() + "/" + c.Name + "\": " + c.What);
    }
}

// Opus, which libsndfile writes at 48 kHz only: `frames` decoded frames of
// `channels` channels, a 1 kHz tone left and 2.5 kHz right (the same on a
// single channel), with `source` Hz as the rate of what it was made from.
bool WriteOpus(const std::string& path, int source, int channels, sf_count_t frames) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = channels;
    info.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
    SNDFILE* sound = sf_open(path.c_str(), SFM_WRITE, &info);
    if (sound == nullptr) {
        return false;
    }
    sf_command(sound, SFC_SET_ORIGINAL_SAMPLERATE, &source, sizeof source);
    std::vector<float> samples(static_cast<size_t>(frames * channels));
    for (sf_count_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            samples[i * channels + c] =
                0.5f * static_cast<float>(sin(2 * M_PI * (c == 0 ? 1000 : 2500) * i / 48000.0));
        }
    }
    sf_writef_float(sound, samples.data(), frames);
    sf_close(sound);
    return true;
}

// Writes 0 in place of the source rate of an Opus file, as an encoder that
// does not know it may: a field no writer here can leave empty. The first Ogg
// page holds only the 19-byte header, so the rate lies at byte 40 and the
// page's checksum (over the page with the checksum zeroed) at byte 22.
bool ForgetSourceRate(const std::string& path) {
    std::string file;
    {
        std::ifstream in(path, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (file.size() < 47 || file.compare(28, 8, "OpusHead") != 0) {
        return false;
    }
    file.replace(40, 4, std::string(4, '\0'));
    file.replace(22, 4, std::string(4, '\0'));
    uint32_t crc = 0;
    for (size_t i = 0; i < 47; ++i) {
        crc ^= static_cast<uint32_t>(static_cast<uint8_t>(file[i])) << 24;
        for (int bit = 0; bit < 8; ++bit) {
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
    }
    file.replace(22, 4, fixture::Le(crc, 4));
    std::ofstream(path, std::ios::binary) << file;
    return true;
}

std::vector<short> Pcm(const std::vector<uint8_t>& bytes) {
    std::vector<short> pcm(bytes.size() / 2);
    memcpy(pcm.data(), bytes.data(), bytes.size());
    return pcm;
}

// An Opus file is as long in sectors at 44.1 kHz as its 48 kHz frames make
// (640 to a sector): the tones come back at their own pitch, in time with
// the source, whichever sector a read starts at.
TEST(AudioFile, OpusIsResampledToCdAudioSectorForSector) {
    constexpr int Sectors = 30;
    fixture::Folder folder;
    ASSERT_TRUE(WriteOpus(folder.Path() + "/a.opus", 44100, 2, Sectors * 640));
    std::string error;
    std::vector<std::string> notes;
    auto disc = cdrom::OpenCueImage(folder.WriteText("s.cue", Sheet("a.opus")), &error, &notes);
    ASSERT_TRUE(disc) << error;
    const cdrom::TableOfContents* contents;
    ASSERT_EQ(disc->Contents(true, &contents), DiscError::None);
    EXPECT_EQ(contents->LeadOut, Sectors);

    std::vector<uint8_t> all(Sectors * 2352);
    ASSERT_EQ(disc->ReadRaw(0, Sectors, all.data()), DiscError::None);
    const std::vector<short> pcm = Pcm(all);
    // Against the tones as a CD holds them; the codec's own start and end
    // are left out.
    double product = 0, energy = 0, ideal = 0;
    for (size_t i = 2 * 588; i < (Sectors - 2) * 588; ++i) {
        for (int c = 0; c < 2; ++c) {
            const double want =
                16384 * sin(2 * M_PI * (c == 0 ? 1000 : 2500) * static_cast<double>(i) / 44100);
            product += want * pcm[i * 2 + c];
            energy += static_cast<double>(pcm[i * 2 + c]) * pcm[i * 2 + c];
            ideal += want * want;
        }
    }
    EXPECT_GT(product / sqrt(energy * ideal), 0.99);

    // Seeks back and forth, and the first sector, which has no sector
    // before it to prime the resampler.
    for (int sector : {17, 3, 0, 29, 1, 12, 13}) {
        SCOPED_TRACE(sector);
        std::vector<uint8_t> out(2352);
        ASSERT_EQ(disc->ReadRaw(sector, 1, out.data()), DiscError::None);
        const std::vector<short> one = Pcm(out);
        int worst = 0;
        for (size_t i = 0; i < one.size(); ++i) {
            worst = std::max(worst, abs(one[i] - pcm[sector * 1176 + i]));
        }
        EXPECT_LE(worst, 16);
    }
    EXPECT_EQ(disc->ReadRaw(Sectors, 1, all.data()), DiscError::SectorNotFound);
}

// The header's source rate: 44,100 Hz is a CD; 48,000 Hz is what encoders
// that resample first write for any source, and 0 is none said, so both
// are taken too. Any other rate was not a CD.
TEST(AudioFile, OpusIsTakenUnlessItsSourceWasNoCd) {
    const struct {
        const char* Name;
        int Source;
        int Channels;
        const char* What;  // nullptr: taken
    } cases[] = {
        {"cd.opus", 44100, 2, nullptr},
        {"resampled.opus", 48000, 2, nullptr},
        {"unsaid.opus", 0, 2, nullptr},
        {"radio.opus", 22050, 2, "22050 Hz, not CD audio"},
        {"mono.opus", 44100, 1, "1 channel, not CD audio"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fixture::Folder folder;
        const std::string path = folder.Path() + "/" + c.Name;
        ASSERT_TRUE(WriteOpus(path, c.Source == 0 ? 44100 : c.Source, c.Channels, 10 * 640));
        if (c.Source == 0) {
            ASSERT_TRUE(ForgetSourceRate(path));
        }
        const std::string cue = folder.WriteText("s.cue", Sheet(c.Name));
        std::string error;
        std::vector<std::string> notes;
        auto disc = cdrom::OpenCueImage(cue, &error, &notes);
        if (c.What != nullptr) {
            EXPECT_FALSE(disc);
            EXPECT_EQ(error, cue + " line 1: cannot open \"" + path + "\": " + c.What);
            continue;
        }
        ASSERT_TRUE(disc) << error;
        const cdrom::TableOfContents* contents;
        ASSERT_EQ(disc->Contents(true, &contents), DiscError::None);
        EXPECT_EQ(contents->LeadOut, 10);
        std::vector<uint8_t> out(2352);
        ASSERT_EQ(disc->ReadRaw(5, 1, out.data()), DiscError::None);
        const std::vector<short> pcm = Pcm(out);
        double energy = 0;
        for (short v : pcm) {
            energy += static_cast<double>(v) * v;
        }
        EXPECT_NEAR(sqrt(energy / pcm.size()), 16384 / sqrt(2), 1000);  // the tones' level
    }
}

}  // namespace
