/*
 * Binds the columns of a lookup grid to dataset fields and, in grid mode, lets the vertical scroll
 * bar move through the dataset itself. A column keeps no field name of its own: it hands the name
 * to the data controller under its own index, and its caption, editor and width follow from the
 * field found there. When the data changes, the grid passes each column's field to that column's
 * default values provider before the inherited handling runs. Scrolling takes the dataset route
 * only while the controller is in grid mode on a sequenced dataset; otherwise the inherited
 * scrolling is used.
 */
#include "components/editors-more/cxLookupDBGrid.h"

#include <algorithm>

#include "components/editors-more/cxEditDBRegisteredRepositoryItems.h"
#include "components/foundation/cxGraphics.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Fields.h"
#include "platform/forms/Published.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Gives null for a column without a grid as well as for one in a grid of another class, so callers
// need a single test.
TcxCustomLookupDBGrid* DBGridOf(TcxLookupGridColumn* column) {
  return dynamic_cast<TcxCustomLookupDBGrid*>(column->GetGrid());
}

}  // namespace

// ==== Columns ==================================================================================

Boolean TcxLookupDBGridDefaultValuesProvider::HasDefaultDisplayFormat(Boolean formatsItself) {
  auto* column = dynamic_cast<TcxLookupGridColumn*>(GetOwner());
  TcxCustomLookupGrid* grid = column ? column->GetGrid() : nullptr;
  // The column's index doubles as the item index, so a column whose item the controller does not
  // have gets false instead of a lookup past the end.
  if (!grid || column->GetIndex() >= grid->GetDataController()->GetItemCount()) return false;
  return grid->GetDataController()->GetItemTextStored(column->GetIndex());
}

void TcxLookupDBGridColumn::Assign(TPersistent* source) {
  // The field name is copied first, so the inherited copy already works on a bound column.
  if (auto* s = dynamic_cast<TcxLookupDBGridColumn*>(source)) SetFieldName(s->GetFieldName());
  inherited::Assign(source);
}

AnsiString TcxLookupDBGridColumn::GetFieldName() {
  TcxCustomLookupDBGrid* grid = DBGridOf(this);
  return grid ? grid->GetDBDataController()->GetItemFieldName(GetIndex()) : AnsiString();
}

void TcxLookupDBGridColumn::SetFieldName(const AnsiString& value) {
  // Without a dataset-bound grid there is nowhere to keep the name: the value is dropped and
  // GetFieldName returns an empty string.
  if (TcxCustomLookupDBGrid* grid = DBGridOf(this)) grid->GetDBDataController()->ChangeItemFieldName(GetIndex(), value);
}

TField* TcxLookupDBGridColumn::GetField() {
  TcxCustomLookupDBGrid* grid = DBGridOf(this);
  return grid ? grid->GetDBDataController()->GetItemField(GetIndex()) : nullptr;
}

AnsiString TcxLookupDBGridColumn::GetDefaultCaption() {
  if (TField* field = GetField()) return field->GetDisplayName();
  return GetFieldName();
}

TcxEditRepositoryItem* TcxLookupDBGridColumn::GetDefaultRepositoryItem() {
  TcxEditDBRegisteredRepositoryItems* registry = FieldTypeEditorRegistry();  // nil once ended
  return registry ? registry->ItemForField(GetField()) : nullptr;
}

Integer TcxLookupDBGridColumn::DefaultColumnWidth() {
  TField* field = GetField();
  TcxCustomLookupGrid* grid = GetGrid();
  if (!field || !grid) return 64;
  TcxCanvas* canvas = grid->GetCanvasOrScreenCanvas();
  canvas->SetFont(GetColumnFont());
  // With a "0" 7 pixels wide and a display width of 10 this gives 7 * 10 + 4 = 74; a header cell
  // needing 90 then raises it to 90.
  Integer width = canvas->TextWidthOf("0") * field->GetDisplayWidth() + 4;
  if (grid->GetOptions()->GetShowHeader()) {
    const TcxCustomLookAndFeelPainterClass lf = grid->GetGridPainter()->LFPainter;
    width = std::max(width, lf->HeaderCellTextWidth(canvas, cxBordersAll, GetCaption(), grid->GetFont()));
  }
  CheckWidth(width);
  return width;
}

// Ignores case and returns the first match in column order, or null when no column has the name.
TcxLookupDBGridColumn* TcxLookupDBGridColumns::GetColumnByFieldName(const AnsiString& fieldName) {
  for (Integer i = 0; i < GetCount(); ++i)
    if (SameText(GetColumn(i)->GetFieldName(), fieldName)) return GetColumn(i);
  return nullptr;
}

// ==== Options and data controller ==============================================================

void TcxLookupDBGridOptions::Assign(TPersistent* source) {
  GetGrid()->BeginUpdate();
  try {
    inherited::Assign(source);
    if (auto* s = dynamic_cast<TcxLookupDBGridOptions*>(source)) SetSyncMode(s->GetSyncMode());
  } catch (...) {
    GetGrid()->EndUpdate();
    throw;
  }
  GetGrid()->EndUpdate();
}

Boolean TcxLookupDBGridOptions::GetSyncMode() {
  return static_cast<TcxCustomLookupDBGrid*>(GetGrid())->GetDBDataController()->GetDataModeController()->GetSyncMode();
}

