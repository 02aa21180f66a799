#include "shell/views/WidgetBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSize>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace corvale {

namespace {

// Captions are shown as written: an "&" is a character, not a mnemonic.
QString Caption(const std::string& text) { return ToQt(text).replace("&", "&&"); }

std::string CrLfToLf(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

std::string LfToCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

QStringList ToQtList(const std::vector<std::string>& list) {
    QStringList out;
    for (const auto& item : list) out << ToQt(item);
    return out;
}

// The caption with its mnemonic marked at the first `letter` it holds.
QString WithMnemonic(const std::string& text, char letter) {
    QString caption = Caption(text);
    const qsizetype at = caption.indexOf(QChar(letter), 0, Qt::CaseInsensitive);
    if (letter && at >= 0) caption.insert(at, '&');
    return caption;
}

// The entries a list or combo box shows, and the model's version they were
// taken at: a refresh (at the screen's rate during a run) looks at a list of
// thousands only after the model says it changed, and rebuilds the widget
// only when the entries differ.
struct ShownList {
    std::vector<std::string> entries;
    unsigned version = 0;
    bool taken = false;

    bool Update(const std::vector<std::string>& list, unsigned listVersion) {
        // The size catches a list written without Changed().
        if (taken && version == listVersion && entries.size() == list.size()) return false;
        taken = true;
        version = listVersion;
        if (entries == list) return false;
        entries = list;
        return true;
    }
};

}  // namespace

QVBoxLayout* Column() {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(4);
    return layout;
}

QSize WindowFrame(QWidget& window) {
    window.winId();  // the window exists on the platform, which may know its frame
    const QSize frame = window.frameGeometry().size() - window.size();
    // A frame with no room for a title bar is one not made yet (or none).
    const int title = window.fontMetrics().height() + 12;
    if (frame.height() >= title) return frame;
    return frame.expandedTo(QSize(4, title + 2));
}

void KeepOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const QSize frame = WindowFrame(window);
    window.resize(window.size().boundedTo((available.size() - frame).expandedTo(QSize(1, 1))));
    const QSize outer = window.size() + frame;
    window.move(
        std::clamp(window.x(), available.left(), std::max(available.left(), available.right() + 1 - outer.width())),
        std::clamp(window.y(), available.top(), std::max(available.top(), available.bottom() + 1 - outer.height())));
}

WidgetBinding::WidgetBinding(QWidget& owner, ProgramState& state, QtHost& host)
    : owner_(owner), state_(state), host_(host) {}

void WidgetBinding::Call(Handler handler) {
    if (handler) handler(state_, host_);
    host_.RefreshViews();
}

void WidgetBinding::Refresh() {
    for (auto& refresh : refreshers_) refresh();
}

void WidgetBinding::Track(Control& model, QWidget* widget) {
    refreshers_.push_back([&model, widget] {
        if (widget->isEnabled() != model.Enabled) widget->setEnabled(model.Enabled);
        // A widget is shown or hidden explicitly: it is visible on screen
        // only while its frame and the window are shown too.
        if (widget->isHidden() == model.Visible) widget->setVisible(model.Visible);
    });
}

QWidget* WidgetBinding::MakeFrame(Frame& model, const char* name, QLayout* layout) {
    auto* box = new QGroupBox;
    box->setObjectName(name);
    box->setLayout(layout);
    box->setAccessibleName(ToQt(model.Caption));
    refreshers_.push_back([&model, box] {
        if (box->title() != Caption(model.Caption)) box->setTitle(Caption(model.Caption));
    });
    Track(model, box);
    return box;
}

QWidget* WidgetBinding::MakeButton(Button& model, const char* name, Handler click, ButtonHelp help) {
    auto* button = new QPushButton;
    button->setObjectName(name);
    if (help.tip) button->setToolTip(help.tip);
    const char letter = help.letter;
    refreshers_.push_back([&model, button, letter] {
        const QString text = WithMnemonic(model.Caption, letter);
        if (button->text() != text) button->setText(text);
        button->setAccessibleName(ToQt(model.Caption));
    });
    Track(model, button);
    QObject::connect(button, &QPushButton::clicked, &owner_, [this, click] { Call(click); });
    return button;
}

