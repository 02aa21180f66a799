#include "details/DBGView.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QWheelEvent>
#include <cmath>
#include <string>
#include <utility>

#include "details/Details.h"
#include "details/Waveform.h"

namespace corvale {

namespace {

// The drawing area in twips of the design: the two frames' outer edges.
constexpr int kAreaLeft = 100, kAreaTop = 3960, kAreaRight = 100 + 8415, kAreaBottom = 3980 + 1095;
// The band of the plot's levels and break symbols, and the pixels around it.
constexpr int kPlotTop = 4100, kPlotBottom = 5000, kMargin = 4;
constexpr double kMinZoom = 0.05, kMaxZoom = 64;

// A tick's time in the unit of the step: round steps give round labels.
QString TimeText(int64_t microseconds, int64_t step) {
    if (microseconds == 0) return "0";
    if (step < 1000) return QString::fromUtf8("%1 \u00b5s").arg(microseconds);
    return QString("%1 ms").arg(microseconds / 1000);
}

}  // namespace

WaveformView::WaveformView(const DBG& dbg, QWidget* parent) : QWidget(parent), dbg_(dbg) {
    setObjectName("Waveform");
    setAccessibleName("Waveform");
    setToolTip("Wheel or + and -: zoom. Drag or arrows: scroll. Double click or Home: whole code.");
    setCursor(Qt::OpenHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

int WaveformView::AxisHeight() const { return fontMetrics().height() + 6; }

// Measured to the rightmost segment end. At 15 twips per pixel and zoom 2, an end at 3100 gives
// (3100 - 100) / 15 * 2 + 8 = 408; without segments only the margins' 8 remain.
double WaveformView::ContentWidth() const {
    int right = kAreaLeft;
    for (const Segment& line : dbg_.Waveform) right = std::max({right, line.x1, line.x2});
    return (right - kAreaLeft) / TwipsPerPixel() * zoom_ + 2 * kMargin;
}

// Clamped at each read, since a redraw or a resize can shrink the range after offset_ was stored.
// The inner max keeps the upper bound from falling below 0 when the plot is narrower than the
// widget, as std::clamp needs ordered bounds.
double WaveformView::Offset() const { return std::clamp(offset_, 0.0, std::max(0.0, ContentWidth() - width())); }

double WaveformView::ToX(int x) const { return ToX(x, Offset()); }

double WaveformView::ToX(int x, double offset) const {
    return (x - kAreaLeft) / TwipsPerPixel() * zoom_ - offset + kMargin;
}

void WaveformView::ScrollTo(double offset) {
    offset_ = offset;
    offset_ = Offset();
    update();
}

void WaveformView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(palette().color(QPalette::WindowText));
    const int plotHeight = height() - AxisHeight();
    // The design's two frames, one a step up and to the right of the other.
    painter.drawRect(0, 1, width() - 2, plotHeight - 2);
    painter.drawRect(1, 0, width() - 2, plotHeight - 2);
    const double yScale = (plotHeight - 2.0 * kMargin) / (kPlotBottom - kPlotTop);
    auto toY = [&](int y) { return kMargin + (y - kPlotTop) * yScale; };
    const double offset = Offset();
    painter.save();
    painter.setClipRect(2, 2, width() - 4, plotHeight - 4);
    for (const Segment& line : dbg_.Waveform)
        painter.drawLine(QPointF(ToX(line.x1, offset), toY(line.y1)), QPointF(ToX(line.x2, offset), toY(line.y2)));
    painter.restore();

    // The time axis: ticks on round steps, a label where there is room.
    const int axis = plotHeight + 1;
    painter.drawLine(0, axis, width(), axis);
    const int64_t step = Step();
    double free = -1e9;
    for (const TimeMark& mark : TimeTicks(dbg_.WaveformTimes, dbg_.WaveformScale, step)) {
        const double x = ToX(mark.x, offset);
        if (x < 0 || x > width()) continue;
        painter.drawLine(QPointF(x, axis), QPointF(x, axis + 3));
        if (x < free) continue;
        const QString text = TimeText(mark.Microseconds, step);
        painter.drawText(QPointF(x + 2, axis + 3 + fontMetrics().ascent()), text);
        free = x + fontMetrics().horizontalAdvance(text) + 12;
    }
}

int64_t WaveformView::Step() const {
    // Labels as wide as the widest a long code gets, apart at the zoom in force.
    const double pixelsPerMicrosecond = dbg_.WaveformScale / TwipsPerPixel() * zoom_;
    if (pixelsPerMicrosecond <= 0) return 0;
    return RoundStep((fontMetrics().horizontalAdvance("0000 ms") + 16) / pixelsPerMicrosecond);
}

std::vector<TimeMark> WaveformView::Ticks() const { return TimeTicks(dbg_.WaveformTimes, dbg_.WaveformScale, Step()); }

void WaveformView::ZoomAbout(double at, double steps) {
    // The point at `at` stays where it is.
    const double content = (at + Offset() - kMargin) / zoom_;
    zoom_ = std::clamp(zoom_ * std::pow(1.25, steps), kMinZoom, kMaxZoom);
    ScrollTo(content * zoom_ - at + kMargin);
}

void WaveformView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    if (delta.x() != 0 || event->modifiers() & Qt::ShiftModifier)
        ScrollTo(Offset() - (delta.x() != 0 ? delta.x() : delta.y()));
    else if (delta.y() != 0)
        ZoomAbout(event->position().x(), delta.y() / 120.0);
    event->accept();
}

void WaveformView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            ZoomAbout(width() / 2.0, 1);
            break;
        case Qt::Key_Minus:
            ZoomAbout(width() / 2.0, -1);
            break;
        case Qt::Key_Left:
            ScrollTo(Offset() - width() / 10.0);
            break;
        case Qt::Key_Right:
            ScrollTo(Offset() + width() / 10.0);
            break;
        case Qt::Key_Home:
            zoom_ = 1;
            ScrollTo(0);
            break;
        default:
            return QWidget::keyPressEvent(event);
    }
    event->accept();
}

