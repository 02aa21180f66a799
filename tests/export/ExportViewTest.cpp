// The export frame worked through its real widgets.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <tuple>

#include "defs/Subroutines.h"
#include "details/DBGView.h"
#include "shell/FView.h"
#include "shell/Library.h"
#include "shell/runs/ExportRun.h"
#include "tests/support/Golden.h"
#include "tests/support/Render.h"
#include "tests/support/ScriptedQtHost.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

// One ProgramState and one scripted host sit behind both the main view and the details view, so a
// test can act by a click or by setting the state, and check the outcome in either. The views are
// declared last and so are destroyed before the state and host they were built on.
struct ExportView : ::testing::Test {
    test::TempDir dir;
    ProgramState state;
    test::ScriptedQtHost host;
    std::unique_ptr<FView> main;
    std::unique_ptr<DBGView> details;

    void SetUp() override {
        state.ProgramFolder = dir.MakeFolder("program");
        state.DeviceLibraryPath = test::BundledLibrary();
        main = std::make_unique<FView>(state, host);
        details = std::make_unique<DBGView>(state, host);
        // A fatal failure here keeps the test body from running on a program that did not start.
        ASSERT_TRUE(StartProgram(state, host));
        host.RefreshViews();
    }
    template <class W>
    W* Find(const char* name) {
        auto* widget = main->findChild<W*>(name);
        // EXPECT, since ASSERT needs a function returning void; the name tells which lookup
        // failed.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void Click(const char* name) { QTest::mouseClick(Find<QAbstractButton>(name), Qt::LeftButton); }
    void ChooseRow(const char* list, int row) {
        auto* widget = Find<QListWidget>(list);
        // The click point is in viewport coordinates, so a row scrolled out of view would be
        // missed.
        widget->scrollToItem(widget->item(row));
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, widget->visualItemRect(widget->item(row)).center());
    }
    // The device must be in the list with its row in view: front() needs a match, and nothing
    // scrolls here.
    void ChooseDevice(const QString& name) {
        auto* lex = Find<QListWidget>("Lex");
        auto item = lex->findItems(name, Qt::MatchExactly).front();
        QTest::mouseClick(lex->viewport(), Qt::LeftButton, {}, lex->visualItemRect(item).center());
    }
};

TEST_F(ExportView, TheEntryShowsItsFrameAndProcessWritesTheChosenFile) {
    ChooseRow("Output", 4);
    EXPECT_TRUE(Find<QWidget>("Exp")->isVisible());
    for (const char* other : {"DBI", "Slnk", "ADI"}) EXPECT_FALSE(Find<QWidget>(other)->isVisible()) << other;
    auto* formats = Find<QListWidget>("ExportFormat");
    ASSERT_EQ(formats->count(), 10);
    EXPECT_EQ(formats->item(0)->text(), "LIRC lircd.conf");
    EXPECT_EQ(formats->currentRow(), 0);

    ChooseDevice("NEC TV");
    const std::string file = dir.Path("nec tv.txt");
    host.files.push_back(file);
    ChooseRow("ExportFormat", 3);
    Click("cmdExportFile");
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_EQ(host.dialogs[0].Filter, "Text Files (*.txt)|*.txt");
    // The name proposed for the device and the format.
    const std::string proposed = host.dialogs[0].InitialName;
    EXPECT_EQ(proposed.substr(proposed.find_last_of('/') + 1), "NEC-DEMO 1.txt");
    EXPECT_EQ(Find<QLineEdit>("ExportFile")->text().toStdString(), file);
    Click("cmdExportXqt");
    // With CORVALE_SCREENSHOT_DIR set, the window is saved there.
    if (const char* folder = std::getenv("CORVALE_SCREENSHOT_DIR"))
        main->grab().save(QString("%1/main-Exp.png").arg(folder));
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    const auto device = test::RenderDevice("NEC TV");
    const std::string written = test::ReadWholeFile(file);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), static_cast<long>(device.size()));
    EXPECT_EQ(written.rfind("POWER: 0000 006D 0022 0002 ", 0), 0u) << written;
    EXPECT_EQ(Find<QPlainTextEdit>("status")->toPlainText().toStdString(), "7 keys written to " + file);
    EXPECT_TRUE(Find<QAbstractButton>("cmdOpenFolder")->isEnabled());
    EXPECT_EQ(state.F.ResultFolder, dir.Path());
    EXPECT_TRUE(Find<QAbstractButton>("cmdExportXqt")->isEnabled());
    EXPECT_FALSE(QApplication::overrideCursor());

    // Another entry gives the other frame back and forgets the export.
    ChooseRow("Output", 1);
    EXPECT_TRUE(Find<QWidget>("Slnk")->isVisible());
    EXPECT_FALSE(Find<QWidget>("Exp")->isVisible());
    EXPECT_EQ(state.Output, OutputKind::SlinkeRaw);
}

