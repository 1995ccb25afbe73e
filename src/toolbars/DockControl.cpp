/*
 * Gives docks and toolbars static access to the one set of metrics returned by SharedDockMetrics,
 * so a value set through any of them is seen by all.
 */
#include "toolbars/DockControl.h"

TDockControl::TDockControl(QWidget* parent) : QWidget(parent) {}

int TDockControl::ControlWidth()
{
    return SharedDockMetrics().ControlWidth;
}
int TDockControl::ControlHeight()
{
    return SharedDockMetrics().ControlHeight;
}
int TDockControl::Spacing()
{
    return SharedDockMetrics().Spacing;
}
// Only stores the value; bars already arranged are not recomputed here.
void TDockControl::SetControlWidth(int width)
{
    SharedDockMetrics().ControlWidth = width;
}
void TDockControl::SetControlHeight(int height)
{
    SharedDockMetrics().ControlHeight = height;
}
void TDockControl::SetSpacing(int spacing)
{
    SharedDockMetrics().Spacing = spacing;
}
int TDockControl::BarWidth()
{
    return SharedDockMetrics().BarWidth();
}
int TDockControl::BarHeight()
{
    return SharedDockMetrics().BarHeight();
}
