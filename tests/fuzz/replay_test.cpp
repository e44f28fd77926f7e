// SPDX-License-Identifier: GPL-3.0-or-later
// Every seed of the fuzz targets and every input a fuzzer found at fault,
// through the code the fuzzers ran: none may crash, hang or trip a sanitizer
// (build-sanitize runs this too).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "disc_inputs.h"

namespace {

void Replay(const std::string& kind, const std::string& target) {
    const std::filesystem::path folder = std::filesystem::path(FUZZ_DIR) / kind / target;
    fuzz::Target run = fuzz::FindTarget(target);
    ASSERT_NE(run, nullptr);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string()[0] == '.') {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        run(data.data(), data.size());
    }
}

TEST(FuzzReplay, Seeds) {
    for (const char* target : {"sheet", "sound", "nrg", "toc", "cdtext"}) {
        Replay("seeds", target);
    }
}

TEST(FuzzReplay, Findings) {
    for (const char* target : {"sheet", "sound", "nrg", "toc", "cdtext"}) {
        Replay("findings", target);
    }
}

}  // namespace
