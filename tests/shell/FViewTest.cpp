#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "details/DBGView.h"
#include "host/MessageBatch.h"
#include "shell/FView.h"
#include "shell/QtHost.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/ScriptedQtHost.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

// The real window over a small library, started as the program starts it.
struct MainWindowView : ::testing::Test {
    test::TempDir dir;
    ProgramState state;
    test::ScriptedQtHost host;
    std::unique_ptr<FView> view;

    void SetUp() override {
        // Each window starts from no saved settings, not from an earlier test's.
        QSettings("Corvale", "Corvale").clear();
        // The names are in mixed case and written in no sorted order on purpose: the list is
        // expected in capitals and sorted, ACME before SONY TV.
        dir.Write("Device Library/sony tv.dvc",
                  "MANUFACTURER=Sony\r\nMODEL=rm 1\r\nDEVICE=tv\r\nCERTIFIED=A;B\r\nFORMAT=NEC1\r\n"
                  "[KEYCODES]\r\nPOWER=1\r\n");
        // An empty device file is enough to be listed; it is read when it is chosen, not when the
        // list is made.
        dir.Write("Device Library/Acme.dvc", "");
        // The durations expected later come from this text: ONE=1,3 times the base 560 is 560 and
        // 1680, and 16 and -8 give 8960 and -4480. The number after ^ is taken as it stands.
        dir.Write("Device Library/nec.irp",
                  "PROTOCOL=nec1\r\nFREQUENCY=38000\r\nTIMEBASE=560\r\nONE=1,3\r\nZERO=1,1\r\n"
                  "FORM=[16 -8],D:8,F:8,[1 ^108000]\r\n");
        dir.Write("Device Library/other.irp", "PROTOCOL=other\r\nFORM=D:8\r\n");
        state.ProgramFolder = dir.MakeFolder("bin");
        std::filesystem::copy_file(CORVALE_TEMPLATE, dir.Path("bin/Empty_Tamsel.mdb"));
        view = std::make_unique<FView>(state, host);
        ASSERT_TRUE(StartProgram(state, host));
        host.RefreshViews();
    }

    template <class W>
    W* Find(const char* name) {
        return view->findChild<W*>(name);
    }
    // Looks for a line edit of that name first and takes the multi-line field otherwise, so one
    // helper reads both kinds.
    QString Text(const char* name) {
        if (auto* line = Find<QLineEdit>(name)) return line->text();
        return Find<QPlainTextEdit>(name)->toPlainText();
    }
    void Click(const char* name) { QTest::mouseClick(Find<QAbstractButton>(name), Qt::LeftButton); }
    // Finds the row by its full text, so a test does not depend on the sort order. The overload
    // below takes a row number, for lists whose order is fixed or is itself what the test is
    // about.
    void ClickRow(const char* list, const QString& entry) {
        auto* widget = Find<QListWidget>(list);
        auto items = widget->findItems(entry, Qt::MatchExactly);
        ASSERT_FALSE(items.isEmpty()) << entry.toStdString();
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, widget->visualItemRect(items.front()).center());
    }
    void ClickRow(const char* list, int row) {
        auto* widget = Find<QListWidget>(list);
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, widget->visualItemRect(widget->item(row)).center());
    }
};

TEST_F(MainWindowView, ShowsTheStartingState) {
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->windowTitle(), ToQt(VersionCaption()));
    auto* output = Find<QListWidget>("Output");
    ASSERT_NE(output, nullptr);
    ASSERT_EQ(output->count(), 5);
    EXPECT_EQ(output->item(0)->text(), "Philips Pronto");
    EXPECT_EQ(output->item(3)->text(), "ADI Leopard");
    EXPECT_EQ(output->item(4)->text(), "Export File");
    EXPECT_EQ(output->currentRow(), 0);
    EXPECT_TRUE(Find<QGroupBox>("DBI")->isVisible());
    EXPECT_FALSE(Find<QGroupBox>("Slnk")->isVisible());
    EXPECT_FALSE(Find<QGroupBox>("ADI")->isVisible());
    EXPECT_FALSE(Find<QGroupBox>("Frame2")->isVisible());
    // A group box title takes a single & as the mark of a shortcut key, so the doubled one is what
    // shows as one & on screen.
    EXPECT_EQ(Find<QGroupBox>("ADI")->title(), "ADI Leopard && Ocelot");
    auto* lex = Find<QListWidget>("Lex");
    ASSERT_EQ(lex->count(), 2);
    EXPECT_EQ(lex->item(0)->text(), "ACME");
    EXPECT_EQ(lex->item(1)->text(), "SONY TV");
    // The list is filled but nothing is chosen yet: the program starts with no device read.
    EXPECT_TRUE(lex->selectedItems().isEmpty());
    auto* format = Find<QComboBox>("format");
    ASSERT_EQ(format->count(), 2);
    // The entry is the PROTOCOL value of nec.irp in capitals, not the name of the file.
    EXPECT_EQ(format->itemText(0), "NEC1");
    EXPECT_FALSE(Find<QAbstractButton>("Autogen")->isChecked());
    EXPECT_FALSE(Find<QAbstractButton>("Check1")->isChecked());
    EXPECT_EQ(Find<QAbstractButton>("DBdvcDel")->text().remove(QChar('&')), "Delete  DB Model ");
    EXPECT_FALSE(Find<QAbstractButton>("DBdvcDel")->isEnabled());
    // At least 8900 twips at the screen's resolution.
    EXPECT_GE(view->width(), static_cast<int>(8900 / TwipsPerPixel()));
}

TEST_F(MainWindowView, EveryControlIsNamedAndSpokenFor) {
    const char* controls[] = {
        "Frame1",      "Output",        "Input",      "Autogen",      "Check1",
        "Label5",      "Lex",           "cmdImport",  "Frame4",       "format",
        "Frame5",      "status",        "DVC",        "MFG",          "Model",
        "Device",      "txtcertify",    "Frame2",     "RPT",          "Ot",
        "DC",          "FFC",           "LFC",        "DBI",          "LoadDB",
        "NewDB",       "xqtcmd",        "DBmfgDEL",   "DBtypDEL",     "DBdvcDel",
        "dbnlbl",      "dbname",        "DvcMfglist", "DvcTypeList",  "DvcModelList",
        "quit",        "Slnk",          "txtcarrier", "TxtZero",      "TxtOne",
        "TxtStart",    "TxtRpt",        "txtStop",    "slinkkeyname", "SlinkEntryCount",
        "txtdescr",    "Opttxonly",     "OptTxRx",    "cmdSlinkXqt",  "CmdSlinkDone",
        "ADI",         "cmdADIxqt",     "cmdadiall",  "cmdADInxtKey", "AdiNewKey",
        "ADIdescr",    "ADIoptRX",      "ADIoptTX",   "Frame3",       "cmdAdiNew",
        "cmdADIOpen",  "cmdADIsave",    "CmdADIadd",  "cmdadiDelete", "cmdADIrpl",
        "cmdADIprior", "cmdADINext",    "cmdADIdone", "ADIFileName",  "ADIRecnmb",
        "adiFsize",    "ADIFileDevice", "AdiFileKey",
    };
    for (const char* name : controls) {
        SCOPED_TRACE(name);
        QWidget* widget = Find<QWidget>(name);
        ASSERT_NE(widget, nullptr);
        // These three are plain captions whose own text can be read out; the remaining widgets
        // need an accessible name set for them.
        const bool isLabel =
            std::string(name) == "Label5" || std::string(name) == "dbnlbl" || std::string(name) == "adiFsize";
        if (!isLabel) {
            EXPECT_FALSE(widget->accessibleName().isEmpty());
        }
    }
    EXPECT_EQ(Find<QWidget>("Lex")->accessibleName(), "Select Device");
    EXPECT_EQ(Find<QWidget>("cmdImport")->accessibleName(), "Import...");
    EXPECT_EQ(Find<QWidget>("MFG")->accessibleName(), "Manufacturer");
    EXPECT_EQ(Find<QWidget>("xqtcmd")->accessibleName(), "Process");
}

