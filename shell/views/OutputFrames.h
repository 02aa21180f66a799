// The main window's frames of the four outputs, which share one place in its
// right column: each made from its controls of F and wired to its handlers.
#pragma once

class QWidget;

namespace corvale {

struct F;
class WidgetBinding;

QWidget* BuildProntoFrame(WidgetBinding& bind, F& f);
QWidget* BuildSlinkeFrame(WidgetBinding& bind, F& f);
QWidget* BuildAdiFrame(WidgetBinding& bind, F& f);
QWidget* BuildExportFrame(WidgetBinding& bind, F& f);

}  // namespace corvale
