// The Pronto database frame: the database's buttons, its lists of stored
// devices and codes, and the run that stores codes in it.
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "shell/runs/ProntoRun.h"
#include "shell/views/OutputFrames.h"
#include "shell/views/WidgetBinding.h"

namespace corvale {

QWidget* BuildProntoFrame(WidgetBinding& bind, F& f) {
    auto* layout = Column();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(
        bind.MakeButton(f.LoadDB, "LoadDB", LoadDB_Click, {'O', "Open a Pronto code database, or close the one open"}));
    buttons->addWidget(bind.MakeButton(f.NewDB, "NewDB", NewDB_Click, {'w', "Make a new, empty code database"}));
    layout->addLayout(buttons);
    layout->addWidget(bind.MakeButton(f.xqtcmd, "xqtcmd", xqtcmd_Click,
                                      {'P', "Generate the codes and store them in the open database"}));
    struct Row {
        ComboBox& box;
        const char* name;
        const char* caption;
        Handler click;
    };
    for (const Row& row : {Row{f.DvcMfglist, "DvcMfglist", "Manufacturers", nullptr},
                           Row{f.DvcTypeList, "DvcTypeList", "Device Types", nullptr},
                           Row{f.DvcModelList, "DvcModelList", "Device Models", DvcModelList_Click}}) {
        QLabel* label = bind.MakeCaption(row.caption, (std::string("lbl") + row.name).c_str());
        layout->addWidget(label);
        layout->addWidget(bind.MakeCombo(row.box, row.name, label, nullptr, row.click));
    }
    auto* codesRow = new QHBoxLayout;
    QLabel* codesLabel = bind.MakeCaption("Stored Codes", "lblDBCodes");
    codesRow->addWidget(codesLabel, 1);
    codesRow->addWidget(bind.MakeButton(f.cmdCopyCodes, "cmdCopyCodes", cmdCopyCodes_Click,
                                        {'C', "Copy the stored codes of the chosen model"}));
    layout->addLayout(codesRow);
    auto* table = static_cast<QTableWidget*>(bind.MakeTable(f.DBCodes, "DBCodes", codesLabel));
    layout->addWidget(table, 1);
    // The rows chosen for a copy, in the table's order.
    QObject::connect(table, &QTableWidget::itemSelectionChanged, table, [&f, table] {
        f.DBCodes.Selected.clear();
        for (const QModelIndex& row : table->selectionModel()->selectedRows()) f.DBCodes.Selected.push_back(row.row());
        std::sort(f.DBCodes.Selected.begin(), f.DBCodes.Selected.end());
    });
    auto* copyHex = new QAction("Copy as Pronto hex", table);
    copyHex->setObjectName("cmdCopyCodesProntoHex");
    copyHex->setShortcut(QKeySequence::Copy);
    copyHex->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(copyHex, &QAction::triggered, table, [&bind] { bind.Call(cmdCopyCodesProntoHex_Click); });
    table->addAction(copyHex);
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    bind.OnRefresh([&f, copyHex] { copyHex->setEnabled(!f.DBCodes.Rows.empty()); });
    layout->addWidget(bind.MakeButton(f.DBmfgDEL, "DBmfgDEL", DBmfgDEL_Click,
                                      {'M', "Delete the chosen manufacturer and all its devices"}));
    layout->addWidget(bind.MakeButton(f.DBtypDEL, "DBtypDEL", DBtypDEL_Click,
                                      {'T', "Delete the chosen device type and all its devices"}));
    layout->addWidget(
        bind.MakeButton(f.DBdvcDel, "DBdvcDel", DBdvcDel_Click, {'L', "Delete the chosen model and all its codes"}));
    QLabel* name = bind.MakeLabel(f.dbnlbl, "dbnlbl");
    layout->addWidget(name);
    layout->addWidget(bind.MakeText(f.dbname, "dbname", name));
    layout->addWidget(bind.MakeButton(f.quit, "quit", quit_Click, {'D', "End the program"}));
    return bind.MakeFrame(f.DBI, "DBI", layout);
}

}  // namespace corvale