TEST_F(MainWindowView, ChoosingADeviceFillsTheWindow) {
    ClickRow("Lex", 1);
    EXPECT_EQ(Text("MFG"), "SONY");
    EXPECT_EQ(Text("Model"), "RM 1");
    EXPECT_EQ(Text("Device"), "TV");
    // CERTIFIED=A;B is split at the semicolon, one entry to a line.
    EXPECT_EQ(Text("txtcertify"), "A\nB");
    // Both output frames get the same description, built as manufacturer, a hyphen and model; it
    // later gives the name of the Slinke code file as well.
    EXPECT_EQ(Text("txtdescr"), "SONY-RM 1");
    EXPECT_EQ(Text("ADIdescr"), "SONY-RM 1");
    EXPECT_EQ(Text("txtcarrier"), "38000.00");
    EXPECT_EQ(Text("TxtOne"), "560 1680");
    EXPECT_EQ(Text("TxtStart"), "8960 -4480");
    EXPECT_EQ(Text("txtStop"), "560 ^108000");
    EXPECT_EQ(Find<QComboBox>("format")->currentText(), "NEC1");
    EXPECT_EQ(Find<QLabel>("Label5")->text(), "Device Selected");
}

TEST_F(MainWindowView, AutoGenerateShowsItsFrame) {
    QTest::mouseClick(Find<QAbstractButton>("Autogen"), Qt::LeftButton);
    EXPECT_TRUE(Find<QGroupBox>("Frame2")->isVisible());
    EXPECT_TRUE(Find<QAbstractButton>("Ot")->isChecked());
    EXPECT_FALSE(Find<QAbstractButton>("RPT")->isChecked());
    EXPECT_FALSE(Find<QWidget>("Lex")->isVisible());
    // The frame stays while the list inside it goes, because the protocol must still be chosen
    // there without a device.
    EXPECT_TRUE(Find<QGroupBox>("Frame4")->isVisible());
    QTest::mouseClick(Find<QAbstractButton>("Autogen"), Qt::LeftButton);
    EXPECT_FALSE(Find<QGroupBox>("Frame2")->isVisible());
    EXPECT_TRUE(Find<QWidget>("Lex")->isVisible());
}

TEST_F(MainWindowView, EachOutputShowsItsFrame) {
    const struct {
        int row;
        const char* frame;
        OutputKind output;
    } cases[] = {
        {1, "Slnk", OutputKind::SlinkeRaw},
        {2, "Slnk", OutputKind::SlinkeCdj},
        {3, "ADI", OutputKind::Adi},
        {0, "DBI", OutputKind::Pronto},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ClickRow("Output", c.row);
        for (const char* frame : {"DBI", "Slnk", "ADI"})
            EXPECT_EQ(Find<QGroupBox>(frame)->isVisible(), std::string(frame) == c.frame) << frame;
        EXPECT_EQ(state.Output, c.output);
        // With CORVALE_SCREENSHOT_DIR set, each frame's window is saved there.
        if (const char* folder = std::getenv("CORVALE_SCREENSHOT_DIR"))
            view->grab().save(QString("%1/main-%2.png").arg(folder, c.frame));
    }
}

TEST_F(MainWindowView, DoneEndsTheProgram) {
    QTest::mouseClick(Find<QAbstractButton>("quit"), Qt::LeftButton);
    EXPECT_TRUE(state.Ended);
    EXPECT_FALSE(view->isVisible());
}

TEST_F(MainWindowView, ClosingTheWindowEndsTheProgram) {
    view->close();
    EXPECT_TRUE(state.Ended);
}

TEST_F(MainWindowView, ADeviceOfAMissingProtocolLeavesNothingOfTheOldOne) {
    dir.Write("Device Library/lost.dvc", "MANUFACTURER=Lost\r\nMODEL=L1\r\nFORMAT=NOSUCH\r\n[KEYCODES]\r\nPOWER=1\r\n");
    // The device folder was read at the start, before lost.dvc was written, so the list has to be
    // read again.
    ListDeviceFiles(state);
    host.RefreshViews();
    // A complete device is chosen first, so that there are protocol values which could be left
    // behind; the ASSERT after it proves that they were there.
    ClickRow("Lex", "SONY TV");
    ASSERT_EQ(Text("txtcarrier"), "38000.00");
    ClickRow("Lex", "LOST");
    EXPECT_EQ(host.messages, std::vector<std::string>{"Format NOSUCH is not in Device Library"});
    EXPECT_EQ(Text("txtcarrier"), "0.00");
    EXPECT_EQ(Text("TxtOne"), "0 0");
    EXPECT_EQ(Text("TxtStart"), "");
    EXPECT_EQ(Text("txtStop"), "");
    EXPECT_EQ(Find<QComboBox>("format")->currentText(), "");
    EXPECT_TRUE(state.ProtocolDef.ProtocolName.empty());

    ClickRow("Output", 1);
    // The message of the choice is dropped here, so that the comparison below sees what the run
    // itself tells.
    host.messages.clear();
    Click("cmdSlinkXqt");
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Format NOSUCH is not in Device Library; the run does not start"});
    // Refusing the run must also leave no file: a code file for LOST would hold codes of no known
    // protocol.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("bin/Slinke Library/LOST-L1.cde")));

    // A device of a protocol the library has is taken as before.
    ClickRow("Lex", "SONY TV");
    host.messages.clear();
    Click("cmdSlinkXqt");
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    EXPECT_TRUE(std::filesystem::exists(dir.Path("bin/Slinke Library/SONY-RM 1.cde")));
}

TEST_F(MainWindowView, ClosingTheWindowAsksAboutUnsavedRecordsAsDoneDoes) {
    ClickRow("Output", 3);
    ClickRow("Lex", "SONY TV");
    Click("cmdAdiNew");
    // The run waits for an answer: All Keys adds the device's one key.
    QTimer::singleShot(0, view.get(), [this] { Click("cmdadiall"); });
    // This click returns when the run is over, so the press of All Keys had to be put in the event
    // queue before it; the run's own event handling delivers it.
    Click("cmdADIxqt");
    // Without an unsaved change there is no question, and the rest of the test would prove
    // nothing.
    ASSERT_TRUE(state.LirModified);

    // Cancel has to keep both the window and the program. The same window is then closed again
    // below, so the first attempt must leave the records unsaved but intact.
    host.answers = {MsgAnswer::Cancel};
    view->close();
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"The ADI records have changes that are not saved.\r\nSave them first?"});
    EXPECT_FALSE(state.Ended);
    EXPECT_TRUE(view->isVisible());

    // Yes saves them (the dialog's name gets its .lir), then the program ends.
    host.answers = {MsgAnswer::Yes};
    host.files = {dir.Path("kept")};
    view->close();
    EXPECT_TRUE(state.Ended);
    EXPECT_TRUE(std::filesystem::exists(dir.Path("kept.lir")));
    EXPECT_EQ(std::filesystem::file_size(dir.Path("kept.lir")), 256u);
}