TEST_F(ExportView, ProcessWithoutAFileSaysSo) {
    ChooseRow("Output", 4);
    ChooseDevice("NEC TV");
    auto* file = Find<QLineEdit>("ExportFile");
    file->clear();
    QTest::keyClicks(file, " ");
    Click("cmdExportXqt");
    EXPECT_EQ(host.messages, std::vector<std::string>{"No export file has been chosen"});
}

TEST_F(ExportView, WithDetailsEachCodeIsShownWhileTheControlsWait) {
    ChooseRow("Output", 4);
    ChooseDevice("SONY TV");
    const std::string file = dir.Path("sony.ir");
    state.F.ExportFile.Text = file;
    ChooseRow("ExportFormat", 1);
    Click("Check1");
    std::vector<std::string> shown;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* next = details->findChild<QAbstractButton*>("Next");
        if (!details->isVisible() || !next->isEnabled()) return;
        shown.push_back(state.F.status.Text);
        for (const char* name : {"cmdExportXqt", "cmdExportFile", "ExportFormat", "Output", "Lex"})
            EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name;
        EXPECT_TRUE(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        QTest::mouseClick(details->findChild<QAbstractButton*>(shown.size() < 2 ? "Next" : "Finish"), Qt::LeftButton);
    });
    timer.start(5);
    Click("cmdExportXqt");
    EXPECT_EQ(shown, (std::vector<std::string>{"Function=POWER (1,21)", "Function=MUTE (1,20)"}));
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    // Finish shows no further codes; every key is written.
    const std::string written = test::ReadWholeFile(file);
    EXPECT_EQ(written.rfind("Filetype: IR signals file\nVersion: 1\n#\nname: POWER\ntype: parsed\nprotocol: SIRC\n", 0),
              0u)
        << written;
    EXPECT_NE(written.find("name: SLEEP\n"), std::string::npos);
    EXPECT_TRUE(Find<QWidget>("cmdExportXqt")->isEnabled());
    EXPECT_TRUE(Find<QWidget>("Output")->isEnabled());
}

// The details window's Pronto hex copy of each code is its line of the
// export: an RC5 key in its short form, a key of another protocol learned.
TEST_F(ExportView, TheDetailsCopyOfEachCodeIsItsLineOfTheProntoHexExport) {
    ChooseRow("Output", 4);
    ChooseDevice("PHILIPS TV");
    const std::string file = dir.Path("philips.txt");
    state.F.ExportFile.Text = file;
    ChooseRow("ExportFormat", 3);
    Click("Check1");
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* next = details->findChild<QAbstractButton*>("Next");
        if (!details->isVisible() || !next->isEnabled()) return;
        QTest::mouseClick(details->findChild<QAbstractButton*>("cmdCopyProntoHex"), Qt::LeftButton);
        QTest::mouseClick(next, Qt::LeftButton);
    });
    timer.start(5);
    Click("cmdExportXqt");
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    std::string copied;
    for (const std::string& text : host.copied) copied += text;
    EXPECT_EQ(copied, test::ReadWholeFile(file));
    EXPECT_EQ(copied.rfind("POWER: 5000 0073 0000 0001 0000 000C\n", 0), 0u) << copied;
    EXPECT_NE(copied.find("\nTEXT: 0000 0073 "), std::string::npos) << copied;
}

