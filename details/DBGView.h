// The Qt view of the details window DBG: its widgets, named as the
// controls, and the waveform painted from the model's segments.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "shell/Corvale.h"
#include "shell/QtHost.h"

namespace corvale {

class DBGView : public QWidget {
    Q_OBJECT
public:
    DBGView(ProgramState& state, QtHost& host);
    void Refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    using Handler = void (*)(ProgramState&, Host&);
    void Call(Handler handler);
    QPoint ToPixels(int x, int y) const;

    ProgramState& state_;
    QtHost& host_;
    std::vector<std::function<void()>> refreshers_;
    bool placed_ = false;
    QWidget* list_ = nullptr;
};

}  // namespace corvale
