// A GTK 3 window with known controls for the element-label tests; the same usage, layouts and
// reports as the Qt window.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/apps/controls_layout.h"

namespace {

using virelo::test::apps::ControlPlace;

gboolean Pressed(GtkWidget* widget, GdkEventButton* event, gpointer) {
  // A double click also brings a GDK_2BUTTON_PRESS after its second press; the presses are what count.
  if (event->type == GDK_BUTTON_PRESS) {
    std::printf("press %s %u\n", gtk_widget_get_name(widget), event->button);
    std::fflush(stdout);
  }
  return FALSE;
}

GtkWidget* AddButton(GtkWidget* fixed, const ControlPlace& place, const std::string& name) {
  GtkWidget* button = gtk_button_new();
  gtk_widget_set_name(button, name.c_str());
  atk_object_set_name(gtk_widget_get_accessible(button), name.c_str());
  gtk_widget_set_size_request(button, place.width, place.height);
  g_signal_connect(button, "button-press-event", G_CALLBACK(Pressed), nullptr);
  gtk_fixed_put(GTK_FIXED(fixed), button, place.x, place.y);
  return button;
}

GtkWidget* AddButton(GtkWidget* fixed, const ControlPlace& place) { return AddButton(fixed, place, place.name); }

// A GTK button shows no children to the accessibility tree and a list hides its rows (it manages
// its descendants), so the controls that hold others are focusable one-pane split panes.
void AddHolder(GtkWidget* fixed, const ControlPlace& place, GtkWidget* content) {
  GtkWidget* holder = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_name(holder, place.name);
  gtk_widget_set_size_request(holder, place.width, place.height);
  gtk_widget_set_size_request(content, place.width, place.height);
  gtk_paned_pack1(GTK_PANED(holder), content, TRUE, FALSE);
  gtk_fixed_put(GTK_FIXED(fixed), holder, place.x, place.y);
}

void AddKnownControls(GtkWidget* fixed) {
  using namespace virelo::test::apps;
  AddButton(fixed, kNarrow);
  AddButton(fixed, kWide);
  GtkWidget* edit = gtk_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(edit), 1);
  AddHolder(fixed, kWithText, edit);
  GtkWidget* inside = gtk_fixed_new();
  AddHolder(fixed, kOuter, inside);
  AddButton(inside, kInner);
  gtk_widget_set_sensitive(AddButton(fixed, kDisabled), FALSE);
  GtkWidget* hidden = AddButton(fixed, kHidden);
  gtk_widget_set_no_show_all(hidden, TRUE);
  AddButton(fixed, kPlain);
}

void AddGrid(GtkWidget* fixed, int count, int disabled) {
  for (int i = 0; i < count; ++i) {
    GtkWidget* button = AddButton(fixed, virelo::test::apps::GridPlace(i), "b" + std::to_string(i + 1));
    gtk_widget_set_sensitive(button, i >= disabled);
  }
}

gboolean Mapped(GtkWidget*, GdkEvent*, gpointer) {
  std::puts("ready");
  std::fflush(stdout);
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 3) return 64;
  // Controls exactly as large as asked for: no theme padding, borders or minimum sizes.
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "* { padding: 0; margin: 0; border-width: 0; min-width: 0; min-height: 0; }",
                                  -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_USER);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), argv[1]);
  GtkWidget* fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window), fixed);
  if (std::strcmp(argv[2], "known") == 0) {
    AddKnownControls(fixed);
  } else if (std::strcmp(argv[2], "dock") == 0) {
    for (const ControlPlace& place : virelo::test::apps::kDockButtons) AddButton(fixed, place);
  } else if (std::strcmp(argv[2], "grid") == 0 && (argc == 4 || argc == 5)) {
    AddGrid(fixed, std::atoi(argv[3]), argc == 5 ? std::atoi(argv[4]) : 0);
  } else {
    return 64;
  }
  using namespace virelo::test::apps;
  const bool dock = std::strcmp(argv[2], "dock") == 0;
  if (dock) {
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DOCK);
    gtk_window_move(GTK_WINDOW(window), 0, kDockY);
    gtk_window_set_default_size(GTK_WINDOW(window), 1920, 1080 - kDockY);
  } else {
    gtk_window_move(GTK_WINDOW(window), kWindowX, kWindowY);
    gtk_window_set_default_size(GTK_WINDOW(window), kWindowWidth, kWindowHeight);
  }
  g_signal_connect(window, "map-event", G_CALLBACK(Mapped), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  if (!dock) gtk_window_present(GTK_WINDOW(window));
  gtk_main();
  return 0;
}
