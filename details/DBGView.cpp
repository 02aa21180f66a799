#include "details/DBGView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>

#include "details/Details.h"

namespace corvale {

namespace {

QString Caption(const std::string& text) { return ToQt(text).replace("&", "&&"); }

}  // namespace

DBGView::DBGView(ProgramState& state, QtHost& host) : QWidget(nullptr, Qt::Window), state_(state), host_(host) {
    setObjectName("DBG");
    DBG& d = state_.DBG;
    // Controls are placed in twips of the design, as the waveform is.
    auto place = [this](QWidget* w, int left, int top, int width, int height) {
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
        for (auto [model, name, left] : {std::tuple<Label*, const char*, int>{&p.caption, p.captionName, p.left},
                                         std::tuple<Label*, const char*, int>{&p.value, p.valueName, p.left + 1500}}) {
            auto* label = new QLabel(this);
            label->setObjectName(name);
            label->setTextFormat(Qt::PlainText);
            place(label, left, p.top, 1800, 260);
            // An init-capture: capturing a structured binding by name is C++20 that clang 14 lacks.
            refreshers_.push_back([model = model, label] {
                label->setText(ToQt(model->Caption));
                if (label->isHidden() == model->Visible) label->setVisible(model->Visible);
            });
        }
    }
    auto* list = new QPlainTextEdit(this);
    list->setObjectName("BurstList");
    list->setReadOnly(true);
    list->setAccessibleName("Burst List");
    list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    place(list, 3500, 120, 5000, 2850);
    list_ = list;
    refreshers_.push_back([&d, list] {
        QString text = ToQt(d.BurstList.Text).replace("\r\n", "\n");
        if (list->toPlainText() != text) list->setPlainText(text);
    });

    auto* hex = new QCheckBox(Caption(d.HexOPT.Caption), this);
    hex->setObjectName("HexOPT");
    place(hex, 3500, 3300, 1600, 300);
    refreshers_.push_back([&d, hex] {
        QSignalBlocker block(hex);
        hex->setChecked(d.HexOPT.Value);
        hex->setEnabled(d.HexOPT.Enabled);
    });
    connect(hex, &QCheckBox::clicked, this, [this, &d](bool checked) {
        d.HexOPT.Value = checked;
        Call(HexOPT_Click);
    });

    struct ButtonRow {
        Button& model;
        const char* name;
        Handler click;
        int left, top, width;
    };
    for (const ButtonRow& b : {ButtonRow{d.Next, "Next", Next_Click, 5300, 3300, 900},
                               ButtonRow{d.Skip, "Skip", Skip_Click, 6300, 3300, 900},
                               ButtonRow{d.Finish, "Finish", Finish_Click, 7300, 3300, 900},
                               ButtonRow{d.Command1, "Command1", Command1_Click, 4400, 3620, 2300},
                               ButtonRow{d.cmdSuffixReset, "cmdSuffixReset", cmdSuffixReset_Click, 6750, 3620, 700},
                               ButtonRow{d.cmdCopy, "cmdCopy", cmdCopy_Click, 7500, 3620, 700}}) {
        auto* button = new QPushButton(Caption(b.model.Caption), this);
        button->setObjectName(b.name);
        button->setAccessibleName(ToQt(b.model.Caption));
        place(button, b.left, b.top, b.width, 300);
        Button* model = &b.model;
        refreshers_.push_back([model, button] {
            button->setEnabled(model->Enabled);
            if (button->isHidden() == model->Visible) button->setVisible(model->Visible);
        });
        Handler click = b.click;
        connect(button, &QPushButton::clicked, this, [this, click] { Call(click); });
    }

    for (auto [model, name, left, top, width] :
         {std::tuple<Label*, const char*, int, int, int>{&d.ListingBase, "ListingBase", 3500, 3000, 1500},
          std::tuple<Label*, const char*, int, int, int>{&d.SuffixValue, "SuffixValue", 5300, 3000, 3000}}) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        place(label, left, top, width, 240);
        refreshers_.push_back([model = model, label] { label->setText(ToQt(model->Caption)); });
    }
    // Enter goes on to the next code, Escape acts as Finish.
    for (auto [key, click] : {std::pair<Qt::Key, Handler>{Qt::Key_Return, Next_Click},
                              std::pair<Qt::Key, Handler>{Qt::Key_Enter, Next_Click},
                              std::pair<Qt::Key, Handler>{Qt::Key_Escape, Finish_Click}}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, [this, click = click] {
            if (state_.DBG.Next.Enabled) Call(click);
        });
    }

    auto* heading = new QLabel(ToQt(d.Label12.Caption), this);
    heading->setObjectName("Label12");
    place(heading, 120, 3620, 1200, 300);
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(ToQt(d.Option1[i].Caption), this);
        option->setObjectName(QString("Option1_%1").arg(i));
        option->setAccessibleName(ToQt(d.Option1[i].Caption));
        place(option, 1300 + 1000 * i, 3620, 950, 300);
        refreshers_.push_back([&d, option, i] {
            QSignalBlocker block(option);
            if (d.Option1[i].Value && !option->isChecked()) option->setChecked(true);
        });
        connect(option, &QRadioButton::toggled, this, [this, &d, i](bool checked) {
            d.Option1[i].Value = checked;
            if (checked) Call(Option1_Click);
        });
    }
    // The design's size is the least; the window can grow and be maximised,
    // and the listing grows with it.
    setMinimumSize(ToPixels(d.Width, d.Height).x(), ToPixels(d.Width, d.Height).y());
    resize(minimumSize());
    host_.AddRefresher([this] { Refresh(); });
    Refresh();
}

QPoint DBGView::ToPixels(int x, int y) const {
    const double tpp = TwipsPerPixel();
    return QPoint(static_cast<int>(x / tpp), static_cast<int>(y / tpp));
}

void DBGView::Call(Handler handler) {
    handler(state_, host_);
    host_.RefreshViews();
}

void DBGView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QPoint corner = ToPixels(3500, 120);
    list_->setGeometry(corner.x(), corner.y(), std::max(10, width() - corner.x() - ToPixels(125, 0).x()),
                       list_->height());
}

void DBGView::Refresh() {
    const DBG& d = state_.DBG;
    const ProgressBar& run = state_.F.RunProgress;
    // Which code of the run is on show.
    const QString title =
        ToQt(d.Caption) +
        (run.Maximum > 0 && run.Value > 0 ? QString(" - code %1 of %2").arg(run.Value).arg(run.Maximum) : QString());
    if (windowTitle() != title) setWindowTitle(title);
    for (auto& refresh : refreshers_) refresh();
    if (d.Visible && !isVisible()) {
        if (!placed_) move(ToPixels(d.Left, d.Top));
        placed_ = true;
        show();
    } else if (!d.Visible && isVisible()) {
        hide();
    }
    update();
}

void DBGView::paintEvent(QPaintEvent*) {
    // Painted afresh from the model whenever the window is uncovered.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const DBG& d = state_.DBG;
    for (const Shape& s : {d.Shape1, d.Shape2})
        painter.drawRect(QRect(ToPixels(s.Left, s.Top), ToPixels(s.Left + s.Width, s.Top + s.Height)));
    for (const Segment& line : d.Waveform) painter.drawLine(ToPixels(line.x1, line.y1), ToPixels(line.x2, line.y2));
}

void DBGView::closeEvent(QCloseEvent* event) {
    // Closing the window goes on as Skip does; the window stays for later.
    if (state_.DBG.Next.Enabled) Skip_Click(state_, host_);
    state_.DBG.Visible = false;
    event->accept();
}

}  // namespace corvale
