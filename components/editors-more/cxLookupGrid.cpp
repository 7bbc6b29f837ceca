/*
 * Shows the records of a data controller as rows and columns and turns keyboard, mouse and scroll
 * bar input into row focus, selection and sorting. Input goes to the controller, whose answer
 * comes back through HandleControllerNotification; from there single rows are recalculated or
 * UpdateLayout lays out the whole view. The view info turns columns and rows into rectangles and
 * ready-made cell drawings, which the painter then only puts on the canvas. Changes of columns and
 * options go through NotifyChanges, which gathers them in flags while BeginUpdate holds the lock.
 * The parts come into being on first access through EnsureCreated, so code that can run earlier
 * tests FCreated.
 */
#include "components/editors-more/cxLookupGrid.h"

#include <algorithm>
#include <memory>

#include "components/editors-more/cxEditDataRegisteredRepositoryItems.h"
#include "components/editors-more/cxEditRepositoryItems.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxGraphics.h"
#include "platform/forms/Published.h"
#include "platform/windowing/User.h"

namespace {

// The last cursor position a lookup grid's mouse move saw, in screen coordinates.
TPoint gLastCursorPos{-1, -1};

// The cast relies on both enumerations giving the same alignment the same ordinal value.
TcxAlignmentHorz ToHorz(TAlignment a) { return TcxAlignmentHorz(a); }

}  // namespace

// ==== Columns ==================================================================================

Boolean TcxLookupGridDefaultValuesProvider::HasDefaultDisplayFormat(Boolean formatsItself) {
  auto* column = dynamic_cast<TcxLookupGridColumn*>(GetOwner());
  TcxCustomLookupGrid* grid = column ? column->GetGrid() : nullptr;
  // A column may be asked while the controller has no item for it; the index test answers false
  // then instead of passing an index beyond the items.
  if (!grid || column->GetIndex() >= grid->GetDataController()->GetItemCount()) return false;
  return grid->GetDataController()->GetItemTextStored(column->GetIndex());
}

// Registers the new column as an item of the grid's controller, if its collection belongs to a
// grid. EndUpdate runs on both ways out, because a lock left behind would hold back the layouts of
// NotifyChanges and EndUpdate from then on.
TcxLookupGridColumn::TcxLookupGridColumn(TCollection* collection) : TcxInterfacedCollectionItem(collection) {
  FDefaultValuesProvider = GetDefaultValuesProviderClass().Create(this);
  if (TcxCustomLookupGrid* grid = GetGrid()) {
    grid->BeginUpdate();
    try {
      grid->ColumnAdded(this);
    } catch (...) {
      grid->EndUpdate();
      throw;
    }
    grid->EndUpdate();
  }
}

// The column leaves the controller here, while it is still a whole object. The grid's lock folds
// the resulting changes into one layout; a grid that is itself being destroyed needs no layout, so
// the lock is left out there.
void TcxLookupGridColumn::BeforeDestruction() {
  TcxCustomLookupGrid* grid = GetGrid();
  if (grid && !grid->GetComponentState().Contains(csDestroying)) {
    grid->BeginUpdate();
    grid->ColumnRemoved(this);
    // Takes this column off the item's listeners. The item can outlive the column and would
    // otherwise keep a pointer to it.
    SetRepositoryItem(nullptr);
    grid->EndUpdate();
  } else {
    if (grid) grid->ColumnRemoved(this);
    SetRepositoryItem(nullptr);
  }
  inherited::BeforeDestruction();
}

// The column owns both objects. The item in FRepositoryItem is not its own and is left alone.
TcxLookupGridColumn::~TcxLookupGridColumn() {
  if (FInternalDefaultRepositoryItem) FInternalDefaultRepositoryItem->Free();
  if (FDefaultValuesProvider) FDefaultValuesProvider->Free();
}

// Gives null for a column without a collection or in a collection of another kind, so the callers
// in this class test the result.
TcxCustomLookupGrid* TcxLookupGridColumn::GetGrid() const {
  auto* columns = dynamic_cast<TcxLookupGridColumns*>(GetCollection());
  return columns ? columns->GetGrid() : nullptr;
}

void TcxLookupGridColumn::SetIndex(Integer value) {
  inherited::SetIndex(value);
  // The column index doubles as the controller's item index, for example in the sorting and value
  // type calls, so after a move the controller has to renumber its items.
  if (TcxCustomLookupGrid* grid = GetGrid()) grid->GetDataController()->UpdateItemIndexes();
}

void TcxLookupGridColumn::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxLookupGridColumn*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  // Locks the collection and, through its BeginUpdate, the grid as well, so that the setters below
  // end in one layout instead of one each.
  if (GetCollection()) GetCollection()->BeginUpdate();
  try {
    // Caption and width go back to unassigned first; they become assigned again only if the source
    // has values of its own. A column with a default caption thus copies as one with a default
    // caption, not as one with that text fixed.
    ResetColumnDefaults();
    if (s->FIsCaptionAssigned) SetCaption(s->FCaption);
    SetHeaderAlignment(s->FHeaderAlignment);
    SetMinWidth(s->FMinWidth);
    SetFixed(s->FFixed);
    SetSorting(s->FSorting);
    SetSortOrder(s->GetSortOrder());
    SetRepositoryItem(s->FRepositoryItem);
    // The width comes after the minimum because SetWidth checks against it. A source with MinWidth
    // 10 and Width 15 would end up 20 wide if the width were set while the reset minimum of 20
    // still held.
    if (s->FIsWidthAssigned) SetWidth(s->FWidth);
  } catch (...) {
    if (GetCollection()) GetCollection()->EndUpdate();
    throw;
  }
  if (GetCollection()) GetCollection()->EndUpdate();
}

AnsiString TcxLookupGridColumn::GetCaption() { return FIsCaptionAssigned ? FCaption : GetDefaultCaption(); }

// Any text counts as assigned from here on, the empty one included, and hides the default caption.
void TcxLookupGridColumn::SetCaption(const AnsiString& value) {
  FCaption = value;
  FIsCaptionAssigned = true;
  Changed(false);
}

void TcxLookupGridColumn::SetFixed(Boolean value) {
  if (FFixed == value) return;
  FFixed = value;
  Changed(false);
}

void TcxLookupGridColumn::SetHeaderAlignment(TAlignment value) {
  if (FHeaderAlignment == value) return;
  FHeaderAlignment = value;
  Changed(false);
}

// Keeps the width at or above the minimum: raising the minimum to 80 on a column 64 wide makes it
// 80 wide and marks the width as assigned, even if it was the default before. Lowering the minimum
// later does not bring the old width back. FWidth is written directly so that Changed is called
// once.
void TcxLookupGridColumn::SetMinWidth(Integer value) {
  if (value < 0) value = 0;
  if (FMinWidth == value) return;
  FMinWidth = value;
  if (GetWidth() < FMinWidth) {
    FWidth = FMinWidth;
    FIsWidthAssigned = true;
  }
  Changed(false);
}

void TcxLookupGridColumn::SetSorting(Boolean value) {
  if (FSorting == value) return;
  FSorting = value;
  Changed(false);
}

// The sort order has no field here, it is read from the controller each time. A column without a
// grid or without a controller item reads as unsorted.
TcxDataSortOrder TcxLookupGridColumn::GetSortOrder() {
  TcxCustomLookupGrid* grid = GetGrid();
  if (!grid || GetIndex() >= grid->GetDataController()->GetItemCount()) return soNone;
  return grid->GetDataController()->GetItemSortOrder(GetIndex());
}

void TcxLookupGridColumn::SetSortOrder(TcxDataSortOrder value) {
  TcxCustomLookupGrid* grid = GetGrid();
  // An unchanged order leaves the controller alone and so spares a new sorting. Setting soNone on
  // a column that has no item yet also ends here.
  if (!grid || GetSortOrder() == value) return;
  grid->GetDataController()->ChangeSorting(GetIndex(), value);
}

// The listener registration moves along with the pointer, old item first. Cell styles and the row
// height come from the item's properties, which is why a new item needs a full layout.
void TcxLookupGridColumn::SetRepositoryItem(TcxEditRepositoryItem* value) {
  if (FRepositoryItem == value) return;
  if (FRepositoryItem) FRepositoryItem->RemoveListener(this);
  FRepositoryItem = value;
  if (FRepositoryItem) FRepositoryItem->AddListener(this);
  Changed(false);
}

Integer TcxLookupGridColumn::GetWidth() { return FIsWidthAssigned ? FWidth : DefaultColumnWidth(); }

void TcxLookupGridColumn::SetWidth(Integer value) {
  // Raises a width that is too small: 5 with a MinWidth of 20 becomes 20. The result counts as
  // assigned even where it equals the default width.
  CheckWidth(value);
  FWidth = value;
  FIsWidthAssigned = true;
  Changed(false);
}

void TcxLookupGridColumn::CheckWidth(Integer& width) {
  if (width < FMinWidth) width = FMinWidth;
}

