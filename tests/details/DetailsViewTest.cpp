// A Pronto run with "Show Details" ticked, worked through the real windows.
// With CORVALE_SCREENSHOT_DIR set to a folder, the details window showing the
// first code and the main window after a run are saved there as PNGs, named
// for the scale.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "details/DBGView.h"
#include "shell/FView.h"
#include "tests/support/Lircd.h"
#include "tests/support/Render.h"
#include "tests/support/ScriptedQtHost.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

void Screenshot(QWidget* window, const char* name) {
    const char* folder = std::getenv("CORVALE_SCREENSHOT_DIR");
    if (!folder) return;
    const QString file = QString("%1/%2-scale%3.png").arg(folder, name).arg(qRound(window->devicePixelRatioF()));
    EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
}

struct DetailsView : ::testing::Test {
    test::TempDir dir;
    ProgramState state;
    test::ScriptedQtHost host;
    std::unique_ptr<FView> main;
    std::unique_ptr<DBGView> details;
    // Steps taken while a code is on show, one per code.
    std::deque<std::function<void()>> steps;
    QTimer timer;
    int shown = 0;
    QString stepTitle;  // the window's title at the last step

    void SetUp() override {
        state.ProgramFolder = dir.MakeFolder("program");
        std::filesystem::copy_file(CORVALE_TEMPLATE, dir.Path("program/Empty_Tamsel.mdb"));
        state.DeviceLibraryPath = test::BundledLibrary();
        main = std::make_unique<FView>(state, host);
        details = std::make_unique<DBGView>(state, host);
        ASSERT_TRUE(StartProgram(state, host));
        host.RefreshViews();
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* next = details->findChild<QAbstractButton*>("Next");
            if (!details->isVisible()) stepTitle.clear();
            if (!details->isVisible() || !next->isEnabled() || steps.empty()) return;
            // A slow build can tick again before Next has brought the next
            // code: a step is for a code not stepped yet.
            if (details->windowTitle() == stepTitle) return;
            stepTitle = details->windowTitle();
            ++shown;
            auto step = std::move(steps.front());
            steps.pop_front();
            step();
        });
        timer.start(5);
    }
    template <class W>
    W* In(QWidget* window, const char* name) {
        auto* widget = window->findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void Click(QWidget* window, const char* name) {
        QTest::mouseClick(In<QAbstractButton>(window, name), Qt::LeftButton);
    }
    // A key of the window's shortcuts reaches only an active window, which
    // the platform makes active in its own time (slowly in a sanitized build).
    void PressKey(Qt::Key key) {
        details->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(details.get()));
        QTest::keyClick(details.get(), key);
    }
    void Run(const QString& device) {
        host.files.push_back(dir.Path("codes.mdb"));
        Click(main.get(), "NewDB");
        auto* lex = In<QListWidget>(main.get(), "Lex");
        auto item = lex->findItems(device, Qt::MatchExactly).front();
        QTest::mouseClick(lex->viewport(), Qt::LeftButton, {}, lex->visualItemRect(item).center());
        // On its box: a check box wider than its text takes no click on the right.
        auto* check = In<QAbstractButton>(main.get(), "Check1");
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
        ASSERT_TRUE(state.F.Check1.Value);
        Click(main.get(), "xqtcmd");
    }
};

