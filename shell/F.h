// The main window: one member per control, named as the control, grouped by
// the frame that holds it. The logic reads and writes this model only.
#pragma once

#include "shell/Controls.h"

namespace corvale {

struct F {
    std::string Caption;
    int Width = 0, Height = 7800, Left = 0, Top = 0;  // twips
    bool Visible = false;

    // Left column.
    Frame Frame1{{}, "Generate For"};
    ListBox Output;
    Frame Input{{}, "Input Options"};
    CheckBox Autogen{{}, "Auto Generate"};
    CheckBox Check1{{}, "Show Details"};
    Label Label5{{}, "Select Device"};
    // Narrows the device list to the names holding each of its words.
    TextBox txtFilter;
    ListBox Lex;
    // Brings files of other formats into the library as devices.
    Button cmdImport{{}, "Import..."};
    Frame Frame4{{}, "Format Select"};
    ComboBox format;
    Frame Frame5{{}, "Status"};
    TextBox status;
    // The progress of a run ("3 of 12" and its bar), its Stop, and the
    // folder of what the last run wrote.
    Label RunCount;
    ProgressBar RunProgress;
    Button cmdStop{{false, true}, "Stop"};
    Button cmdOpenFolder{{false, true}, "Open Folder"};
    std::string ResultFolder;

    // Middle column.
    Frame DVC{{}, "Device Information"};
    TextBox MFG, Model, Device, txtcertify;
    Frame Frame2{{true, false}, "Auto Generate"};
    OptionButton RPT{{}, "Repeat"};
    OptionButton Ot{{}, "1 Time", true};
    TextBox DC, FFC, LFC;

    // Right column: the Pronto database frame.
    Frame DBI{{}, "Pronto Data Base Info"};
    Button LoadDB{{}, "Open"};
    Button NewDB{{}, "New"};
    Button xqtcmd{{}, "Process"};
    Button DBmfgDEL{{}, "Delete Manufacturer"};
    Button DBtypDEL{{}, "Delete DB Type"};
    Button DBdvcDel{{}, "Delete  DB Model "};
    Label dbnlbl{{}, "Data Base Name"};
    TextBox dbname;
    ComboBox DvcMfglist{{}, {}, -1, {}, true};
    ComboBox DvcTypeList{{}, {}, -1, {}, true};
    ComboBox DvcModelList{{}, {}, -1, {}, true};
    // The codes stored for the model chosen, and their Copy.
    Table DBCodes{{}, {"Label", "Device", "Function", "IR Code"}, {}, {}};
    Button cmdCopyCodes{{false, true}, "Copy"};
    Button quit{{}, "Done"};

    // Right column: the Slink-e options frame.
    Frame Slnk{{}, "Nirvis Slink-e  File Options"};
    TextBox txtcarrier, TxtZero, TxtOne, TxtStart, TxtRpt, txtStop;
    TextBox slinkkeyname, SlinkEntryCount, txtdescr;
    OptionButton Opttxonly{{}, "Tx Only", true};
    OptionButton OptTxRx{{}, "Tx/Rx"};
    Button cmdSlinkXqt{{}, "Process"};
    Button CmdSlinkDone{{}, "Done"};

    // Right column: the ADI frame and its file frame.
    Frame ADI{{}, "ADI Leopard & Ocelot"};
    Button cmdADIxqt{{}, "Start Processing"};
    Button cmdadiall{{}, "All Keys"};
    Button cmdADInxtKey{{}, "Next Key "};
    // Says what the waiting encoder waits for; empty when it waits for nothing.
    Label lblAdiWaiting;
    TextBox AdiNewKey, ADIdescr;
    OptionButton ADIoptRX{{}, "Recognize", true};
    OptionButton ADIoptTX{{}, "Transmit"};
    Frame Frame3{{}, "ADI File Data"};
    Button cmdAdiNew{{}, "New"};
    Button cmdADIOpen{{}, "Open "};
    Button cmdADIsave{{}, "Save"};
    Button CmdADIadd{{}, "Add"};
    Button cmdadiDelete{{}, "Del"};
    Button cmdADIrpl{{}, "RPL"};
    Button cmdADIprior{{}, "Prior"};
    Button cmdADINext{{}, "Next"};
    Button cmdADIdone{{}, "Done"};
    TextBox ADIFileName, ADIRecnmb, ADIFileDevice, AdiFileKey;
    Label adiFsize{{}, "000"};

    // Right column: the export frame.
    Frame Exp{{}, "Export File"};
    ListBox ExportFormat;
    TextBox ExportFile;
    Button cmdExportFile{{}, "Save As..."};
    Button cmdExportXqt{{}, "Process"};
    Button CmdExportDone{{}, "Done"};
};

}  // namespace corvale
