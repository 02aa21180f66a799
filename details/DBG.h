// The details window: one member per control, named as the control.
#pragma once

#include "shell/Controls.h"

namespace corvale {

struct DBG {
    bool Visible = false;
    Button Skip{{}, "Skip"};
    TextBox BurstList;            // the listing of the code on show
    Label ONC, RPT;               // its once and repeat pair counts
    CheckBox HexOPT{{}, "HEX Display"};
};

}  // namespace corvale
