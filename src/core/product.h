#pragma once
// The product's own fixed texts, in one place.
#include <string_view>

namespace vorn {

// Program id: window class, window title fallback, data folder name and the
// name used in user-facing messages.
inline constexpr std::string_view kProgramId = "Corvane_P3D";
inline constexpr std::wstring_view kProgramIdW = L"Corvane_P3D";

// The simulators this build is for, as written in the log banner.
inline constexpr std::string_view kSimulatorText = "Prepar3D v5/v6";

// The copyright line of the meta block of the program's own XML files (whose
// author entry is the program id).
inline constexpr std::string_view kCopyrightText = "Copyright (c) Corvane. All rights reserved.";

// Single-instance mutex in the local namespace.
inline constexpr std::wstring_view kInstanceMutexName = L"Local\\$Corvane_P3D$";

}  // namespace vorn
