// A GTK 3 window with known controls for the element-label tests; the same usage, layouts and
// reports as the Qt window, of the item views only "tree N" (a tree view of N rows), "menu" and "cover". "files
// FOLDER" is GTK's file chooser on FOLDER, titled TITLE, in place of the window.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/apps/controls_layout.h"

namespace {

using virelo::test::apps::ControlPlace;

// Prints the widget's name and the button number: a left click on "wide" gives "press wide 1".
gboolean Pressed(GtkWidget* widget, GdkEventButton* event, gpointer) {
  // A double click also brings a GDK_2BUTTON_PRESS after its second press; the presses are what count.
  if (event->type == GDK_BUTTON_PRESS) {
    std::printf("press %s %u\n", gtk_widget_get_name(widget), event->button);
    std::fflush(stdout);
  }
  // FALSE lets the button go on to handle the press itself.
  return FALSE;
}

GtkWidget* AddButton(GtkWidget* fixed, const ControlPlace& place, const std::string& name) {
  GtkWidget* button = gtk_button_new();
  // The name is set twice: Pressed prints the widget name, while the accessible name is what a
  // reader of the accessibility tree gets, as the button has no label to take one from.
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
  // The content asks for the holder's full size, so that it fills the single pane.
  gtk_widget_set_size_request(content, place.width, place.height);
  gtk_paned_pack1(GTK_PANED(holder), content, TRUE, FALSE);
  gtk_fixed_put(GTK_FIXED(fixed), holder, place.x, place.y);
}

void AddKnownControls(GtkWidget* fixed) {
  using namespace virelo::test::apps;
  AddButton(fixed, kNarrow);
  AddButton(fixed, kWide);
  GtkWidget* edit = gtk_entry_new();
  // Keeps the entry's own idea of its width below the 200 pixels of its place.
  gtk_entry_set_width_chars(GTK_ENTRY(edit), 1);
  AddHolder(fixed, kWithText, edit);
  GtkWidget* inside = gtk_fixed_new();
  AddHolder(fixed, kOuter, inside);
  // Placed relative to "outer": 30, 30 inside a holder at 10, 150 is 40, 180 in the window's area.
  AddButton(inside, kInner);
  gtk_widget_set_sensitive(AddButton(fixed, kDisabled), FALSE);
  GtkWidget* hidden = AddButton(fixed, kHidden);
  // Exempts the button from the gtk_widget_show_all in main, which would otherwise show it with
  // the rest.
  gtk_widget_set_no_show_all(hidden, TRUE);
  AddButton(fixed, kPlain);
}

void AddGrid(GtkWidget* fixed, int count, int disabled) {
  for (int i = 0; i < count; ++i) {
    GtkWidget* button = AddButton(fixed, virelo::test::apps::GridPlace(i), "b" + std::to_string(i + 1));
    // The first buttons are the disabled ones: with disabled at 3, "b1" to "b3" cannot be used and
    // "b4" can; 0 leaves the whole grid usable.
    gtk_widget_set_sensitive(button, i >= disabled);
  }
}

void AddTree(GtkWidget* fixed, int rows) {
  using namespace virelo::test::apps;
  GtkListStore* store = gtk_list_store_new(kViewColumns, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
  for (int row = 0; row < rows; ++row) {
    GtkTreeIter iter;
    // The first -1 appends the row, the last one closes the list of column and value pairs. Row 0
    // gets "r1 c1", "r1 c2" and "r1 c3"; the store copies the strings, so the temporaries may go
    // after the call.
    gtk_list_store_insert_with_values(store, &iter, -1, 0, ("r" + std::to_string(row + 1) + " c1").c_str(), 1,
                                      ("r" + std::to_string(row + 1) + " c2").c_str(), 2,
                                      ("r" + std::to_string(row + 1) + " c3").c_str(), -1);
  }
  GtkWidget* tree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  // The view holds a reference of its own, so the store now lives as long as the view.
  g_object_unref(store);
  gtk_widget_set_name(tree, kViews[0].name);
  // The rows are taken to be equally high, which spares GTK measuring them one by one when there
  // are many.
  gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(tree), TRUE);
  for (int column = 0; column < kViewColumns; ++column) {
    GtkTreeViewColumn* view = gtk_tree_view_column_new_with_attributes(
        ("c" + std::to_string(column + 1)).c_str(), gtk_cell_renderer_text_new(), "text", column, nullptr);
    // Has to come before the column is appended: a view in fixed height mode accepts only columns
    // of fixed sizing.
    gtk_tree_view_column_set_sizing(view, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(view, 120);
    gtk_tree_view_append_column(GTK_TREE_VIEW(tree), view);
  }
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_size_request(scrolled, kViews[0].width, kViews[0].height);
  gtk_container_add(GTK_CONTAINER(scrolled), tree);
  gtk_fixed_put(GTK_FIXED(fixed), scrolled, kViews[0].x, kViews[0].y);
}

// When the window maps: by then the range is known, and the first button has taken the focus,
// which scrolls it into view.
gboolean ScrollToFirstRow(GtkAdjustment* adjustment, GdkEvent*, gpointer) {
  using namespace virelo::test::apps;
  // 150 rows of 24 + 2 pixels make 3900. The grid itself starts at 5, so the top of that row lies
  // 5 pixels below the upper edge of the area. The adjustment limits the value when the grid is
  // too short to scroll that far.
  gtk_adjustment_set_value(adjustment, kScrolledFirstRow * (kGridButtonHeight + kGridGap));
  // TRUE would end the emission here, and Mapped, connected later to the same signal, would not
  // print "ready".
  return FALSE;
}

// The fixed container must already be inside its window, because the handler is attached to the
// toplevel found through it.
void AddScrolledGrid(GtkWidget* fixed, int count) {
  using namespace virelo::test::apps;
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_size_request(scrolled, kScrolledArea.width, kScrolledArea.height);
  GtkWidget* content = gtk_fixed_new();
  AddGrid(content, count, 0);
  // A fixed container cannot scroll by itself, so the scrolled window wraps it in a viewport.
  gtk_container_add(GTK_CONTAINER(scrolled), content);
  gtk_fixed_put(GTK_FIXED(fixed), scrolled, kScrolledArea.x, kScrolledArea.y);
  // Before "ready" is printed, on the same signal.
  g_signal_connect_swapped(gtk_widget_get_toplevel(fixed), "map-event", G_CALLBACK(ScrollToFirstRow),
                           gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled)));
}

