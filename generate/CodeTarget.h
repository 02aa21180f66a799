// What every output does with the codes of a run. Each output implements
// it; a run makes one target and hands it every code it generates.
#pragma once

#include <optional>
#include <string>

#include "generate/Expand.h"

namespace corvale {

class Host;

// The details window's listing of the code on show.
struct DetailsListing {
    std::string Text;
    bool Counts = false;  // the once and pair counts belong to the listing
};

// The buttons of the details window that answer for the code on show.
enum class DetailsAnswer { Next, Skip, Finish };

class CodeTarget {
public:
    virtual ~CodeTarget() = default;

    // What the output asks of the expansion.
    virtual ExpansionOptions Options() const = 0;
    // Whether the keys of a RAW device reach it.
    virtual bool TakesRawKeys() const { return false; }
    // Takes `code`, code k of the run (a key number, or a function code of
    // Auto Generate), expanded from the format `formatName`.
    virtual void Take(const Code& code, Host& host, int k, const std::string& formatName) = 0;
    // The listing of the code on show in the output's terms; nothing when
    // the output has none.
    virtual std::optional<DetailsListing> Listing(bool hex) const = 0;
    virtual void Answered(DetailsAnswer) {}
};

}  // namespace corvale
