// The Pronto frame worked through its real widgets.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <thread>

#include "pronto/Database.h"
#include "shell/FView.h"
#include "shell/runs/DatabaseCommands.h"
#include "shell/runs/ProntoRun.h"
#include "tests/support/Render.h"
#include "tests/support/ScriptedQtHost.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

// Widgets are found by object name and worked with the mouse and keys, while the scripted host
// answers dialogs from its files and answers and records what was told. An answer must be queued
// before the click that asks for it.
struct ProntoView : ::testing::Test {
    test::TempDir dir;
    ProgramState state;
    test::ScriptedQtHost host;
    // Declared last so that it is destroyed first: the window is built on state and host, which
    // must outlive it.
    std::unique_ptr<FView> view;

    void SetUp() override {
        state.ProgramFolder = dir.MakeFolder("program");
        std::filesystem::copy_file(CORVALE_TEMPLATE, dir.Path("program/Empty_Tamsel.mdb"));
        state.DeviceLibraryPath = test::BundledLibrary();
        // The window exists before StartProgram runs; RefreshViews then brings the state into the
        // widgets, so a test starts from a window that is filled in.
        view = std::make_unique<FView>(state, host);
        ASSERT_TRUE(StartProgram(state, host));
        host.RefreshViews();
    }
    // Qt drops a click on a disabled button without a word, so that is checked first. A failed
    // ASSERT leaves this helper, not the test that called it.
    void Click(const char* name) {
        auto* button = view->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void ChooseDevice(const QString& name) {
        auto* lex = view->findChild<QListWidget*>("Lex");
        auto items = lex->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        // A list view takes the mouse on its viewport, and visualItemRect is given in the
        // viewport's coordinates.
        QTest::mouseClick(lex->viewport(), Qt::LeftButton, {}, lex->visualItemRect(items[0]).center());
    }
    int64_t Count(const char* table) {
        // The quotes are needed because a table name may hold a blank, as IR Codes does. A count
        // gives one row even for an empty table.
        Statement count = state.CodeDatabase->Prepare((std::string("SELECT count(*) FROM \"") + table + "\"").c_str());
        count.Step();
        return count.Integer(0);
    }
};

TEST_F(ProntoView, NewProcessAndDelete) {
    const std::string file = dir.Path("program/Generated Corvales/tv.mdb");
    host.files.push_back(file);
    Click("NewDB");
    ASSERT_TRUE(state.DatabaseOpen) << (host.messages.empty() ? "" : host.messages[0]);
    EXPECT_EQ(view->findChild<QAbstractButton*>("LoadDB")->text().remove(QChar('&')), "Close");
    EXPECT_EQ(view->findChild<QLineEdit*>("dbname")->text().toStdString(), file);

    ChooseDevice("SONY TV");
    Click("xqtcmd");
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    EXPECT_EQ(Count("IR Codes"), 8);
    auto* models = view->findChild<QComboBox*>("DvcModelList");
    ASSERT_EQ(models->count(), 1);
    EXPECT_EQ(models->itemText(0), "RM-DEMO");
    EXPECT_TRUE(view->findChild<QAbstractButton*>("xqtcmd")->isEnabled());

    // Choosing the model shows its owners; deleting the manufacturer asks first.
    emit models->activated(0);  // as a choice in the list makes it
    EXPECT_EQ(view->findChild<QComboBox*>("DvcMfglist")->currentText(), "SONY");
    EXPECT_EQ(view->findChild<QComboBox*>("DvcTypeList")->currentText(), "TV");
    host.answers.push_back(MsgAnswer::Yes);
    Click("DBmfgDEL");
    // The whole list is compared, so the question was asked once and nothing else has been told
    // since the window opened.
    EXPECT_EQ(host.messages, std::vector<std::string>{"This will delete all devices of this Manufacturer, Proceed?"});
    EXPECT_EQ(Count("Devices"), 0);
    EXPECT_EQ(Count("IR Codes"), 0);

    // One button both closes and opens. With a database open it asks for no file, so the file for
    // reopening is queued after this click.
    Click("LoadDB");
    EXPECT_FALSE(state.DatabaseOpen);
    EXPECT_EQ(view->findChild<QAbstractButton*>("LoadDB")->text().remove(QChar('&')), "Open");
    EXPECT_FALSE(view->findChild<QAbstractButton*>("DBdvcDel")->isEnabled());

    host.files.push_back(file);
    Click("LoadDB");
    EXPECT_TRUE(state.DatabaseOpen);
}

std::vector<std::vector<std::string>> Cells(QTableWidget* table) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        rows.emplace_back();
        for (int c = 0; c < table->columnCount(); ++c) rows.back().push_back(table->item(r, c)->text().toStdString());
    }
    return rows;
}

