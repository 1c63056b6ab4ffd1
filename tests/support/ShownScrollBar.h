#pragma once

// The toolkit's vertical scroll bar of a window with WS_VSCROLL, as the user sees it: the range,
// page and position it shows, and where its trough and thumb lie on the screen.

#include <gtk/gtk.h>
#include <wx/window.h>

#include "platform/mfc/Wnd.h"

struct QoShownScrollBar
{
    bool shown = false;
    double range = 0;
    double page = 0;
    double value = 0;
    // On the screen: the middle of the bar across, the trough's ends and the thumb's ends along it.
    int x = 0;
    int troughTop = 0;
    int troughBottom = 0;
    int thumbTop = 0;
    int thumbBottom = 0;

    int TroughLength() const { return troughBottom - troughTop; }
    int ThumbMiddle() const { return (thumbTop + thumbBottom) / 2; }
    // The screen point along the trough at the share (0 .. 1) of its length.
    int TroughAt(double share) const { return troughTop + int(share * TroughLength()); }
};

inline QoShownScrollBar QoVerticalScrollBarOf(const CWnd& window)
{
    QoShownScrollBar bar;
    wxWindow* host = window.QoGetWxWindow();
    if (host == nullptr || !GTK_IS_SCROLLED_WINDOW(host->GetHandle()))
        return bar;
    GtkWidget* widget = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(host->GetHandle()));
    if (widget == nullptr || !gtk_widget_get_mapped(widget))
        return bar;
    GtkRange* range = GTK_RANGE(widget);
    GtkAdjustment* adjustment = gtk_range_get_adjustment(range);
    bar.shown = true;
    bar.range = gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_lower(adjustment);
    bar.page = gtk_adjustment_get_page_size(adjustment);
    bar.value = gtk_adjustment_get_value(adjustment) - gtk_adjustment_get_lower(adjustment);
    // A bar without a window of its own has its allocation in its window's coordinates.
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    int originX = 0;
    int originY = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &originX, &originY);
    GdkRectangle trough;
    gtk_range_get_range_rect(range, &trough);
    int sliderStart = 0;
    int sliderEnd = 0;
    gtk_range_get_slider_range(range, &sliderStart, &sliderEnd);
    const int top = originY + allocation.y;
    bar.x = originX + allocation.x + trough.x + trough.width / 2;
    bar.troughTop = top + trough.y;
    bar.troughBottom = top + trough.y + trough.height;
    bar.thumbTop = top + sliderStart;
    bar.thumbBottom = top + sliderEnd;
    return bar;
}
