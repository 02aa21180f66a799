// The details window: one member per control, named as the control.
#pragma once

#include "shell/Controls.h"

namespace corvale {

struct DBG {
    bool Visible = false;
    Button Skip{{}, "Skip"};
};

}  // namespace corvale
