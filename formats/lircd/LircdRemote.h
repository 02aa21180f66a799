// lircd's remote as a lircd.conf gives it, read and written alike: its name,
// its flags (one table of the flags this program reads and writes), its
// parameters in the order given, and its codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvale::lircd {

// lircd's flags, a bit each.
inline constexpr uint32_t kRc5 = 1u << 0;
inline constexpr uint32_t kRc6 = 1u << 1;
inline constexpr uint32_t kShiftEnc = 1u << 2;  // lircd's other name for RC5
inline constexpr uint32_t kSpaceEnc = 1u << 3;
inline constexpr uint32_t kRawCodes = 1u << 4;
inline constexpr uint32_t kConstLength = 1u << 5;
inline constexpr uint32_t kNoHeadRep = 1u << 6;
inline constexpr uint32_t kNoFootRep = 1u << 7;
inline constexpr uint32_t kRepeatHeader = 1u << 8;
inline constexpr uint32_t kReverse = 1u << 9;
inline constexpr uint32_t kSpaceFirst = 1u << 10;  // each bit a space, then a mark

struct FlagName {
    uint32_t flag;
    const char* name;
};

// Every flag this program reads or writes, in the order a "flags" line is
// written (the encoding first); any other flag is an encoding it cannot
// express.
inline constexpr FlagName kFlags[] = {
    {kRc5, "RC5"},
    {kRc6, "RC6"},
    {kShiftEnc, "SHIFT_ENC"},
    {kSpaceEnc, "SPACE_ENC"},
    {kRawCodes, "RAW_CODES"},
    {kConstLength, "CONST_LENGTH"},
    {kNoHeadRep, "NO_HEAD_REP"},
    {kNoFootRep, "NO_FOOT_REP"},
    {kRepeatHeader, "REPEAT_HEADER"},
    {kReverse, "REVERSE"},
    {kSpaceFirst, "SPACE_FIRST"},
};

struct Remote {
    int line = 0;  // of its "begin remote", for messages
    std::string name;
    uint32_t flags = 0;
    std::string unknownFlag;  // the first flag of the file not in kFlags
    // Each parameter's words after its name, in the order first given.
    std::vector<std::pair<std::string, std::vector<std::string>>> parameters;
    struct Code {
        std::string button, code;  // the button and its first code
        std::string second;        // its second code, if any: held, lircd sends them in turn
        int line = 0;
    };
    std::vector<Code> codes;
    std::vector<std::pair<std::string, std::vector<int64_t>>> raw;
    bool rawSection = false;  // the codes are raw_codes
    bool full = false;        // holds as many buttons as a remote takes: the rest is not read

    bool Has(uint32_t flag) const { return (flags & flag) != 0; }
    // The words of a parameter; null when not given.
    const std::vector<std::string>* Parameter(const std::string& key) const;
    // A later line of a parameter takes the place of an earlier one.
    void Set(const std::string& key, std::vector<std::string> words);
    // The flags of a "flags" line (its text after "flags"), added.
    void AddFlags(std::string_view text);
};

// The lines of a remote up to its codes: "begin remote", its name, its
// bits, its flags and the other parameters in their order.
std::string RemoteHead(const Remote& remote);

}  // namespace corvale::lircd