QWidget* WidgetBinding::MakeCheck(CheckBox& model, const char* name, Handler click) {
    auto* box = new QCheckBox;
    box->setObjectName(name);
    refreshers_.push_back([&model, box] {
        QSignalBlocker block(box);
        if (box->text() != Caption(model.Caption)) box->setText(Caption(model.Caption));
        box->setAccessibleName(ToQt(model.Caption));
        box->setChecked(model.Value);
    });
    Track(model, box);
    QObject::connect(box, &QCheckBox::clicked, &owner_, [this, &model, click](bool checked) {
        model.Value = checked;
        Call(click);
    });
    return box;
}

QWidget* WidgetBinding::MakeOption(OptionButton& model, const char* name, Handler chosen) {
    auto* option = new QRadioButton;
    option->setObjectName(name);
    refreshers_.push_back([&model, option] {
        QSignalBlocker block(option);
        if (option->text() != Caption(model.Caption)) option->setText(Caption(model.Caption));
        option->setAccessibleName(ToQt(model.Caption));
        // Checking one button of a group clears the others.
        if (model.Value && !option->isChecked()) option->setChecked(true);
    });
    Track(model, option);
    QObject::connect(option, &QRadioButton::toggled, &owner_, [this, &model, chosen](bool checked) {
        model.Value = checked;
        if (checked && chosen) Call(chosen);
    });
    return option;
}

QWidget* WidgetBinding::MakeTable(Table& model, const char* name, QLabel* buddy) {
    auto* table = new QTableWidget(0, static_cast<int>(model.Columns.size()));
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(ToQtList(model.Columns));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(false);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumHeight(table->horizontalHeader()->sizeHint().height() * 4);
    // An empty table has nothing to scroll to across, however wide its titles.
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto shown = std::make_shared<std::vector<std::vector<std::string>>>();
    refreshers_.push_back([&model, table, shown] {
        if (*shown == model.Rows) return;
        table->setHorizontalScrollBarPolicy(model.Rows.empty() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        table->setRowCount(static_cast<int>(model.Rows.size()));
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c) {
                const auto& row = model.Rows[static_cast<size_t>(r)];
                table->setItem(r, c, new QTableWidgetItem(c < static_cast<int>(row.size()) ? ToQt(row[c]) : QString()));
            }
        table->resizeColumnsToContents();
        *shown = model.Rows;
    });
    Track(model, table);
    Speak(table, buddy, nullptr);
    return table;
}

QWidget* WidgetBinding::MakeProgress(ProgressBar& model, const char* name, const char* spoken) {
    auto* bar = new QProgressBar;
    bar->setObjectName(name);
    bar->setAccessibleName(spoken);
    bar->setTextVisible(false);
    refreshers_.push_back([&model, bar] {
        // A run of no codes shows an empty bar, not a busy one.
        const int maximum = std::max(1, model.Maximum);
        if (bar->maximum() != maximum) bar->setMaximum(maximum);
        if (bar->value() != model.Value) bar->setValue(std::min(model.Value, maximum));
    });
    Track(model, bar);
    return bar;
}

QLabel* WidgetBinding::MakeLabel(Label& model, const char* name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    refreshers_.push_back([&model, label] {
        if (label->text() != ToQt(model.Caption)) label->setText(ToQt(model.Caption));
    });
    label->setTextFormat(Qt::PlainText);
    Track(model, label);
    return label;
}

