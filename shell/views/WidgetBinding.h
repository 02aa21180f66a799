// The binding of Qt widgets to the controls of a form model, shared by the
// views of both windows. Each widget made here is named as its control; a
// user's edit goes into the model at once, Refresh copies the model into the
// widgets, and a handler runs through Call, which refreshes every view after.
#pragma once

#include <functional>
#include <vector>

#include "shell/Controls.h"
#include "shell/Corvale.h"
#include "shell/QtHost.h"

class QLabel;
class QSize;
class QLayout;
class QVBoxLayout;
class QWidget;

namespace corvale {

using Handler = void (*)(ProgramState&, Host&);

// A button's mnemonic letter (marked at its first place in the caption) and
// tooltip.
struct ButtonHelp {
    char letter = 0;
    const char* tip = nullptr;
};

// The column the views stack their controls in.
QVBoxLayout* Column();

// The frame around a window's client area (its width and height): the
// window system's once it has framed the window, and before that room for
// a title bar, so that a window placed by it keeps its title bar on screen.
QSize WindowFrame(QWidget& window);
// Brings the window, frame and all, within its screen's free area: smaller
// where it must be, moved no further than it must.
void KeepOnScreen(QWidget& window);

class WidgetBinding {
public:
    // `owner` is the view the widgets end up in; their signals reach the
    // model while it lives.
    WidgetBinding(QWidget& owner, ProgramState& state, QtHost& host);
    WidgetBinding(const WidgetBinding&) = delete;
    WidgetBinding& operator=(const WidgetBinding&) = delete;

    // Runs `handler` (none: only the refresh) and refreshes every view.
    void Call(Handler handler);
    // Copies every control of the model into its widget.
    void Refresh();
    // One more step of Refresh, for what the makers below do not cover.
    void OnRefresh(std::function<void()> refresh) { refreshers_.push_back(std::move(refresh)); }

    QWidget* MakeFrame(Frame& model, const char* name, QLayout* layout);
    QWidget* MakeButton(Button& model, const char* name, Handler click = nullptr, ButtonHelp help = {});
    QWidget* MakeCheck(CheckBox& model, const char* name, Handler click = nullptr);
    // `chosen` runs when the user checks the button.
    QWidget* MakeOption(OptionButton& model, const char* name, Handler chosen = nullptr);
    QLabel* MakeLabel(Label& model, const char* name);
    QWidget* MakeTable(Table& model, const char* name, QLabel* buddy);
    QWidget* MakeProgress(ProgressBar& model, const char* name, const char* spoken);
    // A fixed caption, no control of the model.
    QLabel* MakeCaption(const char* caption, const char* name);
    // A text box, list or combo box is named for screen readers by its label,
    // or by `spoken` where it has none.
    QWidget* MakeText(TextBox& model, const char* name, QLabel* buddy, const char* spoken = nullptr,
                      Handler change = nullptr);
    QWidget* MakeMultiText(TextBox& model, const char* name, QLabel* buddy, const char* spoken = nullptr);
    QWidget* MakeList(ListBox& model, const char* name, QLabel* buddy, const char* spoken, Handler click = nullptr);
    QWidget* MakeCombo(ComboBox& model, const char* name, QLabel* buddy, const char* spoken, Handler click = nullptr);

private:
    void Speak(QWidget* widget, QLabel* buddy, const char* spoken);
    // Keeps the widget's enabled and visible state as the model's.
    void Track(Control& model, QWidget* widget);

    QWidget& owner_;
    ProgramState& state_;
    QtHost& host_;
    std::vector<std::function<void()>> refreshers_;
};

}  // namespace corvale
