// An ADI run worked through the real widgets: the answers are clicks.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <map>

#include "defs/Subroutines.h"
#include "details/DBGView.h"
#include "shell/FView.h"
#include "tests/support/Render.h"
#include "tests/support/ScriptedQtHost.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

struct AdiView : ::testing::Test {
    test::TempDir dir;
    ProgramState state;
    test::ScriptedQtHost host;
    std::unique_ptr<FView> main;
    std::unique_ptr<DBGView> details;
    QTimer timer;
    // The button to click for each key, in the main window or the details window.
    std::map<std::string, const char*> answers;
    std::vector<std::string> asked;
    std::vector<std::string> waitingLines;  // the frame's waiting line at each answer
    bool newOrOpenDuringRun = false;

    void SetUp() override {
        state.ProgramFolder = dir.MakeFolder("program");
        state.DeviceLibraryPath = test::BundledLibrary();
        main = std::make_unique<FView>(state, host);
        details = std::make_unique<DBGView>(state, host);
        ASSERT_TRUE(StartProgram(state, host));
        host.RefreshViews();
        QObject::connect(&timer, &QTimer::timeout, [this] { Answer(); });
        timer.start(5);
        auto* output = main->findChild<QListWidget*>("Output");
        QTest::mouseClick(output->viewport(), Qt::LeftButton, {}, output->visualItemRect(output->item(3)).center());
        auto* lex = main->findChild<QListWidget*>("Lex");
        auto item = lex->findItems("SONY TV", Qt::MatchExactly).front();
        QTest::mouseClick(lex->viewport(), Qt::LeftButton, {}, lex->visualItemRect(item).center());
        Click(main.get(), "cmdAdiNew");
    }
    void Click(QWidget* window, const char* name) {
        auto* button = window->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Answers once for the key on show, when the run is waiting for it.
    void Answer() {
        const std::string key = main->findChild<QLineEdit*>("AdiNewKey")->text().toStdString();
        const bool waiting =
            details->isVisible() ? details->findChild<QAbstractButton*>("Next")->isEnabled() : state.AdiKeyAction == 0;
        if (!waiting || key.empty() || (!asked.empty() && asked.back() == key) || !answers.count(key)) return;
        asked.push_back(key);
        waitingLines.push_back(main->findChild<QWidget*>("lblAdiWaiting")->property("text").toString().toStdString());
        newOrOpenDuringRun = newOrOpenDuringRun || main->findChild<QAbstractButton*>("cmdAdiNew")->isEnabled() ||
                             main->findChild<QAbstractButton*>("cmdADIOpen")->isEnabled();
        const char* button = answers[key];
        Click(details->isVisible() ? static_cast<QWidget*>(details.get()) : main.get(), button);
    }
    std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        for (size_t i = 1; i < state.LirRecords.size(); ++i) {
            const std::string& d = state.LirRecords[i].Description;
            std::string key = d.substr(d.find(':') + 1);
            keys.push_back(key.substr(0, key.find(' ')));
        }
        return keys;
    }
};

TEST_F(AdiView, AddNextKeyAndAllKeys) {
    answers = {{"POWER", "CmdADIadd"}, {"MUTE", "cmdADInxtKey"}, {"VOL+", "cmdadiall"}};
    Click(main.get(), "cmdADIxqt");
    EXPECT_EQ(asked, (std::vector<std::string>{"POWER", "MUTE", "VOL+"}));
    EXPECT_EQ(Keys(), (std::vector<std::string>{"POWER", "VOL+", "VOL-", "CH+", "CH-", "DISPLAY", "SLEEP"}));
    EXPECT_EQ(main->findChild<QWidget*>("adiFsize")->property("text").toString(), "7");
    // While the run waits, the frame says for what; the line goes when the run ends.
    EXPECT_EQ(waitingLines, (std::vector<std::string>{"Waiting: Add, Next Key or All Keys for POWER",
                                                      "Waiting: Add, Next Key or All Keys for MUTE",
                                                      "Waiting: Add, Next Key or All Keys for VOL+"}));
    EXPECT_EQ(main->findChild<QWidget*>("lblAdiWaiting")->property("text").toString(), "");
    EXPECT_FALSE(main->findChild<QAbstractButton*>("cmdADIxqt")->isEnabled());
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
}

