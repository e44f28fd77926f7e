// The list of the disc's tracks, and the start and length tables behind it.
#ifndef KLANGSCHAUFEL_RUN_TRACK_TABLE_H
#define KLANGSCHAUFEL_RUN_TRACK_TABLE_H

#include <stdint.h>

#include "common/disc_units.h"

extern bool CopyPermitted;
extern bool DataTrack;
extern SectorNumber CurrentStart;
extern int32_t CurrentLength;

// Asks the drive for every track from FirstTrack to LastTrack, fills
// TrackStart and TrackLength, and prints a line per track and the legend.
void ListTracks();

#endif
