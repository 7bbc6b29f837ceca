// What the sources of the cxGridCustomTableView unit share beyond its header: the view's update
// lock for a scope. Not for use outside the unit.
#pragma once

#include "components/grid/cxGridCustomTableView.h"

namespace orv::cxgridcustomtableview_internal {

// The view's update lock for a scope (also when the work raises).
// (The unlock runs changes that may raise, so it is not left to a destructor.)
template <class F>
void GridTableLocked(TcxCustomGridView* view, F&& work) {
  view->BeginUpdate();
  try {
    work();
  } catch (...) {
    view->EndUpdate();
    throw;
  }
  view->EndUpdate();
}

}  // namespace orv::cxgridcustomtableview_internal
