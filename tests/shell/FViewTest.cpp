#include "shell/FView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QTest>

#include "tests/support/TempDir.h"

namespace corvale {
namespace {

// The real window over a small library, started as the program starts it.
struct MainWindowView : ::testing::Test {
    test::TempDir dir;
    ProgramState state;
    QtHost host;
    std::unique_ptr<FView> view;

    void SetUp() override {
        dir.Write("Device Library/sony tv.dvc", "MANUFACTURER=Sony\r\n");
        dir.Write("Device Library/Acme.dvc", "");
        dir.Write("Device Library/nec.irp", "PROTOCOL=nec1\r\n");
        state.ProgramFolder = dir.MakeFolder("bin");
        view = std::make_unique<FView>(state, host);
        ASSERT_TRUE(StartProgram(state, host));
        host.RefreshViews();
    }

    template <class W>
    W* Find(const char* name) {
        return view->findChild<W*>(name);
    }
};

TEST_F(MainWindowView, ShowsTheStartingState) {
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->windowTitle(), ToQt(VersionCaption()));
    auto* output = Find<QListWidget>("Output");
    ASSERT_NE(output, nullptr);
    ASSERT_EQ(output->count(), 4);
    EXPECT_EQ(output->item(0)->text(), "Philips Pronto");
    EXPECT_EQ(output->item(3)->text(), "ADI Leopard");
    EXPECT_EQ(output->currentRow(), 0);
    EXPECT_TRUE(Find<QGroupBox>("DBI")->isVisible());
    EXPECT_FALSE(Find<QGroupBox>("Slnk")->isVisible());
    EXPECT_FALSE(Find<QGroupBox>("ADI")->isVisible());
    EXPECT_FALSE(Find<QGroupBox>("Frame2")->isVisible());
    EXPECT_EQ(Find<QGroupBox>("ADI")->title(), "ADI Leopard && Ocelot");
    auto* lex = Find<QListWidget>("Lex");
    ASSERT_EQ(lex->count(), 2);
    EXPECT_EQ(lex->item(0)->text(), "ACME");
    EXPECT_EQ(lex->item(1)->text(), "SONY TV");
    EXPECT_TRUE(lex->selectedItems().isEmpty());
    auto* format = Find<QComboBox>("format");
    ASSERT_EQ(format->count(), 1);
    EXPECT_EQ(format->itemText(0), "NEC1");
    EXPECT_FALSE(Find<QAbstractButton>("Autogen")->isChecked());
    EXPECT_FALSE(Find<QAbstractButton>("Check1")->isChecked());
    EXPECT_EQ(Find<QAbstractButton>("DBdvcDel")->text(), "Delete  DB Model ");
    EXPECT_FALSE(Find<QAbstractButton>("DBdvcDel")->isEnabled());
    // 8900 twips at the screen's resolution.
    EXPECT_EQ(view->width(), static_cast<int>(8900 / TwipsPerPixel()));
}

TEST_F(MainWindowView, EveryControlIsNamedAndSpokenFor) {
    const char* controls[] = {
        "Frame1", "Output", "Input", "Autogen", "Check1", "Label5", "Lex", "Frame4", "format", "Frame5",
        "status", "DVC", "MFG", "Model", "Device", "txtcertify", "Frame2", "RPT", "Ot", "DC", "FFC", "LFC",
        "DBI", "LoadDB", "NewDB", "xqtcmd", "DBmfgDEL", "DBtypDEL", "DBdvcDel", "dbnlbl", "dbname",
        "DvcMfglist", "DvcTypeList", "DvcModelList", "quit", "Slnk", "txtcarrier", "TxtZero", "TxtOne",
        "TxtStart", "TxtRpt", "txtStop", "slinkkeyname", "SlinkEntryCount", "txtdescr", "Opttxonly",
        "OptTxRx", "cmdSlinkXqt", "CmdSlinkDone", "ADI", "cmdADIxqt", "cmdadiall", "cmdADInxtKey",
        "AdiNewKey", "ADIdescr", "ADIoptRX", "ADIoptTX", "Frame3", "cmdAdiNew", "cmdADIOpen", "cmdADIsave",
        "CmdADIadd", "cmdadiDelete", "cmdADIrpl", "cmdADIprior", "cmdADINext", "cmdADIdone", "ADIFileName",
        "ADIRecnmb", "adiFsize", "ADIFileDevice", "AdiFileKey",
    };
    for (const char* name : controls) {
        SCOPED_TRACE(name);
        QWidget* widget = Find<QWidget>(name);
        ASSERT_NE(widget, nullptr);
        const bool isLabel = std::string(name) == "Label5" || std::string(name) == "dbnlbl" ||
                             std::string(name) == "adiFsize";
        if (!isLabel) {
            EXPECT_FALSE(widget->accessibleName().isEmpty());
        }
    }
    EXPECT_EQ(Find<QWidget>("Lex")->accessibleName(), "Select Device");
    EXPECT_EQ(Find<QWidget>("MFG")->accessibleName(), "Manufacturer");
    EXPECT_EQ(Find<QWidget>("xqtcmd")->accessibleName(), "Process");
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

}  // namespace
}  // namespace corvale
