// The Qt view of the main window F: one widget per control of the model,
// named as the control. Handlers call the core and then refresh.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "shell/Corvale.h"
#include "shell/QtHost.h"

class QLabel;
class QLayout;
class QMenu;
class QMenuBar;

namespace corvale {

using Handler = void (*)(ProgramState&, Host&);

// The main window's first place on a screen's free area `available`: at
// least `wanted` (larger on a large screen), within the free area with room
// for the window's `frame`, and centred on it. The place is the frame's top
// left corner and the size inside the frame.
QRect FitWindow(QSize wanted, QSize frame, const QRect& available);

class FView : public QWidget {
    Q_OBJECT
public:
    FView(ProgramState& state, QtHost& host);

    // Copies every control of the model into its widget.
    void Refresh();
    // Size and place the window as the model says (twips).
    void ApplyGeometry();
    // Brings a window placed by the user's settings within the screen's free area.
    void KeepOnScreen();
    // Writes the window's place, the recent databases and the folders last
    // used to the user's settings; the constructor reads them back.
    void SaveSettings();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Call(Handler handler);
    // Has the layouts take the frames' present sizes, the hidden ones too.
    void Remeasure();
    QMenuBar* BuildMenuBar();
    void FillRecentMenu();
    void LoadSettings();
    // Makes output-only fields read-only and leaves them out of the Tab chain.
    void MarkOutputOnly();
    QWidget* BuildLeftColumn();
    QWidget* BuildMiddleColumn();
    QWidget* BuildRightColumn();
    QWidget* BuildProntoFrame();
    QWidget* BuildSlinkFrame();
    QWidget* BuildAdiFrame();
    QWidget* BuildExportFrame();

    QWidget* MakeFrame(Frame& model, const char* name, QLayout* layout);
    QWidget* MakeButton(Button& model, const char* name, Handler click = nullptr);
    QWidget* MakeCheck(CheckBox& model, const char* name, Handler click = nullptr);
    QWidget* MakeOption(OptionButton& model, const char* name);
    QLabel* MakeLabel(Label& model, const char* name);
    QWidget* MakeTable(Table& model, const char* name, QLabel* buddy);
    QWidget* MakeProgress(ProgressBar& model, const char* name, const char* spoken);
    QLabel* MakeCaption(const char* caption, const char* name);
    // A text box, list or combo box is named for screen readers by its label,
    // or by `spoken` where it has none.
    QWidget* MakeText(TextBox& model, const char* name, QLabel* buddy, const char* spoken = nullptr,
                      Handler change = nullptr);
    QWidget* MakeMultiText(TextBox& model, const char* name, QLabel* buddy);
    QWidget* MakeList(ListBox& model, const char* name, QLabel* buddy, const char* spoken, Handler click = nullptr);
    QWidget* MakeCombo(ComboBox& model, const char* name, QLabel* buddy, const char* spoken, Handler click = nullptr);
    void Speak(QWidget* widget, QLabel* buddy, const char* spoken);
    void Track(Control& model, QWidget* widget);

    ProgramState& state_;
    QtHost& host_;
    std::vector<std::function<void()>> refreshers_;
    bool closing_ = false;
    bool placed_ = false;
    QWidget* body_ = nullptr;                                 // the three columns
    std::vector<std::pair<QWidget*, const Frame*>> targets_;  // the target frames
    QObject* dropTarget_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QByteArray savedGeometry_;
};

}  // namespace corvale