void WaveformView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // The spot of the content under the pointer, from which mouseMoveEvent subtracts the pointer's
    // new place: pressed at 300 with scroll 50 it is 350, and moving to 280 scrolls to 70.
    dragFrom_ = event->position().x() + Offset();
    setCursor(Qt::ClosedHandCursor);
}

void WaveformView::mouseMoveEvent(QMouseEvent* event) {
    if (dragFrom_) ScrollTo(*dragFrom_ - event->position().x());
}

void WaveformView::mouseReleaseEvent(QMouseEvent*) {
    dragFrom_.reset();
    setCursor(Qt::OpenHandCursor);
}

void WaveformView::mouseDoubleClickEvent(QMouseEvent*) {
    zoom_ = 1;
    ScrollTo(0);
}

DBGView::DBGView(ProgramState& state, QtHost& host)
    : QWidget(nullptr, Qt::Window), state_(state), host_(host), binding_(*this, state, host) {
    setObjectName("DBG");
    DBG& d = state_.DBG;
    // Controls are placed in twips of the design, as the waveform is.
    auto place = [this](QWidget* w, int left, int top, int width, int height) {
        w->setParent(this);
        w->setGeometry(QRect(ToPixels(left, top), ToPixels(left + width, top + height)));
    };
    struct Pair {
        Label& caption;
        const char* captionName;
        Label& value;
        const char* valueName;
        int left, top;
    };
    const Pair pairs[] = {
        {d.Label7, "Label7", d.IRP, "IRP", 120, 120},  {d.Label8, "Label8", d.MFG, "MFG", 120, 420},
        {d.Label9, "Label9", d.MDL, "MDL", 120, 720},  {d.Label10, "Label10", d.TYP, "TYP", 120, 1020},
        {d.Label3, "Label3", d.DVC, "DVC", 120, 1320}, {d.Label4, "Label4", d.KEY, "KEY", 120, 1620},
        {d.Label6, "Label6", d.LBL, "LBL", 120, 1920}, {d.Label1, "Label1", d.FRQ, "FRQ", 120, 2220},
        {d.Label2, "Label2", d.BPC, "BPC", 120, 2520}, {d.Label11, "Label11", d.ONC, "ONC", 120, 2820},
        {d.Label5, "Label5", d.RPT, "RPT", 120, 3120},
    };
    for (const Pair& p : pairs) {
        place(binding_.MakeLabel(p.caption, p.captionName), p.left, p.top, 1800, 260);
        place(binding_.MakeLabel(p.value, p.valueName), p.left + 1500, p.top, 1800, 260);
    }
    auto* list = static_cast<QPlainTextEdit*>(binding_.MakeMultiText(d.BurstList, "BurstList", nullptr, "Burst List"));
    list->setReadOnly(true);
    list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    place(list, 3500, 120, 5000, 2500);
    list_ = list;

    place(binding_.MakeCheck(d.HexOPT, "HexOPT", HexOPT_Click), 3500, 3300, 1600, 300);

    struct ButtonRow {
        Button& model;
        const char* name;
        Handler click;
        int left, top, width;
    };
    for (const ButtonRow& b :
         {ButtonRow{d.Next, "Next", Next_Click, 5300, 3300, 900},
          ButtonRow{d.Skip, "Skip", Skip_Click, 6300, 3300, 900},
          ButtonRow{d.Finish, "Finish", Finish_Click, 7300, 3300, 900},
          ButtonRow{d.Command1, "Command1", Command1_Click, 4400, 3620, 2300},
          ButtonRow{d.cmdSuffixReset, "cmdSuffixReset", cmdSuffixReset_Click, 6750, 3620, 700},
          ButtonRow{d.cmdCopy, "cmdCopy", cmdCopy_Click, 7500, 3620, 700},
          ButtonRow{d.cmdCopyProntoHex, "cmdCopyProntoHex", cmdCopyProntoHex_Click, 6500, 2660, 2000}})
        place(binding_.MakeButton(b.model, b.name, b.click), b.left, b.top, b.width, 300);
    place(binding_.MakeButton(d.cmdSend, "cmdSend", cmdSend_Click,
                              {'d',
                               "Send the key once through the LIRC daemon, which must have loaded the "
                               "device's lircd.conf export"}),
          5500, 2660, 900, 300);

    place(binding_.MakeLabel(d.ListingBase, "ListingBase"), 3500, 3000, 1500, 240);
    place(binding_.MakeLabel(d.SuffixValue, "SuffixValue"), 5300, 3000, 3000, 240);
    place(binding_.MakeLabel(d.Label13, "Label13"), 120, 3380, 1400, 240);
    recognised_ = binding_.MakeLabel(d.Recognised, "Recognised");
    place(recognised_, 1620, 3380, 1850, 240);
    // Enter goes on to the next code, Escape acts as Finish.
    for (auto [key, click] : {std::pair<Qt::Key, Handler>{Qt::Key_Return, Next_Click},
                              std::pair<Qt::Key, Handler>{Qt::Key_Enter, Next_Click},
                              std::pair<Qt::Key, Handler>{Qt::Key_Escape, Finish_Click}}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, [this, click = click] {
            if (state_.DBG.Next.Enabled) binding_.Call(click);
        });
    }

    place(binding_.MakeLabel(d.Label12, "Label12"), 120, 3620, 1200, 300);
    for (int i = 0; i < 3; ++i) {
        const std::string name = "Option1_" + std::to_string(i);
        place(binding_.MakeOption(d.Option1[static_cast<size_t>(i)], name.c_str(), Option1_Click), 1300 + 1000 * i,
              3620, 950, 300);
    }
    waveform_ = new WaveformView(d, this);
    // The design's size is the least, and with room for the time axis the
    // first; the window can grow and be maximised, and the listing and plot
    // with it. On a short screen the axis takes from the plot's height.
    const QPoint least = ToPixels(d.Width, d.Height);
    setMinimumSize(least.x(), least.y());
    resize(least.x(), least.y() + fontMetrics().height() + 6);
    host_.AddRefresher([this] { Refresh(); });
    Refresh();
}

