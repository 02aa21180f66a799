// `corvale decode`: names the protocol and codes of each learned capture.
#pragma once

#include <string>
#include <vector>

namespace corvale::cli {

// Decodes the captures of each file ("-": standard input) with the
// protocols of `library` (the one the other commands find when empty) and
// prints one JSON object per capture on a line. 0 when every input was
// read, 1 when one could not be.
int DecodeFiles(std::string library, const std::vector<std::string>& files);

}  // namespace corvale::cli