void MenuShown(GtkWidget*, gpointer) {
  std::puts("menu");
  std::fflush(stdout);
}

gboolean OpenMenu(gpointer data) {
  using namespace virelo::test::apps;
  GtkMenuItem* file = GTK_MENU_ITEM(data);
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(file));
  // Relative to the window, not the screen: with the window's area at 50, 60 the menu's corner
  // comes to 340, 290. The two north-west gravities put corner on corner.
  const GdkRectangle at{kMenuX, kMenuY, 1, 1};
  gtk_menu_popup_at_rect(GTK_MENU(gtk_menu_item_get_submenu(file)), gtk_widget_get_window(window), &at,
                         GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
  // Keeps the signal source installed, so that a later SIGUSR1 opens the menu again.
  return G_SOURCE_CONTINUE;
}

void AddTextUnderMenu(GtkWidget* fixed) {
  using namespace virelo::test::apps;
  GtkWidget* bar = gtk_menu_bar_new();
  // The bar is 40 - 10 = 30 pixels high, which leaves a gap of 10 above the text area.
  gtk_widget_set_size_request(bar, kWindowWidth, kTextArea.y - 10);
  GtkWidget* file = gtk_menu_item_new_with_label("Plik");
  GtkWidget* menu = gtk_menu_new();
  for (const char* item : kMenuItems) gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_menu_item_new_with_label(item));
  // Marks the items as shown; GtkMenu leaves itself out of this call and stays closed until it is
  // popped up.
  gtk_widget_show_all(menu);
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(file), menu);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), file);
  gtk_fixed_put(GTK_FIXED(fixed), bar, 0, 0);
  GtkWidget* text = gtk_text_view_new();
  gtk_widget_set_size_request(text, kTextArea.width, kTextArea.height);
  gtk_fixed_put(GTK_FIXED(fixed), text, kTextArea.x, kTextArea.y);
  // Reports the menu when it maps, not when it is asked for, so a popup that does not come up
  // prints nothing.
  g_signal_connect(menu, "map", G_CALLBACK(MenuShown), nullptr);
  // GLib runs the callback from the main loop rather than in the signal handler, so it may call
  // GTK.
  g_unix_signal_add(SIGUSR1, OpenMenu, file);
}