QPoint DBGView::ToPixels(int x, int y) const {
    const double tpp = TwipsPerPixel();
    return QPoint(static_cast<int>(x / tpp), static_cast<int>(y / tpp));
}

void DBGView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QPoint corner = ToPixels(3500, 120);
    list_->setGeometry(corner.x(), corner.y(), std::max(10, width() - corner.x() - ToPixels(125, 0).x()),
                       list_->height());
    const QPoint area = ToPixels(kAreaLeft, kAreaTop);
    // The gaps right of and below the frames, 8625 - 8515 = 110 and 5160 - 5075 = 85 twips, stay
    // fixed; the plot takes up the rest, but at least 10 pixels each way.
    const QPoint margin = ToPixels(state_.DBG.Width - kAreaRight, state_.DBG.Height - kAreaBottom);
    waveform_->setGeometry(area.x(), area.y(), std::max(10, width() - area.x() - margin.x()),
                           std::max(10, height() - area.y() - margin.y()));
}

void DBGView::Refresh() {
    const DBG& d = state_.DBG;
    const ProgressBar& run = state_.F.RunProgress;
    // Which code of the run is on show.
    const QString title =
        ToQt(d.Caption) +
        (run.Maximum > 0 && run.Value > 0 ? QString(" - code %1 of %2").arg(run.Value).arg(run.Maximum) : QString());
    if (windowTitle() != title) setWindowTitle(title);
    binding_.Refresh();
    if (recognised_->toolTip() != ToQt(d.RecognisedAlso)) recognised_->setToolTip(ToQt(d.RecognisedAlso));
    if (d.Visible && !isVisible()) {
        if (!placed_) {
            move(ToPixels(d.Left, d.Top));
            KeepOnScreen(*this);
        }
        placed_ = true;
        show();
    } else if (!d.Visible && isVisible()) {
        hiding_ = true;
        hide();
        hiding_ = false;
    }
    // Each new code comes to the front, also out of a minimised window.
    const bool waiting = d.Visible && d.Next.Enabled;
    if (waiting && !waiting_) {
        if (isMinimized()) showNormal();
        if (!isActiveWindow()) {
            raise();
            activateWindow();
        }
    }
    waiting_ = waiting;
    waveform_->update();
}

void DBGView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hidden by other means than the run's end, the window goes on as Skip
    // does: the run never waits on a window not shown.
    if (hiding_ || event->spontaneous() || !state_.DBG.Next.Enabled) return;
    Skip_Click(state_, host_);
    state_.DBG.Visible = false;
}

void DBGView::closeEvent(QCloseEvent* event) {
    // Closing the window goes on as Skip does; the window stays for later.
    if (state_.DBG.Next.Enabled) Skip_Click(state_, host_);
    // Without this the next Refresh would show the window again. Accepting the close only hides
    // it, since Qt deletes a closed widget only when an attribute tells it to.
    state_.DBG.Visible = false;
    event->accept();
}

}  // namespace corvale
