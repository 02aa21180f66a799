// The Slink-e frame: the code file's header fields, the transmit options and
// the run that writes the file.
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <string>

#include "shell/runs/SlinkeRun.h"
#include "shell/views/OutputFrames.h"
#include "shell/views/WidgetBinding.h"

namespace corvale {

QWidget* BuildSlinkeFrame(WidgetBinding& bind, F& f) {
    auto* form = new QFormLayout;
    form->setVerticalSpacing(3);
    struct Row {
        TextBox& box;
        const char* name;
        const char* caption;
    };
    for (const Row& row :
         {Row{f.txtdescr, "txtdescr", "Description"}, Row{f.txtcarrier, "txtcarrier", "Carrier"},
          Row{f.TxtZero, "TxtZero", "Zero"}, Row{f.TxtOne, "TxtOne", "One"}, Row{f.TxtStart, "TxtStart", "Start"},
          Row{f.TxtRpt, "TxtRpt", "Repeat"}, Row{f.txtStop, "txtStop", "Stop"},
          Row{f.slinkkeyname, "slinkkeyname", "Key Name"}, Row{f.SlinkEntryCount, "SlinkEntryCount", "Entry Count"}}) {
        QLabel* label = bind.MakeCaption(row.caption, (std::string("lbl") + row.name).c_str());
        form->addRow(label, bind.MakeText(row.box, row.name, label));
    }
    auto* options = new QHBoxLayout;
    options->addWidget(bind.MakeOption(f.Opttxonly, "Opttxonly"));
    options->addWidget(bind.MakeOption(f.OptTxRx, "OptTxRx"));
    form->addRow(options);
    form->addRow(bind.MakeButton(f.cmdSlinkXqt, "cmdSlinkXqt", cmdSlinkXqt_Click,
                                 {'P', "Generate the codes and write the Slink-e code file"}));
    form->addRow(bind.MakeButton(f.CmdSlinkDone, "CmdSlinkDone", CmdSlinkDone_Click, {'D', "End the program"}));
    return bind.MakeFrame(f.Slnk, "Slnk", form);
}

}  // namespace corvale
