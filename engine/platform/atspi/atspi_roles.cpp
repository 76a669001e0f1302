/*
 * Translates the role number an object reports on the accessibility bus into the control type the
 * labels work with. The lookup runs through a fixed table from the top and stops at the first
 * match, and a role without a row comes out as None. Several roles may share one type: text, entry
 * and password text all become Edit.
 */
#include "engine/platform/atspi/atspi_roles.h"

#include <atspi/atspi-constants.h>

#include <array>
#include <utility>

namespace virelo {

namespace {

// Every role the labels care about, in one place.
constexpr std::array<std::pair<AtspiRole, ControlType>, 29> kRoleTypes{{
    {ATSPI_ROLE_PUSH_BUTTON, ControlType::Button},
    {ATSPI_ROLE_TOGGLE_BUTTON, ControlType::Button},
    {ATSPI_ROLE_PUSH_BUTTON_MENU, ControlType::SplitButton},
    {ATSPI_ROLE_CHECK_BOX, ControlType::CheckBox},
    {ATSPI_ROLE_CHECK_MENU_ITEM, ControlType::CheckBox},
    {ATSPI_ROLE_RADIO_BUTTON, ControlType::RadioButton},
    {ATSPI_ROLE_RADIO_MENU_ITEM, ControlType::RadioButton},
    {ATSPI_ROLE_COMBO_BOX, ControlType::ComboBox},
    {ATSPI_ROLE_TEXT, ControlType::Edit},
    {ATSPI_ROLE_ENTRY, ControlType::Edit},
    {ATSPI_ROLE_PASSWORD_TEXT, ControlType::Edit},
    {ATSPI_ROLE_LINK, ControlType::Hyperlink},
    {ATSPI_ROLE_LIST_ITEM, ControlType::ListItem},
    {ATSPI_ROLE_MENU_ITEM, ControlType::MenuItem},
    {ATSPI_ROLE_MENU, ControlType::MenuItem},
    {ATSPI_ROLE_PAGE_TAB, ControlType::TabItem},
    {ATSPI_ROLE_TREE_ITEM, ControlType::TreeItem},
    {ATSPI_ROLE_TABLE_CELL, ControlType::DataItem},
    {ATSPI_ROLE_SLIDER, ControlType::Slider},
    {ATSPI_ROLE_SPIN_BUTTON, ControlType::Spinner},
    {ATSPI_ROLE_DOCUMENT_WEB, ControlType::Document},
    {ATSPI_ROLE_DOCUMENT_FRAME, ControlType::Document},
    {ATSPI_ROLE_FRAME, ControlType::Window},
    {ATSPI_ROLE_WINDOW, ControlType::Window},
    {ATSPI_ROLE_DIALOG, ControlType::Window},
    {ATSPI_ROLE_PANEL, ControlType::Pane},
    {ATSPI_ROLE_FILLER, ControlType::Pane},
    {ATSPI_ROLE_SCROLL_PANE, ControlType::Pane},
    {ATSPI_ROLE_VIEWPORT, ControlType::Pane},
}};

}  // namespace

ControlType ControlTypeOfRole(uint32_t role) {
  // The table's length is written in its type, so a new row needs the 29 raised with it. A count
  // larger than the rows would add zeroed pairs that match role 0.
  for (const auto& [atspiRole, type] : kRoleTypes) {
    if (static_cast<uint32_t>(atspiRole) == role) return type;
  }
  return ControlType::None;
}

}  // namespace virelo
