// SPDX-License-Identifier: GPL-3.0-or-later
// What each fuzz target does with one input: it becomes one file of a disc
// image beside a fixed set of others, the image is opened the way the program
// opens SCHAUFEL_CDROM, and its table and sectors are read. The libFuzzer
// targets (libfuzzer/) call these, and so does the ordinary test that replays
// every input the fuzzers found at fault (findings/).
#ifndef KLANGSCHAUFEL_TESTS_FUZZ_DISC_INPUTS_H
#define KLANGSCHAUFEL_TESTS_FUZZ_DISC_INPUTS_H

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace fuzz {

// The input is a CUE sheet naming disc.bin (40 raw sectors), data.iso (8
// cooked mode 1 sectors) and sound.wav (12 sectors of audio).
void Sheet(const uint8_t* data, size_t size);
// The input is the sound file a fixed sheet names.
void Sound(const uint8_t* data, size_t size);
// The input is a Nero image.
void Nero(const uint8_t* data, size_t size);
// The input is a cdrdao .toc file naming the same files as Sheet's.
void Toc(const uint8_t* data, size_t size);
// The input is the CD-TEXT a drive hands out (READ TOC format 5 behind its
// header), read for a disc of tracks 3 to 9: every name must be UTF-8.
void CdText(const uint8_t* data, size_t size);

// The function for a target's name ("sheet", "sound", "nrg", "toc",
// "cdtext"), or nullptr.
using Target = void (*)(const uint8_t*, size_t);
Target FindTarget(const std::string& name);

}  // namespace fuzz

#endif