void CoverShown(GtkWidget*, gpointer) {
  std::puts("cover");
  std::fflush(stdout);
}

void AddCoveredButtons(GtkWidget* fixed) {
  using namespace virelo::test::apps;
  for (const ControlPlace& place : kUnderCover) AddButton(fixed, place);
  // Shown in its place at once, not sliding in.
  g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
  GtkWidget* popover = gtk_popover_new(fixed);
  // A modal popover would take the input for itself and keep clicks from the buttons next to it.
  gtk_popover_set_modal(GTK_POPOVER(popover), FALSE);
  gtk_popover_set_position(GTK_POPOVER(popover), GTK_POS_BOTTOM);
  // The middle of the top edge of kCover, 60 + 320 / 2 = 220 and 95; the popover hangs below this
  // point.
  const GdkRectangle at{kCover.x + kCover.width / 2, kCover.y, 1, 1};
  gtk_popover_set_pointing_to(GTK_POPOVER(popover), &at);
  GtkWidget* inside = gtk_fixed_new();
  gtk_widget_set_size_request(inside, kCover.width, kCover.height);
  AddButton(inside, kCoverButton);
  gtk_container_add(GTK_CONTAINER(popover), inside);
  // Shows the content alone; the popover waits for the signal.
  gtk_widget_show_all(inside);
  g_signal_connect(popover, "map", G_CALLBACK(CoverShown), nullptr);
  g_unix_signal_add(
      SIGUSR1,
      [](gpointer data) -> gboolean {
        gtk_popover_popup(GTK_POPOVER(data));
        return G_SOURCE_CONTINUE;
      },
      popover);
}

gboolean Mapped(GtkWidget*, GdkEvent*, gpointer) {
  std::puts("ready");
  std::fflush(stdout);
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  // Takes GTK's own options out of the arguments, so that the counts below see what is left for
  // this program.
  gtk_init(&argc, &argv);
  if (argc < 3) return 64;
  if (argc == 4 && std::strcmp(argv[2], "files") == 0) {
    // As a program shows it, in the theme's own sizes.
    GtkWidget* dialog = gtk_file_chooser_dialog_new(argv[1], nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Anuluj",
                                                    GTK_RESPONSE_CANCEL, "_Otwórz", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), argv[3]);
    gtk_window_move(GTK_WINDOW(dialog), virelo::test::apps::kWindowX, virelo::test::apps::kWindowY);
    gtk_window_set_default_size(GTK_WINDOW(dialog), 800, 500);
    g_signal_connect(dialog, "map-event", G_CALLBACK(Mapped), nullptr);
    // Runs a main loop of its own until the dialog is answered: 0 for the open button, 1 for
    // cancelling or closing.
    return gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT ? 0 : 1;
  }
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
    // The optional fifth argument is the number of disabled buttons; without it there are none.
    AddGrid(fixed, std::atoi(argv[3]), argc == 5 ? std::atoi(argv[4]) : 0);
  } else if (argc == 4 && std::strcmp(argv[2], "tree") == 0) {
    AddTree(fixed, std::atoi(argv[3]));
  } else if (argc == 4 && std::strcmp(argv[2], "scrolled") == 0) {
    AddScrolledGrid(fixed, std::atoi(argv[3]));
  } else if (std::strcmp(argv[2], "menu") == 0) {
    AddTextUnderMenu(fixed);
  } else if (std::strcmp(argv[2], "cover") == 0) {
    AddCoveredButtons(fixed);
  } else {
    return 64;
  }
  using namespace virelo::test::apps;
  const bool dock = std::strcmp(argv[2], "dock") == 0;
  if (dock) {
    // The hint has to be there before the window is shown, since window managers look at the type
    // when a window maps. The panel fills the last 1080 - 1040 = 40 rows of the screen.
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
  // A panel is shown without asking for the focus; the ordinary window asks to be raised and
  // focused.
  if (!dock) gtk_window_present(GTK_WINDOW(window));
  gtk_main();
  return 0;
}