TEST_F(MainWindowView, ClosingTheWindowWithoutChangesAsksNothing) {
    ClickRow("Output", 3);
    // Starting a new set of records is not a change in itself: with nothing added there is nothing
    // to lose, and closing goes straight through.
    Click("cmdAdiNew");
    view->close();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(state.Ended);
}

TEST_F(MainWindowView, SavedNamesGetTheSuffixTheFilterShows) {
    // A name without a suffix gets one, and a name that has a suffix keeps it even if it is
    // another, as named.db does. The dot at the start of .hidden marks no suffix, so that name
    // still gets .mdb.
    const struct {
        std::string typed, made;
    } cases[] = {
        {"mycodes", "mycodes.mdb"},
        {"two.mdb", "two.mdb"},
        {"named.db", "named.db"},
        {".hidden", ".hidden.mdb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        host.files = {dir.Path(c.typed)};
        Click("NewDB");
        EXPECT_EQ(Text("dbname").toStdString(), dir.Path(c.made));
        EXPECT_TRUE(state.DatabaseOpen);
        EXPECT_TRUE(std::filesystem::exists(dir.Path(c.made)));
        // The database is closed before the next case, which leaves the button at Open and the
        // program without a database for the next NewDB.
        Click("LoadDB");  // Close
    }
    ClickRow("Output", 3);
    Click("cmdAdiNew");
    // The same rule holds for the ADI records with their own suffix: nec becomes nec.lir.
    host.files = {dir.Path("nec")};
    Click("cmdADIsave");
    EXPECT_EQ(Text("ADIFileName").toStdString(), dir.Path("nec.lir"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path("nec.lir")));
}

TEST_F(MainWindowView, ASlinkeRunAsksBeforeReplacingACodeFile) {
    ClickRow("Output", 1);
    ClickRow("Lex", "SONY TV");
    // The old text is put under the very name the run makes from manufacturer and model, so the
    // run meets an existing file.
    const std::string path = dir.Write("bin/Slinke Library/SONY-RM 1.cde", "the file of before");
    auto content = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string question = path + " Already exists\r\nDo you wish to write Over it?";

    host.answers = {MsgAnswer::No};
    Click("cmdSlinkXqt");
    EXPECT_EQ(host.messages, std::vector<std::string>{question});
    EXPECT_EQ(content(), "the file of before");

    // The Tx/Rx form of the same device writes the same file: it asks too.
    ClickRow("Output", 2);
    host.messages.clear();
    host.answers = {MsgAnswer::Yes};
    Click("cmdSlinkXqt");
    EXPECT_EQ(host.messages, std::vector<std::string>{question});
    // The first line is 16 characters with its line break: 5 for Desc=, 9 for SONY-RM 1 and 2 for
    // the break. Finding it in place of the old text shows that the file was written.
    EXPECT_EQ(content().substr(0, 16), "Desc=SONY-RM 1\r\n");

    // Without the window (the command line) the file is replaced.
    state.AskBeforeReplacing = false;
    host.messages.clear();
    // No answer is queued for this run: with AskBeforeReplacing off it must not come to a
    // question, although the file is there from the run before.
    Click("cmdSlinkXqt");
    EXPECT_TRUE(host.messages.empty());
}

}  // namespace
}  // namespace corvale

namespace corvale {
namespace {

// The text names a key and its code but no maker, so the maker in the imported device's name has
// to come from the folders the file lies in.
const char* const kFlipperFile =
    "Filetype: IR signals file\nVersion: 1\n#\nname: Power\ntype: parsed\nprotocol: NEC\n"
    "address: 04 00 00 00\ncommand: 08 00 00 00\n";

TEST_F(MainWindowView, ImportWritesDevicesListsThemAndTellsWhatWasNot) {
    ClickRow("Lex", "SONY TV");
    dir.Write("codes/TV/Acme/Remote 1.ir", kFlipperFile);
    dir.Write("codes/junk.bin", std::string("\x01\x02 nothing to import\n"));
    host.files.push_back(dir.Path("codes/TV/Acme/Remote 1.ir") + "\n" + dir.Path("codes/junk.bin"));
    Click("cmdImport");
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_NE(host.dialogs[0].Filter.find("*.ir"), std::string::npos);
    // The new device is listed and chosen in place of the one chosen before.
    auto* lex = Find<QListWidget>("Lex");
    EXPECT_FALSE(lex->findItems("ACME REMOTE 1", Qt::MatchExactly).isEmpty());
    EXPECT_EQ(lex->currentItem()->text(), "ACME REMOTE 1");
    ASSERT_FALSE(host.messages.empty());
    const std::string& told = host.messages.back();
    EXPECT_EQ(told.rfind("1 device written to the Device Library:\nAcme Remote 1.dvc", 0), 0u) << told;
    EXPECT_NE(told.find("1 of 2 files not imported in full:\n" + dir.Path("codes/junk.bin")), std::string::npos)
        << told;
    EXPECT_EQ(Text("status"), "1 device written to the Device Library");
    EXPECT_TRUE(std::filesystem::exists(dir.Path("Device Library/Acme Remote 1.dvc")));

    // A second import of the same file takes a new name; a cancelled dialog does nothing.
    host.files.push_back(dir.Path("codes/TV/Acme/Remote 1.ir"));
    Click("cmdImport");
    EXPECT_FALSE(lex->findItems("ACME REMOTE 1 2", Qt::MatchExactly).isEmpty());
    const size_t told_before = host.messages.size();
    Click("cmdImport");
    EXPECT_EQ(host.messages.size(), told_before);
}

// The dialog of the import's names, answered as a user does; the device
// written is chosen and scrolled to, whatever the filter hid.
TEST_F(MainWindowView, TheImportAsksTheNamesAndShowsTheDeviceWritten) {
    for (int i = 0; i < 60; ++i) dir.Write("Device Library/Zeta " + std::to_string(100 + i) + ".dvc", "");
    ListDeviceFiles(state);
    host.RefreshViews();
    QTest::keyClicks(Find<QLineEdit>("txtFilter"), "sony");
    dir.Write("home/Downloads/Samsung_TV.ir", kFlipperFile);
    host.files.push_back(dir.Path("home/Downloads/Samsung_TV.ir"));
    host.realImportDialog = true;
    QStringList offered;
    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->objectName(), "ImportNames");
        for (const char* name : {"ImportManufacturer", "ImportType", "ImportModel"}) {
            auto* edit = dialog->findChild<QLineEdit*>(name);
            ASSERT_NE(edit, nullptr) << name;
            offered << edit->text();
        }
        dialog->findChild<QLineEdit*>("ImportManufacturer")->setText("Zeta");
        dialog->findChild<QLineEdit*>("ImportType")->setText("TV");
        dialog->findChild<QLineEdit*>("ImportModel")->setText("UE40");
        auto* import = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        EXPECT_EQ(import->text(), "&Import");
        QTest::mouseClick(import, Qt::LeftButton);
        answered = true;
    });
    Click("cmdImport");
    ASSERT_TRUE(answered);
    EXPECT_EQ(offered, (QStringList{"Downloads", "home", "Samsung_TV"}));
    auto* lex = Find<QListWidget>("Lex");
    EXPECT_EQ(Text("txtFilter"), "");
    ASSERT_NE(lex->currentItem(), nullptr);
    EXPECT_EQ(lex->currentItem()->text(), "ZETA UE40");
    EXPECT_TRUE(lex->currentItem()->isSelected());
    EXPECT_TRUE(lex->viewport()->rect().contains(lex->visualItemRect(lex->currentItem())));
    EXPECT_EQ(Text("MFG"), "ZETA");
    EXPECT_EQ(Text("Device"), "TV");

    // The names given are kept for the next start.
    view->close();
    ProgramState again;
    again.ProgramFolder = state.ProgramFolder;
    test::ScriptedQtHost otherHost;
    FView other(again, otherHost);
    EXPECT_EQ(again.ImportNamesGiven.Manufacturer, "Zeta");
    EXPECT_EQ(again.ImportNamesGiven.Type, "TV");
    EXPECT_EQ(again.ImportFolder, dir.Path("home/Downloads/"));
}