QLabel* WidgetBinding::MakeCaption(const char* caption, const char* name) {
    auto* label = new QLabel(caption);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void WidgetBinding::Speak(QWidget* widget, QLabel* buddy, const char* spoken) {
    if (buddy) {
        buddy->setBuddy(widget);
        refreshers_.push_back([widget, buddy] { widget->setAccessibleName(buddy->text()); });
    } else if (spoken) {
        widget->setAccessibleName(spoken);
    }
}

QWidget* WidgetBinding::MakeText(TextBox& model, const char* name, QLabel* buddy, const char* spoken, Handler change) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    refreshers_.push_back([&model, edit] {
        QString text = ToQt(model.Text);
        if (edit->text() != text) edit->setText(text);
    });
    Track(model, edit);
    Speak(edit, buddy, spoken);
    QObject::connect(edit, &QLineEdit::textEdited, &owner_, [this, &model, change](const QString& text) {
        model.Text = FromQt(text);
        if (change) Call(change);
    });
    return edit;
}

QWidget* WidgetBinding::MakeMultiText(TextBox& model, const char* name, QLabel* buddy, const char* spoken) {
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(name);
    edit->setTabChangesFocus(true);
    refreshers_.push_back([&model, edit] {
        QString text = ToQt(CrLfToLf(model.Text));
        if (edit->toPlainText() != text) {
            QSignalBlocker block(edit);
            edit->setPlainText(text);
        }
    });
    Track(model, edit);
    Speak(edit, buddy, spoken);
    QObject::connect(edit, &QPlainTextEdit::textChanged, &owner_,
                     [&model, edit] { model.Text = LfToCrLf(FromQt(edit->toPlainText())); });
    return edit;
}

QWidget* WidgetBinding::MakeList(ListBox& model, const char* name, QLabel* buddy, const char* spoken, Handler click) {
    auto* list = new QListWidget;
    // Rows of one height: a list of thousands lays out at once.
    list->setUniformItemSizes(true);
    list->setObjectName(name);
    auto shown = std::make_shared<ShownList>();
    refreshers_.push_back([&model, list, shown] {
        QSignalBlocker block(list);
        if (shown->Update(model.List, model.Version)) {
            list->clear();
            list->addItems(ToQtList(model.List));
        }
        int index = model.ListIndex < list->count() ? model.ListIndex : -1;
        if (list->currentRow() != index) list->setCurrentRow(index);
        if (index < 0) list->clearSelection();
        // Tab into the list makes its first row current without selecting
        // it: the row whose entry is loaded shows as chosen all the same.
        if (index >= 0 && !list->item(index)->isSelected()) list->item(index)->setSelected(true);
    });
    Track(model, list);
    Speak(list, buddy, spoken);
    QObject::connect(list, &QListWidget::currentRowChanged, &owner_, [this, &model, click](int row) {
        model.ListIndex = row;
        Call(click);
    });
    return list;
}

QWidget* WidgetBinding::MakeCombo(ComboBox& model, const char* name, QLabel* buddy, const char* spoken, Handler click) {
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    combo->setEditable(model.Editable);
    combo->setInsertPolicy(QComboBox::NoInsert);
    auto shown = std::make_shared<ShownList>();
    refreshers_.push_back([&model, combo, shown] {
        QSignalBlocker block(combo);
        if (shown->Update(model.List, model.Version)) {
            combo->clear();
            combo->addItems(ToQtList(model.List));
        }
        int index = model.ListIndex < combo->count() ? model.ListIndex : -1;
        if (combo->currentIndex() != index) combo->setCurrentIndex(index);
        if (model.Editable && combo->currentText() != ToQt(model.Text)) combo->setEditText(ToQt(model.Text));
    });
    Track(model, combo);
    Speak(combo, buddy, spoken);
    QObject::connect(combo, &QComboBox::activated, &owner_, [this, &model, click](int index) {
        model.Select(index);
        Call(click);
    });
    if (model.Editable)
        QObject::connect(combo, &QComboBox::editTextChanged, &owner_,
                         [&model](const QString& text) { model.Text = FromQt(text); });
    return combo;
}

}  // namespace corvale
