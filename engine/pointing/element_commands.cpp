/*
 * Maps command codes to the element labels: fixed codes start a scan or hide the labels, and
 * ranges of codes carry an element number, recovered by subtracting the range's base.
 */
#include "engine/pointing/element_commands.h"

#include "engine/config/model.h"
#include "engine/core/engine_state.h"
#include "engine/core/messages.h"
#include "engine/pointing/element_labels.h"

namespace virelo {

namespace {

constexpr int kMaxNumber = 99;

// The base itself is outside the family, since numbers start at 1.
bool InFamily(int code, int base) { return code > base && code <= base + kMaxNumber; }

}  // namespace

bool HandleElementCommand(int code) {
  switch (code) {
    case CmdShowElements: StartElementScan(false); return true;
    case CmdShowPageElements: StartElementScan(true); return true;
    case CmdHideElements: HideElementLabels(); return true;
    default: break;
  }
  if (InFamily(code, CmdNumberBase) && Engine().labelsShown) {
    ClickElement(code - CmdNumberBase, MouseLeft, 1);
    return true;
  }
  // These codes count as handled even when ClickElement finds no such label and does nothing.
  if (InFamily(code, CmdDoubleClickElementBase)) {
    ClickElement(code - CmdDoubleClickElementBase, MouseLeft, 2);
    return true;
  }
  if (InFamily(code, CmdRightClickElementBase)) {
    ClickElement(code - CmdRightClickElementBase, MouseRight, 1);
    return true;
  }
  return false;
}

}  // namespace virelo