TcxValueTypeClass TcxLookupGridColumn::ReadItemValueType() {
  TcxCustomLookupGrid* grid = GetGrid();
  return grid ? grid->GetDataController()->GetItemValueTypeClass(GetIndex()) : TcxValueTypeClass();
}

void TcxLookupGridColumn::AssignItemValueType(TcxValueTypeClass value) {
  if (TcxCustomLookupGrid* grid = GetGrid()) grid->GetDataController()->SetItemValueTypeClass(GetIndex(), value);
}

TcxEditRepositoryItem* TcxLookupGridColumn::GetDefaultRepositoryItem() {
  TcxEditDataRegisteredRepositoryItems* registry = ValueTypeEditorRegistry();  // nil once ended
  return registry ? registry->DefaultRepositoryItem() : nullptr;
}

TFont* TcxLookupGridColumn::GetColumnFont() {
  TcxCustomLookupGrid* grid = GetGrid();
  return grid ? grid->GetViewInfo()->GetGridFont() : nullptr;
}

// The registered default comes first; without one the column makes its own text item on first need
// and keeps it until it is destroyed. GetEffectiveRepositoryItem therefore has an item to return
// in every case, and the view info uses it without a test for null.
TcxEditRepositoryItem* TcxLookupGridColumn::GetDefaultOrInternalRepositoryItem() {
  if (TcxEditRepositoryItem* item = GetDefaultRepositoryItem()) return item;
  if (!FInternalDefaultRepositoryItem) FInternalDefaultRepositoryItem = new TcxEditRepositoryTextItem(nullptr);
  return FInternalDefaultRepositoryItem;
}

TcxEditRepositoryItem* TcxLookupGridColumn::GetEffectiveRepositoryItem() {
  return FRepositoryItem ? FRepositoryItem : GetDefaultOrInternalRepositoryItem();
}

Boolean TcxLookupGridColumn::IsLastColumn() {
  return GetCollection() && GetIndex() == GetCollection()->GetCount() - 1;
}

// Writes the fields directly, so one Changed covers them all. The sort order and the repository
// item are not touched.
void TcxLookupGridColumn::ResetColumnDefaults() {
  FIsCaptionAssigned = false;
  FIsWidthAssigned = false;
  FHeaderAlignment = taLeftJustify;
  FMinWidth = 20;
  FFixed = false;
  FSorting = true;
  Changed(false);
}

TPersistent* TcxLookupGridColumns::GetOwner() { return FGrid; }

void TcxLookupGridColumns::BeginUpdate() {
  inherited::BeginUpdate();
  // A grid in destruction is not locked, since its parts are being taken down and no layout will
  // follow. EndUpdate makes the same test so that the lock count stays balanced.
  if (!FGrid->GetComponentState().Contains(csDestroying)) FGrid->BeginUpdate();
}

void TcxLookupGridColumns::EndUpdate() {
  // The locks are released in the reverse order of BeginUpdate: the grid first, the collection
  // after it.
  if (!FGrid->GetComponentState().Contains(csDestroying)) FGrid->EndUpdate();
  inherited::EndUpdate();
}

void TcxLookupGridColumns::Update(TCollectionItem* item) {
  // While the form is loading, column changes ask for no layout; Loaded asks for a single one at
  // the end.
  if (!FGrid->GetComponentState().Contains(csLoading)) FGrid->NotifyChanges(1);
}

void TcxLookupGridColumns::RestoreDefaults() {
  BeginUpdate();
  for (Integer i = 0; i < GetCount(); ++i) GetColumn(i)->ResetColumnDefaults();
  EndUpdate();
}

// ==== Options and data controller ==============================================================

void TcxLookupGridOptions::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxLookupGridOptions*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  // The grid's lock gathers the layouts the setters ask for into one when EndUpdate lifts it.
  FGrid->BeginUpdate();
  try {
    SetAnsiSort(s->GetAnsiSort());
    SetCaseInsensitive(s->GetCaseInsensitive());
    SetColumnSorting(s->FColumnSorting);
    SetFocusRowOnMouseMove(s->FFocusRowOnMouseMove);
    SetGridLines(s->FGridLines);
    SetRowSelect(s->FRowSelect);
    SetShowHeader(s->FShowHeader);
  } catch (...) {
    FGrid->EndUpdate();
    throw;
  }
  FGrid->EndUpdate();
}

// This option and CaseInsensitive have no field of their own; they are read from and written to
// the controller's option set, so the two places cannot disagree.
Boolean TcxLookupGridOptions::GetAnsiSort() { return FGrid->GetDataController()->GetOptions().Contains(dcoAnsiSort); }

void TcxLookupGridOptions::SetAnsiSort(Boolean value) {
  // The set is read, changed and written back whole, which leaves the controller's other options
  // as they were.
  TcxDataControllerOptions o = FGrid->GetDataController()->GetOptions();
  if (value) o.Include(dcoAnsiSort); else o.Exclude(dcoAnsiSort);
  FGrid->GetDataController()->SetOptions(o);
}

Boolean TcxLookupGridOptions::GetCaseInsensitive() {
  return FGrid->GetDataController()->GetOptions().Contains(dcoCaseInsensitive);
}

void TcxLookupGridOptions::SetCaseInsensitive(Boolean value) {
  TcxDataControllerOptions o = FGrid->GetDataController()->GetOptions();
  if (value) o.Include(dcoCaseInsensitive); else o.Exclude(dcoCaseInsensitive);
  FGrid->GetDataController()->SetOptions(o);
}

void TcxLookupGridOptions::SetGridLines(TcxLookupGridLines value) {
  if (FGridLines == value) return;
  FGridLines = value;
  Changed();
}

void TcxLookupGridOptions::SetRowSelect(Boolean value) {
  if (FRowSelect == value) return;
  FRowSelect = value;
  // With whole rows selected no single cell holds the focus, so the focused column is given up.
  if (value) FGrid->SetFocusedColumn(nullptr);
}

void TcxLookupGridOptions::SetShowHeader(Boolean value) {
  if (FShowHeader == value) return;
  FShowHeader = value;
  Changed();
}

void TcxLookupGridOptions::Changed() {
  // Layout first, event second: unless the grid is locked, a handler already finds the new layout.
  FGrid->NotifyChanges(1);
  if (FOnChanged) FOnChanged(this);
}

// Translates the controller's item index into the column of the same index. This holds as long as
// both are numbered alike, which TcxLookupGridColumn::SetIndex looks after.
TObject* TcxLookupGridDataController::GetItem(Integer index) {
  auto* grid = dynamic_cast<TcxCustomLookupGrid*>(GetOwnerComponent());
  return grid ? grid->GetColumns()->GetColumn(index) : nullptr;
}

// ==== View info ================================================================================

TFont* TcxLookupGridViewInfo::GetGridFont() { return FGrid->GetFont(); }
TColor TcxLookupGridViewInfo::GetBackgroundColor() { return FGrid->GetColor(); }
TColor TcxLookupGridViewInfo::GetGridTextColor() { return GetGridFont()->GetColor(); }
TColor TcxLookupGridViewInfo::GetHeaderColor() { return FGrid->GetGridPainter()->LFPainter->DefaultHeaderColor(); }
TFont* TcxLookupGridViewInfo::GetHeaderFont() { return FGrid->GetFont(); }
TColor TcxLookupGridViewInfo::GetHeaderTextColor() {
  return FGrid->GetGridPainter()->LFPainter->DefaultHeaderTextColor();
}
TColor TcxLookupGridViewInfo::GetSelectionColor() { return FGrid->GetGridPainter()->LFPainter->DefaultSelectionColor(); }
TColor TcxLookupGridViewInfo::GetSelectionTextColor() {
  return FGrid->GetGridPainter()->LFPainter->DefaultSelectionTextColor();
}

Integer TcxLookupGridViewInfo::GetHeaderHeight() {
  TcxCanvas* canvas = FGrid->GetGridPainter()->GetCanvas();
  // The font has to be on the canvas before the text is measured. The sample text stands for any
  // caption, so the height does not change with the captions.
  canvas->SetFont(GetHeaderFont());
  return FGrid->GetGridPainter()->LFPainter->HeaderCellHeight(canvas->TextHeightOf("Wg"));
}

// Each step uses the result of the one before: the header fixes the columns' left and right edges,
// the rows hang below the header and take over those edges, and the empty areas are what remains
// of the client area.
void TcxLookupGridViewInfo::Calculate() {
  BorderSize = FGrid->GetBorderSize();
  CalculateHeaderArea();
  CalculateRows();
  CalculateEmptyAreas();
}

void TcxLookupGridViewInfo::CalculateHeaderArea() {
  Columns.clear();
  if (FGrid->GetColumns()->GetCount() == 0) {
    HeaderArea = TRect{};
    return;
  }
  const TRect client = FGrid->GetClientBounds();
  HeaderArea = client;
  // With the header hidden the area keeps its width and has a height of zero. CalculateRows still
  // needs its left, right and bottom edges to place the rows.
  HeaderArea.Bottom = HeaderArea.Top + (FGrid->GetOptions()->GetShowHeader() ? GetHeaderHeight() : 0);
  CalculateHeaderCells();
}

