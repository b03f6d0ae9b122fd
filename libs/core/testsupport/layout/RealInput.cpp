#include "layout/RealInput.h"
#include "layout/LayoutCheck.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <utility>

#include <wx/timer.h>
#include <wx/window.h>

namespace tavrlayout {

std::string ClickCommand(int x, int y)
{
    // Not --sync: it waits for the pointer to move, and the pointer already there (a second
    // click on the same button, a box opened where the pointer rests) never does, for the
    // tool's 15 s. The X server handles the move before the click, which it delivers where
    // the pointer is then.
    return "mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1";
}

void Xdotool(const std::string& command)
{
    [[maybe_unused]] const int rc = std::system(("xdotool " + command).c_str());
}

void PressWithPointer(wxWindow* window)
{
    const wxRect r = window->GetScreenRect();
    Xdotool(ClickCommand(r.x + r.width / 2, r.y + r.height / 2));
}

WXWidget ShownMessageBox()
{
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* i = all; i != nullptr && found == nullptr; i = i->next)
        if (GTK_IS_MESSAGE_DIALOG(i->data) && gtk_widget_get_mapped(GTK_WIDGET(i->data)))
            found = GTK_WIDGET(i->data);
    g_list_free(all);
    return found;
}

std::string MessageBoxText(WXWidget box)
{
    gchar* text = nullptr;
    g_object_get(box, "text", &text, nullptr);
    std::string s = text != nullptr ? text : "";
    g_free(text);
    return s;
}

void PressMessageBoxButton(WXWidget box, typBoxButton which)
{
    const int response = which == typBoxButton::yes  ? GTK_RESPONSE_YES
                         : which == typBoxButton::no ? GTK_RESPONSE_NO
                         : which == typBoxButton::cancel ? GTK_RESPONSE_CANCEL
                                                         : GTK_RESPONSE_OK;
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), response);
    if (button == nullptr)
        return;
    GtkWidget* top = gtk_widget_get_toplevel(button);
    int x = 0, y = 0, ox = 0, oy = 0;
    if (!gtk_widget_translate_coordinates(button, top, 0, 0, &x, &y))
        return;
    gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
    GtkAllocation a;
    gtk_widget_get_allocation(button, &a);
    Xdotool(ClickCommand(ox + x + a.width / 2, oy + y + a.height / 2));
}

CBoxAnswerer::CBoxAnswerer(std::string shot, typBoxButton button)
    : m_Shot(std::move(shot)), m_Button(button), m_Timer(std::make_unique<wxTimer>())
{
    m_Timer->Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        WXWidget box = ShownMessageBox();
        if (m_Pressed || box == nullptr || !AwaitPlacedDialog(box, std::chrono::milliseconds(100)))
            return;
        m_Told = MessageBoxText(box);
        DialogShot(box, m_Shot);
        PressMessageBoxButton(box, m_Button);
        m_Pressed = true;
    });
    m_Timer->Start(100);
}

CBoxAnswerer::~CBoxAnswerer() { m_Timer->Stop(); }

}  // namespace tavrlayout