// The two devices of a file of a protocol's keys and learned ones: their
// names differ at the end, where a narrow list would cut them.
TEST_F(MainWindowView, TwoDevicesOfOneFileShowApartAndCutNamesShowWholeInTheirTooltip) {
    dir.Write("codes/TV/Samsung Electronics/BN59-01315J living room.ir",
              std::string(kFlipperFile) +
                  "#\nname: Vol_up\ntype: raw\nfrequency: 38000\nduty_cycle: 0.330000\n"
                  "data: 9000 4500 560 560 560 1690 560 40000\n");
    host.files.push_back(dir.Path("codes/TV/Samsung Electronics/BN59-01315J living room.ir"));
    Click("cmdImport");
    auto* lex = Find<QListWidget>("Lex");
    QStringList names;
    for (int i = 0; i < lex->count(); ++i)
        if (lex->item(i)->text().startsWith("SAMSUNG")) names << lex->item(i)->text();
    ASSERT_EQ(names.size(), 2) << host.messages.back();
    lex->setFixedWidth(lex->fontMetrics().horizontalAdvance(names[0]) / 2);
    QApplication::processEvents();
    {
        // Neither row current, so that both are drawn alike but for their text.
        QSignalBlocker block(lex);
        lex->setCurrentRow(-1);
        lex->clearSelection();
    }
    const QImage shown = lex->viewport()->grab().toImage();
    auto rowImage = [&](const QString& name) {
        const QRect row = lex->visualItemRect(lex->findItems(name, Qt::MatchExactly).front());
        return shown.copy(row.intersected(lex->viewport()->rect()));
    };
    EXPECT_NE(rowImage(names[0]), rowImage(names[1]));
    EXPECT_FALSE(lex->horizontalScrollBar()->isVisible());

    // A whole name has no tooltip; a name cut short shows whole in its own.
    auto tooltipAt = [&](const QString& name, int width) {
        lex->setFixedWidth(width);
        QApplication::processEvents();
        const QPoint at = lex->visualItemRect(lex->findItems(name, Qt::MatchExactly).front()).center();
        QHelpEvent help(QEvent::ToolTip, at, lex->viewport()->mapToGlobal(at));
        QApplication::sendEvent(lex->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const int wide = lex->fontMetrics().horizontalAdvance(names[1]) * 2;
    EXPECT_EQ(tooltipAt(names[1], wide), "");
    EXPECT_EQ(tooltipAt(names[1], wide / 4), names[1]);
}

// A device file put into the library while the window is open is listed
// without a restart; the device chosen stays chosen.
TEST_F(MainWindowView, ADeviceFileAddedToTheLibraryIsListed) {
    ClickRow("Lex", "SONY TV");
    auto* lex = Find<QListWidget>("Lex");
    dir.Write("Device Library/Philips DVD.dvc", "MANUFACTURER=Philips\r\nFORMAT=NEC1\r\n");
    QTRY_VERIFY(!lex->findItems("PHILIPS DVD", Qt::MatchExactly).isEmpty());
    EXPECT_EQ(lex->currentItem()->text(), "SONY TV");
    std::filesystem::remove(dir.Path("Device Library/Acme.dvc"));
    QTRY_VERIFY(lex->findItems("ACME", Qt::MatchExactly).isEmpty());
    EXPECT_EQ(lex->currentItem()->text(), "SONY TV");
}

// Open Folder tells when no file manager could show the folder.
TEST_F(MainWindowView, OpenFolderSaysWhenNothingCouldShowTheFolder) {
    state.F.ResultFolder = dir.Path();
    state.F.cmdOpenFolder.Enabled = true;
    host.RefreshViews();
    Click("cmdOpenFolder");
    EXPECT_EQ(host.folders, std::vector<std::string>{dir.Path()});
    EXPECT_TRUE(host.messages.empty());
    host.folderShown = false;
    Click("cmdOpenFolder");
    EXPECT_EQ(host.messages, std::vector<std::string>{"No file manager could show the folder " + dir.Path() +
                                                      "; the desktop has no program set to open folders"});
    // The real host says so too where the platform has nothing to open folders with.
    if (QGuiApplication::platformName() == "offscreen") {
        EXPECT_FALSE(host.QtHost::OpenFolder(dir.Path()));
    }
}

TEST_F(MainWindowView, FilesDroppedOnTheDeviceListAreImported) {
    dir.Write("codes/TV/Acme/Remote 1.ir", kFlipperFile);
    auto* lex = Find<QListWidget>("Lex");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.Path("codes/TV/Acme/Remote 1.ir")))});
    const QPoint at = lex->viewport()->rect().center();
    // The events are sent straight to the viewport, where a list view receives its drags. The
    // enter event comes first, as in a real drag: a target that does not accept it is not offered
    // the drop.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(lex->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(lex->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The import may start after the drop event has returned, so the event loop is run until a
    // message comes instead of looking at once.
    QTRY_VERIFY(!host.messages.empty());
    EXPECT_EQ(host.messages.back().rfind("1 device written", 0), 0u) << host.messages.back();
    EXPECT_FALSE(lex->findItems("ACME REMOTE 1", Qt::MatchExactly).isEmpty());

    // Text that names no file is not taken.
    QMimeData text;
    text.setText("not a file");
    // The refusal comes at the enter event, so the pointer shows at once that a drop here would do
    // nothing.
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(lex->viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

}  // namespace
}  // namespace corvale

