#include <windows.h>

#include "core/utf.h"
#include "simlink/sim_text.h"

namespace vorn {

std::string gf_simTextToUtf8(std::string_view ansi) {
    if (ansi.empty()) return {};
    const int size = static_cast<int>(ansi.size());
    const int wide = ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, nullptr, 0);
    if (wide <= 0) return {};
    std::wstring text(static_cast<size_t>(wide), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, text.data(), wide);
    try {
        return gf_utf16ToUtf8(text);
    } catch (const win32::Utf8ConversionException&) {
        return {};
    }
}

}  // namespace vorn
