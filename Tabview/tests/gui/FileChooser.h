// The desktop's file chooser the viewer shows now (its Open or Save As), as the window tests
// find it to answer it or to measure it.
#pragma once

#include <gtk/gtk.h>

namespace tabviewtest {

// The file chooser mapped on the screen now, if one.
inline GtkWidget* ShownFileChooser()
{
    GtkWidget* chooser = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* w = all; w != nullptr; w = w->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
            chooser = GTK_WIDGET(w->data);
    g_list_free(all);
    return chooser;
}

}  // namespace tabviewtest
