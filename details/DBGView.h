// The Qt view of the details window DBG: its widgets, named as the
// controls and bound to them as the main window's are, and the waveform
// painted from the model's segments.
#pragma once

#include <QLabel>
#include <QWidget>
#include <optional>
#include <vector>

#include "shell/Corvale.h"
#include "shell/QtHost.h"
#include "shell/views/WidgetBinding.h"

namespace corvale {

// The drawing area: the model's plot under the view's own zoom and scroll
// (wheel or + and - zoom, a drag or the arrows scroll, a double click or Home
// resets), over a time axis.
class WaveformView : public QWidget {
public:
    explicit WaveformView(const DBG& dbg, QWidget* parent);
    double Zoom() const { return zoom_; }
    double Offset() const;  // pixels scrolled off on the left
    // Where twips `x` of the plot is drawn, in pixels of this widget.
    double ToX(int x) const;
    // The time axis's step at the zoom in force (microseconds, of the 1-2-5
    // series), and its ticks in twips of the plot.
    int64_t Step() const;
    std::vector<TimeMark> Ticks() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void ScrollTo(double offset);
    // Zooms by 1.25 to the power `steps`, pixel `at` staying put.
    void ZoomAbout(double at, double steps);
    // The same at a given scroll: a paint finds the scroll once, not per line.
    double ToX(int x, double offset) const;
    double ContentWidth() const;  // pixels at the current zoom
    int AxisHeight() const;

    const DBG& dbg_;
    double zoom_ = 1, offset_ = 0;
    std::optional<double> dragFrom_;
};

class DBGView : public QWidget {
    Q_OBJECT
public:
    DBGView(ProgramState& state, QtHost& host);
    void Refresh();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPoint ToPixels(int x, int y) const;

    ProgramState& state_;
    QtHost& host_;
    WidgetBinding binding_;
    bool placed_ = false;
    bool hiding_ = false;   // the run's end hides the window
    bool waiting_ = false;  // a code waits on the window
    QWidget* list_ = nullptr;
    QLabel* recognised_ = nullptr;
    WaveformView* waveform_ = nullptr;
};

}  // namespace corvale
