// SPDX-License-Identifier: GPL-3.0-or-later
// Resolved paths, by which names that do not exist yet are compared: links
// are followed where the path exists, and `..` goes where the system will
// take it, past a link too and through a folder still to be made.
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/host/files/file_clashes.h"

namespace {

TEST(ResolvedPath, FollowsLinksAndDotsAsTheSystemWill) {
    char pattern[] = "/tmp/clashes-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Where the system has the folder, which may itself lie behind a link.
    const std::string here = std::filesystem::canonical(pattern).string();
    const std::string before = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(pattern), 0);
    std::filesystem::create_directories("a/b");
    std::filesystem::create_directory_symlink("a/b", "link");

    const struct {
        std::string Path;
        std::string Resolved;
    } cases[] = {
        {"x", here + "/x"},
        {"./a//b/./x", here + "/a/b/x"},
        {"link/x", here + "/a/b/x"},
        {"link/../x", here + "/a/x"},  // the link's target's parent, not this folder
        {"new/../x", here + "/x"},
        {"new/sub/../../link/x", here + "/a/b/x"},
        {"link", here + "/a/b"},
        {here + "/a/../../..", std::filesystem::path(here).parent_path().parent_path().string()},
        {"/..", "/"},
        {"/", "/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolvedPath(c.Path), c.Resolved) << c.Path;
    }

    ASSERT_EQ(chdir(before.c_str()), 0);
    std::filesystem::remove_all(here);
}

}  // namespace
