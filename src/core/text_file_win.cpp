#include <windows.h>

#include "core/scoped_win.h"
#include "core/text_file.h"

namespace vorn {

FileStart gf_readFileStart(const std::filesystem::path& path, size_t maxBytes) {
    FileStart start;
    const win::ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        start.errorCode = GetLastError();
        return start;
    }
    start.opened = true;
    start.bytes.resize(maxBytes);
    DWORD count = 0;
    start.readOk = ReadFile(file.get(), start.bytes.data(), static_cast<DWORD>(maxBytes), &count, nullptr) != FALSE;
    start.bytes.resize(start.readOk ? count : 0);
    return start;
}

}  // namespace vorn
