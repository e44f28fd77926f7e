// Sound files as FILEs: every format libsndfile writes is made here, then
// read back through a sheet. Lossless ones must give back every sample;
// lossy ones the length they decode to.
#include <sndfile.h>
#include <string.h>

#include <gtest/gtest.h>

#include "platform/host/cdrom/image_disc.h"
#include "image_fixture.h"

using cdrom::DiscError;

namespace {

// Frames of a test sound: 5 whole sectors and 100 frames of a sixth.
constexpr sf_count_t kFrames = 5 * 588 + 100;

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
    if (sound == nullptr) return false;
    const std::vector<short> samples = Samples(frames * channels / 2 + 1);
    sf_writef_short(sound, samples.data(), frames);
    sf_close(sound);
    return true;
}

sf_count_t FramesOf(const std::string& path) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
    if (sound == nullptr) return -1;
    sf_close(sound);
    return info.frames;
}

std::string Sheet(const std::string& name) {
    return "FILE \"" + name + "\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
           "  TRACK 02 AUDIO\n    INDEX 01 00:00:03\n";
}

TEST(AudioFile, LosslessFormatsGiveBackEverySampleAndPadTheLastSector) {
    const struct {
        const char* name;
        int format;
    } kFormats[] = {
        {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    };
    std::vector<uint8_t> pcm(6 * 2352, 0);
    const std::vector<short> samples = Samples(kFrames);
    memcpy(pcm.data(), samples.data(), static_cast<size_t>(kFrames) * 4);
    for (const auto& f : kFormats) {
        SCOPED_TRACE(f.name);
        fixture::Folder folder;
        ASSERT_TRUE(WriteSound(folder.path() + "/" + f.name, f.format, 44100, 2, kFrames));
        std::string error;
        std::vector<std::string> notes;
        auto disc = cdrom::OpenCueImage(folder.WriteText("s.cue", Sheet(f.name)), &error, &notes);
        ASSERT_TRUE(disc) << error;
        EXPECT_TRUE(notes.empty());
        const cdrom::TableOfContents* contents;
        ASSERT_EQ(disc->Contents(true, &contents), DiscError::kNone);
        EXPECT_EQ(contents->tracks[1].start, 3);
        EXPECT_EQ(contents->leadOut, 6);
        // Out of order, as a seek back and forth.
        for (int sector : {4, 1, 0, 5, 2, 3}) {
            SCOPED_TRACE(sector);
            std::vector<uint8_t> out(2352, 0xA5);
            ASSERT_EQ(disc->ReadRaw(sector, 1, out.data()), DiscError::kNone);
            EXPECT_TRUE(std::equal(out.begin(), out.end(), pcm.begin() + sector * 2352));
        }
        std::vector<uint8_t> all(6 * 2352, 0xA5);
        ASSERT_EQ(disc->ReadRaw(0, 6, all.data()), DiscError::kNone);
        EXPECT_TRUE(all == pcm);
        EXPECT_EQ(disc->ReadRaw(6, 1, all.data()), DiscError::kSectorNotFound);
    }
}

TEST(AudioFile, LossyFormatsLastAsLongAsTheyDecode) {
    const struct {
        const char* name;
        int format;
    } kFormats[] = {
        {"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"a.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    };
    for (const auto& f : kFormats) {
        SCOPED_TRACE(f.name);
        fixture::Folder folder;
        const std::string path = folder.path() + "/" + f.name;
        ASSERT_TRUE(WriteSound(path, f.format, 44100, 2, 20 * 588));
        const sf_count_t frames = FramesOf(path);
        ASSERT_GT(frames, 0);
        std::string error;
        std::vector<std::string> notes;
        auto disc = cdrom::OpenCueImage(folder.WriteText("s.cue", Sheet(f.name)), &error, &notes);
        ASSERT_TRUE(disc) << error;
        const cdrom::TableOfContents* contents;
        ASSERT_EQ(disc->Contents(true, &contents), DiscError::kNone);
        EXPECT_EQ(contents->leadOut, (frames + 587) / 588);
        std::vector<uint8_t> out(static_cast<size_t>(contents->leadOut) * 2352);
        ASSERT_EQ(disc->ReadRaw(3, static_cast<uint32_t>(contents->leadOut - 3), out.data()), DiscError::kNone);
        ASSERT_EQ(disc->ReadRaw(0, 1, out.data()), DiscError::kNone);
    }
}

TEST(AudioFile, WhatIsNotCdAudioIsRefusedByName) {
    const struct {
        const char* name;
        int format;
        int rate;
        int channels;
        const char* what;
    } kCases[] = {
        {"hi.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, "48000 Hz, not CD audio"},
        {"mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, "1 channel, not CD audio"},
        {"surround.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 6, "22050 Hz, 6 channels, not CD audio"},
        // Opus decodes at 48 kHz whatever it was made from.
        {"a.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2, "48000 Hz, not CD audio"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        fixture::Folder folder;
        ASSERT_TRUE(WriteSound(folder.path() + "/" + c.name, c.format, c.rate, c.channels, 2000));
        const std::string cue = folder.WriteText("s.cue", Sheet(c.name));
        std::string error;
        std::vector<std::string> notes;
        EXPECT_FALSE(cdrom::OpenCueImage(cue, &error, &notes));
        EXPECT_EQ(error, cue + " line 1: cannot open \"" + folder.path() + "/" + c.name + "\": " + c.what);
    }
}

}  // namespace
