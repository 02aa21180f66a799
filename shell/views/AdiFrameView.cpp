// The ADI frame: the run that asks for each key, and the editor of the key
// file's records.
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "shell/runs/AdiRun.h"
#include "shell/runs/LirEditor.h"
#include "shell/views/OutputFrames.h"
#include "shell/views/WidgetBinding.h"

namespace corvale {

QWidget* BuildAdiFrame(WidgetBinding& bind, F& f) {
    auto* layout = Column();
    layout->addWidget(
        bind.MakeButton(f.cmdADIxqt, "cmdADIxqt", cmdADIxqt_Click, {'P', "Generate the keys, asking for each"}));
    auto* answers = new QHBoxLayout;
    answers->addWidget(
        bind.MakeButton(f.cmdadiall, "cmdadiall", cmdadiall_Click, {'y', "Add this key and every following key"}));
    answers->addWidget(bind.MakeButton(f.cmdADInxtKey, "cmdADInxtKey", cmdADInxtKey_Click,
                                       {'K', "Go on to the next key without adding this one"}));
    layout->addLayout(answers);
    layout->addWidget(bind.MakeLabel(f.lblAdiWaiting, "lblAdiWaiting"));
    auto* key = new QFormLayout;
    QLabel* keyLabel = bind.MakeCaption("Key", "lblAdiNewKey");
    key->addRow(keyLabel, bind.MakeText(f.AdiNewKey, "AdiNewKey", keyLabel));
    QLabel* deviceLabel = bind.MakeCaption("Device", "lblADIdescr");
    key->addRow(deviceLabel, bind.MakeText(f.ADIdescr, "ADIdescr", deviceLabel));
    layout->addLayout(key);
    auto* options = new QHBoxLayout;
    options->addWidget(bind.MakeOption(f.ADIoptRX, "ADIoptRX"));
    options->addWidget(bind.MakeOption(f.ADIoptTX, "ADIoptTX"));
    layout->addLayout(options);

    auto* file = Column();
    auto* grid = new QGridLayout;
    grid->setSpacing(3);
    struct FileButton {
        Button& model;
        const char* name;
        Handler click;
        ButtonHelp help;
    };
    const FileButton buttons[] = {
        {f.cmdAdiNew, "cmdAdiNew", cmdAdiNew_Click, {'w', "Start a new, empty key set"}},
        {f.cmdADIOpen, "cmdADIOpen", cmdADIOpen_Click, {'O', "Open an ADI key file"}},
        {f.cmdADIsave, "cmdADIsave", cmdADIsave_Click, {'v', "Save the key set"}},
        {f.CmdADIadd, "CmdADIadd", CmdADIadd_Click, {'A', "Add the key generated last to the set"}},
        {f.cmdadiDelete, "cmdadiDelete", cmdadiDelete_Click, {'e', "Delete the record on show"}},
        {f.cmdADIrpl, "cmdADIrpl", cmdADIrpl_Click, {'L', "Replace the record on show with the key generated last"}},
        {f.cmdADIprior, "cmdADIprior", cmdADIprior_Click, {'r', "Show the record before"}},
        {f.cmdADINext, "cmdADINext", cmdADINext_Click, {'x', "Show the record after"}},
        {f.cmdADIdone, "cmdADIdone", cmdADIdone_Click, {'D', "End the program"}},
    };
    int i = 0;
    for (const FileButton& b : buttons) {
        grid->addWidget(bind.MakeButton(b.model, b.name, b.click, b.help), i / 3, i % 3);
        ++i;
    }
    file->addLayout(grid);
    auto* fields = new QFormLayout;
    QLabel* fileLabel = bind.MakeCaption("File", "lblADIFileName");
    fields->addRow(fileLabel, bind.MakeText(f.ADIFileName, "ADIFileName", fileLabel));
    auto* record = new QHBoxLayout;
    QLabel* recordLabel = bind.MakeCaption("Record", "lblADIRecnmb");
    auto* number = static_cast<QLineEdit*>(bind.MakeText(f.ADIRecnmb, "ADIRecnmb", recordLabel));
    // Enter in the record number shows that record.
    QObject::connect(number, &QLineEdit::returnPressed, number, [&bind] { bind.Call(ADIRecnmb_Enter); });
    record->addWidget(number);
    record->addWidget(bind.MakeCaption("Of", "lblOf"));
    record->addWidget(bind.MakeLabel(f.adiFsize, "adiFsize"));
    fields->addRow(recordLabel, record);
    QLabel* fileDevice = bind.MakeCaption("Device", "lblADIFileDevice");
    fields->addRow(fileDevice, bind.MakeText(f.ADIFileDevice, "ADIFileDevice", fileDevice));
    QLabel* fileKey = bind.MakeCaption("Key", "lblAdiFileKey");
    fields->addRow(fileKey, bind.MakeText(f.AdiFileKey, "AdiFileKey", fileKey));
    file->addLayout(fields);
    layout->addWidget(bind.MakeFrame(f.Frame3, "Frame3", file));
    layout->addStretch();
    return bind.MakeFrame(f.ADI, "ADI", layout);
}

}  // namespace corvale
