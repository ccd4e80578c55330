#pragma once
// The registration-code files: the AIG regcode file (input\AIG-regcodes.enc,
// decrypted to input\AIG-regcodes.xml only for the moment of reading) and the
// user's text files in input\my_regcodes. Both list livery titles with the
// registrations of the real aircraft that wear them; a title without
// registrations is a livery that must not be used.
//
// A text file line:  title ; REG1,REG2 [; #]   ("#": special with several
// registrations; one registration is always special), or a title alone.
//
//   <AIG-regcodes>
//     <livery title="..." reg="PH-BXA,PH-BXB" special="yes" />
//   </AIG-regcodes>
#include <filesystem>
#include <string>
#include <vector>

namespace vorn {

struct RegcodeEntry {
    std::string title;
    std::vector<std::string> regs;  // sorted, no repeats; empty for a "don't use" title
    bool special = false;
};

// Registrations shorter or longer than this are rejected by the text files.
inline constexpr size_t kRegcodeMinLength = 3;
inline constexpr size_t kRegcodeMaxLength = 12;

// Appends the entries of every .txt file (any case) directly inside the
// folder, files in the byte order of their names. True when no line was
// rejected; a failure to list or read the folder is logged and gives false.
bool gf_readRegcodeFiles(const std::filesystem::path& folder, std::vector<RegcodeEntry>& entries);
// Appends the entries of input\AIG-regcodes.xml. True unless the file cannot
// be loaded or a title repeats the one before it.
bool gf_readAigRegcodesXml(std::vector<RegcodeEntry>& entries);

// input\AIG-regcodes.xml, decrypted from input\AIG-regcodes.enc for the life
// of the object and removed at its end, also when its reading failed or threw.
class DecryptedAigRegcodes {
public:
    DecryptedAigRegcodes();
    ~DecryptedAigRegcodes();
    DecryptedAigRegcodes(const DecryptedAigRegcodes&) = delete;
    DecryptedAigRegcodes& operator=(const DecryptedAigRegcodes&) = delete;
    // The decryption succeeded (a failure is logged by the decryption).
    explicit operator bool() const { return decrypted_; }

private:
    bool decrypted_;
};

// Fills dontUseTitles from both sources, for the liveries scan.
void gf_readDontUseTitles();
void lf_readDontUseTitlesXml();
void lf_readDontUseTitlesFolder();

}  // namespace vorn
