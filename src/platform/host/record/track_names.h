// SPDX-License-Identifier: GPL-3.0-or-later
// File names from the titles a disc gives its tracks: "NN - Title.wav", or
// "NN - Performer - Title.wav" for a track whose performer is not the
// disc's.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_RECORD_TRACK_NAMES_H
#define KLANGSCHAUFEL_PLATFORM_HOST_RECORD_TRACK_NAMES_H

#include <stddef.h>

#include <string>

// A whole name is at most this many bytes; the title gives way.
constexpr size_t MaxNameBytes = 200;

// The name for track `number` (1 to 99), or empty when the title leaves
// nothing to name it by: the track keeps TRACKnn.WAV. Every name starts
// with its track's number, so no two tracks of a disc share one, and none
// is the name of a DOS device, which Windows refuses (CON, NUL, COM1, ...):
// "03 - CON.wav" is no device. A name cut short loses the dots and blanks
// it then ends in.
std::string TitledTrackName(int number,
                            const std::string& title,
                            const std::string& performer,
                            const std::string& discPerformer);

// `text` made fit to stand in a file name that FAT, exFAT and NTFS take as
// well as Linux: a byte that is no part of a well-formed UTF-8 character,
// control characters (C0, DEL, C1) and \ / : * ? " < > | become '_', leading
// dots go, and so do trailing dots and blanks.
std::string NamePart(const std::string& text);

// The longest start of `text` within `bytes` bytes that ends on a whole
// UTF-8 character.
std::string CutToWholeCharacters(const std::string& text, size_t bytes);

#endif
