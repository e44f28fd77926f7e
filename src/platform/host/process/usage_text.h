// SPDX-License-Identifier: GPL-3.0-or-later
// What `schaufel --help` prints: its paragraphs around the table of options.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_PROCESS_USAGE_TEXT_H
#define KLANGSCHAUFEL_PLATFORM_HOST_PROCESS_USAGE_TEXT_H

#include <string>

std::string UsageText();

#endif