void TcxLookupGridViewInfo::CalculateHeaderCells() {
  TcxLookupGridColumns* columns = FGrid->GetColumns();
  const Integer count = columns->GetCount();
  // Takes the minimum, wanted width and fixed flag of each column and shares out the width of the
  // header area among them. The results are read back as AutoWidth below.
  TcxAutoWidthObject widths(count);
  for (Integer i = 0; i < count; ++i) {
    TcxLookupGridColumn* c = columns->GetColumn(i);
    TcxAutoWidthItem* item = widths.NewItem();
    item->MinWidth = c->GetMinWidth();
    item->Width = c->GetWidth();
    item->Fixed = c->GetFixed();
  }
  widths.SetAvailableWidth(HeaderArea.Right - HeaderArea.Left);
  widths.DistributeWidth();
  Integer x = HeaderArea.Left;
  const TcxCustomLookAndFeelPainterClass lf = FGrid->GetGridPainter()->LFPainter;
  for (Integer i = 0; i < count; ++i) {
    TcxLookupGridColumn* c = columns->GetColumn(i);
    TcxLookupGridColumnViewInfo info;
    info.Index = i;
    info.Text = c->GetCaption();
    info.Alignment = c->GetHeaderAlignment();
    if (!c->IsFirstColumn()) info.Neighbors.Include(nLeft);
    if (!c->IsLastColumn()) info.Neighbors.Include(nRight);
    info.Borders = lf->HeaderCellBorders(info.Neighbors);
    info.SortOrder = c->GetSortOrder();
    const Integer w = widths.GetItemAt(i)->AutoWidth;
    info.Bounds = TRect{x, HeaderArea.Top, x + w, HeaderArea.Bottom};
    info.ContentBounds = lf->HeaderCellContentBounds(info.Bounds, info.Borders);
    InitColumnStyle(info, c);
    x += w;
    Columns.push_back(std::move(info));
  }
  // Columns that do not fill the client area pull the right edge in. If the widths add up to 180
  // in a client area of 250 starting at 0, the header and rows end at 180 and CalculateEmptyAreas
  // fills 180 to 250.
  if (x < HeaderArea.Right) HeaderArea.Right = x;
}

// The style class comes from the properties of the column's item, so each kind of editor gets its
// own. The view info owns the style and drops it when the columns are calculated again. The grid's
// look and feel becomes its master, so that the cells follow the grid's.
void TcxLookupGridViewInfo::InitColumnStyle(TcxLookupGridColumnViewInfo& columnViewInfo, TcxLookupGridColumn* column) {
  TcxCustomEditProperties* properties = column->GetEffectiveRepositoryItem()->GetProperties();
  columnViewInfo.EditStyle.reset(properties->GetStyleClass().Create(nullptr, true, nullptr, csNormalStyle));
  TcxCustomEditStyle* style = columnViewInfo.EditStyle.get();
  style->GetLookAndFeel()->SetMaster(FGrid->GetLookAndFeel());
  style->SetButtonTransparency(ebtHideInactive);
  if (TFont* font = column->GetColumnFont()) style->SetFont(font);
}

namespace {

// Attaches or detaches the column's values provider without the properties telling their users
// of a change: the provider only answers for the column while its cells are calculated.
void SetColumnProvider(TcxCustomEditProperties* properties, IcxEditDefaultValuesProvider* provider) {
  // The change lock is lifted on both ways out; left on, it would silence later real changes of
  // the properties.
  properties->SetChangeLock(true);
  try {
    properties->SetDefaultValuesProvider(provider);
  } catch (...) {
    properties->SetChangeLock(false);
    throw;
  }
  properties->SetChangeLock(false);
}

}  // namespace

// Several columns can share one repository item, so the provider is attached just for the column
// at work. Each call must be matched by ReleaseCellViewData, on failure too; if creating the view
// data itself fails, the provider is detached here.
void TcxLookupGridViewInfo::CreateCellViewData(TcxLookupGridColumnViewInfo& columnViewInfo,
                                               TcxLookupGridColumn* column) {
  TcxCustomEditProperties* properties = column->GetEffectiveRepositoryItem()->GetProperties();
  SetColumnProvider(properties, column->GetDefaultValuesProvider());
  try {
    columnViewInfo.ViewData = properties->CreateViewData(columnViewInfo.EditStyle.get(), true);
  } catch (...) {
    SetColumnProvider(properties, nullptr);
    throw;
  }
}

void TcxLookupGridViewInfo::ReleaseCellViewData(TcxLookupGridColumnViewInfo& columnViewInfo,
                                                TcxLookupGridColumn* column) {
  // Undoes CreateCellViewData in reverse order: the view data goes while the provider is still
  // attached.
  FreeAndNil(columnViewInfo.ViewData);
  SetColumnProvider(column->GetEffectiveRepositoryItem()->GetProperties(), nullptr);
}

// Measures one empty cell per column and takes the greatest height, so that all rows share one
// height whatever their records contain. Without columns the result is 0.
void TcxLookupGridViewInfo::CalculateRowMinHeight() {
  TcxLookupGridColumns* columns = FGrid->GetColumns();
  const Integer count = columns->GetCount();
  // Before the first layout (the lookup editor sizes its list early) the styles are made here.
  std::vector<TcxLookupGridColumnViewInfo> own;
  std::vector<TcxLookupGridColumnViewInfo>* infos = &Columns;
  // The laid-out columns are used only if their number matches the collection; otherwise temporary
  // styles serve for this one measurement and vanish at the end.
  if (Integer(Columns.size()) != count) {
    own.resize(std::size_t(count));
    for (Integer i = 0; i < count; ++i) InitColumnStyle(own[std::size_t(i)], columns->GetColumn(i));
    infos = &own;
  }
  TcxCanvas* canvas = FGrid->GetGridPainter()->GetCanvas();
  // Each column's editor says how tall an empty cell needs to be; the tallest sets the rows.
  RowMinHeight = 0;
  for (Integer i = 0; i < count; ++i) {
    TcxLookupGridColumnViewInfo& info = (*infos)[std::size_t(i)];
    TcxLookupGridColumn* column = columns->GetColumn(i);
    CreateCellViewData(info, column);
    TSize size{0, 0};
    try {
      TcxEditSizeProperties limits;
      info.ViewData->CalculateEditorSize(canvas, Null(), size, nullptr, limits);
    } catch (...) {
      ReleaseCellViewData(info, column);
      throw;
    }
    ReleaseCellViewData(info, column);
    // The two pixels are the margin of one above and one below that CalculateCell leaves around
    // the editor's drawing: an editor 17 high gives rows 19 high.
    RowMinHeight = std::max(RowMinHeight, size.cy + 2);
  }
}

// Can be called before any layout, as SnapListHeight does, and then measures first. The horizontal
// line counts in the same two line modes in which AddRow draws it below each row: 19 with a line
// width of 1 gives 20.
Integer TcxLookupGridViewInfo::GetRowHeight() {
  if (RowMinHeight == 0) CalculateRowMinHeight();
  const TcxLookupGridLines lines = FGrid->GetOptions()->GetGridLines();
  return RowMinHeight + (lines == TcxLookupGridLines::glBoth || lines == TcxLookupGridLines::glHorizontal
                             ? GetGridLineWidth()
                             : 0);
}

void TcxLookupGridViewInfo::CalculateRows() {
  Rows.clear();
  RowsArea = VisibleRowsArea = TRect{};
  PartVisibleRowCount = VisibleRowCount = 0;
  // Without columns, or without any width, no rows are laid out and both counts stay 0.
  if (HeaderArea.Right <= HeaderArea.Left) return;
  // Measured anew on each pass, because GetRowHeight keeps a height once it has one and would miss
  // a new font or repository item.
  CalculateRowMinHeight();
  RowsArea = TRect{HeaderArea.Left, HeaderArea.Bottom, HeaderArea.Right, HeaderArea.Bottom};
  VisibleRowsArea = RowsArea;
  const TRect client = FGrid->GetClientBounds();
  const Integer rowCount = FGrid->GetRowCount();
  Integer y = RowsArea.Top;
  // The backward pass takes the rows from a given last one up to row 0, yet still places them from
  // the top down. It serves only to count how many fit above the end of the list; its rectangles
  // are replaced by the next normal pass.
  if (FTopRowCalculation == tcmBackward) {
    for (Integer r = FInternalTopRowIndex; r >= 0; --r) {
      AddRow(r, y);
      y = Rows.back().Bounds.Bottom;
      ++PartVisibleRowCount;
      if (y > client.Bottom) break;
      ++VisibleRowCount;
      VisibleRowsArea.Bottom = y;
    }
  } else {
    const Integer top = FTopRowCalculation == tcmForward ? FInternalTopRowIndex : FGrid->GetTopRowIndex();
    for (Integer r = top; r < rowCount; ++r) {
      AddRow(r, y);
      y = Rows.back().Bounds.Bottom;
      ++PartVisibleRowCount;
      // A row cut off by the lower edge is laid out and painted but does not count as visible.
      // With rows 30 high from 0 and a client bottom of 100, three rows end at 90 and the fourth
      // at 120: PartVisibleRowCount is 4, VisibleRowCount 3, and VisibleRowsArea ends at 90.
      if (y > client.Bottom) break;
      ++VisibleRowCount;
      VisibleRowsArea.Bottom = y;
    }
  }
  // A single row taller than the whole area still counts as visible; with a count of 0
  // MakeFocusedRowVisible would give up.
  if (PartVisibleRowCount > 0 && VisibleRowCount == 0) VisibleRowCount = 1;
}

