// The Slink-e frame worked through its real widgets.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "shell/FView.h"
#include "tests/support/Render.h"
#include "tests/support/ScriptedQtHost.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

TEST(SlinkeView, ProcessWritesTheFileOfTheChosenDevice) {
    test::TempDir dir;
    ProgramState state;
    test::ScriptedQtHost host;
    state.ProgramFolder = dir.MakeFolder("program");
    state.DeviceLibraryPath = test::BundledLibrary();
    FView view(state, host);
    ASSERT_TRUE(StartProgram(state, host));
    host.RefreshViews();

    auto* output = view.findChild<QListWidget*>("Output");
    QTest::mouseClick(output->viewport(), Qt::LeftButton, {}, output->visualItemRect(output->item(1)).center());
    ASSERT_TRUE(view.findChild<QWidget*>("Slnk")->isVisible());
    auto* lex = view.findChild<QListWidget*>("Lex");
    auto item = lex->findItems("SONY TV", Qt::MatchExactly).front();
    QTest::mouseClick(lex->viewport(), Qt::LeftButton, {}, lex->visualItemRect(item).center());
    EXPECT_EQ(view.findChild<QLineEdit*>("txtdescr")->text(), "SONY-RM-DEMO");
    EXPECT_EQ(view.findChild<QLineEdit*>("TxtStart")->text(), "2400 -600");

    QTest::mouseClick(view.findChild<QAbstractButton*>("cmdSlinkXqt"), Qt::LeftButton);
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    EXPECT_TRUE(std::filesystem::exists(dir.Path("program/Slinke Library/SONY-RM-DEMO.cde")));
    EXPECT_EQ(view.findChild<QLineEdit*>("SlinkEntryCount")->text(), "8");
    EXPECT_EQ(view.findChild<QLineEdit*>("slinkkeyname")->text(), "SLEEP");
    EXPECT_TRUE(view.findChild<QAbstractButton*>("cmdSlinkXqt")->isEnabled());
    EXPECT_EQ(view.findChild<QPlainTextEdit*>("status")->toPlainText().toStdString(),
              "8 keys written to " + dir.Path("program/Slinke Library/SONY-RM-DEMO.cde"));
    QTest::mouseClick(view.findChild<QAbstractButton*>("cmdOpenFolder"), Qt::LeftButton);
    EXPECT_EQ(host.folders, std::vector<std::string>{dir.Path("program/Slinke Library")});

    // No to the replace question writes nothing, and the status line says so
    // in full rather than keeping the last run's count.
    host.answers = {MsgAnswer::No};
    QTest::mouseClick(view.findChild<QAbstractButton*>("cmdSlinkXqt"), Qt::LeftButton);
    auto* status = view.findChild<QPlainTextEdit*>("status");
    EXPECT_EQ(status->toPlainText().toStdString(),
              "No code file written; " + dir.Path("program/Slinke Library/SONY-RM-DEMO.cde") + " is kept");
    EXPECT_EQ(status->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    EXPECT_FALSE(view.findChild<QAbstractButton*>("cmdOpenFolder")->isEnabled());

    // Stopped after its first key, whose step a run shows at once, a run
    // writes no file: the one of before stays.
    host.answers = {MsgAnswer::Yes};  // to replace the file
    int pumps = 0;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (state.F.SlinkEntryCount.Text == "1" && pumps++ == 0)
            QTest::mouseClick(view.findChild<QAbstractButton*>("cmdStop"), Qt::LeftButton);
    });
    stopper.start(0);
    const auto before = std::filesystem::last_write_time(dir.Path("program/Slinke Library/SONY-RM-DEMO.cde"));
    QTest::mouseClick(view.findChild<QAbstractButton*>("cmdSlinkXqt"), Qt::LeftButton);
    stopper.stop();
    EXPECT_EQ(view.findChild<QPlainTextEdit*>("status")->toPlainText(), "Stopped: 1 key done; no code file written");
    EXPECT_EQ(std::filesystem::last_write_time(dir.Path("program/Slinke Library/SONY-RM-DEMO.cde")), before);
    EXPECT_FALSE(state.Ended);

    QTest::mouseClick(view.findChild<QAbstractButton*>("CmdSlinkDone"), Qt::LeftButton);
    EXPECT_TRUE(state.Ended);
}

}  // namespace
}  // namespace corvale
