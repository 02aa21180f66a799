// The Export File frame: the foreign format, the file and the run that
// writes it.
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "shell/runs/ExportRun.h"
#include "shell/views/OutputFrames.h"
#include "shell/views/WidgetBinding.h"

namespace corvale {

QWidget* BuildExportFrame(WidgetBinding& bind, F& f) {
    auto* layout = Column();
    QLabel* formatLabel = bind.MakeCaption("Format", "lblExportFormat");
    layout->addWidget(formatLabel);
    layout->addWidget(bind.MakeList(f.ExportFormat, "ExportFormat", formatLabel, nullptr, ExportFormat_Click));
    QLabel* fileLabel = bind.MakeCaption("File", "lblExportFile");
    layout->addWidget(fileLabel);
    auto* file = new QHBoxLayout;
    file->addWidget(bind.MakeText(f.ExportFile, "ExportFile", fileLabel));
    file->addWidget(
        bind.MakeButton(f.cmdExportFile, "cmdExportFile", cmdExportFile_Click, {'A', "Choose the file to export to"}));
    layout->addLayout(file);
    layout->addWidget(bind.MakeButton(f.cmdExportXqt, "cmdExportXqt", cmdExportXqt_Click,
                                      {'P', "Generate the codes and write the export file"}));
    layout->addStretch();
    layout->addWidget(bind.MakeButton(f.CmdExportDone, "CmdExportDone", CmdExportDone_Click, {'D', "End the program"}));
    return bind.MakeFrame(f.Exp, "Exp", layout);
}

}  // namespace corvale
