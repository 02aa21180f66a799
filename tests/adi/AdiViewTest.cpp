// An ADI run worked through the real widgets: the answers are clicks.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <map>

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
    EXPECT_FALSE(main->findChild<QAbstractButton*>("cmdADIxqt")->isEnabled());
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
}

TEST_F(AdiView, WithDetailsSkipLeavesAKeyOutAndNextKeepsIt) {
    Click(main.get(), "Check1");
    answers = {{"POWER", "Skip"}, {"MUTE", "Next"}, {"VOL+", "Finish"}};
    Click(main.get(), "cmdADIxqt");
    EXPECT_EQ(asked, (std::vector<std::string>{"POWER", "MUTE", "VOL+"}));
    EXPECT_EQ(Keys(), (std::vector<std::string>{"MUTE", "VOL+", "VOL-", "CH+", "CH-", "DISPLAY", "SLEEP"}));
    EXPECT_FALSE(details->isVisible());
}

}  // namespace
}  // namespace corvale