void TcxLookupGridViewInfo::AddRow(Integer rowIndex, Integer y) {
  TcxCustomDataController* dc = FGrid->GetDataController();
  const TcxLookupGridLines lines = FGrid->GetOptions()->GetGridLines();
  const Integer lw = GetGridLineWidth();
  const TRect client = FGrid->GetClientBounds();
  TcxLookupGridRowViewInfo row;
  row.Index = rowIndex;
  row.RecordIndex = dc->GetRowInfo(rowIndex).RecordIndex;
  row.Focused = rowIndex == dc->GetFocusedRowIndex();
  // The height here is without the horizontal line. ContentBounds is copied from it, so when the
  // line is added below, only the outer bounds grow and the content stays clear of it.
  row.Bounds = TRect{RowsArea.Left, y, RowsArea.Right, y + RowMinHeight};
  row.ContentBounds = row.Bounds;
  const Integer count = Integer(Columns.size());
  for (Integer i = 0; i < count; ++i) {
    TcxLookupGridCellViewInfo cell;
    cell.Index = i;
    cell.Focused = FGrid->GetFocusedColumn() && FGrid->GetFocusedColumn()->GetIndex() == i;
    cell.Bounds = TRect{Columns[std::size_t(i)].Bounds.Left, y, Columns[std::size_t(i)].Bounds.Right, y + RowMinHeight};
    cell.ContentBounds = cell.Bounds;
    const Boolean last = i == count - 1;
    // In horizontal mode the last column still gets a right-hand line, which closes the table at
    // the side.
    const Boolean vertical = lines == TcxLookupGridLines::glBoth || lines == TcxLookupGridLines::glVertical ||
                             (lines == TcxLookupGridLines::glHorizontal && last);
    if (vertical) {
      // The line after the last column belongs to the row's borders, the others to their cells. In
      // both cases the cell's content gives way by the line width.
      if (last) {
        row.ContentBounds.Right -= lw;
        row.Borders.Include(bRight);
        cell.ContentBounds.Right -= lw;
      } else {
        cell.ContentBounds.Right -= lw;
        cell.Borders.Include(bRight);
      }
    }
    row.Cells.push_back(std::move(cell));
  }
  const Boolean lastRow = rowIndex == FGrid->GetRowCount() - 1;
  // In vertical mode only the last row gets a bottom line, to close the table, and not if it
  // already touches the client area's edge. The trial passes of CorrectTopRowIndex leave it out.
  const Boolean horizontal = lines == TcxLookupGridLines::glBoth || lines == TcxLookupGridLines::glHorizontal ||
                             (lines == TcxLookupGridLines::glVertical && lastRow &&
                              row.Bounds.Bottom != client.Bottom && FTopRowCalculation == tcmNone);
  if (horizontal) {
    row.Bounds.Bottom += lw;
    row.Borders.Include(bBottom);
    for (auto& c : row.Cells) c.Bounds.Bottom += lw;
  }
  RowsArea.Bottom = row.Bounds.Bottom;
  CalculateCells(row);
  Rows.push_back(std::move(row));
}

void TcxLookupGridViewInfo::CalculateCells(TcxLookupGridRowViewInfo& row) {
  const Boolean selected = FGrid->GetDataController()->IsRowSelected(row.Index);
  for (auto& cell : row.Cells) CalculateCell(row, cell, selected);
}

void TcxLookupGridViewInfo::CalculateCell(TcxLookupGridRowViewInfo& row, TcxLookupGridCellViewInfo& cell,
                                          Boolean selected) {
  TcxCustomDataController* dc = FGrid->GetDataController();
  // Selection colours need a row that is both selected and focused. Without row selection the
  // focused cell keeps the normal colours, which makes it stand out from the rest of its row.
  const Boolean selection = selected && row.Focused && (FGrid->GetOptions()->GetRowSelect() || !cell.Focused);
  TcxLookupGridColumnViewInfo& columnInfo = Columns[std::size_t(cell.Index)];
  TcxLookupGridColumn* column = FGrid->GetColumns()->GetColumn(cell.Index);
  TcxCustomEditStyle* style = columnInfo.EditStyle.get();
  // All cells of a column share one style, so the colours must be set again for each cell before
  // its view info is calculated.
  style->SetColor(selection ? GetSelectionColor() : GetBackgroundColor());
  style->SetTextColor(selection ? GetSelectionTextColor() : GetGridTextColor());
  CreateCellViewData(columnInfo, column);
  try {
    TcxCustomEditProperties* properties = columnInfo.ViewData->Properties;
    cell.EditViewInfo.reset(properties->GetViewInfoClass().Create());
    Variant value;
    // A row without a record, or a column without a controller item, is drawn with the variant as
    // constructed.
    if (row.RecordIndex >= 0 && cell.Index < dc->GetItemCount()) {
      // Properties that exchange their value as text get the controller's display text; the others
      // get the stored value and format it themselves.
      if (properties->GetValueExchangeMode(false) != 0)
        value = dc->GetDisplayText(row.RecordIndex, cell.Index);
      else
        value = dc->GetValue(row.RecordIndex, cell.Index);
    }
    TcxCanvas* canvas = FGrid->GetGridPainter()->GetCanvas();
    const TRect& r = cell.ContentBounds;
    columnInfo.ViewData->SetViewInfoValue(canvas, value, cell.EditViewInfo.get());
    // The editor's drawing is kept one pixel inside the cell on each side; PaintCell fills that
    // frame. The cell owns the view info, so it can be painted after the view data and the
    // provider are gone.
    columnInfo.ViewData->CalculateViewInfo(canvas, TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, false,
                                           cell.EditViewInfo.get());
  } catch (...) {
    ReleaseCellViewData(columnInfo, column);
    throw;
  }
  ReleaseCellViewData(columnInfo, column);
}

// Renews focus, colours and values in place. Bounds and record index stay, so it suits only
// changes that leave the rows where they are.
void TcxLookupGridViewInfo::RecalculateRow(TcxLookupGridRowViewInfo& row) {
  TcxCustomDataController* dc = FGrid->GetDataController();
  row.Focused = row.Index == dc->GetFocusedRowIndex();
  for (auto& cell : row.Cells)
    cell.Focused = FGrid->GetFocusedColumn() && FGrid->GetFocusedColumn()->GetIndex() == cell.Index;
  CalculateCells(row);
}

void TcxLookupGridViewInfo::CalculateEmptyAreas() {
  const TRect client = FGrid->GetClientBounds();
  // This strip runs over the full height, beside the header as well as beside the rows.
  EmptyAreaRight = HeaderArea.Right < client.Right && !Columns.empty()
                       ? TRect{HeaderArea.Right, client.Top, client.Right, client.Bottom}
                       : TRect{};
  // With columns but no rows the rows area ends at the header, so everything below the header
  // counts as empty; without columns the whole client area does.
  const Integer rowsBottom = Columns.empty() ? client.Top : RowsArea.Bottom;
  EmptyAreaBottom = rowsBottom < client.Bottom ? TRect{client.Left, rowsBottom, client.Right, client.Bottom} : TRect{};
}

// Finds the top row that leaves no needless gap below the last one. With 10 rows of 20 in a space
// of 100 and index 8, the forward pass shows rows 8 and 9 and leaves a gap; the backward pass from
// row 9 counts 5 that fit, so the result is 9 - 5 + 1 = 5. The header area must be calculated
// before the call, and a normal Calculate must follow, because the rows left behind come from the
// trial.
Integer TcxLookupGridViewInfo::CorrectTopRowIndex(Integer index) {
  Integer result = index;
  FInternalTopRowIndex = index;
  FTopRowCalculation = tcmForward;
  try {
    CalculateRows();
    CalculateEmptyAreas();
    if (!(EmptyAreaBottom.Right <= EmptyAreaBottom.Left || EmptyAreaBottom.Bottom <= EmptyAreaBottom.Top)) {
      FInternalTopRowIndex = std::min(index + VisibleRowCount - 1, FGrid->GetRowCount() - 1);
      FTopRowCalculation = tcmBackward;
      CalculateRows();
      result = std::max(0, FInternalTopRowIndex - VisibleRowCount + 1);
    }
  } catch (...) {
    FTopRowCalculation = tcmNone;
    throw;
  }
  // Back to the normal mode, here and on failure, or the next layout would run from the trial's
  // index instead of the grid's top row.
  FTopRowCalculation = tcmNone;
  return result;
}

// ==== Painter ==================================================================================

TcxCanvas* TcxLookupGridPainter::GetCanvas() { return FGrid->GetCanvasOrScreenCanvas(); }