namespace corvale {
namespace {

// The texts in the order shown, so one comparison covers which rows are left and how they are
// sorted.
QStringList Rows(QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    return rows;
}

TEST_F(MainWindowView, TheFilterNarrowsTheDeviceListAsTheUserTypes) {
    // These files come after the start of the program and are not in the list until it is read
    // again.
    dir.Write("Device Library/Sony VCR.dvc", "");
    dir.Write("Device Library/Philips TV.dvc", "");
    host.files.clear();
    // The library is read again as an import would: the new files are there.
    ListDeviceFiles(state);
    host.RefreshViews();
    auto* lex = Find<QListWidget>("Lex");
    auto* filter = Find<QLineEdit>("txtFilter");
    ClickRow("Lex", "SONY TV");
    // The cases build on one another, since the chosen device carries over. SONY TV stays chosen
    // while it is in the list; "sony c" takes it out, and clearing the filter later brings the row
    // back but not the choice. PHILIPS TV matches "s" because the text may stand anywhere in the
    // name.
    const struct {
        const char* typed;
        QStringList rows;
        QString chosen;
    } cases[] = {
        {"s", {"PHILIPS TV", "SONY TV", "SONY VCR"}, "SONY TV"},
        {"so", {"SONY TV", "SONY VCR"}, "SONY TV"},
        {"sony c", {"SONY VCR"}, ""},  // each word, anywhere in the name
        {"zz", {}, ""},
        {"", {"ACME", "PHILIPS TV", "SONY TV", "SONY VCR"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Selecting the old text lets the new text replace it in the same keystroke, so the filter
        // does not pass through an empty state between cases.
        filter->selectAll();
        // Typing an empty string sends no key at all, so the empty case deletes the selected text
        // with Backspace instead.
        if (*c.typed)
            QTest::keyClicks(filter, c.typed);
        else
            QTest::keyClick(filter, Qt::Key_Backspace);
        EXPECT_EQ(Rows(lex), c.rows);
        // A list can have a current item that is not selected, so both are asked before a device
        // counts as chosen.
        EXPECT_EQ(lex->currentItem() && lex->currentItem()->isSelected() ? lex->currentItem()->text() : QString(),
                  c.chosen);
    }
    // Auto Generate needs no device: the filter goes with the list.
    Click("Autogen");
    EXPECT_FALSE(filter->isVisible());
    Click("Autogen");
    EXPECT_TRUE(filter->isVisible());
    // A device chosen from the narrowed list is the one read.
    QTest::keyClicks(filter, "acme");
    ClickRow("Lex", 0);
    EXPECT_EQ(state.F.Lex.Text(), "ACME");
}

// The lists are rebuilt when the model says they changed, not at every
// refresh: entries that change to as many others are shown anew, a list
// filled again with the same entries keeps its rows.
TEST_F(MainWindowView, AListIsShownAnewWhenItsEntriesChange) {
    dir.Write("Device Library/Sony VCR.dvc", "");
    ListDeviceFiles(state);
    host.RefreshViews();
    auto* lex = Find<QListWidget>("Lex");
    auto* filter = Find<QLineEdit>("txtFilter");
    QTest::keyClicks(filter, "sony t");
    EXPECT_EQ(Rows(lex), QStringList{"SONY TV"});
    QTest::keyClick(filter, Qt::Key_Backspace);
    QTest::keyClicks(filter, "c");
    EXPECT_EQ(Rows(lex), QStringList{"SONY VCR"});

    // The model's entry written in place, as a reader of the list might.
    state.F.Lex.List[0] = "SONY VCR 2";
    state.F.Lex.Changed();
    host.RefreshViews();
    EXPECT_EQ(Rows(lex), QStringList{"SONY VCR 2"});

    filter->selectAll();
    QTest::keyClick(filter, Qt::Key_Backspace);
    ASSERT_EQ(lex->count(), 3);
    QListWidgetItem* const first = lex->item(0);
    ListDeviceFiles(state);
    host.RefreshViews();
    EXPECT_EQ(lex->item(0), first);
}

// Nine thousand devices, as an import of a Flipper database gives: the list
// narrows at every key. The times are printed, not judged.
TEST(DeviceFilter, ALibraryOfNineThousandDevices) {
    test::TempDir dir;
    dir.Write("Device Library/nec.irp", "PROTOCOL=nec1\r\nFORM=D:8\r\n");
    // Numbers divisible by 3 become LG and the others Samsung: 3000 against 6000 files. The files
    // are empty, since the names alone are filtered.
    for (int i = 0; i < 9000; ++i) {
        const std::string name =
            "Device Library/" + std::string(i % 3 ? "Samsung" : "LG") + " Remote " + std::to_string(i) + ".dvc";
        std::ofstream(dir.Path(name)) << "";
    }
    ProgramState state;
    test::ScriptedQtHost host;
    state.ProgramFolder = dir.MakeFolder("bin");
    FView view(state, host);
    ASSERT_TRUE(StartProgram(state, host));
    host.RefreshViews();
    auto* lex = view.findChild<QListWidget*>("Lex");
    auto* filter = view.findChild<QLineEdit*>("txtFilter");
    ASSERT_EQ(lex->count(), 9000);
    QElapsedTimer timer;
    timer.start();
    QTest::keyClicks(filter, "lg remote 12");
    // Work that the keys left in the event queue is done here, so that it falls within the time
    // measured.
    QApplication::processEvents();
    const qint64 typed = timer.elapsed();
    // LG are the multiples of 3: 12, 120 ... 129, 1200 ... 1299 and 12xx.
    int expected = 0;
    // The count is worked out from the same rule as the filter, 12 anywhere in the number, so it
    // also takes in names such as 312 and 8121.
    for (int i = 0; i < 9000; i += 3) expected += std::to_string(i).find("12") != std::string::npos;
    EXPECT_EQ(lex->count(), expected);
    timer.restart();
    filter->selectAll();
    QTest::keyClick(filter, Qt::Key_Backspace);
    QApplication::processEvents();
    EXPECT_EQ(lex->count(), 9000);
    std::cout << "[ filter   ] 12 keys over 9000 devices: " << typed << " ms; cleared: " << timer.elapsed() << " ms\n";
}

}  // namespace
}  // namespace corvale

namespace corvale {
namespace {

// A device whose protocol and key lines have faults: the window tells them
// in one box, each with its file and line; the command line one by one.
struct FaultyLoad : MainWindowView {
    void Write() {
        dir.Write("Device Library/faulty.irp",
                  "PROTOCOL=faulty\r\nFREQUENCY=38000\r\nMODULATION=XYZ\r\nBOGUS LINE\r\nFORM=D:8\r\n");
        dir.Write("Device Library/faulty.dvc",
                  "MANUFACTURER=Acme\r\nFORMAT=faulty\r\nDEVICE=tv\r\n[KEYCODES]\r\nPOWER=1\r\nMUTE=(\r\n");
        ListDeviceFiles(state);
        host.RefreshViews();
    }
};

TEST_F(FaultyLoad, TheMessagesOfOneLoadComeInOneBox) {
    Write();
    // The same load through a host that does not gather: each message alone.
    test::ScriptedHost headless;
    ProgramState other;
    // The second state needs nothing but the library's path: it has no window and the program is
    // not started for it.
    other.DeviceLibraryPath = state.DeviceLibraryPath;
    LoadDeviceFile(other, headless, "FAULTY");
    // The texts at 0 and 1 are read next, so fewer messages must end the test here.
    ASSERT_GE(headless.messages.size(), 2u);
    EXPECT_EQ(headless.messages[0], "Modulation Paramaeter XYZ is Not recognized, PWM assumed");
    EXPECT_EQ(headless.messages[1], "Bad Command in Protocol File BOGUS LINE");

    ClickRow("Lex", "FAULTY");
    ASSERT_EQ(host.messages.size(), 1u);
    // The count and the wording come from the run without a window, so the box is held to contain
    // the same messages; what it adds is the heading and the places.
    std::string expected = std::to_string(headless.messages.size()) + " messages while reading faulty.dvc:\n";
    expected += "\nfaulty.irp, line 3: " + headless.messages[0];
    expected += "\nfaulty.irp, line 4: " + headless.messages[1];
    EXPECT_EQ(host.messages[0].substr(0, expected.size()), expected) << host.messages[0];
    // Messages after the first two are looked for without a place, so this test does not fix how
    // those are introduced.
    for (size_t i = 2; i < headless.messages.size(); ++i)
        EXPECT_NE(host.messages[0].find(headless.messages[i]), std::string::npos) << headless.messages[i];
    // The device is read all the same.
    EXPECT_EQ(Text("MFG"), "ACME");
}

TEST(MessageBatch, OneMessageAsItIsAndQuestionsAtOnce) {
    test::ScriptedQtHost window;
    {
        // The block sets the life of the batch: messages still held are told when it is destroyed
        // at the closing brace, so the last check has to stand after it.
        MessageBatch batch(window);
        batch.MessagePlace("a.irp", 2);
        // Nothing may reach the window yet, since whether the message stands alone or under a
        // heading is not known until more come or the batch ends.
        batch.MsgBox("first", MsgButtons::OK);
        EXPECT_TRUE(window.messages.empty());
        window.answers.push_back(MsgAnswer::Yes);
        // What was told comes before the question, which waits for its answer.
        EXPECT_EQ(batch.MsgBox("Go on?", MsgButtons::YesNo), MsgAnswer::Yes);
        // A message told alone comes as it was given, without heading or place, although a place
        // had been set for it.
        EXPECT_EQ(window.messages, (std::vector<std::string>{"first", "Go on?"}));
        batch.MessagePlace("a.irp", 0);
        batch.MsgBox("No form", MsgButtons::OK);
        batch.MessagePlace("b.dvc", 7);
        // The text already names its file and line, so no place is put in front of it; otherwise
        // both would be read twice.
        batch.MsgBox("Bad in line 7 of b.dvc: X=1", MsgButtons::OK);
    }
    ASSERT_EQ(window.messages.size(), 3u);
    // The heading names a.irp, the first file placed in the batch, although the last message
    // belongs to b.dvc. The count is 2 because the message and the question told earlier are no
    // longer held.
    EXPECT_EQ(window.messages[2], "2 messages while reading a.irp:\n\na.irp: No form\nBad in line 7 of b.dvc: X=1");
}

}  // namespace
}  // namespace corvale

namespace corvale {
namespace {

TEST_F(MainWindowView, FollowsTheDesktopsConventions) {
    // The menus, and About with the version and the libraries.
    auto* bar = Find<QMenuBar>("menuBar");
    ASSERT_NE(bar, nullptr);
    for (const char* name : {"actionNewDatabase", "actionOpenDatabase", "actionQuit", "actionAbout"})
        EXPECT_NE(Find<QAction>(name), nullptr) << name;
    Find<QAction>("actionAbout")->trigger();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].rfind(VersionCaption(), 0), 0u);
    EXPECT_NE(host.messages[0].find(std::string("Qt ") + qVersion()), std::string::npos);
    EXPECT_NE(host.messages[0].find("and SQLCipher "), std::string::npos) << host.messages[0];

