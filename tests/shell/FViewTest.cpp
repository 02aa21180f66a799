#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include "shell/FView.h"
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
        dir.Write("Device Library/sony tv.dvc",
                  "MANUFACTURER=Sony\r\nMODEL=rm 1\r\nDEVICE=tv\r\nCERTIFIED=A;B\r\nFORMAT=NEC1\r\n"
                  "[KEYCODES]\r\nPOWER=1\r\n");
        dir.Write("Device Library/Acme.dvc", "");
        dir.Write("Device Library/nec.irp",
                  "PROTOCOL=nec1\r\nFREQUENCY=38000\r\nTIMEBASE=560\r\nONE=1,3\r\nZERO=1,1\r\n"
                  "FORM=[16 -8],D:8,F:8,[1 ^108000]\r\n");
        dir.Write("Device Library/other.irp", "PROTOCOL=other\r\nFORM=D:8\r\n");
        state.ProgramFolder = dir.MakeFolder("bin");
        view = std::make_unique<FView>(state, host);
        ASSERT_TRUE(StartProgram(state, host));
        host.RefreshViews();
    }

    template <class W>
    W* Find(const char* name) {
        return view->findChild<W*>(name);
    }
    QString Text(const char* name) {
        if (auto* line = Find<QLineEdit>(name)) return line->text();
        return Find<QPlainTextEdit>(name)->toPlainText();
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
    ASSERT_EQ(format->count(), 2);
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
        "Frame1",
        "Output",
        "Input",
        "Autogen",
        "Check1",
        "Label5",
        "Lex",
        "Frame4",
        "format",
        "Frame5",
        "status",
        "DVC",
        "MFG",
        "Model",
        "Device",
        "txtcertify",
        "Frame2",
        "RPT",
        "Ot",
        "DC",
        "FFC",
        "LFC",
        "DBI",
        "LoadDB",
        "NewDB",
        "xqtcmd",
        "DBmfgDEL",
        "DBtypDEL",
        "DBdvcDel",
        "dbnlbl",
        "dbname",
        "DvcMfglist",
        "DvcTypeList",
        "DvcModelList",
        "quit",
        "Slnk",
        "txtcarrier",
        "TxtZero",
        "TxtOne",
        "TxtStart",
        "TxtRpt",
        "txtStop",
        "slinkkeyname",
        "SlinkEntryCount",
        "txtdescr",
        "Opttxonly",
        "OptTxRx",
        "cmdSlinkXqt",
        "CmdSlinkDone",
        "ADI",
        "cmdADIxqt",
        "cmdadiall",
        "cmdADInxtKey",
        "AdiNewKey",
        "ADIdescr",
        "ADIoptRX",
        "ADIoptTX",
        "Frame3",
        "cmdAdiNew",
        "cmdADIOpen",
        "cmdADIsave",
        "CmdADIadd",
        "cmdadiDelete",
        "cmdADIrpl",
        "cmdADIprior",
        "cmdADINext",
        "cmdADIdone",
        "ADIFileName",
        "ADIRecnmb",
        "adiFsize",
        "ADIFileDevice",
        "AdiFileKey",
    };
    for (const char* name : controls) {
        SCOPED_TRACE(name);
        QWidget* widget = Find<QWidget>(name);
        ASSERT_NE(widget, nullptr);
        const bool isLabel =
            std::string(name) == "Label5" || std::string(name) == "dbnlbl" || std::string(name) == "adiFsize";
        if (!isLabel) {
            EXPECT_FALSE(widget->accessibleName().isEmpty());
        }
    }
    EXPECT_EQ(Find<QWidget>("Lex")->accessibleName(), "Select Device");
    EXPECT_EQ(Find<QWidget>("MFG")->accessibleName(), "Manufacturer");
    EXPECT_EQ(Find<QWidget>("xqtcmd")->accessibleName(), "Process");
}

TEST_F(MainWindowView, ChoosingADeviceFillsTheWindow) {
    ClickRow("Lex", 1);
    EXPECT_EQ(Text("MFG"), "SONY");
    EXPECT_EQ(Text("Model"), "RM 1");
    EXPECT_EQ(Text("Device"), "TV");
    EXPECT_EQ(Text("txtcertify"), "A\nB");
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
    EXPECT_TRUE(Find<QGroupBox>("Frame4")->isVisible());
    QTest::mouseClick(Find<QAbstractButton>("Autogen"), Qt::LeftButton);
    EXPECT_FALSE(Find<QGroupBox>("Frame2")->isVisible());
    EXPECT_TRUE(Find<QWidget>("Lex")->isVisible());
}

TEST_F(MainWindowView, EachOutputShowsItsFrame) {
    const struct {
        int row;
        const char* frame;
        bool OutputTargetFlags::*flag;
    } cases[] = {
        {1, "Slnk", &OutputTargetFlags::NirvisTxOnly},
        {2, "Slnk", &OutputTargetFlags::NirvisTxRx},
        {3, "ADI", &OutputTargetFlags::AdiLeopard},
        {0, "DBI", &OutputTargetFlags::PhilipsPronto},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ClickRow("Output", c.row);
        for (const char* frame : {"DBI", "Slnk", "ADI"})
            EXPECT_EQ(Find<QGroupBox>(frame)->isVisible(), std::string(frame) == c.frame) << frame;
        const OutputTargetFlags& t = state.OutputTarget;
        EXPECT_EQ(t.PhilipsPronto + t.NirvisTxOnly + t.NirvisTxRx + t.AdiLeopard, 1);
        EXPECT_TRUE(t.*c.flag);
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

}  // namespace
}  // namespace corvale