TEST_F(ProntoView, TheTableShowsTheStoredCodesOfTheModelChosenAndCopiesThem) {
    host.files.push_back(dir.Path("program/Generated Corvales/tv.mdb"));
    Click("NewDB");
    auto* table = view->findChild<QTableWidget*>("DBCodes");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_FALSE(view->findChild<QAbstractButton*>("cmdCopyCodes")->isEnabled());
    ASSERT_EQ(table->columnCount(), 4);
    EXPECT_EQ(table->horizontalHeaderItem(3)->text(), "IR Code");

    // The model just written is chosen, so its codes are on show at once.
    ChooseDevice("SONY TV");
    Click("xqtcmd");
    ASSERT_EQ(table->rowCount(), 8);
    Statement first = state.CodeDatabase->Prepare("SELECT IRcode FROM \"IR Codes\" ORDER BY rowid LIMIT 1");
    ASSERT_TRUE(first.Step());
    auto rows = Cells(table);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"POWER", "1", "21", first.Text(0)}));
    EXPECT_EQ(rows[6][0], "DISPLAY");
    EXPECT_EQ(rows[6][2], "58");

    Click("cmdCopyCodes");
    ASSERT_EQ(host.copied.size(), 1u);
    const std::string header = "Label\tDevice\tFunction\tIR Code\n";
    EXPECT_EQ(host.copied[0].substr(0, host.copied[0].find('\n', header.size()) + 1),
              "Label\tDevice\tFunction\tIR Code\nPOWER\t1\t21\t" + first.Text(0) + "\n");
    EXPECT_EQ(std::count(host.copied[0].begin(), host.copied[0].end(), '\n'), 9);

    // Ctrl+C, also in the table's context menu, copies the rows selected as Pronto hex.
    auto* copyHex = table->findChild<QAction*>("cmdCopyCodesProntoHex");
    ASSERT_NE(copyHex, nullptr);
    EXPECT_TRUE(table->actions().contains(copyHex));
    EXPECT_EQ(table->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_EQ(copyHex->shortcut(), QKeySequence(QKeySequence::Copy));
    table->clearSelection();
    table->selectRow(2);
    table->selectionModel()->select(table->model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    copyHex->trigger();
    ASSERT_EQ(host.copied.size(), 2u);
    std::vector<std::string> leftOut;
    EXPECT_EQ(host.copied[1], StoredCodesAsProntoHex(state, leftOut));
    EXPECT_EQ(std::count(host.copied[1].begin(), host.copied[1].end(), '\n'), 2);
    EXPECT_TRUE(host.copied[1].starts_with("POWER: 0000 0068 ")) << host.copied[1];
    EXPECT_NE(host.copied[1].find("\n" + rows[2][0] + ": 0000 0068 "), std::string::npos);

    // A second model, one of its keys sending two codes and one row told
    // otherwise; choosing a model shows its codes alone.
    IRCodeRecord pair;
    pair.Label = "BOTH";
    pair.FullText = "Acme-Two (4,21)-(5,22)";
    pair.IRcode = "0000 006D";
    SaveIRCode(state, host, pair, "TWO", "AMP", "ACME");
    IRCodeRecord odd;
    odd.Label = "ODD";
    odd.FullText = "learned (x,1)";
    odd.ButtonID = 9;
    SaveIRCode(state, host, odd, "TWO", "AMP", "ACME");
    FillDatabaseLists(state);
    host.RefreshViews();
    auto* models = view->findChild<QComboBox*>("DvcModelList");
    ASSERT_EQ(models->count(), 2);
    models->setCurrentIndex(1);
    emit models->activated(1);
    EXPECT_EQ(Cells(table),
              (std::vector<std::vector<std::string>>{{"BOTH", "4, 5", "21, 22", "0000 006D"}, {"ODD", "9", "", ""}}));

    // Deleting the model, and closing the database, empty the table.
    host.answers.push_back(MsgAnswer::Yes);
    Click("DBdvcDel");
    EXPECT_EQ(table->rowCount(), 0);
    emit models->activated(0);
    EXPECT_EQ(table->rowCount(), 8);
    Click("LoadDB");
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_FALSE(view->findChild<QAbstractButton*>("cmdCopyCodes")->isEnabled());
}

// The three lists and the table show what the file holds: another output's
// run leaves nothing of its device there, and a database opened shows its
// first model before any is chosen.
TEST_F(ProntoView, TheDatabaseListsShowWhatTheFileHolds) {
    const std::string file = dir.Path("program/Generated Corvales/tv.mdb");
    host.files.push_back(file);
    Click("NewDB");
    for (const char* device : {"SONY TV", "NEC TV"}) {
        ChooseDevice(device);
        Click("xqtcmd");
    }
    ASSERT_TRUE(host.messages.empty()) << host.messages[0];
    auto* makers = view->findChild<QComboBox*>("DvcMfglist");
    auto* types = view->findChild<QComboBox*>("DvcTypeList");
    auto* models = view->findChild<QComboBox*>("DvcModelList");
    auto* table = view->findChild<QTableWidget*>("DBCodes");
    ASSERT_EQ(models->count(), 2);
    const QString sony = models->itemText(0), nec = models->itemText(1);
    auto shown = [&] {
        return QStringList{makers->currentText(), types->currentText(), models->currentText(),
                           QString::number(table->rowCount())};
    };
    EXPECT_EQ(shown().mid(0, 3), (QStringList{"NEC", "TV", nec}));
    EXPECT_GT(table->rowCount(), 0);
    models->setCurrentIndex(0);
    emit models->activated(0);
    const QStringList sonyShown{"SONY", "TV", sony, "8"};
    EXPECT_EQ(shown(), sonyShown);

    // An export of a device not stored, then the Pronto frame again.
    auto* outputs = view->findChild<QListWidget*>("Output");
    auto chooseOutput = [&](int row) {
        QTest::mouseClick(outputs->viewport(), Qt::LeftButton, {},
                          outputs->visualItemRect(outputs->item(row)).center());
    };
    chooseOutput(4);
    ChooseDevice("SAMSUNG TV");
    view->findChild<QLineEdit*>("ExportFile")->setText(QString::fromStdString(dir.Path("samsung.conf")));
    state.F.ExportFile.Text = dir.Path("samsung.conf");
    Click("cmdExportXqt");
    ASSERT_TRUE(std::filesystem::exists(dir.Path("samsung.conf"))) << (host.messages.empty() ? "" : host.messages[0]);
    chooseOutput(0);
    EXPECT_EQ(shown(), sonyShown);

    // Opened again, by Open and by the recent list: the first model at once.
    for (bool recent : {false, true}) {
        SCOPED_TRACE(recent ? "Recent" : "Open");
        Click("LoadDB");
        EXPECT_EQ(shown(), (QStringList{"", "", "", "0"}));
        if (recent) {
            OpenRecentDatabase(state, host, file);
            host.RefreshViews();
        } else {
            host.files.push_back(file);
            Click("LoadDB");
        }
        EXPECT_EQ(shown(), sonyShown);
    }
}

// Processing a model stored already asks first; No writes nothing and the
// status line says so. Another model is not asked about.
TEST_F(ProntoView, ProcessingAStoredModelAgainAsksFirst) {
    host.files.push_back(dir.Path("program/Generated Corvales/tv.mdb"));
    Click("NewDB");
    ChooseDevice("SONY TV");
    Click("xqtcmd");
    ASSERT_TRUE(host.messages.empty()) << host.messages[0];
    ASSERT_EQ(Count("IR Codes"), 8);
    auto* status = view->findChild<QPlainTextEdit*>("status");
    const std::string asked = "This model already has 8 codes in the data base: add them again?";
    host.answers.push_back(MsgAnswer::No);
    Click("xqtcmd");
    EXPECT_EQ(host.messages, std::vector<std::string>{asked});
    EXPECT_EQ(Count("IR Codes"), 8);
    EXPECT_EQ(status->toPlainText(), "No codes stored; RM-DEMO keeps its 8 codes");
    EXPECT_FALSE(view->findChild<QAbstractButton*>("cmdOpenFolder")->isEnabled());
    EXPECT_EQ(view->findChild<QTableWidget*>("DBCodes")->rowCount(), 8);

    host.answers.push_back(MsgAnswer::Yes);
    Click("xqtcmd");
    EXPECT_EQ(host.messages, (std::vector<std::string>{asked, asked}));
    EXPECT_EQ(Count("IR Codes"), 16);
    EXPECT_EQ(status->toPlainText(), "8 codes stored in tv.mdb");

    ChooseDevice("NEC TV");
    Click("xqtcmd");
    EXPECT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(Count("IR Codes"), 23);
}

TEST_F(ProntoView, TheDialogsStartInGeneratedCorvalesAndThenInTheLastFolderUsed) {
    const std::string generated = dir.Path("program/Generated Corvales");
    ASSERT_FALSE(std::filesystem::exists(generated));
    const std::string elsewhere = dir.MakeFolder("elsewhere");
    host.files.push_back(elsewhere + "/mine");
    Click("NewDB");
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_EQ(host.dialogs[0].InitialName, generated + "/*.mdb");
    EXPECT_TRUE(std::filesystem::is_directory(generated));
    ASSERT_TRUE(state.DatabaseOpen);

    // This click closes the database and shows no dialog; the next LoadDB click opens one, and
    // nullopt cancels it. That is why two dialogs are counted after three clicks.
    Click("LoadDB");
    host.files.push_back(std::nullopt);
    Click("LoadDB");
    ASSERT_EQ(host.dialogs.size(), 2u);
    EXPECT_EQ(host.dialogs[1].InitialName, elsewhere + "/*.mdb");

    // A folder gone since is not offered.
    std::filesystem::remove_all(elsewhere);
    host.files.push_back(std::nullopt);
    Click("NewDB");
    EXPECT_EQ(host.dialogs.back().InitialName, generated + "/*.mdb");
}

TEST_F(ProntoView, ProcessWithoutADatabaseSaysSo) {
    ChooseDevice("NEC TV");
    Click("xqtcmd");
    EXPECT_EQ(host.messages, std::vector<std::string>{"No Data base has been selected, Please open a data Base"});
}

TEST_F(ProntoView, AThreeThousandKeyRunStopsAtStopAndKeepsItsRows) {
    host.files.push_back(dir.Path("program/Generated Corvales/big.mdb"));
    Click("NewDB");
    ASSERT_TRUE(state.DatabaseOpen);
    Click("Autogen");
    SelectFormat(state.F.format, "FLIPPER NECEXT");
    host.RefreshViews();
    for (auto [name, text] : {std::pair{"MFG", "Acme"}, std::pair{"Model", "Big"}, std::pair{"Device", "TV"},
                              std::pair{"DC", "4"}, std::pair{"FFC", "1"}, std::pair{"LFC", "3000"}})
        QTest::keyClicks(view->findChild<QLineEdit*>(name), text);

    int rows = 0;
    QString progress;
    state.CodeStored = [&](const IRCodeRecord&) {
        ++rows;
        if (rows == 100) {
            // Pressed while the run goes on: it is seen at the run's next
            // event pump, which comes at the screen's rate.
            QMetaObject::invokeMethod(
                view.get(), [this] { Click("cmdStop"); }, Qt::QueuedConnection);
        } else if (rows > 100 && !state.StopRequested) {
            // Slow keys from here on: the pump comes within a few of them.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } else if (rows > 100 && progress.isEmpty()) {
            // The pump that took the press showed this key's progress first.
            progress = view->findChild<QLabel*>("RunCount")->text();
        }
    };
    Click("xqtcmd");
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    EXPECT_EQ(progress, QString("%1 of 3000").arg(rows));
    EXPECT_GT(rows, 100);
    EXPECT_LT(rows, 110);
    // Every row written before the stop stays.
    EXPECT_EQ(Count("IR Codes"), rows);
    EXPECT_EQ(view->findChild<QPlainTextEdit*>("status")->toPlainText().toStdString(),
              "Stopped: " + std::to_string(rows) + " codes stored in big.mdb");
    EXPECT_FALSE(state.Ended);
    EXPECT_TRUE(view->findChild<QAbstractButton*>("xqtcmd")->isEnabled());
    EXPECT_FALSE(view->findChild<QAbstractButton*>("cmdStop")->isEnabled());
    EXPECT_TRUE(view->findChild<QAbstractButton*>("cmdOpenFolder")->isEnabled());
    EXPECT_EQ(view->findChild<QLabel*>("RunCount")->text(), "");

    // The next run, of the same model once asked, goes through to its end.
    QLineEdit* last = view->findChild<QLineEdit*>("LFC");
    last->clear();
    QTest::keyClicks(last, "20");
    const int stored = rows;
    rows = 0;
    host.answers.push_back(MsgAnswer::Yes);
    Click("xqtcmd");
    EXPECT_EQ(host.messages, std::vector<std::string>{"This model already has " + std::to_string(stored) +
                                                      " codes in the data base: add them again?"});
    EXPECT_EQ(rows, 20);
    EXPECT_EQ(view->findChild<QPlainTextEdit*>("status")->toPlainText(), "20 codes stored in big.mdb");
}

}  // namespace
}  // namespace corvale