void TcxLookupGridPainter::PaintBorder() {
  TcxLookupGridViewInfo* vi = FGrid->GetViewInfo();
  if (vi->BorderSize == 0) return;
  LFPainter->DrawControlBorder(GetCanvas(), FGrid->GetBounds());
  // Keeps the content that is painted next off the border. Paint saved the clip region beforehand
  // and restores it.
  GetCanvas()->IntersectClip(FGrid->GetClientBounds());
}

void TcxLookupGridPainter::PaintContent() {
  PaintHeaders();
  PaintEmptyAreas();
  PaintRows();
}

void TcxLookupGridPainter::PaintHeaders() {
  TcxLookupGridViewInfo* vi = FGrid->GetViewInfo();
  if (vi->HeaderArea.Bottom <= vi->HeaderArea.Top) return;
  TcxCanvas* canvas = GetCanvas();
  for (const auto& c : vi->Columns) {
    TRect text = TRect{c.ContentBounds.Left + 2, c.ContentBounds.Top + 2, c.ContentBounds.Right - 2,
                       c.ContentBounds.Bottom - 2};
    TRect mark{};
    if (c.SortOrder != soNone) {
      // The arrow takes the right end of the text area: with text from 100 to 180 and an arrow 12
      // wide, the mark is 168 to 180 and the text ends at 168. In a narrow column the mark stops
      // at the text's left edge.
      mark = TRect{std::max(text.Left, text.Right - LFPainter->SortArrowAreaSize().X), text.Top, text.Right, text.Bottom};
      text.Right = mark.Left;
    }
    LFPainter->DrawHeaderCell(canvas, c.Bounds, text, c.Neighbors, c.Borders, cxbsNormal, ToHorz(c.Alignment),
                              vaCenter, false, true, c.Text, vi->GetHeaderFont(), vi->GetHeaderTextColor(),
                              vi->GetHeaderColor());
    if (c.SortOrder != soNone) LFPainter->DrawSortArrow(canvas, mark, c.SortOrder == soAscending);
  }
}

void TcxLookupGridPainter::PaintEmptyAreas() {
  TcxLookupGridViewInfo* vi = FGrid->GetViewInfo();
  TcxCanvas* canvas = GetCanvas();
  if (vi->EmptyAreaRight.Right > vi->EmptyAreaRight.Left) canvas->FillRect(vi->EmptyAreaRight, FGrid->GetColor());
  if (vi->EmptyAreaBottom.Bottom > vi->EmptyAreaBottom.Top) canvas->FillRect(vi->EmptyAreaBottom, FGrid->GetColor());
}

void TcxLookupGridPainter::PaintRows() {
  for (auto& row : FGrid->GetViewInfo()->Rows) PaintRow(row);
}

void TcxLookupGridPainter::PaintRow(TcxLookupGridRowViewInfo& row) {
  TcxLookupGridViewInfo* vi = FGrid->GetViewInfo();
  TcxCanvas* canvas = GetCanvas();
  for (auto& cell : row.Cells) {
    canvas->DrawBorderLines(cell.Bounds, vi->GetGridLineColor(), vi->GetGridLineWidth(), cell.Borders);
    PaintCell(cell);
  }
  canvas->DrawBorderLines(row.Bounds, vi->GetGridLineColor(), vi->GetGridLineWidth(), row.Borders);
  // The frame comes last so that no cell paints over it. In popup mode it shows even though the
  // grid does not have the keyboard focus.
  if (row.Focused && (FGrid->Focused() || FGrid->GetPopupMode())) canvas->DrawFocusFrame(row.ContentBounds);
}

void TcxLookupGridPainter::PaintCell(TcxLookupGridCellViewInfo& cell) {
  if (!cell.EditViewInfo) return;
  TcxCanvas* canvas = GetCanvas();
  cell.EditViewInfo->Paint(canvas);
  // The pixel the layout left free around the editor's drawing takes the cell's background.
  const TColor background = cell.EditViewInfo->BackgroundColor;
  canvas->DrawTwoColorFrame(cell.ContentBounds, background, background);
}

// ==== The grid =================================================================================

TcxCustomLookupGrid::TcxCustomLookupGrid(TComponent* owner) : TcxControl(owner) {
  SetColor(clWindow);
  SetParentColor(false);
  SetBounds(GetLeft(), GetTop(), 250, 200);
  SetScrollBars(ssVertical);
  SetFocusOnClick(false);
  SetKeys({kArrows});
}

void TcxCustomLookupGrid::EnsureCreated() {
  if (FCreated) return;
  // Set before the parts are made: a getter called while they are being created returns its field
  // as it stands, which may still be null, instead of starting the creation again.
  FCreated = true;
  FColumns = CreateColumns();
  FOptions = GetOptionsClass().Create(this);
  CreateSubClasses();
  CreateDataController();
}

TcxLookupGridColumns* TcxCustomLookupGrid::CreateColumns() { return new TcxLookupGridColumns(this, GetColumnClass()); }

TcxLookupGridColumns* TcxCustomLookupGrid::GetColumns() {
  EnsureCreated();
  return FColumns;
}
TcxCustomDataController* TcxCustomLookupGrid::GetDataController() {
  EnsureCreated();
  return FDataController;
}
TcxLookupGridOptions* TcxCustomLookupGrid::GetOptions() {
  EnsureCreated();
  return FOptions;
}
TcxLookupGridViewInfo* TcxCustomLookupGrid::GetViewInfo() {
  EnsureCreated();
  return FViewInfo;
}
TcxLookupGridPainter* TcxCustomLookupGrid::GetGridPainter() {
  EnsureCreated();
  return FPainter;
}

void TcxCustomLookupGrid::BeforeDestruction() {
  // The timer calls back into this grid, so it has to stop before the destruction goes on.
  SetScrollTimer(0);
  inherited::BeforeDestruction();
}

TcxCustomLookupGrid::~TcxCustomLookupGrid() {
  // The columns go while the controller still exists, so that ColumnRemoved can take their items
  // out of it. The empty collection is freed last. The fields are used directly, since the getters
  // would create the parts of a grid that was never used.
  if (FColumns) FColumns->Clear();
  DestroyDataController();
  DestroySubClasses();
  if (FOptions) FOptions->Free();
  if (FColumns) FColumns->Free();
}

void TcxCustomLookupGrid::CreateSubClasses() {
  FPainter = new TcxLookupGridPainter(this);
  FPainter->LFPainter = GetPainter();
  FViewInfo = new TcxLookupGridViewInfo(this);
}

void TcxCustomLookupGrid::DestroySubClasses() {
  FreeAndNil(FViewInfo);
  FreeAndNil(FPainter);
}

void TcxCustomLookupGrid::CreateDataController() {
  FDataController = GetDataControllerClass().Create(this);
  FDataController->SetOnUpdateControl(
      TcxUpdateControlEvent(this, &TcxCustomLookupGrid::HandleControllerNotification));
}

void TcxCustomLookupGrid::DestroyDataController() {
  if (!FDataController) return;
  // The event is detached first, so nothing the controller reports while it is being freed reaches
  // the grid.
  FDataController->SetOnUpdateControl(TcxUpdateControlEvent());
  FreeAndNil(FDataController);
}

// Two locks in one: the counter holds back the grid's layouts, the controller's own lock the
// controller's updates. Each call needs its EndUpdate; only the outermost one lays out.
void TcxCustomLookupGrid::BeginUpdate() {
  ++FLockCount;
  GetDataController()->BeginUpdate();
}

void TcxCustomLookupGrid::EndUpdate() {
  // The counter goes down before the controller is unlocked, so NotifyChanges calls made during
  // that unlocking already see the new count. Flags gathered meanwhile lead to one layout once the
  // count is 0, and are then cleared, on failure too.
  --FLockCount;
  try {
    GetDataController()->EndUpdate();
    if (FChangeFlags != 0 && FLockCount == 0 && (FChangeFlags & 7) != 0) UpdateLayout();
  } catch (...) {
    if (FLockCount == 0) FChangeFlags = 0;
    throw;
  }
  if (FLockCount == 0) FChangeFlags = 0;
}

void TcxCustomLookupGrid::NotifyChanges(Byte flags) {
  // Before the parts exist there is nothing to lay out, and going on would create them just for
  // that.
  if (!FCreated) return;
  FChangeFlags = Byte(FChangeFlags | flags);
  if (FLockCount == 0) {
    const Byte pending = FChangeFlags;
    // Cleared before the layout runs, so that a change reported from inside it starts with empty
    // flags. Under a lock the flags stay set and EndUpdate deals with them.
    FChangeFlags = 0;
    if (pending & 7) UpdateLayout();
  }
}

void TcxCustomLookupGrid::ColumnAdded(TcxLookupGridColumn* column) { GetDataController()->AddItem(column); }

void TcxCustomLookupGrid::ColumnRemoved(TcxLookupGridColumn* column) {
  // The field is tested instead of calling GetDataController, which would create the parts for a
  // mere removal.
  if (FDataController) FDataController->RemoveItem(column);
  // The column is about to be freed, so the focus must not go on pointing to it.
  if (FFocusedColumn == column) FFocusedColumn = nullptr;
}