TEST_F(DetailsView, EveryCodeStopsInTheWindowUntilNext) {
    std::vector<QString> labels, recognised;
    for (int i = 0; i < 7; ++i)
        steps.push_back([this, &labels, &recognised, i] {
            labels.push_back(In<QLabel>(details.get(), "LBL")->text());
            auto* decoded = In<QLabel>(details.get(), "Recognised");
            recognised.push_back(decoded->text());
            if (i == 0) {
                // On show, and the other protocols that send the code in its tip.
                EXPECT_TRUE(decoded->isVisible());
                EXPECT_TRUE(details->rect().contains(decoded->geometry()))
                    << decoded->geometry().x() << "," << decoded->geometry().y() << " " << decoded->width() << "x"
                    << decoded->height() << " in " << details->width() << "x" << details->height();
                EXPECT_TRUE(decoded->toolTip().startsWith("Sent the same by ") && decoded->toolTip().contains("NEC2"))
                    << decoded->toolTip().toStdString();
                EXPECT_EQ(In<QLabel>(details.get(), "FRQ")->text(), "38.00 KHZ");
                EXPECT_EQ(In<QLabel>(details.get(), "IRP")->text(), "NEC1");
                EXPECT_EQ(In<QLabel>(details.get(), "ONC")->text(), "34");
                EXPECT_EQ(In<QLabel>(details.get(), "RPT")->text(), "2");
                EXPECT_EQ(In<QLabel>(details.get(), "BPC")->text(), "36");
                auto* list = In<QPlainTextEdit>(details.get(), "BurstList");
                EXPECT_TRUE(list->toPlainText().startsWith("0000 0106 0034 0002")) << list->toPlainText().toStdString();
                // HEX Display re-lists the code at once.
                Click(details.get(), "HexOPT");
                EXPECT_TRUE(list->toPlainText().startsWith("0000 006A 0022 0002")) << list->toPlainText().toStdString();
                Screenshot(details.get(), "details-window");
            }
            Click(details.get(), "Next");
        });
    Run("NEC TV");
    EXPECT_EQ(shown, 7);
    EXPECT_EQ(labels, (std::vector<QString>{"POWER", "MUTE", "VOL+", "VOL-", "CH+", "CH-", "INPUT"}));
    EXPECT_EQ(recognised, (std::vector<QString>{"NEC1 D=4 F=8", "NEC1 D=4 F=9", "NEC1 D=4 F=2", "NEC1 D=4 F=3",
                                                "NEC1 D=4 F=0", "NEC1 D=4 F=1", "NEC1 D=4 F=11"}));
    EXPECT_FALSE(details->isVisible());
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
}

// Enter pressed every millisecond goes through the codes with the window up
// all the while: hidden and shown between codes, a window manager lost it
// while the run waited on it.
TEST_F(DetailsView, ABurstOfEnterGoesThroughTheCodesWithTheWindowUp) {
    struct HideCounter : QObject {
        const ProgramState& state;
        int hiddenInRun = 0;
        explicit HideCounter(const ProgramState& s) : state(s) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Hide && state.F.RunProgress.Value > 0) ++hiddenInRun;
            return false;
        }
    } counter(state);
    details->installEventFilter(&counter);
    int waitedHidden = 0, pressed = 0;
    QTimer burst;
    QObject::connect(&burst, &QTimer::timeout, [&] {
        // A code waits on the window: it must be on show.
        if (state.DBG.Visible && state.DBG.Next.Enabled && !details->isVisible()) ++waitedHidden;
        if (state.F.RunProgress.Value == 0) return;
        // A run that no press moves on any more ends as Stop ends it.
        if (++pressed > 3000) state.StopRequested = true;
        QTest::keyClick(details.get(), Qt::Key_Return);
    });
    burst.start(1);
    Run("NEC TV");
    EXPECT_GE(pressed, 7);
    EXPECT_LE(pressed, 3000);
    EXPECT_EQ(counter.hiddenInRun, 0);
    EXPECT_EQ(waitedHidden, 0);
    EXPECT_FALSE(details->isVisible());
    Statement count = state.CodeDatabase->Prepare("SELECT count(*) FROM \"IR Codes\"");
    count.Step();
    EXPECT_EQ(count.Integer(0), 7);
}

// Hidden while a code waits, by the window system or anything else, the
// window goes on as Skip does; the next code shows it again.
TEST_F(DetailsView, AWindowHiddenWhileACodeWaitsLetsTheRunGoOn) {
    steps.push_back([this] {
        details->hide();
        EXPECT_FALSE(state.DBG.Next.Enabled);
    });
    for (int i = 0; i < 6; ++i) steps.push_back([this] { Click(details.get(), "Next"); });
    Run("NEC TV");
    EXPECT_EQ(shown, 7);
    EXPECT_FALSE(details->isVisible());
}

TEST_F(DetailsView, APlainRunLeavesTheMainWindowShowingWhatItStored) {
    host.files.push_back(dir.Path("codes.mdb"));
    Click(main.get(), "NewDB");
    auto* lex = In<QListWidget>(main.get(), "Lex");
    auto item = lex->findItems("NEC TV", Qt::MatchExactly).front();
    QTest::mouseClick(lex->viewport(), Qt::LeftButton, {}, lex->visualItemRect(item).center());
    Click(main.get(), "xqtcmd");
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(In<QPlainTextEdit>(main.get(), "status")->toPlainText(), "7 codes stored in codes.mdb");
    EXPECT_EQ(In<QTableWidget>(main.get(), "DBCodes")->rowCount(), 7);
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    QApplication::processEvents();
    Screenshot(main.get(), "main-window");
}

