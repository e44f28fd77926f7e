// Small disc images written by the tests themselves: every sector's bytes are
// a function of its file and its place in the file, so a sector that lands in
// the wrong place cannot pass for the right one.
#ifndef KLANGSCHAUFEL_TESTS_HOST_CDROM_IMAGE_FIXTURE_H
#define KLANGSCHAUFEL_TESTS_HOST_CDROM_IMAGE_FIXTURE_H

#include <stdint.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fixture {

inline std::vector<uint8_t> SectorBytes(int file, int sector, uint32_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t state = static_cast<uint32_t>(file) * 2654435761u ^ static_cast<uint32_t>(sector) * 40503u ^ 0x9E3779B9u;
    for (uint8_t& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

// A fresh folder per test, removed at the end.
class Folder {
public:
    Folder() {
        char name[] = "/tmp/host_cdrom_XXXXXX";
        path_ = mkdtemp(name);
    }
    ~Folder() { (void)system(("rm -rf '" + path_ + "'").c_str()); }
    const std::string& path() const { return path_; }

    // `sectors` sectors of file number `file`, written under `name`.
    void WriteBin(const std::string& name, int file, int sectors, uint32_t size = 2352) const {
        (void)system(("mkdir -p \"$(dirname '" + path_ + "/" + name + "')\"").c_str());
        std::ofstream out(path_ + "/" + name, std::ios::binary);
        for (int s = 0; s < sectors; ++s) {
            std::vector<uint8_t> bytes = SectorBytes(file, s, size);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
    std::string WriteText(const std::string& name, const std::string& text) const {
        std::ofstream(path_ + "/" + name, std::ios::binary) << text;
        return path_ + "/" + name;
    }

private:
    std::string path_;
};

}  // namespace fixture

#endif
