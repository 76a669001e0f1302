// A GTK 4 window for the element-label tests: virelo-test-gtk4-window TITLE grid N shows the grid
// layout of the other test windows and prints "ready" once shown. GTK 4 cannot place its window;
// the test moves it.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/apps/controls_layout.h"

namespace {

// Both are set by main before the application runs, because the activate handler is given no
// arguments of its own.
int buttonCount = 0;
const char* title = "";

void Mapped(GtkWidget*, gpointer) {
  std::puts("ready");
  // Output to a pipe is buffered in blocks, so without the flush the waiting test would not see
  // the line.
  std::fflush(stdout);
}

void Activate(GtkApplication* application, gpointer) {
  GtkCssProvider* css = gtk_css_provider_new();
  // Without the theme's padding and minimum sizes a button can be as small as the 40 by 24 asked
  // for.
  gtk_css_provider_load_from_data(css, "* { padding: 0; margin: 0; border-width: 0; min-width: 0; min-height: 0; }", -1);
  gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css),
                                             GTK_STYLE_PROVIDER_PRIORITY_USER);
  GtkWidget* window = gtk_application_window_new(application);
  gtk_window_set_title(GTK_WINDOW(window), title);
  gtk_window_set_default_size(GTK_WINDOW(window), virelo::test::apps::kWindowWidth, virelo::test::apps::kWindowHeight);
  GtkWidget* fixed = gtk_fixed_new();
  for (int i = 0; i < buttonCount; ++i) {
    const virelo::test::apps::ControlPlace place = virelo::test::apps::GridPlace(i);
    GtkWidget* button = gtk_button_new();
    gtk_widget_set_size_request(button, place.width, place.height);
    gtk_fixed_put(GTK_FIXED(fixed), button, place.x, place.y);
  }
  gtk_window_set_child(GTK_WINDOW(window), fixed);
  // Connected before the window is presented, so that its first map is not missed.
  g_signal_connect(window, "map", G_CALLBACK(Mapped), nullptr);
  gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::strcmp(argv[2], "grid") != 0) return 64;
  title = argv[1];
  buttonCount = std::atoi(argv[3]);
  // Non-unique, so that a second start opens its own window instead of activating a running one.
  GtkApplication* application = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
  g_signal_connect(application, "activate", G_CALLBACK(Activate), nullptr);
  // GApplication would take the title, "grid" and the count for files to open, so it gets the
  // program name alone.
  char* arguments[] = {argv[0], nullptr};
  const int status = g_application_run(G_APPLICATION(application), 1, arguments);
  g_object_unref(application);
  return status;
}