void TcxCustomLookupGrid::SetFocusedColumn(TcxLookupGridColumn* value) {
  if (FFocusedColumn == value) return;
  FFocusedColumn = value;
  RefreshFocusedRow();
}

Integer TcxCustomLookupGrid::GetFocusedRowIndex() { return GetDataController()->GetFocusedRowIndex(); }

void TcxCustomLookupGrid::SetFocusedRowIndex(Integer value) { GetDataController()->ChangeFocusedRowIndex(value); }

Integer TcxCustomLookupGrid::GetRowCount() { return GetDataController()->GetRowCount(); }

void TcxCustomLookupGrid::SetPopupMode(Boolean value) {
  if (FPopupMode == value) return;
  FPopupMode = value;
  // The border disappears in popup mode, which changes the client area and with it every
  // rectangle.
  NotifyChanges(1);
}

Integer TcxCustomLookupGrid::GetBorderSize() { return FPopupMode ? 0 : GetGridPainter()->LFPainter->ControlBorderWidth(); }

// Lets a caller preset the position shared by all lookup grids. MouseMove ignores a move to that
// same position, so a list appearing under a resting mouse keeps its focused row.
void TcxCustomLookupGrid::SetLastCursorPos(const TPoint& value) { gLastCursorPos = value; }

// In grid mode the controller can hold further records beyond its rows. As long as there are some
// before the first row, the scroll bar gets one extra step at the top, which Scroll turns into a
// request to the controller; GetScrollReserveBelow does the same at the end.
Integer TcxCustomLookupGrid::GetScrollReserveAbove() {
  TcxCustomDataController* dc = GetDataController();
  return dc->IsGridMode() && !dc->IsBOF() ? 1 : 0;
}

Integer TcxCustomLookupGrid::GetScrollReserveBelow() {
  TcxCustomDataController* dc = GetDataController();
  return dc->IsGridMode() && !dc->IsEOF() ? 1 : 0;
}

TcxLookupGridHitTest TcxCustomLookupGrid::HitTest(const TPoint& point) {
  TcxLookupGridHitTest result;
  if (!IsPointInRect(GetClientBounds(), point)) return result;
  TcxLookupGridViewInfo* vi = GetViewInfo();
  if (IsPointInRect(vi->HeaderArea, point)) {
    for (const auto& c : vi->Columns)
      if (IsPointInRect(c.Bounds, point)) {
        result.Kind = lghtHeader;
        result.ColumnIndex = c.Index;
        return result;
      }
    // Inside the header but beside all columns the result stays as constructed, just as for a
    // point outside the client area.
    return result;
  }
  // The lower and right edges do not belong to a row: with rows at 20 to 40 and 40 to 60, a point
  // at 40 hits the second. A row cut off at the bottom can be hit too, as it is laid out.
  for (const auto& row : vi->Rows) {
    if (point.Y < row.Bounds.Top || point.Y >= row.Bounds.Bottom || point.X < row.Bounds.Left ||
        point.X >= row.Bounds.Right)
      continue;
    result.Kind = lghtRow;
    result.RowIndex = row.Index;
    for (const auto& cell : row.Cells)
      if (point.X >= cell.Bounds.Left && point.X < cell.Bounds.Right) result.ColumnIndex = cell.Index;
    return result;
  }
  return result;
}

Integer TcxCustomLookupGrid::GetRowHeight() { return GetViewInfo()->GetRowHeight(); }

Integer TcxCustomLookupGrid::GetHeaderHeight() {
  if (GetColumns()->GetCount() == 0 || !GetOptions()->GetShowHeader()) return 0;
  return GetViewInfo()->GetHeaderHeight();
}

Integer TcxCustomLookupGrid::GetListHeightForRows(Integer rowCount) {
  return rowCount * GetRowHeight() + GetHeaderHeight();
}

// Rounds a height down to whole rows, at most as many as there are and at least one. With a header
// of 22 and rows of 20, a height of 200 holds 8 rows and gives 182; with only 5 rows it gives 122,
// with none 42. The result can exceed a height that is too small for one row.
Integer TcxCustomLookupGrid::SnapListHeight(Integer height) {
  // Without columns the row height can be 0, which would make the division below fail.
  const Integer rowHeight = std::max(1, GetRowHeight());
  Integer n = (height - GetHeaderHeight()) / rowHeight;
  n = std::min(n, GetRowCount());
  n = std::max(n, 1);
  return GetHeaderHeight() + n * rowHeight;
}

void TcxCustomLookupGrid::RecalculateLayout() {
  GetViewInfo()->Calculate();
  Invalidate();
  // The scroll bars take their page size from the rows just laid out, so they come after
  // Calculate, and only once the window exists.
  if (HandleAllocated()) UpdateScrollBars();
}

// Brings everything up to date after any change: limits the top row to the existing rows, corrects
// it by a trial layout, then lays out for real. It works at once, without regard to FLockCount;
// callers that want the lock respected use NotifyChanges.
void TcxCustomLookupGrid::UpdateLayout() {
  if (!FCreated || GetComponentState().Contains(csDestroying)) return;
  const Integer rows = GetRowCount();
  Integer top = std::clamp(FTopRowIndex, 0, std::max(0, rows - 1));
  GetViewInfo()->BorderSize = GetBorderSize();
  // The trial layout in CorrectTopRowIndex starts from the header area, so border and header must
  // be current before it.
  GetViewInfo()->CalculateHeaderArea();
  if (rows > 0) top = GetViewInfo()->CorrectTopRowIndex(top);
  FTopRowIndex = top;
  RecalculateLayout();
}

void TcxCustomLookupGrid::DoSetTopRowIndex(Integer value) {
  TcxCustomDataController* dc = GetDataController();
  const Integer rows = GetRowCount();
  const Integer visible = GetViewInfo()->VisibleRowCount;
  // In grid mode a top row outside the loaded rows makes the controller scroll its records. With
  // 10 rows and 4 visible, -2 scrolls by -2 and goes to row 0, 7 scrolls by 1 and goes to row 6,
  // and 11 scrolls by 2 and goes to row 9.
  if (dc->IsGridMode()) {
    if (value < 0) {
      if (!dc->IsBOF()) dc->Scroll(value);
      value = 0;
    } else if (value >= rows) {
      if (!dc->IsEOF()) dc->Scroll(value - rows + 1);
      value = rows - 1;
    } else if (value > rows - visible) {
      if (!dc->IsEOF()) dc->Scroll(value - (rows - visible));
      value = rows - visible;
    }
  }
  // The row count is asked again because the scrolling above may have changed it.
  value = std::clamp(value, 0, std::max(0, GetRowCount() - 1));
  if (value == FTopRowIndex) return;
  GetViewInfo()->CalculateHeaderArea();
  const Integer corrected = GetViewInfo()->CorrectTopRowIndex(value);
  // Nothing moves, for instance when scrolling down at the end of the list. The trial layout has
  // overwritten the rows, though, so they are calculated again, without a repaint.
  if (corrected == FTopRowIndex) {
    GetViewInfo()->Calculate();
    return;
  }
  FTopRowIndex = corrected;
  RecalculateLayout();
}

void TcxCustomLookupGrid::SetTopRowIndex(Integer value) { DoSetTopRowIndex(value); }

void TcxCustomLookupGrid::MakeFocusedRowVisible() {
  const Integer focused = GetFocusedRowIndex();
  TcxLookupGridViewInfo* vi = GetViewInfo();
  // No focused row, or no layout yet, leaves nothing to scroll to.
  if (focused < 0 || vi->VisibleRowCount == 0) return;
  // Scrolls no further than needed: with top row 3 and 5 visible rows, focus on row 9 makes 5 the
  // top row, focus on row 1 makes 1 the top row.
  if (focused < FTopRowIndex)
    SetTopRowIndex(focused);
  else if (focused > FTopRowIndex + vi->VisibleRowCount - 1)
    SetTopRowIndex(focused - vi->VisibleRowCount + 1);
}

void TcxCustomLookupGrid::SetFocusedRowSelected(Boolean selected) { GetDataController()->SetFocusedSelected(selected); }

void TcxCustomLookupGrid::MoveFocusedRow(Boolean forward) {
  TcxCustomDataController* dc = GetDataController();
  Integer r = dc->GetFocusedRowIndex();
  if (dc->IsGridMode()) {
    // At the last loaded row the controller moves on by one record. If more follow, r steps back
    // so that the step below lands on the same row again: of 10 rows, 9 becomes 8 and then 9. At
    // the end of the data r is kept and the clamp holds it in range. Moving up mirrors this at row
    // 0.
    if (forward && r == GetRowCount() - 1 && !dc->IsEOF()) {
      dc->Scroll(1);
      if (!dc->IsEOF()) --r;
    } else if (!forward && r == 0 && !dc->IsBOF()) {
      dc->Scroll(-1);
      if (!dc->IsBOF()) ++r;
    }
  }
  r += forward ? 1 : -1;
  r = std::clamp(r, 0, std::max(0, GetRowCount() - 1));
  dc->ChangeFocusedRowIndex(r);
  // The selection colours need focus and selection together, so moving the focus alone would not
  // show.
  SetFocusedRowSelected(true);
}

