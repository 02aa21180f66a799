// While a run goes on, the controls that would change its inputs or its
// destination are disabled and Stop is enabled; they get their states back
// when it ends, however it ends.
#pragma once

#include <utility>
#include <vector>

#include "shell/F.h"

namespace corvale {

class RunGuard {
public:
    explicit RunGuard(F& f) {
        for (Control* control : std::initializer_list<Control*>{
                 &f.Lex, &f.Autogen, &f.Output, &f.format, &f.xqtcmd, &f.cmdSlinkXqt, &f.cmdADIxqt, &f.LoadDB, &f.NewDB,
                 &f.DBmfgDEL, &f.DBtypDEL, &f.DBdvcDel, &f.cmdImport, &f.txtFilter, &f.ExportFormat, &f.cmdExportFile,
                 &f.cmdExportXqt, &f.cmdAdiNew, &f.cmdADIOpen}) {
            saved_.emplace_back(control, control->Enabled);
            control->Enabled = false;
        }
        saved_.emplace_back(&f.cmdStop, f.cmdStop.Enabled);
        f.cmdStop.Enabled = true;
    }
    ~RunGuard() {
        for (auto& [control, enabled] : saved_) control->Enabled = enabled;
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

private:
    std::vector<std::pair<Control*, bool>> saved_;
};

}  // namespace corvale
