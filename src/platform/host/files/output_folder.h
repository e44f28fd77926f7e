// SPDX-License-Identifier: GPL-3.0-or-later
// The folder the track files go into: the current one, or the one -o names.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_FILES_OUTPUT_FOLDER_H
#define KLANGSCHAUFEL_PLATFORM_HOST_FILES_OUTPUT_FOLDER_H

#include <string>

// Files the program creates go into `folder` from now on.
void SetOutputFolder(const std::string& folder);

// Where the program's file `name` will go, nothing made yet.
std::string PlaceOf(const std::string& name);

// Whether files can go into the output folder, before any is made: it is a
// folder, or can be made where its path is missing, and can be written.
// Empty, or a line saying what stands in the way and where.
std::string OutputFolderProblem();

// Where the program's file `name` goes. The output folder is made, with its
// parents, when the first file needs it, so a run that writes nothing leaves
// nothing behind. 0, or the errno of the failure with `failed` naming the
// folder that could not be made.
int PlaceForFile(const char* name, std::string* place, std::string* failed);

#endif