// A page keeps one row of the old view: from top row 10 with 5 visible, up goes to 6 and down to
// 14. With fewer than two visible rows that step would be 0, so it moves by one row instead.
void TcxCustomLookupGrid::ScrollPage(Boolean up) {
  const Integer visible = GetViewInfo()->VisibleRowCount;
  if (up)
    SetTopRowIndex(visible < 2 ? FTopRowIndex - 1 : FTopRowIndex - visible + 1);
  else
    SetTopRowIndex(visible < 2 ? FTopRowIndex + 1 : FTopRowIndex + visible - 1);
}

void TcxCustomLookupGrid::RefreshFocusedRow() { InvalidateRow(GetFocusedRowIndex(), false); }

void TcxCustomLookupGrid::InvalidateRow(Integer rowIndex, Boolean recalculate) {
  // Only laid-out rows have rectangles; for any other index, such as -1 for no focused row, the
  // loop ends without effect.
  for (auto& row : GetViewInfo()->Rows) {
    if (row.Index != rowIndex) continue;
    if (recalculate) GetViewInfo()->RecalculateRow(row);
    InvalidateArea(row.Bounds, false);
    return;
  }
}

void TcxCustomLookupGrid::DataChanged() {
  UpdateLayout();
  if (FOnDataChanged) FOnDataChanged(this);
}

void TcxCustomLookupGrid::DoCloseUp(Boolean accept) {
  if (FOnCloseUp) FOnCloseUp(this, accept);
}

void TcxCustomLookupGrid::FocusedRowChanged(Integer prevRowIndex, Integer newRowIndex) {
  TcxLookupGridViewInfo* vi = GetViewInfo();
  // A new row inside the view needs just the old and the new row redrawn. Otherwise, with -1 as
  // well, the whole view is laid out first, so that MakeFocusedRowVisible works with current
  // counts.
  const Boolean visible = newRowIndex >= FTopRowIndex && newRowIndex < FTopRowIndex + vi->VisibleRowCount;
  if (visible) {
    InvalidateRow(prevRowIndex, true);
    InvalidateRow(newRowIndex, true);
  } else {
    UpdateLayout();
    MakeFocusedRowVisible();
  }
  if (FOnFocusedRowChanged) FOnFocusedRowChanged(this);
}

void TcxCustomLookupGrid::SelectionChanged(TcxSelectionChangedInfo* info) {
  // Without a list of the rows concerned, any row may have changed, hence the full layout.
  if (!info || info->GetCount() == 0) {
    UpdateLayout();
    return;
  }
  for (Integer i = 0; i < info->GetCount(); ++i) InvalidateRow(info->GetRowIndex(i), true);
}

// Translates the controller's reports into the smallest update that fits; a kind not listed here
// gets a full layout. Reports from before the parts exist or during destruction are dropped.
void TcxCustomLookupGrid::HandleControllerNotification(TcxUpdateControlInfo* info) {
  if (!FCreated || GetComponentState().Contains(csDestroying)) return;
  if (dynamic_cast<TcxDataChangedInfo*>(info))
    DataChanged();
  else if (dynamic_cast<TcxLayoutChangedInfo*>(info))
    LayoutChangedNotify();
  else if (auto* f = dynamic_cast<TcxFocusedRowChangedInfo*>(info))
    FocusedRowChanged(f->GetPrevFocusedRowIndex(), f->GetFocusedRowIndex());
  else if (auto* f2 = dynamic_cast<TcxFocusedRecordChangedInfo*>(info))
    FocusedRowChanged(f2->GetPrevFocusedRowIndex(), f2->GetFocusedRowIndex());
  else if (auto* s = dynamic_cast<TcxSelectionChangedInfo*>(info))
    SelectionChanged(s);
  else
    UpdateLayout();
}

void TcxCustomLookupGrid::Paint() {
  inherited::Paint();
  EnsureCreated();
  TcxLookupGridPainter* painter = GetGridPainter();
  TcxCanvas* canvas = painter->GetCanvas();
  canvas->PushClipRegion();
  try {
    painter->PaintBorder();
    painter->PaintContent();
  } catch (...) {
    canvas->PopClipRegion();
    throw;
  }
  canvas->PopClipRegion();
}

void TcxCustomLookupGrid::KeyDown(Word& key, TShiftState shift) {
  inherited::KeyDown(key, shift);
  TcxCustomDataController* dc = GetDataController();
  const Boolean rowSelect = GetOptions()->GetRowSelect();
  const Integer columnCount = GetColumns()->GetCount();
  switch (key) {
    case VK_RETURN:
      // With no focused row there is nothing to accept, so Return closes without accepting.
      DoCloseUp(GetFocusedRowIndex() != -1);
      break;
    case VK_PRIOR:
      MakeFocusedRowVisible();
      // The first press goes to the top visible row, and only from there does a page scroll. With
      // top row 10, 5 visible rows and focus on 12, it goes to 10, then to 6.
      if (GetFocusedRowIndex() == FTopRowIndex) ScrollPage(true);
      dc->ChangeFocusedRowIndex(FTopRowIndex);
      SetFocusedRowSelected(true);
      break;
    case VK_NEXT: {
      MakeFocusedRowVisible();
      const Integer last = FTopRowIndex + GetViewInfo()->VisibleRowCount - 1;
      if (GetFocusedRowIndex() == last) ScrollPage(false);
      // The last visible row is worked out again after the scrolling: from top row 0 with 5
      // visible and focus on 4, the page makes 4 the top row and 8 the focused one. The row count
      // limits it in a short list.
      dc->ChangeFocusedRowIndex(std::min(FTopRowIndex + GetViewInfo()->VisibleRowCount - 1, GetRowCount() - 1));
      SetFocusedRowSelected(true);
      break;
    }
    case VK_END:
      if (shift.Contains(ssCtrl) || rowSelect) dc->GotoLast();
      else if (columnCount > 0) SetFocusedColumn(GetColumns()->GetColumn(columnCount - 1));
      break;
    case VK_HOME:
      if (shift.Contains(ssCtrl) || rowSelect) dc->GotoFirst();
      else if (columnCount > 0) SetFocusedColumn(GetColumns()->GetColumn(0));
      break;
    case VK_LEFT:
    case VK_RIGHT:
      if (columnCount > 0) {
        // Without a focused column the movement starts from column 0, so Right goes to column 1
        // where there is one and Left to column 0.
        const Integer current = FFocusedColumn ? FFocusedColumn->GetIndex() : 0;
        const Integer next = std::clamp(current + (key == VK_LEFT ? -1 : 1), 0, columnCount - 1);
        SetFocusedColumn(GetColumns()->GetColumn(next));
        MakeFocusedRowVisible();
      }
      break;
    case VK_UP:
      MoveFocusedRow(false);
      break;
    case VK_DOWN:
      MoveFocusedRow(true);
      break;
    default:
      break;
  }
}

void TcxCustomLookupGrid::CellMouseDown(Integer rowIndex, Integer columnIndex, TShiftState shift) {
  if (rowIndex != -1) {
    GetDataController()->ChangeFocusedRowIndex(rowIndex);
    SetFocusedRowSelected(true);
  }
  if (columnIndex != -1 && !GetOptions()->GetRowSelect()) SetFocusedColumn(GetColumns()->GetColumn(columnIndex));
}

