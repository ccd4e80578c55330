#pragma once
// The test aircraft database (tests/aircraft/data/dbase_sample.xml) and its
// encryption into the input\dbase.enc of a program folder.
#include <filesystem>
#include <string>
#include <string_view>

namespace vorn::test {

// The text of the sample database.
std::string dbaseSampleXml();
// Encrypts the XML with the build's data-file key (the development key of
// every test build) through the program's stream code into the file.
void writeEncryptedDbase(const std::filesystem::path& encPath, std::string_view xml);
// Lays input\dbase.enc, made from the sample, into a program folder.
void layDatabase(const std::filesystem::path& programDir);
// Reads the database from the XML through the program's loader, in a fresh
// folder "scratch/<name>" of the working folder.
void readDatabase(const std::string& scratchName, std::string_view xml);
void readSampleDatabase(const std::string& scratchName);

}  // namespace vorn::test
