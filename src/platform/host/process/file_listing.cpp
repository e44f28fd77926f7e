// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/process/file_listing.h"

#include <stdio.h>

#include <vector>

#include "platform/host/files/output_folder.h"
#include "platform/host/record/rip_record.h"

namespace {

bool Asked;

}  // namespace

void ListTrackFilesAtEnd() {
    Asked = true;
}

void PrintTrackFiles(uint8_t code) {
    if (!Asked || code != 0) {
        return;
    }
    const std::vector<record::TrackFile> files = record::TrackFiles();
    if (files.empty()) {
        return;
    }
    printf("\n");
    for (const record::TrackFile& file : files) {
        printf("Track %02d  %s\n", file.Number, PlaceOf(file.Name).c_str());
    }
    fflush(stdout);
}