void TcxCustomLookupGrid::HeaderMouseDown(Integer columnIndex, TShiftState shift) {
  if (!GetOptions()->GetColumnSorting() || columnIndex == -1) return;
  TcxLookupGridColumn* column = GetColumns()->GetColumn(columnIndex);
  if (!column->GetSorting()) return;
  // Clearing the old sorting and setting the new one happen under one lock, so the rows are not
  // rearranged and laid out twice.
  BeginUpdate();
  try {
    if (shift.Contains(ssCtrl)) {
      column->SetSortOrder(soNone);
    } else {
      // Must be read before ClearSorting, which removes this column's order too; afterwards each
      // click would sort ascending and never reverse. Shift skips the clearing and so adds the
      // column to the existing sorting.
      const TcxDataSortOrder old = column->GetSortOrder();
      if (!shift.Contains(ssShift)) GetDataController()->ClearSorting(false);
      column->SetSortOrder(old == soAscending ? soDescending : soAscending);
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  MakeFocusedRowVisible();
}

void TcxCustomLookupGrid::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  inherited::MouseDown(button, shift, x, y);
  const TcxLookupGridHitTest hit = HitTest(TPoint{x, y});
  if (hit.Kind == lghtHeader) {
    HeaderMouseDown(hit.ColumnIndex, shift);
  } else if (hit.Kind == lghtRow) {
    CellMouseDown(hit.RowIndex, hit.ColumnIndex, shift);
    // Set for rows only, so that letting the button go after a click on a header does not close
    // the list.
    FMousePressed = true;
  }
}

void TcxCustomLookupGrid::MouseMove(TShiftState shift, Integer x, Integer y) {
  inherited::MouseMove(shift, x, y);
  const TPoint screen = ClientToScreen(TPoint{x, y});
  // Windows also sends mouse moves when the mouse has stood still, for example after a window
  // opens beneath it. Without this test they would pull the focus away from a row chosen by
  // keyboard. Screen coordinates are compared because client coordinates change when the window
  // moves.
  if (screen.X == gLastCursorPos.X && screen.Y == gLastCursorPos.Y) return;
  gLastCursorPos = screen;
  if (!GetMouseCapture() && !IsFocusRowOnMouseMove()) return;
  const TRect rows = GetViewInfo()->VisibleRowsArea;
  // While a row is being dragged, leaving the visible rows starts the timer, which goes on
  // scrolling even if the mouse then rests. Coming back among the rows stops it.
  if (FMousePressed && GetMouseCapture()) {
    if (y < rows.Top) {
      SetScrollTimer(1);
      return;
    }
    if (y >= rows.Bottom) {
      SetScrollTimer(2);
      return;
    }
  }
  SetScrollTimer(0);
  const TcxLookupGridHitTest hit = HitTest(TPoint{x, y});
  if (hit.Kind == lghtRow) {
    GetDataController()->ChangeFocusedRowIndex(hit.RowIndex);
    SetFocusedRowSelected(true);
  }
}

void TcxCustomLookupGrid::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  SetScrollTimer(0);
  const Boolean pressed = FMousePressed;
  // Cleared before the inherited call and the event, so that a handler that closes the list
  // already finds the press finished. Only letting go over a row accepts; anywhere else the list
  // closes without accepting.
  FMousePressed = false;
  inherited::MouseUp(button, shift, x, y);
  if (pressed) DoCloseUp(HitTest(TPoint{x, y}).Kind == lghtRow);
}

void TcxCustomLookupGrid::CancelMouseOperation() {
  inherited::CancelMouseOperation();
  SetScrollTimer(0);
  FMousePressed = false;
}

void TcxCustomLookupGrid::SetScrollTimer(Integer direction) {
  // The same direction keeps the running timer. Mouse moves outside the rows arrive quickly, and
  // restarting it each time could keep it from ever firing.
  if (direction == FScrollTimerDirection) return;
  FreeAndNil(FScrollTimer);
  FScrollTimerDirection = direction;
  if (direction == 0) return;
  FScrollTimer = new TcxTimer(nullptr);
  FScrollTimer->SetInterval(50);
  FScrollTimer->SetOnTimer(TNotifyEvent(this, &TcxCustomLookupGrid::ScrollTimerTick));
  FScrollTimer->SetEnabled(true);
}

// Looks at the cursor afresh on each tick rather than at the stored direction, and does nothing
// while it is level with the visible rows.
void TcxCustomLookupGrid::ScrollTimerTick(TObject* sender) {
  TPoint p;
  GetCursorPos(&p);
  p = ScreenToClient(p);
  const TRect rows = GetViewInfo()->VisibleRowsArea;
  Integer row;
  if (p.Y < rows.Top)
    row = FTopRowIndex - 1;
  else if (p.Y >= rows.Bottom)
    // The first row below the visible ones: one row further per tick, as upwards.
    row = FTopRowIndex + GetViewInfo()->VisibleRowCount;
  else
    return;
  row = std::clamp(row, 0, std::max(0, GetRowCount() - 1));
  GetDataController()->ChangeFocusedRowIndex(row);
  MakeFocusedRowVisible();
  SetFocusedRowSelected(false);
}

void TcxCustomLookupGrid::InitScrollBarsParameters() {
  // Nothing to show before the parts exist (the control's own constructor asks already).
  if (!FCreated) return;
  const Integer above = GetScrollReserveAbove();
  const Integer below = GetScrollReserveBelow();
  // The reserves widen the range and shift the position: with 10 rows and more records on both
  // sides it runs from 0 to 11, and top row 0 stands at position 1.
  SetScrollBarParams(sbVertical, 0, above + GetRowCount() + below - 1, 1, GetViewInfo()->VisibleRowCount,
                     above + FTopRowIndex, true, true);
}

void TcxCustomLookupGrid::Scroll(TScrollBarKind kind, TScrollCode code, Integer& position) {
  if (kind != sbVertical) return;
  switch (code) {
    case scLineUp: SetTopRowIndex(FTopRowIndex - 1); break;
    case scLineDown: SetTopRowIndex(FTopRowIndex + 1); break;
    case scPageUp: ScrollPage(true); break;
    case scPageDown: ScrollPage(false); break;
    case scPosition:
      // In grid mode the thumb acts only when it is let go, in the other mode while it is dragged.
      // Position 0 with a reserve of 1 becomes -1, which makes DoSetTopRowIndex scroll the
      // controller's records.
      if (GetDataController()->IsGridMode()) SetTopRowIndex(position - GetScrollReserveAbove());
      break;
    case scTrack:
      if (!GetDataController()->IsGridMode()) SetTopRowIndex(position);
      break;
    default: break;
  }
  // Reports where the view really is, so the thumb returns if the wish could not be met. The
  // reserve is asked again because the scrolling may have reached the first record.
  position = GetScrollReserveAbove() + FTopRowIndex;
}

void TcxCustomLookupGrid::LookAndFeelChanged(TcxLookAndFeel* sender, TcxLookAndFeelValues changedValues) {
  // The painter class is a copy taken at creation and has to be renewed. Header height and border
  // width come from it, hence the layout.
  if (FPainter) FPainter->LFPainter = GetPainter();
  NotifyChanges(1);
}

void TcxCustomLookupGrid::BoundsChanged() {
  inherited::BoundsChanged();
  UpdateLayout();
}

void TcxCustomLookupGrid::FontChanged() {
  inherited::FontChanged();
  UpdateLayout();
}

void TcxCustomLookupGrid::FocusChanged() {
  inherited::FocusChanged();
  // The focus frame depends on the keyboard focus, so the focused row is repainted.
  if (FCreated) RefreshFocusedRow();
}

void TcxCustomLookupGrid::Loaded() {
  inherited::Loaded();
  // Makes up for the column changes that were ignored during loading.
  NotifyChanges(1);
}

// ==== Published ================================================================================

namespace {
// The names follow the order of the enumeration's values, so a new value needs its name at the
// same place.
const orv::EnumNames<TcxLookupGridLines> kLookupGridLinesNames("TcxLookupGridLines",
                                                              {"glBoth", "glNone", "glVertical", "glHorizontal"});
// The sort order of a column is the data controller's; the grid's unit names it as well.
const orv::EnumNames<TcxDataSortOrder> kLookupSortOrderNames("TcxDataSortOrder",
                                                            {"soNone", "soAscending", "soDescending"});
}  // namespace

// Caption and Width are stored only when assigned, so defaults stay defaults after loading. The
// other values are left out when they equal the default given here, so these defaults must match
// what a new column starts with, the values ResetColumnDefaults sets.
ORV_PUBLISH(TcxLookupGridColumn) {
  using T = TcxLookupGridColumn;
  p.Property("Caption", &T::GetCaption, &T::SetCaption).Stored([](T* x) { return x->IsCaptionAssigned(); });
  p.Property("Fixed", &T::GetFixed, &T::SetFixed).Default(false);
  p.Property("HeaderAlignment", &T::GetHeaderAlignment, &T::SetHeaderAlignment).Default(taLeftJustify);
  p.Property("MinWidth", &T::GetMinWidth, &T::SetMinWidth).Default(20);
  p.Property("Sorting", &T::GetSorting, &T::SetSorting).Default(true);
  p.Property("SortOrder", &T::GetSortOrder, &T::SetSortOrder).Default(soNone);
  p.Property("RepositoryItem", &T::GetRepositoryItem, &T::SetRepositoryItem);
  p.Property("Width", &T::GetWidth, &T::SetWidth).Stored([](T* x) { return x->IsWidthAssigned(); });
}

ORV_PUBLISH(TcxLookupGridOptions) {
  using T = TcxLookupGridOptions;
  // The first two are options of the controller, so their defaults have to agree with the option
  // set a new controller starts with.
  p.Property("AnsiSort", &T::GetAnsiSort, &T::SetAnsiSort).Default(false);
  p.Property("CaseInsensitive", &T::GetCaseInsensitive, &T::SetCaseInsensitive).Default(false);
  p.Property("ColumnSorting", &T::GetColumnSorting, &T::SetColumnSorting).Default(true);
  p.Property("FocusRowOnMouseMove", &T::GetFocusRowOnMouseMove, &T::SetFocusRowOnMouseMove).Default(true);
  p.Property("GridLines", &T::GetGridLines, &T::SetGridLines).Default(TcxLookupGridLines::glBoth);
  p.Property("RowSelect", &T::GetRowSelect, &T::SetRowSelect).Default(true);
  p.Property("ShowHeader", &T::GetShowHeader, &T::SetShowHeader).Default(true);
}