    // Mnemonics and tooltips on the buttons; captions otherwise as they were.
    EXPECT_EQ(Find<QAbstractButton>("xqtcmd")->text(), "&Process");
    EXPECT_EQ(Find<QAbstractButton>("xqtcmd")->accessibleName(), "Process");
    for (QAbstractButton* button : view->findChildren<QPushButton*>())
        EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();

    // Output-only fields are read-only and out of the Tab chain.
    EXPECT_TRUE(Find<QPlainTextEdit>("status")->isReadOnly());
    EXPECT_FALSE(Find<QPlainTextEdit>("status")->focusPolicy() & Qt::TabFocus);
    for (const char* name : {"dbname", "ADIFileName", "AdiFileKey"}) {
        auto* edit = Find<QLineEdit>(name);
        EXPECT_TRUE(edit->isReadOnly()) << name;
        EXPECT_FALSE(edit->focusPolicy() & Qt::TabFocus) << name;
    }
    // A long message shows whole: a path wraps where it must, and the
    // status line does not widen its column.
    const int columnWidth = Find<QWidget>("Frame5")->width();
    state.F.status.Text = "8 keys written to /" + std::string(120, 'a') + "/Slinke Library/A long description.cde";
    host.RefreshViews();
    QApplication::processEvents();
    auto* status = Find<QPlainTextEdit>("status");
    EXPECT_EQ(status->toPlainText().toStdString(), state.F.status.Text);
    EXPECT_EQ(Find<QWidget>("Frame5")->width(), columnWidth);
    // A plain text layout measures its height in lines.
    EXPECT_GT(status->document()->documentLayout()->documentSize().height(), 1);
    EXPECT_FALSE(status->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(Find<QLineEdit>("MFG")->isReadOnly());
    // The Auto Generate fields hold their longest values in view.
    Click("Autogen");
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    for (auto [name, longest] :
         {std::pair{"DC", "-2147483648"}, std::pair{"FFC", "-32768"}, std::pair{"LFC", "-32768"}}) {
        auto* edit = Find<QLineEdit>(name);
        EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(longest)) << name;
    }

    EXPECT_FALSE(view->windowIcon().isNull());
}

// The Alt letters of one window, of the menu bar's menus and of the
// buttons and labels in `widgets`.
std::vector<std::pair<QKeySequence, QString>> Mnemonics(const QList<QWidget*>& widgets, QMenuBar* bar) {
    std::vector<std::pair<QKeySequence, QString>> out;
    auto add = [&](const QString& text) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (!key.isEmpty()) out.emplace_back(key, text);
    };
    if (bar)
        for (QAction* menu : bar->actions()) add(menu->text());
    for (QWidget* widget : widgets) {
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) add(button->text());
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy()) add(label->text());
    }
    return out;
}

void ExpectUnique(const std::vector<std::pair<QKeySequence, QString>>& mnemonics, const std::string& where) {
    for (size_t i = 0; i < mnemonics.size(); ++i)
        for (size_t j = i + 1; j < mnemonics.size(); ++j)
            EXPECT_NE(mnemonics[i].first.toString(), mnemonics[j].first.toString())
                << where << ": " << mnemonics[i].second.toStdString() << " and " << mnemonics[j].second.toStdString();
}

