#pragma once
// The folder layout. The program works in two folders: the current folder,
// which is its installation folder and holds the data files, reports and park
// files (all the relative paths below), and its data folder under the user's
// roaming AppData folder (the settings, the flight plans). Nothing changes the
// current folder at run time.
//
// The path constants are built before the program runs; read them at run
// time, not from the initialiser of another global.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// Texts inside the program are UTF-8; paths are made from and turned into
// UTF-8 here, never through the ANSI code page, so that any letter survives.
std::filesystem::path gf_pathFromUtf8(std::string_view utf8);
std::string gf_pathToUtf8(const std::filesystem::path& path);

// Data files.
extern const std::filesystem::path inputFolder;        // input
extern const std::filesystem::path dbaseEncPath;       // input\dbase.enc
extern const std::filesystem::path regcodesEncPath;    // input\AIG-regcodes.enc
extern const std::filesystem::path dbaseXmlPath;       // input\dbase.xml
extern const std::filesystem::path regcodesXmlPath;    // input\AIG-regcodes.xml
extern const std::filesystem::path myRegcodesFolder;   // input\my_regcodes
extern const std::filesystem::path airportsListFile;   // airports_p3d.xml (a name)
extern const std::filesystem::path airportsListPath;   // input\airports_p3d.xml

// Airport park files.
extern const std::filesystem::path airportsFolder;            // airports
extern const std::filesystem::path learnedFolder;             // airports\learned
extern const std::filesystem::path learnedStockFolder;        // airports\learned\stock
extern const std::filesystem::path learnedSimaddonFolder;     // airports\learned\simaddon
extern const std::filesystem::path learnedThirdpartyFolder;   // airports\learned\thirdparty
extern const std::filesystem::path myOrbxFolder;              // airports\my_ORBX
extern const std::filesystem::path myThirdpartyFolder;        // airports\my_thirdparty
extern const std::filesystem::path myParkAirportsPath;        // airports\my_park_airports.txt
extern const std::filesystem::path scanWrittenPath;           // airports\scan_written.txt
extern const std::filesystem::path zadoFolder;                // ZADO

// The folder whose presence proves that the current folder is the program's.
extern const std::filesystem::path docsFolder;  // docs

// Reports.
extern const std::filesystem::path outputFolder;                        // output
extern const std::filesystem::path infoFolder;                          // output\info
extern const std::filesystem::path errorsFolder;                        // output\errors
extern const std::filesystem::path liveriesScannedPath;                 // output\LiveriesScanned.xml
extern const std::filesystem::path airportsScanLogPath;                 // output\info\AirportsScanLog.txt
extern const std::filesystem::path noFltsimSectionReportPath;           // output\info\AircraftCfgWithNoFltsimSection.txt
extern const std::filesystem::path airlineModelConversionsReportPath;   // output\info\AirlineModelConversions.txt
extern const std::filesystem::path inlineRegcodesReportPath;            // output\errors\InlineRegcodes.txt
extern const std::filesystem::path offlineRegcodesReportPath;           // output\info\OfflineRegcodes.txt
extern const std::filesystem::path invalidAirlineCodesReportPath;       // output\errors\InvalidAirlineCodes.txt
extern const std::filesystem::path invalidAircraftCodesReportPath;      // output\errors\InvalidAircraftCodes.txt
extern const std::filesystem::path fixesReportPath;                     // output\errors\Fixes.txt
extern const std::filesystem::path invalidAircraftCfgFilesReportPath;   // output\errors\InvalidAircraftCfgFiles.txt
extern const std::filesystem::path incompleteFltsimSectionsReportPath;  // output\errors\IncompleFltsimSections.txt

// The installer an update leaves behind in the current folder.
extern const std::filesystem::path installerPath;  // install_new_version.exe
// The live-traffic application's data folder under AppData (a name).
extern const std::filesystem::path insideSystemsFolderName;  // InsideSystems

// The per-user roaming AppData folder; empty (and "Could not find the AppData
// path" logged, marked) when the shell cannot tell. Asks the shell each time.
std::filesystem::path gf_getAppDataPath();
// The shell query behind gf_getAppDataPath (one per platform); no value when
// the shell call fails.
std::optional<std::filesystem::path> lf_queryAppDataPath();

// The data folder below an AppData folder: <appData>\Corvane_P3D, or
// Corvane_P3D in the current folder when appData is empty.
std::filesystem::path gf_dataFolderIn(const std::filesystem::path& appData);
// The data folder below the AppData folder the shell gives now.
std::filesystem::path gf_dataFolder();

// The data folder and the settings file in it, found once at start.
extern const std::filesystem::path dataFolder;
extern const std::filesystem::path parametersPath;
extern const std::string parametersPathText;  // parametersPath as UTF-8 text

}  // namespace vorn