// Send is on show only while a LIRC daemon answers on its socket as the
// window opens.
struct DetailsSendView : DetailsView {
    test::TempDir lircdDir;
    std::optional<std::string> saved;
    void SetUp() override {
        DetailsView::SetUp();
        if (const char* old = std::getenv("LIRC_SOCKET_PATH")) saved = old;
        setenv("LIRC_SOCKET_PATH", lircdDir.Path("lircd.socket").c_str(), 1);
    }
    void TearDown() override {
        if (saved)
            setenv("LIRC_SOCKET_PATH", saved->c_str(), 1);
        else
            unsetenv("LIRC_SOCKET_PATH");
        DetailsView::TearDown();
    }
    bool SendShown() {
        std::optional<bool> shownSend;
        steps.push_back([this, &shownSend] {
            auto* send = In<QAbstractButton>(details.get(), "cmdSend");
            shownSend = send->isVisible() && send->isEnabled();
            EXPECT_EQ(send->text(), "Sen&d");
            Click(details.get(), "Finish");
        });
        Run("NEC TV");
        EXPECT_TRUE(shownSend.has_value());
        return shownSend.value_or(false);
    }
};

TEST_F(DetailsSendView, NoSendWithoutALircDaemon) { EXPECT_FALSE(SendShown()); }

TEST_F(DetailsSendView, SendWhereALircDaemonAnswers) {
    if (!test::LircdInstalled()) GTEST_SKIP() << "no lircd here (Debian package lirc)";
    lircdDir.Write("empty.lircd.conf", "");
    test::Lircd lircd(lircdDir, lircdDir.Path("empty.lircd.conf"));
    ASSERT_TRUE(lircd.Ready()) << "lircd did not start";
    EXPECT_TRUE(SendShown());
}

TEST_F(DetailsView, FinishShowsNoFurtherCodes) {
    steps.push_back([this] { Click(details.get(), "Next"); });
    steps.push_back([this] { Click(details.get(), "Finish"); });
    Run("NEC TV");
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(In<QCheckBox>(main.get(), "Check1")->isChecked());
    EXPECT_FALSE(state.F.Check1.Value);
    // Every code was stored all the same.
    Statement count = state.CodeDatabase->Prepare("SELECT count(*) FROM \"IR Codes\"");
    count.Step();
    EXPECT_EQ(count.Integer(0), 7);
}

TEST_F(DetailsView, ClosingTheMainWindowWhileACodeIsOnShowEndsTheRun) {
    steps.push_back([this] { main->close(); });
    Run("NEC TV");
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(state.Ended);
    EXPECT_FALSE(details->isVisible());
}

TEST_F(DetailsView, TheWindowGrowsCopiesAndAnswersTheKeyboard) {
    steps.push_back([this] {
        EXPECT_TRUE(details->windowTitle().endsWith(" - code 1 of 7")) << details->windowTitle().toStdString();
        EXPECT_EQ(In<QLabel>(details.get(), "ListingBase")->text(), "Decimal");
        Click(details.get(), "HexOPT");
        EXPECT_EQ(In<QLabel>(details.get(), "ListingBase")->text(), "Hexadecimal");
        Click(details.get(), "Command1");
        Click(details.get(), "Command1");
        EXPECT_EQ(In<QLabel>(details.get(), "SuffixValue")->text(), "Suffix: 10 x shortest");
        const std::vector<Segment> adjusted = state.DBG.Waveform;
        Click(details.get(), "cmdSuffixReset");
        EXPECT_EQ(state.SuffixAdjust, 0);
        EXPECT_EQ(In<QLabel>(details.get(), "SuffixValue")->text(), "Suffix: off");
        EXPECT_NE(state.DBG.Waveform, adjusted);
        Click(details.get(), "cmdCopy");
        EXPECT_EQ(host.copied, std::vector<std::string>{state.DBG.BurstList.Text});
        // The listing keeps the database's carrier word; the Pronto hex copy
        // is the export's line, with the standard one.
        EXPECT_NE(state.DBG.BurstList.Text.find("006A"), std::string::npos) << state.DBG.BurstList.Text;
        Click(details.get(), "cmdCopyProntoHex");
        ASSERT_EQ(host.copied.size(), 2u);
        EXPECT_EQ(host.copied[1].rfind("POWER: 0000 006D 0022 0002 ", 0), 0u) << host.copied[1];
        EXPECT_EQ(std::count(host.copied[1].begin(), host.copied[1].end(), '\n'), 1);
        EXPECT_TRUE(host.messages.empty()) << host.messages[0];
        // The window can grow, and the listing with it.
        EXPECT_NE(details->minimumSize(), details->maximumSize());
        auto* list = In<QPlainTextEdit>(details.get(), "BurstList");
        const int narrow = list->width();
        details->resize(details->width() + 200, details->height() + 100);
        EXPECT_EQ(list->width(), narrow + 200);
        PressKey(Qt::Key_Return);  // Next
    });
    steps.push_back([this] {
        EXPECT_TRUE(details->windowTitle().endsWith(" - code 2 of 7")) << details->windowTitle().toStdString();
        PressKey(Qt::Key_Escape);  // Finish
    });
    Run("NEC TV");
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(state.F.Check1.Value);
    EXPECT_FALSE(details->isVisible());
}