// Whatever output is chosen, no two controls of a window answer one Alt
// letter: the frames of the outputs share the window with the rest of it.
TEST_F(MainWindowView, NoTwoControlsOfAWindowShareAnAltLetter) {
    const char* frames[] = {"DBI", "Slnk", "ADI", "Exp"};
    QList<QWidget*> shared;
    for (QWidget* widget : view->findChildren<QWidget*>()) {
        bool inFrame = false;
        for (const char* frame : frames) inFrame = inFrame || Find<QWidget>(frame)->isAncestorOf(widget);
        if (!inFrame) shared << widget;
    }
    for (const char* frame : frames) {
        const QList<QWidget*> widgets = shared + Find<QWidget>(frame)->findChildren<QWidget*>();
        const auto mnemonics = Mnemonics(widgets, Find<QMenuBar>("menuBar"));
        EXPECT_GE(mnemonics.size(), 6u) << frame;
        ExpectUnique(mnemonics, frame);
    }
    for (QMenu* menu : view->findChildren<QMenu*>()) {
        std::vector<std::pair<QKeySequence, QString>> items;
        for (QAction* action : menu->actions())
            if (!QKeySequence::mnemonic(action->text()).isEmpty())
                items.emplace_back(QKeySequence::mnemonic(action->text()), action->text());
        ExpectUnique(items, menu->objectName().toStdString());
    }
    DBGView details(state, host);
    ExpectUnique(Mnemonics(details.findChildren<QWidget*>(), nullptr), "DBG");
}

TEST_F(MainWindowView, TheKeyboardReachesTheDatabaseTheHelpAndTheDeviceList) {
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    const std::string file = dir.Path("keys.mdb");
    host.files.push_back(file);
    QTest::keySequence(view.get(), QKeySequence::New);
    ASSERT_TRUE(state.DatabaseOpen);
    EXPECT_EQ(state.DatabasePath, file);
    Click("LoadDB");  // closes it
    ASSERT_FALSE(state.DatabaseOpen);
    host.files.push_back(file);
    QTest::keySequence(view.get(), QKeySequence::Open);
    EXPECT_TRUE(state.DatabaseOpen);
    EXPECT_EQ(state.DatabasePath, file);
    QTest::keyClick(view.get(), Qt::Key_F1);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].rfind(VersionCaption(), 0), 0u) << host.messages[0];

    // Tab from the filter into the device list loads its first device, and
    // that row shows as chosen.
    auto* filter = Find<QLineEdit>("txtFilter");
    auto* lex = Find<QListWidget>("Lex");
    filter->setFocus();
    QTest::keyClick(filter, Qt::Key_Tab);
    ASSERT_TRUE(lex->hasFocus());
    ASSERT_EQ(state.F.Lex.ListIndex, 0);
    EXPECT_EQ(state.F.Lex.Text(), lex->item(0)->text().toStdString());
    ASSERT_EQ(lex->selectedItems().size(), 1);
    EXPECT_EQ(lex->selectedItems().front(), lex->item(0));
    // The arrows go on from there.
    QTest::keyClick(lex, Qt::Key_Down);
    EXPECT_EQ(state.F.Lex.ListIndex, 1);
    EXPECT_EQ(lex->selectedItems().front(), lex->item(1));
}

// An empty table of stored codes has nothing to scroll to: no scroll bar,
// whatever the width of the window and its column titles.
TEST_F(MainWindowView, TheEmptyCodesTableHasNoScrollBar) {
    auto* table = Find<QTableWidget>("DBCodes");
    for (int width : {500, 800, 1200}) {
        SCOPED_TRACE(width);
        view->resize(width, view->height());
        QApplication::processEvents();
        ASSERT_EQ(table->rowCount(), 0);
        EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(table->verticalScrollBar()->isVisible());
    }
    // Rows wider than the table scroll across again.
    state.F.DBCodes.Rows = {{std::string(400, 'x')}};
    host.RefreshViews();
    QApplication::processEvents();
    EXPECT_TRUE(table->horizontalScrollBar()->isVisible());
}

TEST_F(MainWindowView, RemembersItsPlaceTheRecentDatabasesAndTheFoldersUsed) {
    // With none yet, the submenu is not offered.
    EXPECT_FALSE(Find<QMenu>("menuRecent")->menuAction()->isEnabled());
    const std::string first = dir.Path("bin/Generated Corvales/one.mdb");
    const std::string second = dir.MakeFolder("mine") + "/two.mdb";
    for (const std::string& file : {first, second}) {
        host.files.push_back(file);
        Click("NewDB");
        ASSERT_TRUE(state.DatabaseOpen);
        Click("LoadDB");
    }
    EXPECT_EQ(state.RecentDatabases, (std::vector<std::string>{second, first}));
    // The recent list opens a database at once.
    auto* recent = Find<QMenu>("menuRecent");
    EXPECT_TRUE(recent->menuAction()->isEnabled());
    ASSERT_EQ(recent->actions().size(), 2);
    recent->actions()[1]->trigger();
    EXPECT_TRUE(state.DatabaseOpen);
    EXPECT_EQ(state.DatabasePath, first);
    EXPECT_EQ(state.RecentDatabases.front(), first);
    view->move(40, 50);
    view->resize(720, 500);
    const QRect place = view->geometry();
    view->close();
    EXPECT_FALSE(view->isVisible());

    ProgramState again;
    again.ProgramFolder = state.ProgramFolder;
    test::ScriptedQtHost otherHost;
    FView other(again, otherHost);
    ASSERT_TRUE(StartProgram(again, otherHost));
    otherHost.RefreshViews();
    EXPECT_EQ(again.RecentDatabases, (std::vector<std::string>{first, second}));
    EXPECT_EQ(again.DatabaseFolderUsed, dir.Path("bin/Generated Corvales"));
    EXPECT_EQ(other.size(), place.size());
    // A database gone since is told and left out of the list.
    std::filesystem::remove(second);
    other.findChild<QMenu*>("menuRecent")->actions()[1]->trigger();
    EXPECT_EQ(otherHost.messages, std::vector<std::string>{"The data base " + second + " is no longer there"});
    EXPECT_EQ(again.RecentDatabases, std::vector<std::string>{first});
    EXPECT_FALSE(again.DatabaseOpen);

    // A place kept from a larger screen is brought onto this one.
    other.setGeometry(-300, -200, 3000, 2000);
    other.close();
    ProgramState third;
    third.ProgramFolder = state.ProgramFolder;
    test::ScriptedQtHost thirdHost;
    FView small(third, thirdHost);
    ASSERT_TRUE(StartProgram(third, thirdHost));
    thirdHost.RefreshViews();
    EXPECT_TRUE(small.screen()->availableGeometry().contains(small.frameGeometry()));
}

}  // namespace
}  // namespace corvale

