// One BIN file, read ahead in large chunks.
//
// The program asks for 16 sectors at a time; a system call for every request
// would cost more than the copying. A chunk of about a mebibyte turns a
// sequential rip into a few large reads.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_CDROM_IMAGE_FILE_H
#define KLANGSCHAUFEL_PLATFORM_HOST_CDROM_IMAGE_FILE_H

#include <stdint.h>

#include <string>
#include <vector>

namespace cdrom {

class ImageFile {
public:
    ImageFile() = default;
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;
    ~ImageFile();

    // Opens `path`; on failure returns false with the system's reason.
    bool Open(const std::string& path, bool bigEndian, std::string* reason);
    uint64_t Size() const { return size_; }

    // Copies `length` bytes at `offset` to `out`, 16-bit words swapped for a
    // big-endian file (`offset` and `length` even then). False when the file
    // ends before them or cannot be read; `out` is then untouched.
    bool Read(uint64_t offset, uint32_t length, uint8_t* out);

private:
    bool Fill(uint64_t offset);

    int descriptor_ = -1;
    bool bigEndian_ = false;
    uint64_t size_ = 0;
    std::vector<uint8_t> chunk_;
    uint64_t chunkOffset_ = 0;
    size_t chunkLength_ = 0;
};

}  // namespace cdrom

#endif
