// The Qt view of the main window F: one widget per control of the model,
// named as the control. Handlers call the core and then refresh. The frames
// of the outputs are made in shell/views/, one file each.
#pragma once

#include <QWidget>
#include <utility>
#include <vector>

#include "shell/Corvale.h"
#include "shell/QtHost.h"
#include "shell/views/WidgetBinding.h"

class QFileSystemWatcher;
class QMenu;
class QMenuBar;

namespace corvale {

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
    // Has the layouts take the frames' present sizes, the hidden ones too.
    void Remeasure();
    QMenuBar* BuildMenuBar();
    void FillRecentMenu();
    void LoadSettings();
    // Watches the library's folder once start-up has found it.
    void WatchLibrary();
    // Makes output-only fields read-only and leaves them out of the Tab chain.
    void MarkOutputOnly();
    QWidget* BuildLeftColumn();
    QWidget* BuildMiddleColumn();
    QWidget* BuildRightColumn();

    ProgramState& state_;
    QtHost& host_;
    WidgetBinding binding_;
    bool closing_ = false;
    bool placed_ = false;
    QWidget* body_ = nullptr;                                 // the three columns
    QWidget* middle_ = nullptr;                               // the middle column
    QWidget* frame2_ = nullptr;                               // the Auto Generate fields
    std::vector<std::pair<QWidget*, const Frame*>> targets_;  // the target frames
    QObject* dropTarget_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QFileSystemWatcher* libraryWatch_ = nullptr;
    QByteArray savedGeometry_;
};

}  // namespace corvale
