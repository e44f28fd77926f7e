#include "platform/host/cdrom/image_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/host/files/file_calls.h"

namespace cdrom {

namespace {
// 448 raw sectors, a little over a mebibyte.
constexpr size_t kChunkBytes = 448 * 2352;
}

ImageFile::~ImageFile() {
    if (descriptor_ >= 0) HostFileCalls.Close(descriptor_);
}

bool ImageFile::Open(const std::string& path, bool bigEndian, std::string* reason) {
    // Without O_NONBLOCK a FIFO would keep the open waiting for a writer;
    // the check after it turns away everything but a plain file.
    descriptor_ = HostFileCalls.Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    struct stat info;
    if (descriptor_ < 0 || HostFileCalls.Stat(descriptor_, &info) != 0) {
        *reason = strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        *reason = "not a regular file";
        return false;
    }
    size_ = static_cast<uint64_t>(info.st_size);
    bigEndian_ = bigEndian;
    posix_fadvise(descriptor_, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

bool ImageFile::Fill(uint64_t offset) {
    chunk_.resize(kChunkBytes);
    chunkOffset_ = offset;
    chunkLength_ = 0;
    while (chunkLength_ < kChunkBytes) {
        ssize_t got = HostFileCalls.ReadAt(descriptor_, chunk_.data() + chunkLength_,
                                           kChunkBytes - chunkLength_,
                                           static_cast<off_t>(offset + chunkLength_));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            chunkLength_ = 0;
            return false;
        }
        if (got == 0) break;  // end of file: the chunk holds what there is
        chunkLength_ += static_cast<size_t>(got);
    }
    return true;
}

bool ImageFile::Read(uint64_t offset, uint32_t length, uint8_t* out) {
    if (offset + length > size_) return false;
    bool cached = offset >= chunkOffset_ && offset + length <= chunkOffset_ + chunkLength_;
    if (!cached && (!Fill(offset) || length > chunkLength_)) return false;
    const uint8_t* from = chunk_.data() + (offset - chunkOffset_);
    if (!bigEndian_) {
        memcpy(out, from, length);
    } else {
        for (uint32_t i = 0; i + 1 < length; i += 2) {
            out[i] = from[i + 1];
            out[i + 1] = from[i];
        }
    }
    return true;
}

}  // namespace cdrom