// A long run shows its progress at the screen's rate, its first code at
// once, each time as far as it has come; and its end when it is done.
TEST_F(ExportView, ALongRunShowsHowFarItHasComeAndThenItsEnd) {
    ChooseRow("Output", 4);
    Click("Autogen");
    SelectFormat(state.F.format, "FLIPPER NECEXT");
    host.RefreshViews();
    for (auto [name, text] : {std::pair{"MFG", "Acme"}, std::pair{"Model", "Big"}, std::pair{"Device", "TV"},
                              std::pair{"DC", "4"}, std::pair{"FFC", "1"}, std::pair{"LFC", "3000"}})
        QTest::keyClicks(Find<QLineEdit>(name), text);
    const std::string file = dir.Path("big.conf");
    state.F.ExportFile.Text = file;
    auto* count = Find<QLabel>("RunCount");
    auto* bar = Find<QProgressBar>("RunProgress");
    auto* status = Find<QPlainTextEdit>("status");
    // What the widgets show at each of the run's event pumps.
    std::vector<std::tuple<QString, int, QString>> shown;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (!count->text().isEmpty()) shown.emplace_back(count->text(), bar->value(), status->toPlainText());
    });
    sampler.start(0);
    Click("cmdExportXqt");
    sampler.stop();
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(std::get<0>(shown.front()), "1 of 3000");
    for (const auto& [counted, value, line] : shown) {
        EXPECT_EQ(counted, QString("%1 of 3000").arg(value));
        EXPECT_TRUE(line.endsWith(QString(",%1)").arg(value))) << line.toStdString();
    }
    EXPECT_EQ(status->toPlainText().toStdString(), "3000 keys written to " + file);
    EXPECT_EQ(count->text(), "");
    EXPECT_EQ(bar->value(), 0);
    const std::string written = test::ReadWholeFile(file);
    EXPECT_NE(written.find("    Function:_3000 "), std::string::npos);
}

TEST_F(ExportView, StopLeavesTheOlderFileAsItWas) {
    ChooseRow("Output", 4);
    ChooseDevice("SONY TV");
    const std::string file = dir.Write("sony.conf", "an older file");
    state.F.ExportFile.Text = file;
    host.answers.push_back(MsgAnswer::Yes);  // to replace it
    Click("Check1");
    int shown = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* next = details->findChild<QAbstractButton*>("Next");
        if (!details->isVisible() || !next->isEnabled()) return;
        ++shown;
        ASSERT_TRUE(Find<QWidget>("cmdStop")->isEnabled());
        Click("cmdStop");
        QTest::mouseClick(next, Qt::LeftButton);
    });
    timer.start(5);
    Click("cmdExportXqt");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(test::ReadWholeFile(file), "an older file");
    const auto* run = dynamic_cast<const ExportTarget*>(state.Run.Of(OutputKind::Export).get());
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->Device.Keys.empty()) << "the keys of the stopped run are not kept";
    EXPECT_EQ(Find<QPlainTextEdit>("status")->toPlainText().toStdString(), "Stopped: no export file written");
    EXPECT_TRUE(Find<QWidget>("cmdExportXqt")->isEnabled());
}