void Wheel(QWidget* widget, QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers = {}) {
    QWheelEvent event(at, widget->mapToGlobal(at), {}, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

TEST_F(DetailsView, TheWaveformZoomsScrollsAndGrowsWithoutChangingThePlot) {
    steps.push_back([this] {
        auto* waveform = details->findChild<WaveformView*>("Waveform");
        ASSERT_NE(waveform, nullptr);
        const std::vector<Segment> plot = state.DBG.Waveform;
        ASSERT_FALSE(state.DBG.WaveformTimes.empty());
        EXPECT_EQ(state.DBG.WaveformTimes.front().Microseconds, 0);
        // The code lasts as long as its durations say.
        int64_t total = 0;
        for (int i = 1; i <= state.CurrentSequence.Length; ++i) total += std::abs(state.CurrentSequence.Durations[i]);
        EXPECT_EQ(state.DBG.WaveformTimes.back().Microseconds, total);

        // The time axis ticks on round steps of the 1-2-5 series.
        auto roundSteps = [&] {
            const int64_t step = waveform->Step();
            int64_t decade = step;
            while (decade % 10 == 0) decade /= 10;
            EXPECT_TRUE(decade == 1 || decade == 2 || decade == 5) << step;
            const std::vector<TimeMark> ticks = waveform->Ticks();
            EXPECT_GE(ticks.size(), 3u);
            for (const TimeMark& tick : ticks) EXPECT_EQ(tick.Microseconds % step, 0) << tick.Microseconds;
            return step;
        };
        const int64_t wholeStep = roundSteps();

        const int x = 750;  // the first duration's start
        const double before = waveform->ToX(x);
        // Zooming in about a point keeps that point where it is.
        const QPoint at(static_cast<int>(before), waveform->height() / 2);
        Wheel(waveform, at, {0, 240});
        EXPECT_NEAR(waveform->Zoom(), 1.5625, 1e-9);
        EXPECT_NEAR(waveform->ToX(x), before, 1.0);
        EXPECT_GT(waveform->ToX(x + 400) - waveform->ToX(x), 400 / TwipsPerPixel() * 1.5);
        // A drag to the left scrolls the later durations into view.
        const double offset = waveform->Offset();
        QTest::mousePress(waveform, Qt::LeftButton, {}, QPoint(200, 20));
        QMouseEvent move(QEvent::MouseMove, QPointF(120, 20), waveform->mapToGlobal(QPointF(120, 20)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(waveform, &move);
        QTest::mouseRelease(waveform, Qt::LeftButton, {}, QPoint(120, 20));
        EXPECT_NEAR(waveform->Offset(), offset + 80, 1e-9);
        // Shift and the wheel scroll too; nothing scrolls off before the start.
        Wheel(waveform, at, {0, 10000}, Qt::ShiftModifier);
        EXPECT_EQ(waveform->Offset(), 0);
        // Zoomed in further, the steps are finer.
        Wheel(waveform, at, {0, 480});
        EXPECT_LT(roundSteps(), wholeStep);
        // The keyboard does as the wheel and the mouse do.
        // Focus comes with an active window, which the platform gives in its own time.
        waveform->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(waveform->window()));
        waveform->setFocus();
        EXPECT_TRUE(waveform->hasFocus());
        const double keyZoom = waveform->Zoom();
        QTest::keyClick(waveform, Qt::Key_Plus);
        EXPECT_NEAR(waveform->Zoom(), keyZoom * 1.25, 1e-9);
        const double keyOffset = waveform->Offset();
        QTest::keyClick(waveform, Qt::Key_Right);
        EXPECT_GT(waveform->Offset(), keyOffset);
        QTest::keyClick(waveform, Qt::Key_Left);
        EXPECT_NEAR(waveform->Offset(), keyOffset, 1e-9);
        QTest::keyClick(waveform, Qt::Key_Minus);
        EXPECT_NEAR(waveform->Zoom(), keyZoom, 1e-9);
        QTest::keyClick(waveform, Qt::Key_Home);
        EXPECT_EQ(waveform->Zoom(), 1);
        EXPECT_EQ(waveform->Offset(), 0);
        Wheel(waveform, at, {0, 480});
        // A double click shows the whole code again.
        QTest::mouseDClick(waveform, Qt::LeftButton, {}, QPoint(50, 20));
        EXPECT_EQ(waveform->Zoom(), 1);
        // The zoom is the view's: the plot of the code is as it was.
        EXPECT_EQ(state.DBG.Waveform, plot);

        const QSize small = waveform->size();
        details->resize(details->width() + 300, details->height() + 120);
        EXPECT_EQ(waveform->size(), small + QSize(300, 120));
        // Something is drawn, and the labels of the time axis with it.
        const QImage image = waveform->grab().toImage();
        int dark = 0;
        for (int yy = 0; yy < image.height(); ++yy)
            for (int xx = 0; xx < image.width(); ++xx) dark += qGray(image.pixel(xx, yy)) < 128;
        EXPECT_GT(dark, 200);
        Click(details.get(), "Finish");
    });
    Run("NEC TV");
    EXPECT_EQ(shown, 1);
}

// The details window on whatever screen the platform gives this process;
// run by the test below on chosen screens and scales. With
// CORVALE_WINDOW_REPORT set, the screen's free area is written there.
TEST_F(DetailsView, FitsItsScreen) {
    steps.push_back([this] {
        const QRect available = details->screen()->availableGeometry();
        // Frame and title bar within the free area, and every control within the window.
        EXPECT_TRUE(
            available.contains(QRect(details->frameGeometry().topLeft(), details->size() + WindowFrame(*details))));
        for (QWidget* widget : details->findChildren<QWidget*>()) {
            if (widget->parentWidget() != details.get() || !widget->isVisible()) continue;
            EXPECT_TRUE(details->rect().contains(widget->geometry())) << widget->objectName().toStdString();
        }
        if (const char* report = std::getenv("CORVALE_WINDOW_REPORT")) {
            std::ofstream out(report);
            out << available.width() << " " << available.height() << "\n";
        }
        Click(details.get(), "Finish");
    });
    Run("NEC TV");
    EXPECT_EQ(shown, 1);
}

TEST(DetailsScreens, FitTheCommonScreensAtScaleOneAndTwo) {
    test::TempDir dir;
    for (const auto& [width, height] : {std::pair{1366, 768}, std::pair{1920, 1080}})
        for (int scale : {1, 2}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " at " + std::to_string(scale));
            const std::string config = dir.Write(
                "screen.json",
                "{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": " + std::to_string(width) +
                    ", \"height\": " + std::to_string(height) + ", \"logicalDpi\": 96}]}");
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", QString::fromStdString("offscreen:configfile=" + config));
            env.insert("QT_SCALE_FACTOR", QString::number(scale));
            env.insert("CORVALE_WINDOW_REPORT", QString::fromStdString(dir.Path("report")));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DetailsView.FitsItsScreen"});
            EXPECT_TRUE(child.waitForFinished(60000));
            EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
            int freeWidth = 0, freeHeight = 0;
            std::ifstream in(dir.Path("report"));
            in >> freeWidth >> freeHeight;
            in.close();
            std::filesystem::remove(dir.Path("report"));
            // The child saw the screen it was given.
            EXPECT_EQ(freeWidth, width / scale);
            EXPECT_EQ(freeHeight, height / scale);
        }
}

}  // namespace
}  // namespace corvale
