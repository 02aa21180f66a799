// What every output does with the codes of a run. Each output's folder
// implements it; the output choice names the one in force.
#pragma once

#include <functional>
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

    // Shows the output's frame and makes it the output chosen.
    virtual void SetUp() = 0;
    // What the output asks of the expansion.
    virtual ExpansionOptions Options() const = 0;
    // Whether the keys of a RAW device reach it.
    virtual bool TakesRawKeys() const { return false; }
    // Takes the current code, key k of the run; `showDetails` shows it in
    // the details window and waits there, when the output wants it shown.
    virtual void Take(Host& host, int k, const std::string& formatName, const std::function<void()>& showDetails) = 0;
    // The listing of the current code in the output's terms; nothing when
    // the output has none.
    virtual std::optional<DetailsListing> Listing(bool hex) const = 0;
    virtual void Answered(DetailsAnswer) {}
};

}  // namespace corvale