// Each device gets a file of its own, named from it and the format in the
// folder of the last export: device B is not written into A's file.
TEST_F(ExportView, TheFileIsProposedForTheDeviceAndTheFormat) {
    ChooseRow("Output", 4);
    ChooseDevice("NEC TV");
    host.files.push_back(dir.Path("nec.conf"));
    Click("cmdExportFile");
    Click("cmdExportXqt");
    ASSERT_TRUE(std::filesystem::exists(dir.Path("nec.conf")));
    auto* file = Find<QLineEdit>("ExportFile");

    ChooseDevice("SONY TV");
    const std::string sony = dir.Path(CleanFileName(state.F.MFG.Text + "-" + state.F.Model.Text));
    EXPECT_EQ(file->text().toStdString(), sony + ".conf");
    ChooseRow("ExportFormat", 1);
    EXPECT_EQ(file->text().toStdString(), sony + ".ir");
    // A name typed for this device stays when the format changes, and goes
    // when another device is chosen.
    file->clear();
    QTest::keyClicks(file, QString::fromStdString(dir.Path("mine.ir")));
    ChooseRow("ExportFormat", 2);
    EXPECT_EQ(file->text().toStdString(), dir.Path("mine.ir"));
    ChooseDevice("NEC TV");
    EXPECT_EQ(file->text().toStdString(), dir.Path("NEC-DEMO 1.txt"));
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
}

// Before an existing file is replaced the window asks; No writes nothing.
TEST_F(ExportView, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
    ChooseRow("Output", 4);
    ChooseDevice("NEC TV");
    const std::string file = dir.Write("nec.conf", "an older file");
    state.F.ExportFile.Text = file;
    host.answers.push_back(MsgAnswer::No);
    Click("cmdExportXqt");
    EXPECT_EQ(host.messages, std::vector<std::string>{file + " Already exists\r\nDo you wish to write Over it?"});
    EXPECT_EQ(test::ReadWholeFile(file), "an older file");
    EXPECT_EQ(Find<QPlainTextEdit>("status")->toPlainText().toStdString(), file + " was kept; no export file written");
    EXPECT_FALSE(Find<QAbstractButton>("cmdOpenFolder")->isEnabled());

    host.answers.push_back(MsgAnswer::Yes);
    Click("cmdExportXqt");
    EXPECT_NE(test::ReadWholeFile(file).find("begin remote"), std::string::npos);
    EXPECT_EQ(Find<QPlainTextEdit>("status")->toPlainText().toStdString(), "7 keys written to " + file);
}

// The details window lists each code as the chosen format writes it, with
// the pairs of its repeat part.
TEST_F(ExportView, TheDetailsListTheCodeInTheChosenFormat) {
    const struct {
        int row;
        const char* file;
        const char* opening;  // of the listing
        const char* within;
    } cases[] = {
        {0, "nec.conf", "", "begin remote"},
        {1, "nec.ir", "Filetype: IR signals file\nVersion: 1\n", "\nname: POWER\n"},
        {2, "nec.json", "", "POWER"},
        {3, "nec.txt", "POWER: 0000 006D 0022 0002 ", "POWER: "},
    };
    ChooseRow("Output", 4);
    ChooseDevice("NEC TV");
    Click("Check1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        state.F.Check1.Value = true;
        state.F.ExportFile.Text = dir.Path(c.file);
        ChooseRow("ExportFormat", c.row);
        std::string listing, repeat;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* next = details->findChild<QAbstractButton*>("Next");
            if (!details->isVisible() || !next->isEnabled()) return;
            listing = details->findChild<QPlainTextEdit*>("BurstList")->toPlainText().toStdString();
            repeat = details->findChild<QLabel*>("RPT")->text().toStdString();
            QTest::mouseClick(details->findChild<QAbstractButton*>("Finish"), Qt::LeftButton);
        });
        timer.start(5);
        Click("cmdExportXqt");
        EXPECT_TRUE(host.messages.empty()) << host.messages[0];
        EXPECT_EQ(listing.rfind(c.opening, 0), 0u) << listing;
        EXPECT_NE(listing.find(c.within), std::string::npos) << listing;
        // Not the durations in microseconds.
        EXPECT_EQ(listing.find("9024 -4512"), std::string::npos) << listing;
        EXPECT_EQ(repeat, "2");
        // The file begins as the listing does, the other keys after it.
        EXPECT_EQ(test::ReadWholeFile(dir.Path(c.file)).rfind(c.opening, 0), 0u);
    }
}

}  // namespace
}  // namespace corvale
