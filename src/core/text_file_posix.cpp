#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/text_file.h"

namespace vorn {

FileStart gf_readFileStart(const std::filesystem::path& path, size_t maxBytes) {
    FileStart start;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        start.errorCode = static_cast<uint32_t>(errno);
        return start;
    }
    start.opened = true;
    start.bytes.resize(maxBytes);
    const ssize_t count = ::read(fd, start.bytes.data(), maxBytes);
    ::close(fd);
    start.readOk = count >= 0;
    start.bytes.resize(count > 0 ? static_cast<size_t>(count) : 0);
    return start;
}

}  // namespace vorn