namespace corvale {
namespace {

TEST(MainWindowPlace, FitsTheFreeAreaAndGrowsOnLargeScreens) {
    // wanted and place are without the window's frame, while the corner of place is that of the
    // frame. In the first case half of 1366 is 683, wider than 593, and the rest is halved: x =
    // (1366 - 683) / 2 = 341 and y = (768 - 708) / 2 = 30. In the second, 384 less the frame's 24
    // leaves 360, and x = (683 - 593 - 4) / 2 = 43. In the third, 864 is four fifths of 1080.
    const struct {
        QSize wanted, frame;
        QRect available, place;
    } cases[] = {
        // A small screen bounds the window, frame included.
        {{593, 708}, {0, 0}, {0, 0, 1366, 768}, {341, 30, 683, 708}},
        {{593, 708}, {4, 24}, {0, 0, 683, 384}, {43, 0, 593, 360}},
        // A large screen gets half its width and most of its height.
        {{593, 708}, {0, 0}, {0, 0, 1920, 1080}, {480, 108, 960, 864}},
        // The free area may lie off the screen's corner (a panel above it).
        {{593, 708}, {0, 0}, {100, 40, 1000, 700}, {303, 40, 593, 700}},
        // A wish larger than the screen is cut to it.
        {{3000, 2000}, {2, 2}, {0, 0, 800, 600}, {0, 0, 798, 598}},
    };
    for (const auto& c : cases) {
        const QRect place = FitWindow(c.wanted, c.frame, c.available);
        EXPECT_EQ(place, c.place) << c.available.width() << "x" << c.available.height();
        // Besides the exact place, the rule itself is checked: with the frame added, the window
        // lies within the free area, wherever that area starts.
        EXPECT_TRUE(c.available.contains(QRect(place.topLeft(), place.size() + c.frame)));
    }
}

// The window on whatever screen the platform gives this process; run by the
// test below on chosen screens and scales. With CORVALE_WINDOW_REPORT set,
// the screen's free area and the window's size are written there.
TEST_F(MainWindowView, FitsItsScreenAndStaysPutWhenTheTargetChanges) {
    QApplication::processEvents();
    const QRect available = view->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(view->frameGeometry()))
        << view->frameGeometry().width() << "x" << view->frameGeometry().height();
    auto* body = Find<QScrollArea>("Body");
    ASSERT_NE(body, nullptr);

    auto places = [this] {
        std::vector<QRect> out{view->geometry()};
        for (const char* name : {"Frame1", "Input", "Frame5", "DVC", "DBI", "Slnk", "ADI", "Exp"})
            out.push_back(Find<QWidget>(name)->geometry());
        return out;
    };
    const std::vector<QRect> first = places();
    for (int row : {1, 3, 4, 2, 0}) {
        SCOPED_TRACE(row);
        ClickRow("Output", row);
        QApplication::processEvents();
        EXPECT_EQ(places(), first);
    }
    // Room for a title bar above the window, whether the platform frames it yet or not.
    EXPECT_TRUE(available.contains(QRect(view->frameGeometry().topLeft(), view->size() + WindowFrame(*view))));
    // Whether Stop and the Pronto frame's Done are in view without scrolling,
    // and whether Auto Generate scrolls across and keeps Stop in view.
    auto inView = [&](const char* name) {
        auto* widget = Find<QWidget>(name);
        return body->viewport()->rect().contains(QRect(widget->mapTo(body->viewport(), QPoint()), widget->size()));
    };
    const bool across = body->horizontalScrollBar()->maximum() > 0, down = body->verticalScrollBar()->maximum() > 0;
    const bool stopShown = inView("cmdStop"), doneShown = inView("quit");
    Find<QAbstractButton>("Autogen")->click();
    QApplication::processEvents();
    ASSERT_TRUE(Find<QWidget>("Frame2")->isVisible());
    const bool autogenAcross = body->horizontalScrollBar()->maximum() > 0, autogenStop = inView("cmdStop");
    if (const char* report = std::getenv("CORVALE_WINDOW_REPORT")) {
        std::ofstream out(report);
        out << available.width() << " " << available.height() << " " << view->width() << " " << view->height() << " "
            << across << " " << down << " " << stopShown << " " << doneShown << " " << autogenAcross << " "
            << autogenStop << "\n";
    }
}

TEST(MainWindowScreens, FitTheCommonScreensAtScaleOneAndTwo) {
    test::TempDir dir;
    struct Report {
        int freeWidth = 0, freeHeight = 0, width = 0, height = 0, across = -1, down = -1, stop = -1, done = -1,
            autogenAcross = -1, autogenStop = -1;
    };
    auto run = [&](int width, int height, int scale) {
        const std::string config =
            dir.Write("screen.json",
                      "{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": " + std::to_string(width) +
                          ", \"height\": " + std::to_string(height) + ", \"logicalDpi\": 96}]}");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", QString::fromStdString("offscreen:configfile=" + config));
        env.insert("QT_SCALE_FACTOR", QString::number(scale));
        env.insert("CORVALE_WINDOW_REPORT", QString::fromStdString(dir.Path("report")));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=MainWindowView.FitsItsScreenAndStaysPutWhenTheTargetChanges"});
        EXPECT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        Report report;
        std::ifstream in(dir.Path("report"));
        in >> report.freeWidth >> report.freeHeight >> report.width >> report.height >> report.across >> report.down >>
            report.stop >> report.done >> report.autogenAcross >> report.autogenStop;
        std::filesystem::remove(dir.Path("report"));
        // The child saw the screen it was given.
        EXPECT_EQ(report.freeWidth, width / scale);
        EXPECT_EQ(report.freeHeight, height / scale);
        return report;
    };
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const Report small = run(1366, 768, scale);
        const Report large = run(1920, 1080, scale);
        EXPECT_GT(large.width, small.width);
        EXPECT_GT(large.height, small.height);
        // The columns fit but on the smallest, 683 x 384 points, where they
        // scroll; Stop and Done are in view without scrolling, Auto Generate
        // included, on the others.
        EXPECT_EQ(small.across, scale == 2);
        EXPECT_EQ(small.down, scale == 2);
        for (const Report& fits : scale == 1 ? std::vector<Report>{small, large} : std::vector<Report>{large}) {
            EXPECT_EQ(fits.across, 0);
            EXPECT_EQ(fits.down, 0);
            EXPECT_EQ(fits.stop, 1);
            EXPECT_EQ(fits.done, 1);
            EXPECT_EQ(fits.autogenAcross, 0);
            EXPECT_EQ(fits.autogenStop, 1);
        }
    }
}

TEST(FileDialogs, GiveTheNameAsTheFileSystemSpellsIt) {
    test::TempDir dir;
    // The name holds a letter outside ASCII, written as its two UTF-8 bytes. A hex escape runs on
    // as long as hex digits follow, and s is none; a letter from a to f there would be taken into
    // the byte.
    const std::string existing = dir.Write("Cod\xC3\xA9s.mdb", "");
    // The real host, not the scripted one: the path has to pass through Qt's own strings and back,
    // which is where the spelling could change.
    QtHost host;
    for (bool save : {false, true}) {
        SCOPED_TRACE(save);
        // A new name to save to: an existing one would be asked about.
        const std::string file = save ? dir.Path("Nouv\xC3\xA9.mdb") : existing;
        // The dialog is answered once it shows, again until it takes the
        // answer: it may still be reading the folder at first.
        QTimer answer;
        // The dialog call below does not return until it is answered, so the answer comes from a
        // timer that runs in the dialog's own event loop. The captured names are locals of this
        // pass, and the timer ends with the same pass.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // Other top-level widgets may exist besides the dialog, and the dialog itself may
                // not be visible yet; both are skipped until a later tick finds it.
                auto* dialog = qobject_cast<QFileDialog*>(w);
                if (!dialog || !dialog->isVisible()) continue;
                // Typed into the name field, as a user does.
                if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(FromPath(file));
                // Called by name because accept is a protected member of QFileDialog. If the
                // dialog does not take the answer it stays open, and the next tick tries again.
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        answer.start(10);
        const FileDialogRequest request{"Data Base Files (*.mdb)|*.mdb", dir.Path()};
        // The result must match byte for byte the UTF-8 path that was typed, for opening and for
        // saving.
        EXPECT_EQ(save ? host.SaveFileDialog(request) : host.OpenFileDialog(request), file);
    }
}

}  // namespace
}  // namespace corvale
