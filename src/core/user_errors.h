#pragma once
// Every number that a UserErrorException carries, in one table. The places
// that throw take their number from here, and the user's guide
// (docs/USER-GUIDE.md) explains each one: a number added here needs its line
// there (tests/core/user_errors_test.cpp checks it).
#include <algorithm>
#include <array>
#include <cstdint>

namespace vorn {

// A folder the program empties could not be listed or emptied.
inline constexpr int32_t kUserErrorClearFolder = 5;
// The program was not started from its own folder (no "docs" beside it).
inline constexpr int32_t kUserErrorWrongFolder = 41;
// An afolder setting points into the simulator's stock airports.
inline constexpr int32_t kUserErrorStockAfolder = 42;
// The automatic liveries scan found no livery.
inline constexpr int32_t kUserErrorNoLiveriesAutomatic = 43;
// Manual liveries scan without any lfolder setting.
inline constexpr int32_t kUserErrorNoLfolder = 48;
// Manual airports scan without any afolder setting.
inline constexpr int32_t kUserErrorNoAfolder = 49;
// LiveriesScanned.xml missing or not readable as XML.
inline constexpr int32_t kUserErrorScannedLiveriesNotLoaded = 51;
// LiveriesScanned.xml without its <liveries> section.
inline constexpr int32_t kUserErrorScannedLiveriesNoSection = 52;
// The manual liveries scan found no livery.
inline constexpr int32_t kUserErrorNoLiveriesManual = 53;
// LiveriesScanned.xml could not be saved.
inline constexpr int32_t kUserErrorScannedLiveriesNotSaved = 54;
// The aircraft database did not read as XML.
inline constexpr int32_t kUserErrorDatabaseUnreadable = 60;
// A required list of the aircraft database is empty.
inline constexpr int32_t kUserErrorDatabaseEmptyList = 61;
// A park file without its altitude parameter.
inline constexpr int32_t kUserErrorParkFileNoAltitude = 65;
// The user aircraft's aircraft.cfg has no atc_model.
inline constexpr int32_t kUserErrorNoAtcModel = 71;
// The simulator's user vehicle is no aircraft.
inline constexpr int32_t kUserErrorNoUserAircraft = 73;
// The simulator's major version cannot be told.
inline constexpr int32_t kUserErrorSimVersionUnknown = 77;
// The simulator that connected is not the one this program is for.
inline constexpr int32_t kUserErrorWrongSimulator = 78;
// Too many liveries the simulator refused to create.
inline constexpr int32_t kUserErrorTooManyUncreatable = 81;
// The airports list is missing or unreadable.
inline constexpr int32_t kUserErrorAirportsList = 88;
// A park file names one stand twice.
inline constexpr int32_t kUserErrorRepeatedStand = 94;
// The simulator's SimConnect version does not match.
inline constexpr int32_t kUserErrorSimConnectVersion = 95;
// No simulator install folder found.
inline constexpr int32_t kUserErrorNoInstallPath = 151;
// Both simulator versions are installed.
inline constexpr int32_t kUserErrorSeveralSimulators = 153;
// LiveriesScanned.xml holds no livery.
inline constexpr int32_t kUserErrorScannedLiveriesEmpty = 533;
// A livery of LiveriesScanned.xml lacks a required attribute.
inline constexpr int32_t kUserErrorScannedLiveriesAttribute = 999;

// Every number above, ascending.
inline constexpr std::array kUserErrorCodes{
    kUserErrorClearFolder,          kUserErrorWrongFolder,
    kUserErrorStockAfolder,         kUserErrorNoLiveriesAutomatic,
    kUserErrorNoLfolder,            kUserErrorNoAfolder,
    kUserErrorScannedLiveriesNotLoaded, kUserErrorScannedLiveriesNoSection,
    kUserErrorNoLiveriesManual,     kUserErrorScannedLiveriesNotSaved,
    kUserErrorDatabaseUnreadable,   kUserErrorDatabaseEmptyList,
    kUserErrorParkFileNoAltitude,   kUserErrorNoAtcModel,
    kUserErrorNoUserAircraft,       kUserErrorSimVersionUnknown,
    kUserErrorWrongSimulator,       kUserErrorTooManyUncreatable,
    kUserErrorAirportsList,         kUserErrorRepeatedStand,
    kUserErrorSimConnectVersion,    kUserErrorNoInstallPath,
    kUserErrorSeveralSimulators,    kUserErrorScannedLiveriesEmpty,
    kUserErrorScannedLiveriesAttribute,
};
static_assert(std::is_sorted(kUserErrorCodes.begin(), kUserErrorCodes.end()) &&
                  std::adjacent_find(kUserErrorCodes.begin(), kUserErrorCodes.end()) == kUserErrorCodes.end(),
              "the error numbers are ascending and each stands once");

}  // namespace vorn
