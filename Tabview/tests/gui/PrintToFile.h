// The desktop's printing to a PostScript file, for the viewer's print tests: a test has no
// print server to ask, only the file back end's printer.
#pragma once

#include <wx/cmndata.h>
#include <wx/gtk/print.h>

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <string>

namespace tabviewtest {

// The desktop's printer that prints to a file (its name is in the viewer's language), or ""
// when there is none.
inline std::string FilePrinter()
{
    static std::string name;
    g_object_set(gtk_settings_get_default(), "gtk-print-backends", "file", nullptr);
    gtk_enumerate_printers(
        [](GtkPrinter* printer, gpointer) -> gboolean {
            if (gtk_printer_is_virtual(printer) && gtk_printer_accepts_ps(printer) && name.empty())
                name = gtk_printer_get_name(printer);
            return FALSE;
        },
        nullptr, nullptr, TRUE);
    return name;
}

// The print dialog opened with `data` offers `printer`, printing into `file` in `format` ("ps"
// or "pdf"): it takes its printer and file from the desktop's settings of the print.
inline void PrintToFile(wxPrintData& data, const std::string& printer, const std::string& file,
                        const char* format = "ps")
{
    data.SetPrinterName(wxString::FromUTF8(printer));
    data.SetPrintMode(wxPRINT_MODE_FILE);
    data.SetFilename(wxString::FromUTF8(file));
    GtkPrintSettings* settings = static_cast<wxGtkPrintNativeData*>(data.GetNativeData())->GetPrintConfig();
    gtk_print_settings_set_printer(settings, printer.c_str());
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, ("file://" + file).c_str());
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, format);
}

}  // namespace tabviewtest