TEST_F(AdiView, AfterARunTheRecordsAreBrowsedAndANumberTypedGoesThere) {
    answers = {{"POWER", "cmdadiall"}};
    Click(main.get(), "cmdADIxqt");
    // Eight keys plus the unused index 0. The record numbers below rest on this.
    ASSERT_EQ(state.LirRecords.size(), 9u);
    EXPECT_FALSE(newOrOpenDuringRun);
    for (const char* name : {"cmdADIprior", "cmdADINext", "cmdAdiNew", "cmdADIOpen"})
        EXPECT_TRUE(main->findChild<QAbstractButton*>(name)->isEnabled()) << name;

    auto* number = main->findChild<QLineEdit*>("ADIRecnmb");
    auto* key = main->findChild<QLineEdit*>("AdiFileKey");
    EXPECT_EQ(number->text(), "8");
    Click(main.get(), "cmdADIprior");
    EXPECT_EQ(number->text(), "7");
    EXPECT_EQ(key->text(), "DISPLAY");

    struct Case {
        const char* typed;
        const char* shown;
        const char* key;
        const char* message;
    };
    // Order matters: the refused entries expect record 8 to come back, which the second case left
    // on show. The last number is above 2^64, so it must be refused and not wrap into the range.
    for (const Case& c : {Case{"2", "2", "MUTE", nullptr}, Case{" 8 ", "8", "SLEEP", nullptr},
                          Case{"9", "8", "SLEEP", "Record 9 is not in the set: its records are 1 to 8"},
                          Case{"0", "8", "SLEEP", "Record 0 is not in the set: its records are 1 to 8"},
                          Case{"x1", "8", "SLEEP", "Record x1 is not in the set: its records are 1 to 8"},
                          Case{"99999999999999999999", "8", "SLEEP",
                               "Record 99999999999999999999 is not in the set: its records are 1 to 8"}}) {
        SCOPED_TRACE(c.typed);
        host.messages.clear();
        // Makes the typed text replace the number and not add to it.
        number->selectAll();
        QTest::keyClicks(number, c.typed);
        QTest::keyClick(number, Qt::Key_Return);
        EXPECT_EQ(number->text(), c.shown);
        EXPECT_EQ(key->text(), c.key);
        EXPECT_EQ(host.messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }

    // New asks about the records not saved, and Cancel keeps them.
    host.messages.clear();
    Click(main.get(), "cmdAdiNew");
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"The ADI records have changes that are not saved.\r\nSave them first?"});
    EXPECT_EQ(state.LirRecords.size(), 9u);
}

// Del cannot be undone: it names the record on show, No keeps it, Yes deletes it.
TEST_F(AdiView, DelAsksNamingTheRecord) {
    answers = {{"POWER", "cmdadiall"}};
    Click(main.get(), "cmdADIxqt");
    const std::string file = dir.Path("keys.lir");
    host.files.push_back(file);
    Click(main.get(), "cmdADIsave");
    host.files.push_back(file);
    Click(main.get(), "cmdADIOpen");
    ASSERT_EQ(state.LirRecords.size(), 9u);
    auto* key = main->findChild<QLineEdit*>("AdiFileKey");
    EXPECT_EQ(key->text(), "POWER");

    host.messages.clear();
    host.answers = {MsgAnswer::No, MsgAnswer::Yes};
    const std::string question = "Delete record 1, " + Trim(state.LirRecords[1].Description) + "?";
    Click(main.get(), "cmdadiDelete");
    EXPECT_EQ(state.LirRecords.size(), 9u);
    EXPECT_EQ(key->text(), "POWER");
    Click(main.get(), "cmdadiDelete");
    EXPECT_EQ(host.messages, (std::vector<std::string>{question, question}));
    EXPECT_EQ(state.LirRecords.size(), 8u);
    EXPECT_EQ(key->text(), "MUTE");
}

TEST_F(AdiView, WithDetailsSkipLeavesAKeyOutAndNextKeepsIt) {
    Click(main.get(), "Check1");
    // Next in the details window keeps the key, unlike cmdADInxtKey in the main window. Finish
    // keeps VOL+ and the rest without asking.
    answers = {{"POWER", "Skip"}, {"MUTE", "Next"}, {"VOL+", "Finish"}};
    Click(main.get(), "cmdADIxqt");
    EXPECT_EQ(asked, (std::vector<std::string>{"POWER", "MUTE", "VOL+"}));
    EXPECT_EQ(Keys(), (std::vector<std::string>{"MUTE", "VOL+", "VOL-", "CH+", "CH-", "DISPLAY", "SLEEP"}));
    EXPECT_FALSE(details->isVisible());
}

}  // namespace
}  // namespace corvale