void TcxLookupDBGridOptions::SetSyncMode(Boolean value) {
  static_cast<TcxCustomLookupDBGrid*>(GetGrid())->GetDBDataController()->GetDataModeController()->SetSyncMode(value);
}

TcxLookupGridDBDataController::TcxLookupGridDBDataController(TComponent* owner) : TcxDBDataController(owner) {
  GetDataModeController()->SetSyncMode(false);
  GetDataModeController()->SetInsertTracking(false);
}

TObject* TcxLookupGridDBDataController::GetItem(Integer index) {
  auto* grid = dynamic_cast<TcxCustomLookupGrid*>(GetOwnerComponent());
  return grid ? grid->GetColumns()->GetColumn(index) : nullptr;
}

void TcxLookupGridDBDataController::GridModePositionChanged() {
  inherited::GridModePositionChanged();
  auto* grid = dynamic_cast<TcxCustomLookupGrid*>(GetOwnerComponent());
  // Position changes can arrive before the window exists or while the grid is being destroyed; the
  // scroll bars are left alone then.
  if (grid && grid->HandleAllocated() && !grid->GetComponentState().Contains(csDestroying)) grid->UpdateScrollBars();
}

// ==== The grid =================================================================================

TcxLookupGridColumns* TcxCustomLookupDBGrid::CreateColumns() {
  return new TcxLookupDBGridColumns(this, GetColumnClass());
}

void TcxCustomLookupDBGrid::AddColumnsForFields(const AnsiString& fieldNames) {
  BeginUpdate();
  try {
    std::size_t start = 0;
    // For "A;;B" the passes start at 0, 2 and 3 and give "A", an empty name that is skipped, and
    // "B"; start then becomes 5, past the size of 4, and the loop ends. An empty string makes one
    // pass and adds nothing.
    while (start <= fieldNames.size()) {
      std::size_t end = fieldNames.find(';', start);
      if (end == AnsiString::npos) end = fieldNames.size();
      const AnsiString name = Trim(fieldNames.substr(start, end - start));
      if (!name.empty()) static_cast<TcxLookupDBGridColumn*>(GetColumns()->Add())->SetFieldName(name);
      start = end + 1;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TcxCustomLookupDBGrid::CreateColumnsForFields(const AnsiString& fieldNames) {
  // The lock spans both clearing and adding; AddColumnsForFields nests its own lock inside this
  // one.
  BeginUpdate();
  try {
    GetColumns()->Clear();
    AddColumnsForFields(fieldNames);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TcxCustomLookupDBGrid::DataChanged() {
  for (Integer i = 0; i < GetColumns()->GetCount(); ++i) {
    auto* column = GetDBColumns()->GetColumn(i);
    // An unbound column passes null here, which replaces the field its provider had before.
    if (auto* p = dynamic_cast<TcxCustomDBEditDefaultValuesProvider*>(column->GetDefaultValuesProvider()))
      p->SetField(column->GetField());
  }
  inherited::DataChanged();
}

Boolean TcxCustomLookupDBGrid::UsesDataSetScrolling() {
  TcxLookupGridDBDataController* dc = GetDBDataController();
  return dc->IsGridMode() && dc->IsDataSetSequenced();
}

void TcxCustomLookupDBGrid::InitScrollBarsParameters() {
  if (!UsesDataSetScrolling()) {
    inherited::InitScrollBarsParameters();
    return;
  }
  TcxLookupGridDBDataController* dc = GetDBDataController();
  const Integer visible = GetViewInfo()->VisibleRowCount;
  // The position is the record number less one. With 100 records and 10 visible rows the range is
  // 0 to 108 and the page 10, so the thumb can go no further than 108 - 10 + 1 = 99, which is
  // record 100.
  SetScrollBarParams(sbVertical, 0, dc->GetDataSetRecordCount() + visible - 2, 1, visible,
                     dc->GetDataSetRecNo() - 1, true, true);
}

void TcxCustomLookupDBGrid::Scroll(TScrollBarKind kind, TScrollCode code, Integer& position) {
  if (kind != sbVertical || !UsesDataSetScrolling()) {
    inherited::Scroll(kind, code, position);
    return;
  }
  TcxLookupGridDBDataController* dc = GetDBDataController();
  switch (code) {
    case scLineUp: MoveFocusedRow(false); break;
    case scLineDown: MoveFocusedRow(true); break;
    // Paging reuses the keyboard handling, so the scroll bar and the Page keys move alike. The key
    // needs a variable because KeyDown takes it by reference.
    case scPageUp: {
      Word key = VK_PRIOR;
      KeyDown(key, {});
      break;
    }
    case scPageDown: {
      Word key = VK_NEXT;
      KeyDown(key, {});
      break;
    }
    case scPosition:
    case scTrack: dc->SetDataSetRecNo(position + 1); break;
    default: break;
  }
  // The position is read back from the dataset, so the thumb shows the record actually reached,
  // even where a move had no effect.
  position = dc->GetDataSetRecNo() - 1;
}

// ==== Published ================================================================================

ORV_PUBLISH(TcxLookupDBGridColumn) {
  using T = TcxLookupDBGridColumn;
  p.Property("FieldName", &T::GetFieldName, &T::SetFieldName);
}

ORV_PUBLISH(TcxLookupDBGridOptions) {
  using T = TcxLookupDBGridOptions;
  // Matches the false that the data controller's constructor sets; the two have to change
  // together.
  p.Property("SyncMode", &T::GetSyncMode, &T::SetSyncMode).Default(false);
}
