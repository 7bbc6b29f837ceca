/*
 * Implements the column-based table view of the grid: its columns, row records, options, styles
 * and the view that ties them together. The view names the classes of its parts, and its view data
 * then picks a record class for each row from the grouping level and from whether the view has
 * detail levels. Edits in the filter row become conditions of the data controller's filter, and a
 * column's summary settings are likewise read from and written to the data controller. Styles
 * resolve from a column's handlers and styles to the view's, and last to painter defaults. Most
 * setters return early on an unchanged value and otherwise pass a change kind to Changed, so
 * writing a field directly leaves the view uninformed.
 */
#include "components/grid/cxGridTableView.h"

#include <algorithm>
#include <memory>

#include "components/filtercontrol/cxFilterControlUtils.h"
#include "components/foundation/dxOffice11.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridCustomTableViewFiltering.h"
#include "components/grid/cxGridGroupRowViewInfo.h"
#include "components/grid/cxGridLevel.h"
#include "components/grid/cxGridSortingBySummary.h"
#include "components/grid/cxGridStrs.h"
#include "components/grid/cxGridTableViewController.h"
#include "components/grid/cxGridTableViewInfo.h"
#include "platform/controls/Graphics.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"

TcxDragAndDropObjectClass cxGridColumnHorzSizingObjectClass = TcxGridColumnHorzSizingObject::StaticClass();
TcxDragAndDropObjectClass cxGridRowSizingObjectClass = TcxGridRowSizingObject::StaticClass();
// Used by the header hit test only when the view has no table controller; otherwise the controller
// chooses the class.
TcxDragAndDropObjectClass cxGridColumnMovingObjectClass = TcxGridColumnHeaderMovingObject::StaticClass();

// An empty class reference is the answer where there is no column or the column may not move. For
// a movable column the table controller's class comes first, so a controller can supply its own
// moving object.
TcxDragAndDropObjectClass TcxGridColumnHeaderHitTest::DragAndDropObjectClass() {
  if (!GetColumn() || !GetColumn()->CanMove()) return TcxDragAndDropObjectClass();
  auto* controller = GetGridView() ? dynamic_cast<TcxGridTableController*>(GetGridView()->GetController()) : nullptr;
  return controller ? controller->GetColumnHeaderMovingObjectClass() : cxGridColumnMovingObjectClass;
}

namespace {

// Asked for every cell's calculation: the class chain, not a dynamic cast.
TcxGridTableView* TableViewOf(TcxCustomGridView* view) { return orv::GridObjectAs<TcxGridTableView>(view); }

}  // namespace

// ==== Column options ============================================================================

TcxGridColumnOptions::TcxGridColumnOptions(TcxCustomGridTableItem* item) : TcxCustomGridTableItemOptions(item) {}

// The three options of this class go through their setters, so each one that differs announces its
// own change. The base assignment runs for any source, which leaves a source of another type to
// the base.
void TcxGridColumnOptions::Assign(TPersistent* source) {
  if (auto* options = dynamic_cast<TcxGridColumnOptions*>(source)) {
    SetCellMerging(options->GetCellMerging());
    SetGroupFooters(options->GetGroupFooters());
    SetHorzSizing(options->GetHorzSizing());
  }
  inherited::Assign(source);
}

void TcxGridColumnOptions::SetCellMerging(Boolean value) {
  if (FCellMerging == value) return;
  FCellMerging = value;
  Changed(vcLayout);
}

// Announces vcSize, unlike the cell merging and sizing options beside it, which announce vcLayout.
// Keep the kind when copying this pattern to a new option.
void TcxGridColumnOptions::SetGroupFooters(Boolean value) {
  if (FGroupFooters == value) return;
  FGroupFooters = value;
  Changed(vcSize);
}

void TcxGridColumnOptions::SetHorzSizing(Boolean value) {
  if (FHorzSizing == value) return;
  FHorzSizing = value;
  Changed(vcLayout);
}

// ==== Column styles =============================================================================

TcxGridColumn* TcxGridColumnStyles::GetGridColumn() const { return static_cast<TcxGridColumn*>(GetItem()); }

TcxGridTableView* TcxGridColumnStyles::GetGridTableView() const { return TableViewOf(GetGridView()); }

// Runs the base assignment first, then copies the column's own styles and handlers through setters
// that skip equal values.
void TcxGridColumnStyles::Assign(TPersistent* source) {
  inherited::Assign(source);
  if (auto* styles = dynamic_cast<TcxGridColumnStyles*>(source)) {
    SetFooter(styles->GetFooter());
    SetGroupSummary(styles->GetGroupSummary());
    SetHeader(styles->GetHeader());
    SetOnGetFooterStyle(styles->GetOnGetFooterStyle());
    SetOnGetFooterStyleEx(styles->GetOnGetFooterStyleEx());
    SetOnGetFooterSummaryStyle(styles->GetOnGetFooterSummaryStyle());
    SetOnGetGroupSummaryStyle(styles->GetOnGetGroupSummaryStyle());
    SetOnGetHeaderStyle(styles->GetOnGetHeaderStyle());
  }
}

// Makes one setter per style handler. An unchanged handler announces nothing, and the item is
// tested because these styles may stand without one; in that case the handler is stored silently.
#define ORV_COLUMN_STYLES_EVENT(Type, Name)                                 \
  void TcxGridColumnStyles::SetOn##Name(const Type& value) {                \
    if (FOn##Name == value) return;                                         \
    FOn##Name = value;                                                      \
    if (TcxCustomGridTableItem* item = GetItem()) item->Changed(vcProperty); \
  }
ORV_COLUMN_STYLES_EVENT(TcxGridGetCellStyleEvent, GetFooterStyle)
ORV_COLUMN_STYLES_EVENT(TcxGridGetFooterStyleExEvent, GetFooterStyleEx)
ORV_COLUMN_STYLES_EVENT(TcxGridGetFooterSummaryStyleEvent, GetFooterSummaryStyle)
ORV_COLUMN_STYLES_EVENT(TcxGridGetGroupSummaryStyleEvent, GetGroupSummaryStyle)
ORV_COLUMN_STYLES_EVENT(TcxGridGetHeaderStyleEvent, GetHeaderStyle)
#undef ORV_COLUMN_STYLES_EVENT

void TcxGridColumnStyles::GetFooterParams(TcxCustomGridRow* row, Integer footerGroupLevel,
                                          TcxDataSummaryItem* summaryItem, TcxViewParams& params) {
  // The handlers share one style variable and run from the general to the specific, so a later one
  // sees and may replace the choice of an earlier one. With all three set, the summary handler has
  // the last word. It is asked only when there is a summary item.
  TcxStyle* style = nullptr;
  TcxGridTableView* view = GetGridTableView();
  TcxGridColumn* column = GetGridColumn();
  if (FOnGetFooterStyle) FOnGetFooterStyle(view, row, column, style);
  if (FOnGetFooterStyleEx) FOnGetFooterStyleEx(view, row, column, footerGroupLevel, style);
  if (summaryItem && FOnGetFooterSummaryStyle)
    FOnGetFooterSummaryStyle(view, row, column, footerGroupLevel, summaryItem, style);
  // Packs the cell's row, column, level and summary item into one object, because the style lookup
  // passes on a single data pointer. GetDefaultStyleParams unpacks it again. It lives on the
  // stack, so nothing may keep the pointer after ResolveStyleParams returns.
  TcxGridRowFooterCellPos pos(row, column, footerGroupLevel, summaryItem);
  ResolveStyleParams(isFooter, &pos, style, params);
}

// The handler is asked only for a real group row. Without one the lookup still runs, with a null
// row in the info object, and ends in the column's style or the view's.
void TcxGridColumnStyles::GetGroupSummaryParams(TcxGridGroupRow* row, TcxDataSummaryItem* summaryItem,
                                                TcxViewParams& params) {
  TcxStyle* style = nullptr;
  if (row && FOnGetGroupSummaryStyle) FOnGetGroupSummaryStyle(GetGridTableView(), row, GetGridColumn(), summaryItem, style);
  TcxGridGroupSummaryInfo info(row, summaryItem);
  ResolveStyleParams(isGroupSummary, &info, style, params);
}

// A header belongs to no row, so no data goes with the lookup.
void TcxGridColumnStyles::GetHeaderParams(TcxViewParams& params) {
  TcxStyle* style = nullptr;
  if (FOnGetHeaderStyle) FOnGetHeaderStyle(GetGridTableView(), GetGridColumn(), style);
  ResolveStyleParams(isHeader, nullptr, style, params);
}

// The fallback step of the column's style lookup: footer, group summary and header are handed to
// the view's styles with this column, so the view's handlers and styles get their turn. The range
// test relies on isFooter and isHeader being the outer values with isGroupSummary between them. A
// new index placed between them would land in the default branch and be treated as a header.
void TcxGridColumnStyles::GetDefaultStyleParams(Integer index, TObject* data, TcxViewParams& params) {
  TcxGridTableView* view = GetGridTableView();
  if (!view || index < isFooter || index > isHeader) {
    inherited::GetDefaultStyleParams(index, data, params);
    return;
  }
  TcxGridTableViewStyles* styles = view->GetStyles();
  switch (index) {
    case isFooter: {
      // Data of another type, or none, means no particular cell: the view is asked with no row, no
      // summary item and level -1. That is the level GetFooterCellParams tells apart from the
      // group footers.
      auto* pos = dynamic_cast<TcxGridRowFooterCellPos*>(data);
      if (pos)
        styles->GetFooterParams(pos->Row, GetGridColumn(), pos->FooterGroupLevel, pos->SummaryItem, params);
      else
        styles->GetFooterParams(nullptr, GetGridColumn(), -1, nullptr, params);
      break;
    }
    case isGroupSummary: {
      auto* info = dynamic_cast<TcxGridGroupSummaryInfo*>(data);
      styles->GetGroupSummaryParams(info ? info->Row : nullptr, info ? info->SummaryItem : nullptr, params);
      break;
    }
    default:
      styles->GetHeaderParams(GetGridColumn(), params);
      break;
  }
}

// ==== Column summary ============================================================================

namespace {

// Maps the three summary settings of a column to a collection: 0 is the view footer, 1 the group
// footers and 2 the group rows. Indexes 1 and 2 share the default group items and are told apart
// by SummaryPositionOf, so the two functions must be used together with the same index. Returns
// null while the item has no data controller.
TcxDataSummaryItems* SummaryItemsOf(TcxCustomGridTableItem* item, Integer index) {
  TcxCustomDataController* controller = item->GetDataController();
  if (!controller) return nullptr;
  TcxDataSummary* summary = controller->GetSummary();
  if (index == 0) return summary->GetFooterSummaryItems();
  return summary->GetDefaultGroupSummaryItems();
}

// Within the group items, 2 gives spGroup and 1 gives spFooter. Index 0 also gives spFooter, but
// in the separate footer collection, so it does not clash with 1.
TcxSummaryPosition SummaryPositionOf(Integer index) { return index == 2 ? spGroup : spFooter; }

}  // namespace

// The kind is looked up by the column's index and position, not kept here. A column without a data
// controller reads as skNone.
TcxSummaryKind TcxGridColumnSummary::GetKind(Integer index) {
  TcxDataSummaryItems* items = SummaryItemsOf(GetItem(), index);
  return items ? items->GetItemKind(GetItem()->GetIndex(), SummaryPositionOf(index)) : skNone;
}

// Without a data controller there is nowhere to put the value, and the call does nothing.
void TcxGridColumnSummary::SetKind(Integer index, TcxSummaryKind value) {
  if (TcxDataSummaryItems* items = SummaryItemsOf(GetItem(), index))
    items->SetItemKind(GetItem()->GetIndex(), SummaryPositionOf(index), value);
}

AnsiString TcxGridColumnSummary::GetFormat(Integer index) {
  TcxDataSummaryItems* items = SummaryItemsOf(GetItem(), index);
  return items ? items->GetItemFormat(GetItem()->GetIndex(), SummaryPositionOf(index)) : AnsiString();
}

void TcxGridColumnSummary::SetFormat(Integer index, const AnsiString& value) {
  if (TcxDataSummaryItems* items = SummaryItemsOf(GetItem(), index))
    items->SetItemFormat(GetItem()->GetIndex(), SummaryPositionOf(index), value);
}

// Index 1 picks the default group items, and spFooter the item shown in the group footers.
// GetSortByGroupSummary asks the same collection with spGroup.
Boolean TcxGridColumnSummary::GetSortByGroupFooterSummary() {
  TcxDataSummaryItems* items = SummaryItemsOf(GetItem(), 1);
  return items && items->GetItemSorted(GetItem()->GetIndex(), spFooter);
}

void TcxGridColumnSummary::SetSortByGroupFooterSummary(Boolean value) {
  if (TcxDataSummaryItems* items = SummaryItemsOf(GetItem(), 1)) items->SetItemSorted(GetItem()->GetIndex(), spFooter, value);
}

Boolean TcxGridColumnSummary::GetSortByGroupSummary() {
  TcxDataSummaryItems* items = SummaryItemsOf(GetItem(), 2);
  return items && items->GetItemSorted(GetItem()->GetIndex(), spGroup);
}

void TcxGridColumnSummary::SetSortByGroupSummary(Boolean value) {
  if (TcxDataSummaryItems* items = SummaryItemsOf(GetItem(), 2)) items->SetItemSorted(GetItem()->GetIndex(), spGroup, value);
}

// Reads the source column's data controller and writes this column's, setting by setting. A source
// without a controller therefore copies skNone, empty formats and cleared sort marks. The base
// assignment is reached only for a source of another type.
void TcxGridColumnSummary::Assign(TPersistent* source) {
  auto* summary = dynamic_cast<TcxGridColumnSummary*>(source);
  if (!summary) {
    inherited::Assign(source);
    return;
  }
  for (Integer i = 0; i < 3; ++i) {
    SetFormat(i, summary->GetFormat(i));
    SetKind(i, summary->GetKind(i));
  }
  SetSortByGroupFooterSummary(summary->GetSortByGroupFooterSummary());
  SetSortByGroupSummary(summary->GetSortByGroupSummary());
}

// ==== Column ====================================================================================

TcxGridColumn::TcxGridColumn(TComponent* owner) : TcxCustomGridTableItem(owner) {}

TcxGridColumn::~TcxGridColumn() = default;

// Unhooks the column while its view can still be reached: first from the controller's selection
// and anchor, then from the preview, and last the base destruction. A view that is itself being
// destroyed skips the controller part.
void TcxGridColumn::BeforeDestruction() {
  // The controller keeps no freed column among its selected columns nor as its selection anchor.
  if (TcxGridTableView* view = GetGridView(); view && !view->IsDestroying())
    if (auto* controller = dynamic_cast<TcxGridTableController*>(view->GetController())) {
      if (FSelected) controller->ColumnSelectionChanged(this, false);
      if (controller->GetCellSelectionAnchor() == this) {
        // The anchor moves to the focused column, unless that is the very column being destroyed;
        // then there is no anchor.
        TcxGridColumn* focused = controller->GetFocusedColumn();
        controller->SetCellSelectionAnchor(focused != this ? focused : nullptr);
      }
    }
  // Cleared directly. SetSelected would tell the controller a second time and ask the dying
  // column's view for a new layout.
  FSelected = false;
  if (TcxGridTableView* view = GetGridView())
    if (view->GetPreview()) view->GetPreview()->ColumnRemoved(this);
  inherited::BeforeDestruction();
}

TcxGridTableView* TcxGridColumn::GetGridView() const { return TableViewOf(inherited::GetGridView()); }

void TcxGridColumn::CreateSubClasses() {
  inherited::CreateSubClasses();
  FHeaderGlyph = new TBitmap;
  // The bitmap can be changed in place through GetHeaderGlyph, without any setter of the column.
  // This handler is what turns such a change into a new layout.
  FHeaderGlyph->SetOnChange(TNotifyEvent(this, &TcxGridColumn::HeaderGlyphChanged));
  FSummary = GetSummaryClass().Create(this);
}

// Frees in the reverse order of CreateSubClasses, the base's objects last.
void TcxGridColumn::DestroySubClasses() {
  FreeAndNil(FSummary);
  FreeAndNil(FHeaderGlyph);
  inherited::DestroySubClasses();
}

void TcxGridColumn::HeaderGlyphChanged(TObject* sender) { Changed(vcLayout); }

// Copies the column's own settings before the base assignment. The glyph is copied by content, so
// both columns keep their own bitmap objects.
void TcxGridColumn::Assign(TPersistent* source) {
  if (auto* column = dynamic_cast<TcxGridColumn*>(source)) {
    // Only an alignment set explicitly is copied. One the source merely takes from its editor
    // stays uncopied, so that the target goes on following its own editor, or keeps an alignment
    // already assigned to it.
    if (column->FIsFooterAlignmentHorzAssigned) SetFooterAlignmentHorz(column->GetFooterAlignmentHorz());
    if (column->FIsGroupSummaryAlignmentAssigned) SetGroupSummaryAlignment(column->GetGroupSummaryAlignment());
    SetHeaderGlyph(column->GetHeaderGlyph());
    SetHeaderGlyphAlignmentHorz(column->GetHeaderGlyphAlignmentHorz());
    SetHeaderGlyphAlignmentVert(column->GetHeaderGlyphAlignmentVert());
    SetSummary(column->GetSummary());
    SetOnCompareRowValuesForCellMerging(column->GetOnCompareRowValuesForCellMerging());
    SetOnCompareValuesForCellMerging(column->GetOnCompareValuesForCellMerging());
    SetOnCustomDrawFooterCell(column->GetOnCustomDrawFooterCell());
    SetOnCustomDrawGroupSummaryCell(column->GetOnCustomDrawGroupSummaryCell());
    SetOnCustomDrawHeader(column->GetOnCustomDrawHeader());
    SetOnHeaderClick(column->GetOnHeaderClick());
  }
  inherited::Assign(source);
}

namespace {

// The alignment a column uses until one is assigned: that of its editor properties, or left when
// it has none.
TAlignment EditorAlignmentOf(TcxCustomGridTableItem* item) {
  TcxCustomEditProperties* properties = item->GetPropertiesValue();
  return properties ? properties->GetAlignment()->GetHorz() : taLeftJustify;
}

}  // namespace

TAlignment TcxGridColumn::GetFooterAlignmentHorz() {
  return FIsFooterAlignmentHorzAssigned ? FFooterAlignmentHorz : EditorAlignmentOf(this);
}

// Compares with the alignment in effect, not with the field. If the editor aligns right, setting
// right at run time does nothing and the column keeps following the editor. While loading, the
// same call marks the alignment as assigned, so that a later change of the editor's alignment
// cannot move a value that was read from the stream.
void TcxGridColumn::SetFooterAlignmentHorz(TAlignment value) {
  if (value == GetFooterAlignmentHorz() && !IsLoading(this)) return;
  FFooterAlignmentHorz = value;
  FIsFooterAlignmentHorzAssigned = true;
  Changed(vcLayout);
}

// An assigned alignment equal to the editor's is not written. An assigned right over a
// right-aligned editor is left out, for instance, and after loading the column follows the editor
// instead.
Boolean TcxGridColumn::IsFooterAlignmentHorzStored() {
  return FIsFooterAlignmentHorzAssigned && FFooterAlignmentHorz != EditorAlignmentOf(this);
}

TAlignment TcxGridColumn::GetGroupSummaryAlignment() {
  return FIsGroupSummaryAlignmentAssigned ? FGroupSummaryAlignment : EditorAlignmentOf(this);
}

// Works as SetFooterAlignmentHorz does, with its own field and assigned mark, so the footer and
// the group summaries can be aligned apart.
void TcxGridColumn::SetGroupSummaryAlignment(TAlignment value) {
  if (value == GetGroupSummaryAlignment() && !IsLoading(this)) return;
  FGroupSummaryAlignment = value;
  FIsGroupSummaryAlignmentAssigned = true;
  Changed(vcLayout);
}

Boolean TcxGridColumn::IsGroupSummaryAlignmentStored() {
  return FIsGroupSummaryAlignmentAssigned && FGroupSummaryAlignment != EditorAlignmentOf(this);
}

// Copies the picture into the column's own bitmap; the caller keeps the one it passed. Nothing is
// announced here, because the bitmap's change handler does it.
void TcxGridColumn::SetHeaderGlyph(TBitmap* value) { FHeaderGlyph->Assign(value); }

void TcxGridColumn::SetHeaderGlyphAlignmentHorz(TAlignment value) {
  if (FHeaderGlyphAlignmentHorz == value) return;
  FHeaderGlyphAlignmentHorz = value;
  Changed(vcLayout);
}

void TcxGridColumn::SetHeaderGlyphAlignmentVert(TcxAlignmentVert value) {
  if (FHeaderGlyphAlignmentVert == value) return;
  FHeaderGlyphAlignmentVert = value;
  Changed(vcLayout);
}

// The flag is set before the controller hears of it, so code the controller runs sees the new
// state. A repeated value returns at once and the controller is told of real changes only.
void TcxGridColumn::SetSelected(Boolean value) {
  if (FSelected == value) return;
  FSelected = value;
  if (auto* controller = dynamic_cast<TcxGridTableController*>(GetController()))
    controller->ColumnSelectionChanged(this, value);
  // The column's cells in every row change their look: the view lays its rows out again, as for a
  // change of the selection that lists no rows.
  if (TcxGridTableView* view = GetGridView()) view->LayoutChanged(true);
}

// Makes one setter per column event. Replacing a handler is announced as a property change, and
// assigning the same handler again is not announced.
#define ORV_COLUMN_EVENT(Type, Name)                    \
  void TcxGridColumn::SetOn##Name(const Type& value) {  \
    if (FOn##Name == value) return;                     \
    FOn##Name = value;                                  \
    Changed(vcProperty);                                \
  }
ORV_COLUMN_EVENT(TcxGridColumnCompareRowValuesEvent, CompareRowValuesForCellMerging)
ORV_COLUMN_EVENT(TcxGridColumnCompareValuesEvent, CompareValuesForCellMerging)
ORV_COLUMN_EVENT(TcxGridColumnCustomDrawHeaderEvent, CustomDrawFooterCell)
ORV_COLUMN_EVENT(TcxGridGroupSummaryCellCustomDrawEvent, CustomDrawGroupSummaryCell)
ORV_COLUMN_EVENT(TcxGridColumnCustomDrawHeaderEvent, CustomDrawHeader)
ORV_COLUMN_EVENT(TNotifyEvent, HeaderClick)
#undef ORV_COLUMN_EVENT

void TcxGridColumn::AutoWidthChanged() {
  // Under automatic widths the columns are shown at widths the layout shares out, not at their
  // stored ones: the shown widths become the stored ones, so that a sizing starts from what the
  // user sees and the columns it holds keep their places.
  TcxGridTableView* view = GetGridView();
  // With automatic widths off the stored widths already are the ones in use, and there is nothing
  // to copy.
  if (!view || !view->GetOptionsView()->GetColumnAutoWidth()) return;
  auto* viewInfo = dynamic_cast<TcxGridTableViewInfo*>(view->GetViewInfo());
  // Shown widths exist only after a layout. Before the first one the method leaves the stored
  // widths alone rather than copy unset numbers.
  TcxGridHeaderViewInfo* header = viewInfo && viewInfo->IsCalculated() ? viewInfo->HeaderViewInfo() : nullptr;
  if (!header) return;
  // All widths are read before any is set, because setting one may make the layout share the space
  // out anew and change the header items still to be read.
  std::vector<std::pair<TcxGridColumn*, Integer>> widths;
  for (Integer i = 0; i < header->Count(); ++i)
    widths.emplace_back(header->Item(i)->GetColumn(), header->Item(i)->RealWidth());
  // The update lock holds back the layout until all columns have their widths. The catch releases
  // it and passes the exception on, since a lock left behind would keep the view from updating.
  // The same shape is used for the other locked steps below.
  view->BeginUpdate();
  try {
    for (const auto& [column, width] : widths) column->SetWidth(width);
  } catch (...) {
    view->EndUpdate();
    throw;
  }
  view->EndUpdate();
}

// Needs the column's option and the view's consent. The view refuses when its preview is active or
// its rows have separators, so an enabled option alone does not mean that cells merge.
Boolean TcxGridColumn::CanCellMerging() {
  TcxGridTableView* view = GetGridView();
  return GetOptions()->GetCellMerging() && view && view->CanCellMerging();
}

Boolean TcxGridColumn::HideOnGrouping() {
  TcxGridTableView* view = GetGridView();
  return view && view->GetOptionsCustomize()->GetColumnHidingOnGrouping();
}

void TcxGridColumn::DoCustomDrawFooterCell(TcxCanvas* canvas, TcxGridColumnHeaderViewInfo* viewInfo, Boolean& done) {
  if (FOnCustomDrawFooterCell) FOnCustomDrawFooterCell(GetGridView(), canvas, viewInfo, done);
}

void TcxGridColumn::DoCustomDrawGroupSummaryCell(TcxCanvas* canvas, TcxCustomGridViewCellViewInfo* viewInfo,
                                                 Boolean& done) {
  // A cell that is not a group summary cell still reaches the handler, with a null row and a null
  // summary item.
  if (!FOnCustomDrawGroupSummaryCell) return;
  auto* cell = dynamic_cast<TcxGridGroupSummaryCellViewInfo*>(viewInfo);
  FOnCustomDrawGroupSummaryCell(this, canvas, cell ? cell->RowViewInfo()->GroupRow() : nullptr, this,
                                cell ? cell->SummaryItem() : nullptr, viewInfo, done);
}

void TcxGridColumn::DoCustomDrawHeader(TcxCanvas* canvas, TcxGridColumnHeaderViewInfo* viewInfo, Boolean& done) {
  if (FOnCustomDrawHeader) FOnCustomDrawHeader(GetGridView(), canvas, viewInfo, done);
}

// The column's own handler runs before the view's.
void TcxGridColumn::DoHeaderClick() {
  if (FOnHeaderClick) FOnHeaderClick(this);
  if (TcxGridTableView* view = GetGridView()) view->DoColumnHeaderClick(this);
}

// Asks only whether this is the column chosen for the preview, not whether the preview is shown. A
// column chosen for a hidden preview therefore still reads as invisible through ReadVisible.
Boolean TcxGridColumn::IsPreview() {
  TcxGridTableView* view = GetGridView();
  return view && view->GetPreview() && view->GetPreview()->GetColumn() == this;
}

Boolean TcxGridColumn::CompareValuesForCellMerging(TcxGridDataRow* row1, TcxCustomEditProperties* properties1,
                                                   const Variant& value1, TcxGridDataRow* row2,
                                                   TcxCustomEditProperties* properties2, const Variant& value2) {
  // By default two cells merge only if they share the same properties object and it finds their
  // displayed values equal; cells without properties do not merge.
  Boolean equal = properties1 == properties2 && properties1 &&
                  properties1->AreDisplayValuesEqual(value1, value2);
  // Both handlers receive the default answer and may change it. The one with rows runs last, so
  // with both set its answer stands.
  if (FOnCompareValuesForCellMerging)
    FOnCompareValuesForCellMerging(this, properties1, value1, properties2, value2, equal);
  if (FOnCompareRowValuesForCellMerging)
    FOnCompareRowValuesForCellMerging(this, row1, properties1, value1, row2, properties2, value2, equal);
  return equal;
}

// Groups the column at the given position, or ungroups it for -1, and adjusts its visibility to
// match. A column that may not be grouped is left untouched and gives false; this test also covers
// ungrouping.
Boolean TcxGridColumn::ChangeGroupIndex(Integer value, Boolean restoreVisibility) {
  if (!CanGroup()) return false;
  // Read before the group index changes, since the question is about the state before this step.
  const Boolean wasVisible = GetWasVisibleBeforeGrouping();
  SetGroupIndex(value);
  if (value == -1) {
    // An ungrouped column comes back only if the caller asks for it, the column shows on
    // ungrouping and it was visible before it was grouped. One the user had hidden earlier stays
    // hidden.
    if (restoreVisibility && ShowOnUngrouping() && wasVisible) SetVisible(true);
  } else if (HideOnGrouping() && CanHide()) {
    SetVisible(false);
  }
  return true;
}

// With cell multi-selection, focusing a column that is not yet focused makes it the only selected
// one. This happens before the base moves the focus, because afterwards GetFocused would be true
// and the step would be skipped.
void TcxGridColumn::FocusWithSelection() {
  TcxGridTableView* view = GetGridView();
  if (view && !GetFocused() && view->GetOptionsSelection()->GetCellMultiSelect()) {
    // Each SetSelected that changes a column asks for a layout, so clearing a wide selection would
    // lay the view out once per column without this lock.
    view->BeginUpdate();
    try {
      for (Integer i = 0; i < view->GetColumnCount(); ++i) view->GetColumn(i)->SetSelected(false);
      SetSelected(true);
      // The next range of selected columns starts here.
      if (auto* controller = dynamic_cast<TcxGridTableController*>(GetController()))
        controller->SetCellSelectionAnchor(this);
    } catch (...) {
      view->EndUpdate();
      throw;
    }
    view->EndUpdate();
  }
  inherited::FocusWithSelection();
}

// The names listed here are the ones GetStoredPropertyValue and SetStoredPropertyValue compare
// against. A new name needs all three places, or it falls through to the base.
Boolean TcxGridColumn::GetStoredProperties(TStrings* properties) {
  properties->Add("GroupIndex");
  properties->Add("Width");
  return inherited::GetStoredProperties(properties);
}

void TcxGridColumn::GetStoredPropertyValue(const AnsiString& name, Variant& value) {
  if (name == "GroupIndex")
    value = GetGroupIndex();
  else if (name == "Width")
    value = GetWidth();
  else
    inherited::GetStoredPropertyValue(name, value);
}

// Both values go through the ordinary setters, so restoring a saved layout regroups and resizes
// like any other change.
void TcxGridColumn::SetStoredPropertyValue(const AnsiString& name, const Variant& value) {
  if (name == "GroupIndex")
    SetGroupIndex(value.AsInteger());
  else if (name == "Width")
    SetWidth(value.AsInteger());
  else
    inherited::SetStoredPropertyValue(name, value);
}

// The size event fires only when the caller wants events; the base is told either way.
void TcxGridColumn::BestFitApplied(Boolean fireEvents) {
  inherited::BestFitApplied(fireEvents);
  if (fireEvents)
    if (TcxGridTableView* view = GetGridView()) view->DoColumnSizeChanged(this);
}

// Takes the width the base finds for the cells, adds the grid lines, then raises the result to the
// widest header, footer or group footer cell. With 80 from the base, lines of 1 on both sides and
// a header needing 95, the steps are 80, 82 and 95. The lines are not added to the header's or the
// footers' own widths.
Integer TcxGridColumn::CalculateBestFitWidth() {
  Integer width = inherited::CalculateBestFitWidth();
  TcxGridTableView* view = GetGridView();
  if (!view) return width;
  auto* viewInfo = dynamic_cast<TcxGridTableViewInfo*>(view->GetViewInfo());
  // The grid lines the column's cells draw on their left and right (horizontal lines alone give
  // the last column a right line too).
  if (viewInfo) {
    const TcxBorders borders = viewInfo->GetCellBorders(IsLast());
    if (borders.Contains(bLeft)) width += viewInfo->GetGridLineWidth();
    if (borders.Contains(bRight)) width += viewInfo->GetGridLineWidth();
  }
  // A hidden column gets no credit for header or footer cells; its width comes from its contents
  // and lines alone.
  if (!GetVisible()) return width;
  // The cells asked below belong to the last layout. Before there is one, the width found so far
  // is the answer.
  if (!viewInfo || !viewInfo->IsCalculated()) return width;
  // The column's other cells as the view lays them out: its header with the sort mark and filter
  // button beside the caption, its footer cell and the group footers' cells below the rows.
  if (view->GetOptionsView()->GetHeader())
    if (TcxGridHeaderViewInfo* header = viewInfo->HeaderViewInfo())
      for (Integer i = 0; i < header->Count(); ++i)
        if (header->Item(i)->GetColumn() == this) width = std::max(width, header->Item(i)->GetBestFitWidth());
  if (view->GetOptionsView()->GetFooter() && viewInfo->FooterViewInfo())
    width = std::max(width, viewInfo->FooterViewInfo()->GetBestFitWidth(this));
  // ExistingItem leaves rows without view info alone, and the calculated test skips those not laid
  // out. Group footers outside the laid-out rows therefore do not widen the column.
  if (TcxGridRowsViewInfo* rows = viewInfo->RowsViewInfo())
    for (Integer i = 0; i < rows->Count(); ++i)
      if (auto* row = dynamic_cast<TcxCustomGridRowViewInfo*>(rows->ExistingItem(i)); row && row->GetCalculated())
        if (TcxGridRowFootersViewInfo* footers = row->FootersViewInfo())
          width = std::max(width, footers->GetFootersBestFitWidth(this));
  return width;
}

Boolean TcxGridColumn::CanEdit() {
  // The filter row edits conditions even where the records are read-only.
  TcxCustomGridTableController* controller = GetController();
  // The filter row needs a focusable column and a focused cell in the layout; the base's
  // conditions for editing records are not asked.
  if (TcxCustomGridRecord* focused = controller ? controller->GetFocusedRecord() : nullptr)
    if (dynamic_cast<TcxGridFilterRow*>(focused)) return CanFocus(focused) && GetFocusedCellViewInfo() != nullptr;
  // One merged cell can stand for several rows, so a column whose cells may merge is not edited in
  // place.
  if (CanCellMerging()) return false;
  return inherited::CanEdit();
}

// In the filter row the column must be shown and allow filtering. In other rows the base decides.
Boolean TcxGridColumn::CanFocus(TcxCustomGridRecord* record) {
  if (dynamic_cast<TcxGridFilterRow*>(record)) return GetActuallyVisible() && CanFilter(false);
  return inherited::CanFocus(record);
}

// The view's option can only forbid sizing, not grant it to a column that the base refuses.
// Without a view the base's answer stands.
Boolean TcxGridColumn::CanHorzSize() {
  TcxGridTableView* view = GetGridView();
  return inherited::CanHorzSize() && (!view || view->GetOptionsCustomize()->GetColumnHorzSizing());
}

// The first AutoWidthChanged turns the shown widths into the stored ones, so the forced width is
// applied to what the user sees. The second stores what the columns are shown at after that. If
// columns stored at 50 are shown at 100, for instance, the new width is set against neighbours of
// 100. Both calls do nothing without automatic widths.
void TcxGridColumn::ForceWidth(Integer value) {
  AutoWidthChanged();
  inherited::ForceWidth(value);
  AutoWidthChanged();
  Changed(vcSize);
}

Boolean TcxGridColumn::GetFixed() {
  if (inherited::GetFixed()) return true;
  // Which columns keep their widths while another is sized is the table controller's answer.
  auto* controller = dynamic_cast<TcxGridTableController*>(GetController());
  return controller && controller->IsColumnFixedDuringHorzSizing(this);
}

// The preview's column reads as invisible without its own setting being touched, so it shows up
// again as it was once another column takes the preview.
Boolean TcxGridColumn::ReadVisible() { return inherited::ReadVisible() && !IsPreview(); }

Boolean TcxGridColumn::ReadVisibleForCustomization() { return inherited::ReadVisibleForCustomization() && !IsPreview(); }

// While the column serves the preview its invisibility comes from that role and is not the user's
// choice, so it must not be written as one.
Boolean TcxGridColumn::ShouldStoreVisible() { return inherited::ShouldStoreVisible() && !IsPreview(); }

Boolean TcxGridColumn::ShouldStoreVisibleForCustomization() {
  return inherited::ShouldStoreVisibleForCustomization() && !IsPreview();
}

namespace {

// Decides for GetEditValue and SetEditValue whether an edit concerns a filter condition or a
// record. Null means that an ordinary record, or none, has the focus.
TcxGridFilterRow* FocusedFilterRow(TcxCustomGridTableItem* item) {
  TcxCustomGridTableController* controller = item->GetController();
  return controller ? dynamic_cast<TcxGridFilterRow*>(controller->GetFocusedRecord()) : nullptr;
}

// Whether the filter row edits the column's text with a trailing percent wildcard: when it
// applies at once and the column's editor offers the like operator for filtering.
Boolean UsesImmediateLike(TcxGridColumn* column) {
  TcxGridTableView* view = column->GetGridView();
  if (!view || view->GetFilterRow()->GetApplyChanges() != fracImmediately) return false;
  TcxCustomEditProperties* properties = column->GetPropertiesValue();
  if (!properties) return false;
  TcxCustomFilterEditHelperClass helper = FilterEditsController()->FindFilterEditHelper(properties->ClassType());
  // Editor classes without a helper of their own are judged by the text helper.
  if (!helper) helper = FilterTextEditHelper();
  TcxFilterControlOperators operators;
  helper->GetSupportedOperators(properties, column->GetDataBinding()->GetValueTypeClass(), operators, false);
  return operators.Contains(fcopLike);
}

}  // namespace

// In the filter row the editor shows the condition's value instead of a record's, without the
// wildcard that SetEditValue appended. With % as the wildcard, a condition on "ab%" opens in the
// editor as "ab".
void TcxGridColumn::GetEditValue(Variant& value) {
  TcxGridFilterRow* filterRow = FocusedFilterRow(this);
  if (!filterRow) {
    inherited::GetEditValue(value);
    return;
  }
  filterRow->GetValue(GetIndex(), value);
  if (UsesImmediateLike(this) && VarIsStr(value)) {
    AnsiString text = value.AsString();
    const char wildcard = GetDataController()->GetFilter()->GetPercentWildcard();
    // Only one trailing wildcard is removed. Wildcards elsewhere were typed by the user and stay
    // in the text.
    if (!text.empty() && text.back() == wildcard) {
      text.pop_back();
      value = text;
    }
  }
}

// In the filter row the value becomes a filter condition instead of going to a record.
void TcxGridColumn::SetEditValue(const Variant& value) {
  TcxGridFilterRow* filterRow = FocusedFilterRow(this);
  if (!filterRow) {
    inherited::SetEditValue(value);
    return;
  }
  Variant filterValue = value;
  if (UsesImmediateLike(this) && VarIsStr(value)) {
    AnsiString text = value.AsString();
    const char wildcard = GetDataController()->GetFilter()->GetPercentWildcard();
    // With % as the wildcard, "ab" becomes "ab%", and "ab%" stays as it is rather than gain a
    // second one. Empty text gets no wildcard, because SetValue must still see it as empty in
    // order to remove the condition.
    if (!text.empty() && text.back() != wildcard) filterValue = text + wildcard;
  }
  filterRow->SetValue(GetIndex(), filterValue);
  // While the editor is still open each change may set a new filter, and the list of recent
  // filters would fill with half-typed texts. It takes the filter only once editing is over.
  if (TcxGridTableView* view = GetGridView())
    if (!IsEditing()) view->GetFiltering()->AddFilterToMRUItems();
}

// ==== Summary items =============================================================================

namespace {

// The view is found as the owner of the data controller. Null comes back without a controller or
// with an owner of another type, and the summary setters then store their value silently.
TcxCustomGridTableView* ViewOfController(TcxCustomDataController* controller) {
  return controller ? dynamic_cast<TcxCustomGridTableView*>(controller->GetOwner()) : nullptr;
}

}  // namespace

TcxGridTableSummaryItem::TcxGridTableSummaryItem(TCollection* collection) : TcxDataSummaryItem(collection) {}

TcxCustomGridTableView* TcxGridTableSummaryItem::GetGridView() const {
  return ViewOfController(const_cast<TcxGridTableSummaryItem*>(this)->GetDataController());
}

// Null when the item links to nothing or to something other than a grid column.
TcxGridColumn* TcxGridTableSummaryItem::GetColumn() const {
  return dynamic_cast<TcxGridColumn*>(const_cast<TcxGridTableSummaryItem*>(this)->GetItemLink());
}

void TcxGridTableSummaryItem::SetColumn(TcxGridColumn* value) { SetItemLink(value); }

// Announced through the owning view, as the summary item has no Changed route of its own in this
// code.
void TcxGridTableSummaryItem::SetDisplayText(const AnsiString& value) {
  if (FDisplayText == value) return;
  FDisplayText = value;
  if (TcxCustomGridTableView* view = GetGridView()) view->Changed(vcProperty);
}

void TcxGridTableSummaryItem::SetVisibleForCustomization(Boolean value) {
  if (FVisibleForCustomization == value) return;
  FVisibleForCustomization = value;
  if (TcxCustomGridTableView* view = GetGridView()) view->Changed(vcProperty);
}

// The base copies the summary's data settings; only the two fields that the grid adds are copied
// here.
void TcxGridTableSummaryItem::Assign(TPersistent* source) {
  inherited::Assign(source);
  if (auto* item = dynamic_cast<TcxGridTableSummaryItem*>(source)) {
    SetDisplayText(item->GetDisplayText());
    SetVisibleForCustomization(item->GetVisibleForCustomization());
  }
}

// The link of a summary group finds its view and column in the same way as the summary items do.
TcxCustomGridTableView* TcxGridTableSummaryGroupItemLink::GetGridView() const {
  return ViewOfController(const_cast<TcxGridTableSummaryGroupItemLink*>(this)->GetDataController());
}

TcxGridColumn* TcxGridTableSummaryGroupItemLink::GetColumn() const {
  return dynamic_cast<TcxGridColumn*>(const_cast<TcxGridTableSummaryGroupItemLink*>(this)->GetItemLink());
}

void TcxGridTableSummaryGroupItemLink::SetColumn(TcxGridColumn* value) { SetItemLink(value); }

// ==== Rows ======================================================================================

TcxGridTableView* TcxCustomGridRow::GetGridView() const { return TableViewOf(inherited::GetGridView()); }

// An unchecked cast: these rows may only be created by a TcxGridViewData.
TcxGridViewData* TcxCustomGridRow::GetViewData() const { return static_cast<TcxGridViewData*>(inherited::GetViewData()); }

// The base sees the key first. A key handled here is set to 0 so that later handlers ignore it;
// left on a collapsed row and right on an expanded one pass through unchanged, free for other uses
// such as moving the focus.
void TcxCustomGridRow::KeyDown(Word& key, TShiftState shift) {
  inherited::KeyDown(key, shift);
  switch (key) {
    case VK_LEFT:
      if (GetExpandable() && GetExpanded()) {
        DoCollapse(false);
        key = 0;
      }
      break;
    case VK_RIGHT:
      if (GetExpandable() && !GetExpanded()) {
        DoExpand(false);
        key = 0;
      }
      break;
    case VK_MULTIPLY:
      if (GetExpandable()) {
        // The "*" character that follows the key must reach neither the incremental search nor
        // an editor.
        GetController()->SetSwallowNextChar();
        // Expands with everything beneath, and does so even if the row is already open, because
        // nested rows may still be closed.
        DoExpand(true);
        key = 0;
      }
      break;
    default:
      break;
  }
}

// ---- Filter row ----

namespace {

// The fixed description of the filter row: level 0, not expanded, and record index -1, which
// stands for no record.
TcxRowInfo FilterRowInfo() {
  TcxRowInfo info;
  info.Expanded = false;
  info.Level = 0;
  info.RecordIndex = -1;
  return info;
}

}  // namespace

// The passed recordInfo is ignored in favour of the fixed one, so whatever the creator hands over,
// the row is tied to no record.
TcxGridFilterRow::TcxGridFilterRow(TcxCustomGridTableViewData* viewData, Integer index, const TcxRowInfo& recordInfo)
    : TcxGridNewItemRow(viewData, index, FilterRowInfo()) {}

void TcxGridFilterRow::RefreshRecordInfo() {
  // Fixed: the filter row stands for no record of the controller.
}

// The controller is told before and after the flag changes. In the first call the row still has
// its old state, in the second the new one, so the two calls and the assignment must keep this
// order.
void TcxGridFilterRow::SetSelected(Boolean value) {
  if (FSelected == value) return;
  auto* controller = dynamic_cast<TcxGridTableController*>(GetController());
  if (controller) controller->SpecialRowFocusChanging(value);
  FSelected = value;
  Invalidate();
  if (controller) controller->SpecialRowFocusChanged();
}

// Looks up the filter condition linked to the column. Null covers a missing view, an index outside
// 0 to the item count less one, and a column without a condition.
TcxFilterCriteriaItem* TcxGridFilterRow::GetFilterCriteriaItem(Integer itemIndex) {
  TcxCustomGridTableView* view = GetGridView();
  if (!view || itemIndex < 0 || itemIndex >= view->GetItemCount()) return nullptr;
  return GetDataController()->GetFilter()->FindItemForLink(view->GetItem(itemIndex));
}

// Any condition linked to a column counts, even one whose operator the row cannot show. The row
// may thus be not empty while all of its cells look blank.
Boolean TcxGridFilterRow::IsEmpty() {
  TcxCustomGridTableView* view = GetGridView();
  for (Integer i = 0; view && i < view->GetItemCount(); ++i)
    if (GetFilterCriteriaItem(i)) return false;
  return true;
}

// Shows only conditions that the row could have entered itself: equality, or like for texts. A
// greater-than condition made elsewhere reads as null instead of appearing as a plain value with
// another meaning.
void TcxGridFilterRow::GetValue(Integer itemIndex, Variant& value) {
  TcxFilterCriteriaItem* item = GetFilterCriteriaItem(itemIndex);
  if (item && IsValueOperatorSupported(item->GetOperatorCode(), item->GetValue()))
    value = item->GetValue();
  else
    value = Variant::NullValue();
}

// Applies the same test as GetValue, so the value and the text of a cell are present or missing
// together.
void TcxGridFilterRow::GetDisplayText(Integer itemIndex, AnsiString& text) {
  TcxFilterCriteriaItem* item = GetFilterCriteriaItem(itemIndex);
  if (item && IsValueOperatorSupported(item->GetOperatorCode(), item->GetValue()))
    text = item->GetDisplayValue();
  else
    text.clear();
}

// The text belongs to the filter condition; for a column without one there is nothing to change.
void TcxGridFilterRow::SetDisplayText(Integer itemIndex, const AnsiString& text) {
  if (TcxFilterCriteriaItem* item = GetFilterCriteriaItem(itemIndex)) item->SetDisplayValue(text);
}

// Turns a cell's value into a filter condition on the column, or removes the column's conditions
// when the value is empty. An index out of range is ignored.
void TcxGridFilterRow::SetValue(Integer itemIndex, const Variant& value) {
  TcxCustomGridTableView* view = GetGridView();
  if (!view || itemIndex < 0 || itemIndex >= view->GetItemCount()) return;
  TcxCustomGridTableItem* column = view->GetItem(itemIndex);
  TcxDataFilterCriteria* filter = GetDataController()->GetFilter();
  // Null, an unassigned variant and empty text all mean that the cell was cleared. Zero and false
  // are real values and filter.
  const Boolean empty = value.IsNull() || value.IsEmpty() || (VarIsStr(value) && value.AsString().empty());
  auto* controller = dynamic_cast<TcxGridTableController*>(GetController());
  const Boolean wasApplying = controller && controller->GetApplyingFilterRowValue();
  if (controller) controller->SetApplyingFilterRowValue(true);
  // Puts the flag back to its former value rather than to false, so a nested call does not clear
  // it for the outer one. The object is declared before the filter is locked and destroyed when
  // the method returns, so the flag is still set while EndUpdate lets the filter take effect, and
  // it is restored after an exception too.
  struct TRestoreApplying {
    TcxGridTableController* Controller;
    Boolean Value;
    ~TRestoreApplying() {
      if (Controller) Controller->SetApplyingFilterRowValue(Value);
    }
  } restoreApplying{controller, wasApplying};
  filter->BeginUpdate();
  try {
    if (empty) {
      // The filter's active state is left as it is here; only entering a condition switches the
      // filter on.
      filter->RemoveItemsByLink(column);
    } else {
      filter->SetActive(true);
      // The operator is chosen with wildcards checked: with % as the wildcard, "abc" filters by
      // equality and "ab%" by like.
      orv::grid::AddItemFilterCondition(filter->GetRoot(), column, GetOperatorForValue(value, true), value,
                                        GetDisplayTextForValue(itemIndex, value), true);
    }
  } catch (...) {
    filter->EndUpdate();
    throw;
  }
  filter->EndUpdate();
}

// The index must be valid and the row must have a view, as neither is tested here; SetValue checks
// both before it calls.
AnsiString TcxGridFilterRow::GetDisplayTextForValue(Integer index, const Variant& value) {
  TcxCustomGridTableView* view = GetGridView();
  TcxCustomGridTableItem* item = view->GetItem(index);
  AnsiString text;
  // A value the column's filter list holds is named as that list names it (its drop-down, the
  // application's own entries); any other value as the column's editor shows it.
  std::unique_ptr<TcxGridFilterValueList, orv::FreeDeleter> values(orv::grid::NewFilterValueList(item));
  orv::grid::LoadFilterValueList(item, values.get(), false, false, false);
  // A negative result means that the value is not in the list, and the editor's text is used.
  const Integer listed = values->FindValue(value);
  if (listed >= 0) return values->GetEntry(listed).DisplayText;
  if (TcxCustomEditProperties* properties = item->GetPropertiesForRecord(this))
    properties->EditValueToDisplayText(value, text);
  else
    text = value.AsString();
  return text;
}

// Values that are not text compare by equality. For text, checkWildcards true gives like only if
// the text holds one of the filter's two wildcards, while false gives like for any text.
TcxFilterOperatorCode TcxGridFilterRow::GetOperatorForValue(const Variant& value, Boolean checkWildcards) {
  if (!VarIsStr(value)) return focEqual;
  if (!checkWildcards) return focLike;
  TcxDataFilterCriteria* filter = GetDataController()->GetFilter();
  const AnsiString text = value.AsString();
  return text.find(filter->GetPercentWildcard()) != AnsiString::npos ||
                 text.find(filter->GetUnderscoreWildcard()) != AnsiString::npos
             ? focLike
             : focEqual;
}

// Asks without checking wildcards, so a like condition is accepted for any text, for example "abc"
// entered in another way. A like condition on a number is refused, as the operator for a number is
// equality.
Boolean TcxGridFilterRow::IsValueOperatorSupported(TcxFilterOperatorCode operatorKind, const Variant& value) {
  return operatorKind == focEqual || operatorKind == GetOperatorForValue(value, false);
}

// Escape leaves the filter row, but only if the base has not used the key already. The conditions
// entered so far stay.
void TcxGridFilterRow::KeyDown(Word& key, TShiftState shift) {
  inherited::KeyDown(key, shift);
  if (key == VK_ESCAPE) {
    SetSelected(false);
    key = 0;
  }
}

// ---- Master rows ----

namespace {

// Null for a null view or for one not attached to a grid level, which lets the callers below skip
// their own view tests.
TcxGridLevel* LevelOf(TcxCustomGridView* view) { return view ? dynamic_cast<TcxGridLevel*>(view->GetLevel()) : nullptr; }

// Tells the grid which of the view's detail levels a master row now shows.
void TellGridActiveDetailLevel(TcxGridTableView* view, Integer index) {
  // Stays silent for an index outside the view's detail levels, which includes the -1 of a row
  // without a detail to show.
  TcxGridLevel* level = LevelOf(view);
  TcxCustomGrid* grid = view ? view->GetControlGrid() : nullptr;
  if (grid && level && index >= 0 && index < level->GetCount()) grid->ActiveTabChanged(level->GetItem(index));
}

}  // namespace

// One level with data for this record is enough.
Boolean TcxGridMasterDataRow::HasDetailData() {
  TcxGridLevel* level = LevelOf(GetGridView());
  if (!level) return false;
  for (Integer i = 0; i < level->GetCount(); ++i)
    if (GetDataController()->HasDetailData(GetRecordIndex(), i)) return true;
  return false;
}

// The expanded state is kept by the data controller per record and not in the row, so it outlives
// the row object when the rows are rebuilt.
Boolean TcxGridMasterDataRow::GetExpanded() { return GetDataController()->GetDetailExpanding(GetRecordIndex()); }

// An expanded row counts as expandable even without detail data; otherwise it would lose its
// button and could no longer be collapsed.
Boolean TcxGridMasterDataRow::GetExpandable() {
  TcxGridTableView* view = GetGridView();
  return (view && view->GetOptionsView()->GetExpandButtonsForEmptyDetails()) || HasDetailData() || GetExpanded();
}

Boolean TcxGridMasterDataRow::ExpandOnDblClick() {
  TcxGridTableView* view = GetGridView();
  return GetExpandable() && view && view->GetOptionsBehavior()->GetExpandMasterRowOnDblClick();
}

// When recursive, the rows inside the details are collapsed first, and the row itself last. A row
// that is already collapsed skips the inner part.
void TcxGridMasterDataRow::DoCollapse(Boolean recursive) {
  if (recursive && GetExpanded()) {
    TcxGridLevel* level = LevelOf(GetGridView());
    for (Integer i = 0; level && i < level->GetCount(); ++i) {
      // Details are made on first demand. The test keeps a collapse from creating detail views
      // just to collapse them.
      if (!GetDataController()->IsDetailDataControllerExist(GetRecordIndex(), i)) continue;
      TcxCustomDataController* detail = GetDataController()->GetDetailDataController(GetRecordIndex(), i);
      if (auto* view = detail ? dynamic_cast<TcxCustomGridTableView*>(detail->GetOwner()) : nullptr)
        view->GetTableViewData()->CollapseAll(true);
    }
  }
  GetDataController()->ChangeDetailExpanding(GetRecordIndex(), false);
}

void TcxGridMasterDataRow::DoExpand(Boolean recursive) {
  // Everything needed later is fetched before the expansion, because that can rebuild the view's
  // rows and leave this object replaced. Until the row is looked up again below, only these locals
  // may be used.
  const Integer recordIndex = GetRecordIndex();
  TcxCustomDataController* controller = GetDataController();
  TcxCustomGridTableViewData* viewData = inherited::GetViewData();
  if (!controller->ChangeDetailExpanding(recordIndex, true)) return;
  TcxCustomGridRecord* row = viewData->RecordOfDataRecord(recordIndex);
  // The record is still shown by this same object, so its members may be used again.
  if (row == this) {
    if (!recursive || !GetExpanded()) return;
    TcxGridLevel* level = LevelOf(GetGridView());
    for (Integer i = 0; level && i < level->GetCount(); ++i) {
      // Only details that already exist are expanded further. Creating the missing ones could load
      // a whole tree of data.
      if (!controller->IsDetailDataControllerExist(recordIndex, i)) continue;
      TcxCustomDataController* detail = controller->GetDetailDataController(recordIndex, i);
      if (auto* view = detail ? dynamic_cast<TcxCustomGridTableView*>(detail->GetOwner()) : nullptr)
        view->GetTableViewData()->ExpandAll(true);
    }
  } else if (auto* other = dynamic_cast<TcxGridMasterDataRow*>(row)) {
    // The rows were rebuilt and another object now stands for the record, so the rest is left to
    // it.
    other->DoExpand(recursive);
  }
}

void TcxGridMasterDataRow::ToggleExpanded() { inherited::ToggleExpanded(); }

// Returns the detail level the row shows, and may correct the stored choice on the way. A hidden
// level gives way to the first visible one, and an empty level to the first with data, unless
// empty levels keep their tabs. With three levels, 1 stored and only level 2 holding data, the
// result is 2 and 2 is stored.
Integer TcxGridMasterDataRow::GetActiveDetailIndex() {
  const Integer recordIndex = GetRecordIndex();
  TcxCustomDataController* controller = GetDataController();
  const Integer index = controller->GetDetailActiveRelationIndex(recordIndex);
  TcxGridTableView* view = GetGridView();
  TcxGridLevel* level = LevelOf(view);
  // Without a level to check against, the controller's index is passed on as it is, even a
  // negative one.
  if (!level || index < 0 || index >= level->GetCount()) return index;
  // A level without data gives way to the first with data unless empty levels keep their tabs.
  Integer corrected = index;
  if (!level->GetItem(index)->GetVisible()) {
    corrected = -1;
    for (Integer i = 0; i < level->GetCount() && corrected == -1; ++i)
      if (level->GetItem(i)->GetVisible()) corrected = i;
  } else if (!level->GetOptions()->GetTabsForEmptyDetails() && !controller->HasDetailData(recordIndex, index)) {
    corrected = -1;
    for (Integer i = 0; i < level->GetCount() && corrected == -1; ++i)
      if (controller->HasDetailData(recordIndex, i)) corrected = i;
  }
  if (corrected == index) return index;
  // No level to show: the row shows no detail, and keeps its choice for when data comes back.
  if (corrected == -1) return -1;
  // The lock keeps the view from updating in the middle of the correction. The grid is told
  // afterwards, when the new level is in place.
  view->BeginUpdate();
  try {
    controller->ChangeDetailActiveRelationIndex(recordIndex, corrected);
  } catch (...) {
    view->EndUpdate();
    throw;
  }
  view->EndUpdate();
  TellGridActiveDetailLevel(view, corrected);
  return corrected;
}

// The index is read back after the change instead of trusting the argument, so the grid hears only
// of a change that the controller really made.
void TcxGridMasterDataRow::SetActiveDetailIndex(Integer value) {
  TcxGridTableView* view = GetGridView();
  TcxCustomDataController* controller = GetDataController();
  const Integer recordIndex = GetRecordIndex();
  const Integer prev = controller->GetDetailActiveRelationIndex(recordIndex);
  controller->ChangeDetailActiveRelationIndex(recordIndex, value);
  const Integer index = controller->GetDetailActiveRelationIndex(recordIndex);
  if (index != prev) TellGridActiveDetailLevel(view, index);
}

TcxCustomGridView* TcxGridMasterDataRow::GetActiveDetailGridView() {
  // The detail is made on first demand (the grid's data controllers clone the level's view).
  const Integer index = GetActiveDetailIndex();
  // No level can be shown, so no detail view is made either.
  if (index < 0) return nullptr;
  TcxCustomDataController* detail = GetDataController()->GetDetailDataController(GetRecordIndex(), index);
  return detail ? dynamic_cast<TcxCustomGridView*>(detail->GetOwner()) : nullptr;
}

// Walks the detail from top to bottom: the filter row, the new item row, then the first record
// that accepts the focus. Null if the row is collapsed or the active detail is not a table view.
TcxCustomGridRecord* TcxGridMasterDataRow::GetFirstChildToFocus() {
  if (!GetExpanded()) return nullptr;
  auto* view = dynamic_cast<TcxGridTableView*>(GetActiveDetailGridView());
  if (!view) return nullptr;
  TcxGridViewData* viewData = view->GetViewData();
  if (viewData->GetFilterRow()) return viewData->GetFilterRow();
  if (viewData->GetNewItemRecord()) return viewData->GetNewItemRecord();
  for (Integer i = 0; i < viewData->GetRecordCount(); ++i)
    if (viewData->RecordAt(i)->CanFocus()) return viewData->RecordAt(i);
  return nullptr;
}

// The reverse of GetFirstChildToFocus: records from the bottom up, then the new item row, and the
// filter row last.
TcxCustomGridRecord* TcxGridMasterDataRow::GetLastChildToFocus(Boolean recursive) {
  if (!GetExpanded()) return nullptr;
  auto* view = dynamic_cast<TcxGridTableView*>(GetActiveDetailGridView());
  if (!view) return nullptr;
  TcxGridViewData* viewData = view->GetViewData();
  for (Integer i = viewData->GetRecordCount() - 1; i >= 0; --i) {
    TcxCustomGridRecord* record = viewData->RecordAt(i);
    if (!record->CanFocus()) continue;
    // When recursive, the last row's own open detail lies below it, so the search goes down before
    // the row itself is accepted. This gives the lowest focusable row on display.
    if (recursive)
      if (TcxCustomGridRecord* child = record->GetLastChildToFocus(true)) return child;
    return record;
  }
  if (viewData->GetNewItemRecord()) return viewData->GetNewItemRecord();
  return viewData->GetFilterRow();
}

// ---- Group rows ----

Boolean TcxGridGroupRow::GetExpandable() {
  return !GetDataController()->GetOptions().Contains(dcoGroupsAlwaysExpanded);
}

// Grouping levels count from 0, so with two grouping columns levels 0 and 1 are parents and level
// 2 is not.
Boolean TcxGridGroupRow::GetIsParent() {
  return GetLevel() < GetDataController()->GetGroups()->GetGroupingLevelCount();
}

// A recursive collapse runs on a closed group too, as groups inside it may still be open and would
// show so at the next expansion. Groups are addressed by row index, not by record index.
void TcxGridGroupRow::DoCollapse(Boolean recursive) {
  if (recursive || GetExpanded()) GetDataController()->GetGroups()->ChangeExpanding(GetIndex(), false, recursive);
}

void TcxGridGroupRow::DoExpand(Boolean recursive) {
  if (recursive || !GetExpanded()) GetDataController()->GetGroups()->ChangeExpanding(GetIndex(), true, recursive);
}

// The row's level is also its position among the grouped columns. Null if the level has no grouped
// column, which the callers below must allow for.
TcxGridColumn* TcxGridGroupRow::GetGroupedColumn() {
  TcxGridTableView* view = GetGridView();
  if (!view || GetLevel() >= view->GetGroupedColumnCount()) return nullptr;
  return view->GetGroupedColumn(GetLevel());
}

void TcxGridGroupRow::GetDisplayText(Integer itemIndex, AnsiString& text) {
  // Dates grouped by ranges show the range's text (a month, "Today").
  TcxCustomGridTableView* view = GetGridView();
  TcxCustomGridTableViewData* data = view ? view->GetTableViewData() : nullptr;
  // Only a valid item under date handling takes this way; any other goes to the base's text.
  if (data && itemIndex >= 0 && itemIndex < view->GetItemCount() && data->UsesDateHandling(view->GetItem(itemIndex), 1)) {
    data->GroupValueDisplayText(GetRecordIndex(), itemIndex, text, 1);
    return;
  }
  inherited::GetDisplayText(itemIndex, text);
}

// Gives the value the group stands for, or null without a grouped column.
Variant TcxGridGroupRow::GetGroupValue() {
  TcxGridColumn* column = GetGroupedColumn();
  if (!column) return Variant::NullValue();
  const Variant value = GetValues(column->GetIndex());
  // Dates grouped by ranges group by the range's value (a month by its first day).
  TcxCustomGridTableViewData* data = GetGridView()->GetTableViewData();
  if (!data || !data->UsesDateHandling(column, 1)) return value;
  Variant converted;
  data->ConvertDateValue(column, value, converted, 1);
  return converted;
}

// Joins the column's caption and the group's text, as in "Country : Spain". A column without a
// caption gives "Spain" alone, without the separator.
AnsiString TcxGridGroupRow::GetCaption() {
  TcxGridColumn* column = GetGroupedColumn();
  if (!column) return AnsiString();
  AnsiString caption = column->GetAlternateCaptionInEffect();
  if (!caption.empty()) caption += " : ";
  return caption + GetDisplayTexts(column->GetIndex());
}

TcxDataSummaryItems* TcxGridGroupRow::GetGroupSummaryItems() {
  return GetDataController()->GetSummary()->GetGroupSummaryItems(GetLevel());
}

AnsiString TcxGridGroupRow::GetGroupSummaryText() {
  return GetDataController()->GetSummary()->GetGroupSummaryText(GetIndex());
}

// The space is added only before a summary, so a group without one has no trailing blank.
AnsiString TcxGridGroupRow::GetDisplayTextWithSummary() {
  AnsiString text = GetCaption();
  const AnsiString summary = GetGroupSummaryText();
  if (!summary.empty()) text += " " + summary;
  return text;
}

// ==== View data =================================================================================

void TcxGridViewData::BeforeDestruction() {
  // The filter row is owned here, outside the list of records, so the base would not free it.
  FreeAndNil(FFilterRow);
  inherited::BeforeDestruction();
}

TcxGridTableView* TcxGridViewData::GetGridView() const { return TableViewOf(inherited::GetGridView()); }

// The laid-out pinned rows point at the new item record. They are cleared before the base resets
// the records, so that none of them is left showing a record that is gone.
void TcxGridViewData::ResetRecords(Integer rowCount) {
  if (GetNewItemRecord()) TcxGridRowsViewInfo::ClearSpecialRowsOf(GetGridView());
  inherited::ResetRecords(rowCount);
}

// A level below the grouping level count is a group. With two grouping columns, levels 0 and 1
// give group rows and level 2 a data row, which is a master row if the view's level has child
// levels.
TcxCustomGridRecordClass TcxGridViewData::RecordClassForRow(const TcxRowInfo& recordInfo) {
  if (recordInfo.Level < GetDataController()->GetGroups()->GetGroupingLevelCount())
    return TcxGridGroupRow::StaticClass();
  TcxGridTableView* view = GetGridView();
  if (view && view->IsMaster()) return TcxGridMasterDataRow::StaticClass();
  return TcxGridDataRow::StaticClass();
}

// The option object is tested because it is created and freed separately from the view data.
Boolean TcxGridViewData::HasNewItemRecord() {
  TcxGridTableView* view = GetGridView();
  return view && view->GetNewItemRow() && view->GetNewItemRow()->GetVisible();
}

Boolean TcxGridViewData::HasFilterRow() {
  TcxGridTableView* view = GetGridView();
  return view && view->GetFilterRow() && view->GetFilterRow()->GetVisible();
}

// Kind 2 is the filter row; the other kinds belong to the base. KindOfRecord is the reverse and
// must use the same number. Both ask HasFilterRow, so a row switched off is not reported even
// before CheckFilterRow has freed it.
TcxCustomGridRecord* TcxGridViewData::RecordOfKind(Integer kind, Integer index) {
  if (kind == 2) return HasFilterRow() ? FFilterRow : nullptr;
  return inherited::RecordOfKind(kind, index);
}

Integer TcxGridViewData::KindOfRecord(TcxCustomGridRecord* record) {
  if (record && record == FFilterRow && HasFilterRow()) return 2;
  return inherited::KindOfRecord(record);
}

// Brings the filter row in line with its option: creates it when wanted, frees it when not.
// Calling it again without a change does nothing. The laid-out pinned rows have to be cleared
// first, as the option's VisibleChanged does, since they refer to the row freed here.
void TcxGridViewData::CheckFilterRow() {
  if (HasFilterRow()) {
    if (FFilterRow) return;
    // Index -1 keeps the row out of the numbering of the ordinary records.
    FFilterRow = static_cast<TcxGridFilterRow*>(FilterRowClass().Create(this, -1, TcxRowInfo()));
    FFilterRow->RefreshRecordInfo();
  } else {
    // A focused filter row gives up the focus before it goes. An editor open in its cell closes
    // without applying its text: the row that text was for is no longer there.
    if (FFilterRow && FFilterRow->GetSelected()) {
      if (TcxGridTableView* view = GetGridView())
        if (TcxGridEditingController* editing = view->GetTableController()->FindEditingController())
          editing->HideEdit(false);
      FFilterRow->SetSelected(false);
    }
    FreeAndNil(FFilterRow);
  }
}

// A recursive collapse closes all groups and then all details under one lock, so the view updates
// once. Without recursion the base decides what to close.
void TcxGridViewData::CollapseAll(Boolean recursive) {
  if (!recursive) {
    inherited::CollapseAll(recursive);
    return;
  }
  TcxCustomGridView* view = inherited::GetGridView();
  view->BeginUpdate();
  try {
    GetDataController()->GetGroups()->FullCollapse();
    GetDataController()->CollapseDetails();
  } catch (...) {
    view->EndUpdate();
    throw;
  }
  view->EndUpdate();
}

// Opens the groups first, so that the data rows under them are there when the base expands the
// rest. The recursive flag concerns only the base's part.
void TcxGridViewData::ExpandAll(Boolean recursive) {
  GetDataController()->GetGroups()->FullExpand();
  inherited::ExpandAll(recursive);
}

TClass TcxGridViewData::GetSortingBySummaryEngineClass() { return TcxGridSortingBySummaryEngine::StaticClass(); }

// Despite being a getter this can change the view. It first looks for an expanded master row among
// the visible ones; if there is none, it expands rows from the top one down until it has a master
// row. Null if the view is empty, is not a master or holds no master row below the top.
TcxGridMasterDataRow* TcxGridViewData::GetFirstVisibleExpandedMasterRow() {
  TcxGridTableView* view = GetGridView();
  if (!view || GetRecordCount() == 0 || !view->IsMaster()) return nullptr;
  TcxCustomGridTableController* controller = view->GetTableController();
  const Integer top = std::max<Integer>(controller->GetTopRecordIndex(), 0);
  // The last visible row, with at least one row assumed. Top 10 with 5 visible rows out of 100
  // gives 14; before a layout, with a count of 0, only the top row is looked at.
  const Integer last = std::min<Integer>(GetRecordCount() - 1, top + std::max<Integer>(controller->GetVisibleRecordCount(), 1) - 1);
  for (Integer i = top; i <= last; ++i)
    if (auto* row = dynamic_cast<TcxGridMasterDataRow*>(RecordAt(i)))
      if (row->GetExpanded()) return row;
  // The count is read again at each turn because expanding a group adds rows right after it. The
  // next turn then looks at the group's first child.
  for (Integer i = top; i < GetRecordCount(); ++i) {
    TcxCustomGridRecord* record = RecordAt(i);
    if (auto* row = dynamic_cast<TcxGridMasterDataRow*>(record)) {
      row->DoExpand(false);
      // Fetched again by position, as the expansion may have replaced the row object.
      return dynamic_cast<TcxGridMasterDataRow*>(RecordAt(i));
    }
    if (dynamic_cast<TcxGridGroupRow*>(record) && !record->GetExpanded()) record->DoExpand(true);
  }
  return nullptr;
}

// Makes a detail view of the given level available by expanding a master row, choosing the level
// in it and scrolling to the row. Null if no master row is found or the row ends up showing
// another level.
TcxCustomGridView* TcxGridViewData::GetDetailView(TComponent* detailLevel) {
  TcxGridMasterDataRow* row = GetFirstVisibleExpandedMasterRow();
  if (!row) return nullptr;
  auto* level = dynamic_cast<TcxGridLevel*>(detailLevel);
  TcxGridLevel* viewLevel = LevelOf(GetGridView());
  // Only a direct child of this view's level has an index that is valid among its details.
  if (level && viewLevel && level->GetParent() == viewLevel) row->SetActiveDetailIndex(level->GetIndex());
  TcxCustomGridView* result = nullptr;
  // Asked again after the choice, because GetActiveDetailIndex may have moved on from an empty or
  // hidden level. The view of a different level must not be returned as the one asked for.
  if (level && row->GetActiveDetailIndex() == level->GetIndex()) result = row->GetActiveDetailGridView();
  row->MakeVisible();
  return result;
}

// ==== Options ===================================================================================

void TcxGridTableOptionsBehavior::Assign(TPersistent* source) {
  if (auto* options = dynamic_cast<TcxGridTableOptionsBehavior*>(source)) {
    SetColumnHeaderHints(options->GetColumnHeaderHints());
    SetCopyPreviewToClipboard(options->GetCopyPreviewToClipboard());
    SetExpandMasterRowOnDblClick(options->GetExpandMasterRowOnDblClick());
  }
  inherited::Assign(source);
}

// The common setter of the options: ignore an equal value, store, then announce the given kind. It
// stays defined for the option classes further down.
#define ORV_OPTION_SETTER(Class, Type, Name, Kind) \
  void Class::Set##Name(Type value) {              \
    if (F##Name == value) return;                  \
    F##Name = value;                               \
    Changed(Kind);                                 \
  }
ORV_OPTION_SETTER(TcxGridTableOptionsBehavior, Boolean, ColumnHeaderHints, vcProperty)
ORV_OPTION_SETTER(TcxGridTableOptionsBehavior, Boolean, CopyPreviewToClipboard, vcProperty)
ORV_OPTION_SETTER(TcxGridTableOptionsBehavior, Boolean, ExpandMasterRowOnDblClick, vcProperty)

// ---- Filtering ----

void TcxGridTableFiltering::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  // Two names accepted on reading and passed on to the column popup, where the values live. There
  // is no writer and the data flag is false, so they do not appear in what is written.
  filer->DefineProperty("ColumnPopupDropDownWidth",
                        TReaderProc(this, &TcxGridTableFiltering::ReadColumnPopupDropDownWidth), TWriterProc(), false);
  filer->DefineProperty("ColumnPopupMaxDropDownItemCount",
                        TReaderProc(this, &TcxGridTableFiltering::ReadColumnPopupMaxDropDownItemCount), TWriterProc(),
                        false);
}

void TcxGridTableFiltering::ReadColumnPopupDropDownWidth(TReader* reader) {
  GetColumnPopup()->SetDropDownWidth(reader->ReadInteger());
}

void TcxGridTableFiltering::ReadColumnPopupMaxDropDownItemCount(TReader* reader) {
  GetColumnPopup()->SetMaxDropDownItemCount(reader->ReadInteger());
}

// ---- Customize ----

void TcxGridTableOptionsCustomize::Assign(TPersistent* source) {
  if (auto* options = dynamic_cast<TcxGridTableOptionsCustomize*>(source)) {
    SetColumnHidingOnGrouping(options->GetColumnHidingOnGrouping());
    SetColumnHorzSizing(options->GetColumnHorzSizing());
    SetDataRowSizing(options->GetDataRowSizing());
    // Not a plain copy: if the value differs, this setter also ungroups the view's columns and
    // clears its sorting.
    SetGroupBySorting(options->GetGroupBySorting());
    SetGroupRowSizing(options->GetGroupRowSizing());
  }
  inherited::Assign(source);
}

ORV_OPTION_SETTER(TcxGridTableOptionsCustomize, Boolean, ColumnHidingOnGrouping, vcProperty)
ORV_OPTION_SETTER(TcxGridTableOptionsCustomize, Boolean, ColumnHorzSizing, vcLayout)
ORV_OPTION_SETTER(TcxGridTableOptionsCustomize, Boolean, DataRowSizing, vcProperty)
ORV_OPTION_SETTER(TcxGridTableOptionsCustomize, Boolean, GroupRowSizing, vcProperty)

void TcxGridTableOptionsCustomize::SetGroupBySorting(Boolean value) {
  // Switching the mode starts from a clean state, with no grouped columns and no sorting. Without
  // a table view there is nothing to reset and the value is only stored.
  if (FGroupBySorting == value) return;
  auto* view = TableViewOf(GetGridView());
  if (!view) {
    FGroupBySorting = value;
    return;
  }
  view->BeginUpdate();
  try {
    // The grouped columns come back and the grouping goes, then the sorting that grouping needs.
    for (Integer i = view->GetGroupedColumnCount() - 1; i >= 0; --i) {
      // The loop runs from the last grouped column to the first, because ungrouping takes the
      // column out of the list it walks. Going forward would skip columns.
      TcxGridColumn* column = view->GetGroupedColumn(i);
      column->SetVisible(true);
      column->SetGroupIndex(-1);
    }
    FGroupBySorting = value;
    view->GetDataController()->ClearSorting(false);
    Changed(vcProperty);
  } catch (...) {
    view->EndUpdate();
    throw;
  }
  view->EndUpdate();
}

// ---- Selection ----

void TcxGridTableOptionsSelection::Assign(TPersistent* source) {
  if (auto* options = dynamic_cast<TcxGridTableOptionsSelection*>(source)) SetCellMultiSelect(options->GetCellMultiSelect());
  inherited::Assign(source);
}

// Selecting cells needs cell and multi-selection on and inverted selection off. The base setters
// are called directly, past the guards below that protect this state. Turning the mode off does
// not bring back earlier settings: cell selection stays on, inverted selection comes on and
// multi-selection goes off.
void TcxGridTableOptionsSelection::SetCellMultiSelect(Boolean value) {
  if (FCellMultiSelect == value) return;
  FCellMultiSelect = value;
  inherited::SetCellSelect(true);
  inherited::SetInvertSelect(!value);
  inherited::SetMultiSelect(value);
  Changed(vcProperty);
}

// While cells are multi-selected, cell selection cannot be switched off; the request is ignored
// without an error.
void TcxGridTableOptionsSelection::SetCellSelect(Boolean value) {
  if (FCellMultiSelect && !value) return;
  inherited::SetCellSelect(value);
}

// Inverted selection is refused in that mode, as SetCellMultiSelect has just turned it off.
void TcxGridTableOptionsSelection::SetInvertSelect(Boolean value) {
  if (FCellMultiSelect && value) return;
  inherited::SetInvertSelect(value);
}

// Multi-selection is part of the mode and can only go with it.
void TcxGridTableOptionsSelection::SetMultiSelect(Boolean value) {
  if (FCellMultiSelect && !value) return;
  inherited::SetMultiSelect(value);
}

// ---- Special rows ----

TcxGridSpecialRowOptions::TcxGridSpecialRowOptions(TcxCustomGridView* gridView) : TcxCustomGridOptions(gridView) {}

TcxGridTableView* TcxGridSpecialRowOptions::GetGridTableView() const { return TableViewOf(inherited::GetGridView()); }

// Visibility is copied last of the four, so a row that appears through this already has its text
// and separator.
void TcxGridSpecialRowOptions::Assign(TPersistent* source) {
  if (auto* options = dynamic_cast<TcxGridSpecialRowOptions*>(source)) {
    SetInfoText(options->GetInfoText());
    SetSeparatorColor(options->GetSeparatorColor());
    SetSeparatorWidth(options->GetSeparatorWidth());
    SetVisible(options->GetVisible());
  }
  inherited::Assign(source);
}

AnsiString TcxGridSpecialRowOptions::GetInfoText() const { return FIsInfoTextAssigned ? FInfoText : DefaultInfoText(); }

// A text equal to the default counts as not assigned. Typing the default text by hand, or copying
// it from another row's options, therefore leaves the row following the localized string instead
// of fixing today's wording.
void TcxGridSpecialRowOptions::SetInfoText(const AnsiString& value) {
  if (value == GetInfoText()) return;
  FInfoText = value;
  FIsInfoTextAssigned = value != DefaultInfoText();
  Changed(vcLayout);
}

ORV_OPTION_SETTER(TcxGridSpecialRowOptions, TColor, SeparatorColor, vcLayout)

void TcxGridSpecialRowOptions::SetSeparatorWidth(Integer value) {
  // The separator is at least 2 wide, so 0 or a negative number becomes 2. The comparison follows
  // the clamping, and setting 0 twice announces one change.
  value = std::max<Integer>(value, 2);
  if (FSeparatorWidth == value) return;
  FSeparatorWidth = value;
  Changed(vcSize);
}

// Leaves the announcement to VisibleChanged, because the filter row and the new item row each have
// a record to create or remove before the view is told.
void TcxGridSpecialRowOptions::SetVisible(Boolean value) {
  if (FVisible == value) return;
  FVisible = value;
  VisibleChanged();
}

// clDefault stands for the painter's header colour, and for clBtnFace if there is no painter. The
// stored option itself stays clDefault.
TColor TcxGridSpecialRowOptions::GetSeparatorColorInEffect() const {
  if (FSeparatorColor != clDefault) return FSeparatorColor;
  TcxCustomLookAndFeelPainterClass painter = LookAndFeelPainter();
  return painter ? painter->DefaultHeaderColor() : clBtnFace;
}

TcxGridFilterRowOptions::TcxGridFilterRowOptions(TcxCustomGridView* gridView) : TcxGridSpecialRowOptions(gridView) {}

AnsiString TcxGridFilterRowOptions::DefaultInfoText() const { return GetLocalizedResourceString(&scxGridFilterRowInfoText); }

// Only the moment of applying is added to what the special row options copy.
void TcxGridFilterRowOptions::Assign(TPersistent* source) {
  inherited::Assign(source);
  if (auto* options = dynamic_cast<TcxGridFilterRowOptions*>(source)) SetApplyChanges(options->GetApplyChanges());
}

ORV_OPTION_SETTER(TcxGridFilterRowOptions, TcxGridFilterRowApplyChangesMode, ApplyChanges, vcProperty)

void TcxGridFilterRowOptions::VisibleChanged() {
  if (TcxGridTableView* view = GetGridTableView()) {
    // The laid-out pinned rows show the record about to go.
    TcxGridRowsViewInfo::ClearSpecialRowsOf(view);
    // CheckFilterRow creates or frees the row, so it must run after the laid-out rows are cleared
    // and before the size change is announced.
    if (view->GetViewData()) view->GetViewData()->CheckFilterRow();
  }
  Changed(vcSize);
}

TcxGridNewItemRowOptions::TcxGridNewItemRowOptions(TcxCustomGridView* gridView) : TcxGridSpecialRowOptions(gridView) {}

AnsiString TcxGridNewItemRowOptions::DefaultInfoText() const {
  return GetLocalizedResourceString(&scxGridNewItemRowInfoText);
}

void TcxGridNewItemRowOptions::VisibleChanged() {
  TcxGridTableView* view = GetGridTableView();
  if (view && view->GetDataController()) {
    TcxGridRowsViewInfo::ClearSpecialRowsOf(view);
    // The data controller learns of the new item row first, and then the view data brings its
    // record in line. Both need the data controller, so without one only the change is announced.
    view->GetDataController()->SetUseNewItemRowForEditing(GetVisible());
    if (view->GetViewData()) view->GetViewData()->SyncNewItemRecord();
  }
  Changed(vcSize);
}

// ---- View ----

namespace {

// A colour written as its identifier or as a number.
TColor ReadColor(TReader* reader) {
  if (reader->NextValue() == vaIdent) {
    const AnsiString ident = reader->ReadIdent();
    Integer color = 0;
    // An unknown colour name stops the loading with an error instead of passing as colour 0.
    if (!IdentToColor(ident, color)) throw EReadError("Invalid property value " + ident);
    return TColor(color);
  }
  return TColor(reader->ReadInteger());
}

}  // namespace

TcxGridTableOptionsView::TcxGridTableOptionsView(TcxCustomGridView* gridView) : TcxCustomGridTableOptionsView(gridView) {}

TcxGridTableView* TcxGridTableOptionsView::GetGridTableView() const { return TableViewOf(inherited::GetGridView()); }

// Copies through the setters, so the row heights are checked against this view's own minimum and
// may end up larger than in the source.
void TcxGridTableOptionsView::Assign(TPersistent* source) {
  if (auto* options = dynamic_cast<TcxGridTableOptionsView*>(source)) {
    SetColumnAutoWidth(options->GetColumnAutoWidth());
    SetDataRowHeight(options->GetDataRowHeight());
    SetExpandButtonsForEmptyDetails(options->GetExpandButtonsForEmptyDetails());
    SetFooter(options->GetFooter());
    SetFooterAutoHeight(options->GetFooterAutoHeight());
    SetFooterMultiSummaries(options->GetFooterMultiSummaries());
    SetGridLineColor(options->GetGridLineColor());
    SetGridLines(options->GetGridLines());
    SetGroupByBox(options->GetGroupByBox());
    SetGroupFooterMultiSummaries(options->GetGroupFooterMultiSummaries());
    SetGroupFooters(options->GetGroupFooters());
    SetGroupRowHeight(options->GetGroupRowHeight());
    SetGroupRowStyle(options->GetGroupRowStyle());
    SetGroupSummaryLayout(options->GetGroupSummaryLayout());
    SetHeader(options->GetHeader());
    SetHeaderHeight(options->GetHeaderHeight());
    SetIndicator(options->GetIndicator());
    SetIndicatorWidth(options->GetIndicatorWidth());
    // Set directly and only after SetGroupFooters, since that setter has just written this view's
    // replaced mode into the field.
    FPrevGroupFooters = options->GetPrevGroupFooters();
    SetRowSeparatorColor(options->GetRowSeparatorColor());
    SetRowSeparatorWidth(options->GetRowSeparatorWidth());
  }
  inherited::Assign(source);
}

// Colours and the expand buttons announce vcLayout, while options that add, remove or resize parts
// of the view announce vcSize.
ORV_OPTION_SETTER(TcxGridTableOptionsView, Boolean, ColumnAutoWidth, vcSize)
ORV_OPTION_SETTER(TcxGridTableOptionsView, Boolean, ExpandButtonsForEmptyDetails, vcLayout)
ORV_OPTION_SETTER(TcxGridTableOptionsView, Boolean, Footer, vcSize)
ORV_OPTION_SETTER(TcxGridTableOptionsView, Boolean, FooterAutoHeight, vcSize)
ORV_OPTION_SETTER(TcxGridTableOptionsView, Boolean, FooterMultiSummaries, vcSize)
ORV_OPTION_SETTER(TcxGridTableOptionsView, TColor, GridLineColor, vcLayout)
ORV_OPTION_SETTER(TcxGridTableOptionsView, TcxGridLines, GridLines, vcSize)
ORV_OPTION_SETTER(TcxGridTableOptionsView, Boolean, GroupByBox, vcSize)
ORV_OPTION_SETTER(TcxGridTableOptionsView, Boolean, GroupFooterMultiSummaries, vcSize)
ORV_OPTION_SETTER(TcxGridTableOptionsView, TcxGridGroupRowStyle, GroupRowStyle, vcSize)
ORV_OPTION_SETTER(TcxGridTableOptionsView, TcxGridGroupSummaryLayout, GroupSummaryLayout, vcSize)
ORV_OPTION_SETTER(TcxGridTableOptionsView, Boolean, Header, vcSize)
ORV_OPTION_SETTER(TcxGridTableOptionsView, Boolean, Indicator, vcSize)
ORV_OPTION_SETTER(TcxGridTableOptionsView, TColor, RowSeparatorColor, vcLayout)

Boolean TcxGridTableOptionsView::GetExpandButtonsForEmptyDetails() const {
  // A level that hides the tabs of empty details overrules the option, so the getter may give
  // false while the field holds true.
  TcxGridLevel* level = LevelOf(inherited::GetGridView());
  if (level && !level->GetOptions()->GetTabsForEmptyDetails()) return false;
  return FExpandButtonsForEmptyDetails;
}

// Remembers the mode being replaced, which GetPrevGroupFooters gives back later. Setting the same
// mode again returns first, so the memory is not overwritten with the current mode.
void TcxGridTableOptionsView::SetGroupFooters(TcxGridGroupFootersMode value) {
  if (FGroupFooters == value) return;
  FPrevGroupFooters = FGroupFooters;
  FGroupFooters = value;
  Changed(vcSize);
}

// Zero means that no height is set and passes through; anything above it is raised to the smallest
// height the rows need. With a minimum of 17, -5 gives 0, 10 gives 17 and 30 gives 30. Without a
// view there is no minimum.
Integer TcxGridTableOptionsView::CheckRowHeight(Integer value, Boolean group) const {
  value = std::max<Integer>(value, 0);
  if (value == 0) return 0;
  TcxGridTableView* view = GetGridTableView();
  const Integer minimum = view ? view->GetMinRowHeight(group) : 0;
  return std::max(value, minimum);
}

void TcxGridTableOptionsView::SetDataRowHeight(Integer value) {
  // Checked before the comparison, so that two requests that end in the same height announce one
  // change.
  value = CheckRowHeight(value, false);
  if (FDataRowHeight == value) return;
  FDataRowHeight = value;
  Changed(vcSize);
}

void TcxGridTableOptionsView::SetGroupRowHeight(Integer value) {
  value = CheckRowHeight(value, true);
  if (FGroupRowHeight == value) return;
  FGroupRowHeight = value;
  Changed(vcSize);
}

// Like the plain option setter, but a negative number becomes 0 before it is compared.
#define ORV_CLAMPED_OPTION_SETTER(Class, Name, Kind) \
  void Class::Set##Name(Integer value) {             \
    value = std::max<Integer>(value, 0);             \
    if (F##Name == value) return;                    \
    F##Name = value;                                 \
    Changed(Kind);                                   \
  }
ORV_CLAMPED_OPTION_SETTER(TcxGridTableOptionsView, HeaderHeight, vcSize)
ORV_CLAMPED_OPTION_SETTER(TcxGridTableOptionsView, IndicatorWidth, vcSize)
ORV_CLAMPED_OPTION_SETTER(TcxGridTableOptionsView, RowSeparatorWidth, vcSize)

TColor TcxGridTableOptionsView::GetGridLineColorInEffect() const {
  // The ...InEffect getters are the ones to draw with: they replace clDefault by the painter's
  // colour, while the plain getter returns the setting as stored.
  if (FGridLineColor != clDefault) return FGridLineColor;
  TcxCustomLookAndFeelPainterClass painter = LookAndFeelPainter();
  return painter ? painter->DefaultGridLineColor() : clBtnShadow;
}

TColor TcxGridTableOptionsView::GetRowSeparatorColorInEffect() const {
  if (FRowSeparatorColor != clDefault) return FRowSeparatorColor;
  TcxCustomLookAndFeelPainterClass painter = LookAndFeelPainter();
  return painter ? painter->DefaultRowSeparatorColor() : clBtnShadow;
}

// The option alone is not enough; the view's layout must also support several summaries in one
// cell.
Boolean TcxGridTableOptionsView::GetFooterMultiSummariesInEffect() const {
  TcxGridTableView* view = GetGridTableView();
  return FFooterMultiSummaries && view && view->CanShowMultiSummaries(false);
}

Boolean TcxGridTableOptionsView::GetGroupFooterMultiSummariesInEffect() const {
  TcxGridTableView* view = GetGridTableView();
  return FGroupFooterMultiSummaries && view && view->CanShowMultiSummaries(true);
}

// Falls back to gslStandard if the view cannot align summaries with columns. The stored choice is
// kept and takes effect again in a view that can.
TcxGridGroupSummaryLayout TcxGridTableOptionsView::GetGroupSummaryLayoutInEffect() const {
  TcxGridTableView* view = GetGridTableView();
  return view && view->CanAlignGroupSummariesWithColumns() ? FGroupSummaryLayout : gslStandard;
}

void TcxGridTableOptionsView::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  // These four names are only read. Their values go to the view's new item row options, which
  // publish them as properties of their own, and so they are not written from here.
  filer->DefineProperty("NewItemRow", TReaderProc(this, &TcxGridTableOptionsView::ReadNewItemRow), TWriterProc(), false);
  filer->DefineProperty("NewItemRowInfoText", TReaderProc(this, &TcxGridTableOptionsView::ReadNewItemRowInfoText),
                        TWriterProc(), false);
  filer->DefineProperty("NewItemRowSeparatorColor",
                        TReaderProc(this, &TcxGridTableOptionsView::ReadNewItemRowSeparatorColor), TWriterProc(), false);
  filer->DefineProperty("NewItemRowSeparatorWidth",
                        TReaderProc(this, &TcxGridTableOptionsView::ReadNewItemRowSeparatorWidth), TWriterProc(), false);
}

void TcxGridTableOptionsView::ReadNewItemRow(TReader* reader) {
  // The value is taken from the stream before the view is looked for. Skipping the read would
  // leave the reader in front of an unread value and spoil the rest of the loading.
  const Boolean value = reader->ReadBoolean();
  if (TcxGridTableView* view = GetGridTableView()) view->GetNewItemRow()->SetVisible(value);
}

void TcxGridTableOptionsView::ReadNewItemRowInfoText(TReader* reader) {
  const AnsiString value = reader->ReadString();
  if (TcxGridTableView* view = GetGridTableView()) view->GetNewItemRow()->SetInfoText(value);
}

void TcxGridTableOptionsView::ReadNewItemRowSeparatorColor(TReader* reader) {
  const TColor value = ReadColor(reader);
  if (TcxGridTableView* view = GetGridTableView()) view->GetNewItemRow()->SetSeparatorColor(value);
}

void TcxGridTableOptionsView::ReadNewItemRowSeparatorWidth(TReader* reader) {
  const Integer value = reader->ReadInteger();
  if (TcxGridTableView* view = GetGridTableView()) view->GetNewItemRow()->SetSeparatorWidth(value);
}

// ---- Preview ----

TcxGridTableView* TcxGridPreview::GetGridTableView() const { return TableViewOf(inherited::GetGridView()); }

void TcxGridPreview::Assign(TPersistent* source) {
  if (auto* preview = dynamic_cast<TcxGridPreview*>(source)) {
    SetAutoHeight(preview->GetAutoHeight());
    TcxGridTableView* view = GetGridTableView();
    // The source's column belongs to another view, so the matching one is found here by its ID;
    // without a match the preview has no column. While a pattern is being assigned the column is
    // left as it is.
    if (view && !view->IsAssigningPattern()) {
      TcxGridColumn* column = preview->GetColumn();
      SetColumn(column ? dynamic_cast<TcxGridColumn*>(view->FindItemByID(column->GetID())) : nullptr);
    }
    SetLeftIndent(preview->GetLeftIndent());
    SetMaxLineCount(preview->GetMaxLineCount());
    SetPlace(preview->GetPlace());
    SetRightIndent(preview->GetRightIndent());
    SetVisible(preview->GetVisible());
  }
  inherited::Assign(source);
}

// A hidden preview takes no space, so its changes count as a mere property change; a visible one
// may alter the row heights.
void TcxGridPreview::PropertyChanged() { Changed(FVisible ? vcSize : vcProperty); }

void TcxGridPreview::SetAutoHeight(Boolean value) {
  if (FAutoHeight == value) return;
  FAutoHeight = value;
  PropertyChanged();
}

// Makes the given column the preview's. A column of another view is treated as none. Without a
// view the field is only stored.
void TcxGridPreview::SetColumn(TcxGridColumn* value) {
  TcxGridTableView* view = GetGridTableView();
  if (value && value->GetGridView() != view) value = nullptr;
  if (FColumn == value) return;
  TcxGridColumn* old = FColumn;
  if (!view) {
    FColumn = value;
    return;
  }
  view->BeginUpdate();
  try {
    // Must change before the two notices below: whether a column is visible depends on which one
    // the preview holds. With the new value in place the old column can read as visible again, and
    // the new one reads as hidden.
    FColumn = value;
    if (old) view->ItemVisibilityChanged(old, old->GetVisible());
    if (value) view->ItemVisibilityChanged(value, value->GetVisible());
    Changed(vcSize);
  } catch (...) {
    view->EndUpdate();
    throw;
  }
  view->EndUpdate();
}

// Drops the link without any notice, as the column is on its way out. It is called both when the
// column is destroyed and when the view removes it; the second call finds nothing to do.
void TcxGridPreview::ColumnRemoved(TcxGridColumn* column) {
  if (FColumn == column) FColumn = nullptr;
}

// Negative indents and line counts become 0 before the comparison.
#define ORV_PREVIEW_SETTER(Name)                 \
  void TcxGridPreview::Set##Name(Integer value) { \
    value = std::max<Integer>(value, 0);          \
    if (F##Name == value) return;                 \
    F##Name = value;                              \
    PropertyChanged();                            \
  }
ORV_PREVIEW_SETTER(LeftIndent)
ORV_PREVIEW_SETTER(MaxLineCount)
ORV_PREVIEW_SETTER(RightIndent)
#undef ORV_PREVIEW_SETTER

void TcxGridPreview::SetPlace(TcxGridPreviewPlace value) {
  if (FPlace == value) return;
  FPlace = value;
  PropertyChanged();
}

void TcxGridPreview::SetVisible(Boolean value) {
  if (FVisible == value) return;
  FVisible = value;
  // Announced as a size change in both directions. PropertyChanged would not do: after hiding, the
  // flag is already false and it would report no change of size.
  Changed(vcSize);
}

// ---- Background bitmaps ----

void TcxGridTableBackgroundBitmaps::Assign(TPersistent* source) {
  // The loop relies on the constants from bbFooter to bbPreview being consecutive. A bitmap added
  // outside that range would not be copied.
  if (auto* bitmaps = dynamic_cast<TcxGridTableBackgroundBitmaps*>(source))
    for (Integer i = bbFooter; i <= bbPreview; ++i) SetValue(i, bitmaps->GetValue(i));
  inherited::Assign(source);
}

// Pairs each bitmap with the style of the same part of the view; indexes the table view does not
// add go to the base.
Integer TcxGridTableBackgroundBitmaps::GetBitmapStyleIndex(Integer index) {
  switch (index) {
    case bbFooter: return vsFooter;
    case bbHeader: return vsHeader;
    case bbGroup: return vsGroup;
    case bbGroupByBox: return vsGroupByBox;
    case bbIndicator: return vsIndicator;
    case bbPreview: return vsPreview;
    default: return inherited::GetBitmapStyleIndex(index);
  }
}

// ==== Styles ====================================================================================

TcxGridTableView* TcxGridTableViewStyles::GetGridTableView() const { return TableViewOf(inherited::GetGridView()); }

void TcxGridTableViewStyles::Assign(TPersistent* source) {
  inherited::Assign(source);
  if (auto* styles = dynamic_cast<TcxGridTableViewStyles*>(source)) {
    // The styles from vsFilterRowInfoText to vsHeader are copied as one range, and the three after
    // it lie outside and are named one by one. A new style needs a place in the range or a line of
    // its own.
    for (Integer i = vsFilterRowInfoText; i <= vsHeader; ++i) SetStyleValue(i, styles->GetStyleValue(i));
    SetStyleValue(vsIndicator, styles->GetStyleValue(vsIndicator));
    SetStyleValue(vsNewItemRowInfoText, styles->GetStyleValue(vsNewItemRowInfoText));
    SetStyleValue(vsPreview, styles->GetStyleValue(vsPreview));
    SetOnGetFooterStyle(styles->GetOnGetFooterStyle());
    SetOnGetFooterStyleEx(styles->GetOnGetFooterStyleEx());
    SetOnGetFooterSummaryStyle(styles->GetOnGetFooterSummaryStyle());
    SetOnGetGroupStyle(styles->GetOnGetGroupStyle());
    SetOnGetGroupSummaryStyle(styles->GetOnGetGroupSummaryStyle());
    SetOnGetHeaderStyle(styles->GetOnGetHeaderStyle());
    SetOnGetPreviewStyle(styles->GetOnGetPreviewStyle());
  }
}

// Makes one setter per view style handler. The change is announced through the view, if there is
// one.
#define ORV_VIEW_STYLES_EVENT(Type, Name)                                   \
  void TcxGridTableViewStyles::SetOn##Name(const Type& value) {             \
    if (FOn##Name == value) return;                                         \
    FOn##Name = value;                                                      \
    if (TcxCustomGridView* view = inherited::GetGridView()) view->Changed(vcProperty); \
  }
ORV_VIEW_STYLES_EVENT(TcxGridGetCellStyleEvent, GetFooterStyle)
ORV_VIEW_STYLES_EVENT(TcxGridGetFooterStyleExEvent, GetFooterStyleEx)
ORV_VIEW_STYLES_EVENT(TcxGridGetFooterSummaryStyleEvent, GetFooterSummaryStyle)
ORV_VIEW_STYLES_EVENT(TcxGridGetGroupStyleEvent, GetGroupStyle)
ORV_VIEW_STYLES_EVENT(TcxGridGetGroupSummaryStyleEvent, GetGroupSummaryStyle)
ORV_VIEW_STYLES_EVENT(TcxGridGetHeaderStyleEvent, GetHeaderStyle)
ORV_VIEW_STYLES_EVENT(TcxGridGetCellStyleEvent, GetPreviewStyle)
#undef ORV_VIEW_STYLES_EVENT

void TcxGridTableViewStyles::GetFooterParams(TcxCustomGridRow* row, TcxGridColumn* column, Integer footerGroupLevel,
                                             TcxDataSummaryItem* summaryItem, TcxViewParams& params) {
  // The last handlers asked for a footer: a column's lookup arrives here from its default step,
  // after its own handlers and style. As there, the handlers go from general to specific and the
  // last one to set a style wins.
  TcxStyle* style = nullptr;
  TcxGridTableView* view = GetGridTableView();
  if (FOnGetFooterStyle) FOnGetFooterStyle(view, row, column, style);
  if (FOnGetFooterStyleEx) FOnGetFooterStyleEx(view, row, column, footerGroupLevel, style);
  if (summaryItem && FOnGetFooterSummaryStyle)
    FOnGetFooterSummaryStyle(view, row, column, footerGroupLevel, summaryItem, style);
  ResolveStyleParams(vsFooter, nullptr, style, params);
  // Set after the lookup, so the view's footer bitmap replaces whatever the styles gave.
  if (view) params.Bitmap = view->GetBackgroundBitmaps()->GetBitmap(bbFooter);
}

void TcxGridTableViewStyles::GetFooterCellParams(TcxCustomGridRow* row, TcxGridColumn* column,
                                                 Integer footerGroupLevel, TcxDataSummaryItem* summaryItem,
                                                 TcxViewParams& params) {
  // A sorted summary in a group footer has a style of its own. Level -1 is the view's footer,
  // where groups are not sorted, so its cells take the ordinary way through the column or, without
  // one, the view.
  if (footerGroupLevel != -1 && summaryItem && summaryItem->GetSorted()) {
    TcxGridRowFooterCellPos pos(row, column, footerGroupLevel, summaryItem);
    ResolveStyleParams(vsGroupFooterSortedSummary, &pos, nullptr, params);
  } else if (column) {
    column->GetStyles()->GetFooterParams(row, footerGroupLevel, summaryItem, params);
  } else {
    GetFooterParams(row, nullptr, footerGroupLevel, summaryItem, params);
  }
}

void TcxGridTableViewStyles::GetGroupParams(TcxCustomGridRecord* record, Integer level, TcxViewParams& params) {
  TcxStyle* style = nullptr;
  // The handler is asked only with a record. Lookups without one go straight to the style and the
  // defaults.
  if (record && FOnGetGroupStyle) FOnGetGroupStyle(GetGridTableView(), record, level, style);
  ResolveStyleParams(vsGroup, record, style, params);
}

void TcxGridTableViewStyles::GetGroupSummaryCellContentParams(TcxGridGroupRow* row, TcxDataSummaryItem* summaryItem,
                                                              TcxViewParams& params) {
  // Finds the summary item that the groups of this row's level are sorted by. Without a row or an
  // item nothing counts as sorted.
  TcxDataSummaryItem* sorted = nullptr;
  if (row && summaryItem)
    if (TcxDataGroupSummaryItems* items = row->GetDataController()->GetSummary()->GetGroupSummaryItems(row->GetLevel()))
      sorted = items->GetSortedItem();
  // The default for the sorted style is the ordinary style of the same cell, and
  // GetDefaultStyleParams gets it by calling this method again. The flag marks that second call
  // and sends it to the ordinary branch; without it the two methods would call each other without
  // end.
  if (summaryItem && summaryItem == sorted && !FInSortedGroupSummaryLookup) {
    FInSortedGroupSummaryLookup = true;
    try {
      TcxGridGroupSummaryInfo info(row, summaryItem);
      ResolveStyleParams(vsGroupSortedSummary, &info, nullptr, params);
    } catch (...) {
      // The flag must be cleared on an exception too, or later sorted summaries would be drawn as
      // ordinary ones.
      FInSortedGroupSummaryLookup = false;
      throw;
    }
    FInSortedGroupSummaryLookup = false;
    return;
  }
  auto* column = summaryItem ? dynamic_cast<TcxGridColumn*>(summaryItem->GetItemLink()) : nullptr;
  if (column)
    column->GetStyles()->GetGroupSummaryParams(row, summaryItem, params);
  else
    GetGroupSummaryParams(row, summaryItem, params);
}

void TcxGridTableViewStyles::GetGroupRowSummaryParams(TcxGridGroupRow* row, TcxDataSummaryItem* summaryItem,
                                                      TcxViewParams& params) {
  // In a selected group row the selection's colours go before any summary style.
  TcxGridTableView* view = GetGridTableView();
  if (row && view && view->IsRecordDrawnSelected(row))
    GetSelectionParams(row, nullptr, params);
  else
    GetGroupSummaryCellContentParams(row, summaryItem, params);
}

void TcxGridTableViewStyles::GetGroupSummaryParams(TcxCustomGridRecord* record, TcxDataSummaryItem* summaryItem,
                                                   TcxViewParams& params) {
  TcxStyle* style = nullptr;
  if (record && FOnGetGroupSummaryStyle) {
    // The column is taken from the summary item's link and may be null in the handler, as may the
    // row if the record is not a group row.
    auto* column = summaryItem ? dynamic_cast<TcxGridColumn*>(summaryItem->GetItemLink()) : nullptr;
    FOnGetGroupSummaryStyle(GetGridTableView(), dynamic_cast<TcxGridGroupRow*>(record), column, summaryItem, style);
  }
  ResolveStyleParams(vsGroupSummary, record, style, params);
}

void TcxGridTableViewStyles::GetHeaderParams(TcxGridColumn* column, TcxViewParams& params) {
  TcxStyle* style = nullptr;
  if (FOnGetHeaderStyle) FOnGetHeaderStyle(GetGridTableView(), column, style);
  ResolveStyleParams(vsHeader, nullptr, style, params);
}

void TcxGridTableViewStyles::GetPreviewParams(TcxCustomGridRecord* record, TcxCustomGridTableItem* item,
                                              TcxViewParams& params) {
  TcxStyle* style = nullptr;
  if (record && FOnGetPreviewStyle) FOnGetPreviewStyle(GetGridTableView(), record, item, style);
  ResolveStyleParams(vsPreview, record, style, params);
}

// The preview's column takes the preview style wherever its content is drawn; the other columns
// keep the base's way.
void TcxGridTableViewStyles::GetContentParams(TcxCustomGridRecord* record, TcxCustomGridTableItem* item,
                                              TcxViewParams& params) {
  auto* column = orv::GridObjectAs<TcxGridColumn>(item);
  if (column && column->IsPreview())
    GetPreviewParams(record, item, params);
  else
    inherited::GetContentParams(record, item, params);
}

// The item pointer can be one of three things: one summary, a whole collection of summaries, which
// has no single item to ask about, or a cell's item, which the base handles.
void TcxGridTableViewStyles::GetCellContentParams(TcxCustomGridRecord* record, TObject* item, TcxViewParams& params) {
  if (auto* summaryItem = dynamic_cast<TcxDataSummaryItem*>(item)) {
    GetGroupSummaryCellContentParams(dynamic_cast<TcxGridGroupRow*>(record), summaryItem, params);
  } else if (dynamic_cast<TcxDataSummaryItems*>(item)) {
    GetGroupSummaryCellContentParams(dynamic_cast<TcxGridGroupRow*>(record), nullptr, params);
  } else {
    inherited::GetCellContentParams(record, item, params);
  }
}

// The preview handler counts as a content handler, since GetContentParams can lead to it.
Boolean TcxGridTableViewStyles::AsksContentStyleEvents(TcxCustomGridTableItem* item) {
  return inherited::AsksContentStyleEvents(item) || bool(FOnGetPreviewStyle);
}

// The base fills the parameters first and each case then overrides part of them. Several cases
// build on another style's result, so a change to one style can show in others.
void TcxGridTableViewStyles::GetDefaultStyleParams(Integer index, TObject* data, TcxViewParams& params) {
  inherited::GetDefaultStyleParams(index, data, params);
  TcxCustomLookAndFeelPainterClass painter = LookAndFeelPainter();
  TcxGridTableView* view = GetGridTableView();
  switch (index) {
    case vsFilterRowInfoText:
    case vsNewItemRowInfoText:
      // Starts from the record's own content style and only turns the text grey, so the background
      // matches the row.
      GetRecordContentParams(dynamic_cast<TcxCustomGridRecord*>(data), nullptr, params);
      params.TextColor = clGrayText;
      break;
    case vsFooter:
      params.Color = painter->DefaultFooterColor();
      params.TextColor = painter->DefaultFooterTextColor();
      break;
    case vsGroup: {
      auto* record = dynamic_cast<TcxCustomGridRecord*>(data);
      GetRecordContentParams(record, nullptr, params);
      // The standard style uses the painter's colours. In the Office 11 style a group row gets a
      // window background with its own text colour, and a lookup without a record gets the other
      // Office 11 colour as its background.
      if (!view || view->GetOptionsView()->GetGroupRowStyle() == grsStandard) {
        params.Color = painter->DefaultGroupColor();
        params.TextColor = painter->DefaultGroupTextColor();
      } else if (record) {
        params.Color = clWindow;
        params.TextColor = Office11Color54;
      } else {
        params.Color = Office11Color48;
      }
      break;
    }
    case vsGroupByBox:
      params.Color = painter->DefaultGroupByBoxColor();
      params.TextColor = painter->DefaultGroupByBoxTextColor();
      break;
    case vsGroupFooterSortedSummary:
      // Uses the position packed by GetFooterCellParams to get the footer style that the cell
      // would have unsorted, through the column if it has one.
      if (auto* pos = dynamic_cast<TcxGridRowFooterCellPos*>(data)) {
        if (pos->Column)
          pos->Column->GetStyles()->GetFooterParams(pos->Row, pos->FooterGroupLevel, pos->SummaryItem, params);
        else
          GetFooterParams(pos->Row, nullptr, pos->FooterGroupLevel, pos->SummaryItem, params);
      } else {
        GetFooterParams(nullptr, nullptr, -1, nullptr, params);
      }
      break;
    case vsGroupSortedSummary:
      // Leads back into GetGroupSummaryCellContentParams, whose flag is set by now, so this gives
      // the ordinary style.
      if (auto* info = dynamic_cast<TcxGridGroupSummaryInfo*>(data))
        GetGroupSummaryCellContentParams(info->Row, info->SummaryItem, params);
      else
        GetGroupSummaryCellContentParams(nullptr, nullptr, params);
      break;
    case vsGroupSummary:
      // Group summaries look like the group row they stand in unless a style says otherwise. The
      // level is passed to the group handler as -1.
      GetGroupParams(dynamic_cast<TcxCustomGridRecord*>(data), -1, params);
      break;
    case vsHeader:
    case vsIndicator:
      params.Color = painter->DefaultHeaderColor();
      params.TextColor = painter->DefaultHeaderTextColor();
      break;
    case vsPreview:
      // Calls the base's method on purpose: this class's GetContentParams would see the preview
      // column and come back here.
      inherited::GetContentParams(dynamic_cast<TcxCustomGridRecord*>(data),
                                  view && view->GetPreview() ? view->GetPreview()->GetColumn() : nullptr, params);
      params.TextColor = painter->DefaultPreviewTextColor();
      break;
    default:
      break;
  }
}

// ==== Style sheet ===============================================================================

TcxGridTableViewStyleSheet::TcxGridTableViewStyleSheet(TComponent* owner) : TcxCustomStyleSheet(owner) {}

TcxGridTableViewStyles* TcxGridTableViewStyleSheet::GetStylesValue() const {
  return static_cast<TcxGridTableViewStyles*>(inherited::GetStylesValue());
}

void TcxGridTableViewStyleSheet::SetStylesValue(TcxGridTableViewStyles* value) { inherited::SetStylesValue(value); }

// ==== The view ==================================================================================

TcxGridTableView::TcxGridTableView(TComponent* owner) : TcxCustomGridTableView(owner) {}

// The unchecked cast holds because GetDataControllerClass below names this class.
TcxGridDataController* TcxGridTableView::GetDataController() const {
  return static_cast<TcxGridDataController*>(inherited::GetDataController());
}

// Copies the settings into the view's own controller and does not take over the object passed.
void TcxGridTableView::SetDataController(TcxGridDataController* value) { inherited::GetDataController()->Assign(value); }

TcxGridViewData* TcxGridTableView::GetViewData() const { return static_cast<TcxGridViewData*>(inherited::GetViewData()); }

// Makes a typed getter and a copying setter for each option object. The casts are unchecked and
// rely on the class getters further down; the setters assign the contents and leave the view's
// object in place.
#define ORV_VIEW_OPTIONS(Type, Name, BaseGetter)                                               \
  Type* TcxGridTableView::Get##Name() const { return static_cast<Type*>(inherited::BaseGetter()); } \
  void TcxGridTableView::Set##Name(Type* value) { inherited::BaseGetter()->Assign(value); }
ORV_VIEW_OPTIONS(TcxGridTableOptionsBehavior, OptionsBehavior, GetOptionsBehavior)
ORV_VIEW_OPTIONS(TcxGridTableOptionsCustomize, OptionsCustomize, GetOptionsCustomize)
ORV_VIEW_OPTIONS(TcxGridTableOptionsData, OptionsData, GetOptionsData)
ORV_VIEW_OPTIONS(TcxGridTableOptionsSelection, OptionsSelection, GetOptionsSelection)
ORV_VIEW_OPTIONS(TcxGridTableOptionsView, OptionsView, GetOptionsView)
ORV_VIEW_OPTIONS(TcxGridTableViewStyles, Styles, GetStyles)
ORV_VIEW_OPTIONS(TcxGridTableBackgroundBitmaps, BackgroundBitmaps, GetBackgroundBitmaps)
ORV_VIEW_OPTIONS(TcxGridTableDateTimeHandling, DateTimeHandling, GetDateTimeHandling)
ORV_VIEW_OPTIONS(TcxGridTableFiltering, Filtering, GetFiltering)
#undef ORV_VIEW_OPTIONS

TcxGridColumn* TcxGridTableView::GetColumn(Integer index) const { return static_cast<TcxGridColumn*>(GetItem(index)); }

TcxGridColumn* TcxGridTableView::GetVisibleColumn(Integer index) const {
  return static_cast<TcxGridColumn*>(GetVisibleItem(index));
}

TcxGridColumn* TcxGridTableView::GetGroupedColumn(Integer index) {
  return static_cast<TcxGridColumn*>(GetGroupedItem(index));
}

TcxGridColumn* TcxGridTableView::CreateColumn() { return static_cast<TcxGridColumn*>(CreateItem()); }

// A matter of structure, not of data: the view is a master as soon as its level has child levels,
// even if no record has details.
Boolean TcxGridTableView::IsMaster() {
  TcxGridLevel* level = LevelOf(this);
  return level && level->GetCount() > 0;
}

// Only visible columns are asked, as hidden ones have no cells to merge.
Boolean TcxGridTableView::IsCellMergingActive() {
  for (Integer i = 0; i < GetVisibleColumnCount(); ++i)
    if (GetVisibleColumn(i)->CanCellMerging()) return true;
  return false;
}

// A merged cell must run through adjoining rows without a break, so an active preview or a row
// separator rules merging out. The flag lets a view switch it off as a whole, as PrepareLayoutView
// does.
Boolean TcxGridTableView::CanCellMerging() {
  return FAllowCellMerging && !(FPreview && FPreview->GetActive()) && GetOptionsView()->GetRowSeparatorWidth() == 0;
}

// Refused while the grid is locked for an update, and for a master view that has grouped columns.
Boolean TcxGridTableView::CanOffsetHorz() {
  auto* grid = dynamic_cast<TcxCustomGrid*>(GetControl());
  if (grid && grid->IsUpdateLocked()) return false;
  return !(IsMaster() && GetGroupedColumnCount() > 0);
}

Boolean TcxGridTableView::ExpandButtonsDependOnDetailData() {
  return !GetOptionsView()->GetExpandButtonsForEmptyDetails();
}

void TcxGridTableView::DoColumnHeaderClick(TcxGridColumn* column) {
  if (FOnColumnHeaderClick) FOnColumnHeaderClick(this, column);
}

void TcxGridTableView::DoColumnPosChanged(TcxGridColumn* column) {
  if (FOnColumnPosChanged) FOnColumnPosChanged(this, column);
}

void TcxGridTableView::DoColumnSizeChanged(TcxGridColumn* column) {
  if (FOnColumnSizeChanged) FOnColumnSizeChanged(this, column);
}

void TcxGridTableView::DoCustomDrawColumnHeader(TcxCanvas* canvas, TcxGridColumnHeaderViewInfo* viewInfo,
                                                Boolean& done) {
  if (FOnCustomDrawColumnHeader) FOnCustomDrawColumnHeader(this, canvas, viewInfo, done);
}

void TcxGridTableView::DoCustomDrawFooterCell(TcxCanvas* canvas, TcxGridColumnHeaderViewInfo* viewInfo,
                                              Boolean& done) {
  if (FOnCustomDrawFooterCell) FOnCustomDrawFooterCell(this, canvas, viewInfo, done);
}

void TcxGridTableView::DoCustomDrawGroupCell(TcxCanvas* canvas, TcxGridTableCellViewInfo* viewInfo, Boolean& done) {
  if (FOnCustomDrawGroupCell) FOnCustomDrawGroupCell(this, canvas, viewInfo, done);
}

void TcxGridTableView::DoCustomDrawGroupSummaryCell(TcxCanvas* canvas, TcxCustomGridViewCellViewInfo* viewInfo,
                                                    Boolean& done) {
  // The handler gets the row, column and summary item only for a real group summary cell; for
  // another cell all three are null.
  if (!FOnCustomDrawGroupSummaryCell) return;
  auto* cell = dynamic_cast<TcxGridGroupSummaryCellViewInfo*>(viewInfo);
  FOnCustomDrawGroupSummaryCell(this, canvas, cell ? cell->RowViewInfo()->GroupRow() : nullptr,
                                cell ? cell->Column() : nullptr, cell ? cell->SummaryItem() : nullptr, viewInfo, done);
}

void TcxGridTableView::DoCustomDrawIndicatorCell(TcxCanvas* canvas, TcxCustomGridIndicatorItemViewInfo* viewInfo,
                                                 Boolean& done) {
  if (FOnCustomDrawIndicatorCell) FOnCustomDrawIndicatorCell(this, canvas, viewInfo, done);
}

void TcxGridTableView::DoLeftPosChanged() { FireNotifyEvent(this, FOnLeftPosChanged); }

// Created after the base's options. DestroyOptions frees the three in reverse order before the
// base's, and sets them to null, which is why several methods test for null.
void TcxGridTableView::CreateOptions() {
  inherited::CreateOptions();
  FFilterRow = GetFilterRowOptionsClass().Create(this);
  FNewItemRow = GetNewItemRowOptionsClass().Create(this);
  FPreview = GetPreviewClass().Create(this);
}

void TcxGridTableView::DestroyOptions() {
  FreeAndNil(FPreview);
  FreeAndNil(FNewItemRow);
  FreeAndNil(FFilterRow);
  inherited::DestroyOptions();
}

// The handlers are copied before the base's assignment and the special rows and the preview after
// it. The preview finds its column by ID among this view's items, so it has to wait until the base
// is done with them.
void TcxGridTableView::DoAssign(TcxCustomGridView* source) {
  auto* view = dynamic_cast<TcxGridTableView*>(source);
  if (view) {
    SetOnColumnHeaderClick(view->GetOnColumnHeaderClick());
    SetOnColumnPosChanged(view->GetOnColumnPosChanged());
    SetOnColumnSizeChanged(view->GetOnColumnSizeChanged());
    SetOnCustomDrawColumnHeader(view->GetOnCustomDrawColumnHeader());
    SetOnCustomDrawFooterCell(view->GetOnCustomDrawFooterCell());
    SetOnCustomDrawGroupCell(view->GetOnCustomDrawGroupCell());
    SetOnCustomDrawGroupSummaryCell(view->GetOnCustomDrawGroupSummaryCell());
    SetOnCustomDrawIndicatorCell(view->GetOnCustomDrawIndicatorCell());
    SetOnLeftPosChanged(view->GetOnLeftPosChanged());
  }
  inherited::DoAssign(source);
  if (view) {
    FFilterRow->Assign(view->GetFilterRow());
    FNewItemRow->Assign(view->GetNewItemRow());
    FPreview->Assign(view->GetPreview());
  }
}

// The stored names must match those in the two methods below. A name missing there would go to the
// base.
Boolean TcxGridTableView::GetStoredProperties(TStrings* properties) {
  properties->Add("Footer");
  properties->Add("GroupByBox");
  properties->Add("GroupFooters");
  properties->Add("NewItemRow");
  return inherited::GetStoredProperties(properties);
}

void TcxGridTableView::GetStoredPropertyValue(const AnsiString& name, Variant& value) {
  if (name == "Footer")
    value = bool(GetOptionsView()->GetFooter());
  else if (name == "GroupByBox")
    value = bool(GetOptionsView()->GetGroupByBox());
  else if (name == "GroupFooters")
    value = Integer(GetOptionsView()->GetGroupFooters());
  else if (name == "NewItemRow")
    value = bool(GetNewItemRow()->GetVisible());
  else
    inherited::GetStoredPropertyValue(name, value);
}

// Restores through the ordinary setters, so showing the new item row also creates its record.
void TcxGridTableView::SetStoredPropertyValue(const AnsiString& name, const Variant& value) {
  if (name == "Footer") {
    GetOptionsView()->SetFooter(value.AsBoolean());
  } else if (name == "GroupByBox") {
    GetOptionsView()->SetGroupByBox(value.AsBoolean());
  } else if (name == "GroupFooters") {
    // Older layouts stored a Boolean as text.
    if (VarIsStr(value))
      GetOptionsView()->SetGroupFooters(value.AsBoolean() ? gfVisibleWhenExpanded : gfInvisible);
    else
      GetOptionsView()->SetGroupFooters(TcxGridGroupFootersMode(std::clamp<Integer>(value.AsInteger(), 0, 2)));
  } else if (name == "NewItemRow") {
    GetNewItemRow()->SetVisible(value.AsBoolean());
  } else {
    inherited::SetStoredPropertyValue(name, value);
  }
}

// Takes over from the layout view only the five settings named here; the others stay as they are.
void TcxGridTableView::AssignLayout(TcxCustomGridView* layoutView) {
  inherited::AssignLayout(layoutView);
  auto* view = dynamic_cast<TcxGridTableView*>(layoutView);
  if (!view) return;
  TcxGridTableOptionsView* options = GetOptionsView();
  TcxGridTableOptionsView* pattern = view->GetOptionsView();
  options->SetDataRowHeight(pattern->GetDataRowHeight());
  options->SetFooter(pattern->GetFooter());
  options->SetGroupByBox(pattern->GetGroupByBox());
  options->SetGroupFooters(pattern->GetGroupFooters());
  options->SetGroupRowHeight(pattern->GetGroupRowHeight());
}

// The layout view shows its cells unmerged whatever its columns' options say.
void TcxGridTableView::PrepareLayoutView(TcxCustomGridView* layoutView) {
  inherited::PrepareLayoutView(layoutView);
  if (auto* view = dynamic_cast<TcxGridTableView*>(layoutView)) view->SetAllowCellMerging(false);
}

AnsiString TcxGridTableView::GetLayoutCustomizationCaption() { return "Columns customization"; }

// In these cases a change of width can change more than the visible part: shared column widths,
// wrapped preview text or the details inside the rows.
Boolean TcxGridTableView::SizeDependsOnWidth() {
  return GetOptionsView()->GetColumnAutoWidth() || (FPreview && FPreview->GetActive()) || IsMaster();
}

// New detail data can make a row's expand button appear or vanish, but only if buttons are
// withheld from empty details. Otherwise no new size is needed.
void TcxGridTableView::DetailDataChanged(TcxCustomGridView* detail) {
  inherited::DetailDataChanged(detail);
  if (ExpandButtonsDependOnDetailData()) SizeChanged();
}

// Collects the columns to copy in visible order. With cell multi-selection only the selected ones
// are taken, unless all are asked for.
void TcxGridTableView::GetItemsForCopy(std::vector<TcxCustomGridTableItem*>& list, Boolean copyAll) {
  list.clear();
  const Boolean allColumns = copyAll || !GetOptionsSelection()->GetCellMultiSelect();
  for (Integer i = 0; i < GetVisibleColumnCount(); ++i) {
    TcxGridColumn* column = GetVisibleColumn(i);
    if (allColumns || column->GetSelected()) list.push_back(column);
  }
  // The preview's column reads as hidden and so is not among the visible ones. It is added at the
  // end, if the preview is active.
  if (GetOptionsBehavior()->GetCopyPreviewToClipboard() && FPreview->GetActive()) list.push_back(FPreview->GetColumn());
}

Boolean TcxGridTableView::IsRecordCellDrawnSelected(TcxCustomGridRecord* record, TcxCustomGridTableItem* item) {
  if (!GetOptionsSelection()->GetCellMultiSelect()) return inherited::IsRecordCellDrawnSelected(record, item);
  auto* row = orv::GridObjectAs<TcxCustomGridRow>(record);
  // Rows that take no part in cell selection are drawn as the base decides, as is the whole view
  // without cell multi-selection.
  if (!row || !row->TakesPartInCellSelection()) return inherited::IsRecordCellDrawnSelected(record, item);
  // The selected cells are those of the selected rows in the selected columns.
  if (!IsRecordDrawnSelected(record) || !IsSelectionVisible()) return false;
  auto* column = orv::GridObjectAs<TcxGridColumn>(item);
  if (!column || !column->GetSelected()) return false;
  // The focused cell is drawn as focused, not as selected.
  return !(record->GetFocused() && column->GetFocused());
}

// A master's rows carry their expanded details, whose windows sit where the last layout put
// them: moving the painted rows would leave them behind, so a master is laid out again.
Boolean TcxGridTableView::CanOffset(Integer recordCountDelta, Integer dx, Integer dy) {
  return inherited::CanOffset(recordCountDelta, dx, dy) && !IsMaster();
}

// True only if nothing makes one row differ in height from another. Previews, groups and details
// do so, and a view with only vertical lines and no separators is excluded too.
Boolean TcxGridTableView::RecordHeightsFixed() {
  TcxGridTableOptionsView* options = GetOptionsView();
  const Boolean verticalLinesOnly = options->GetGridLines() == glVertical && options->GetRowSeparatorWidth() == 0;
  return inherited::RecordHeightsFixed() && !verticalLinesOnly && !FPreview->GetActive() &&
         GetGroupedColumnCount() == 0 && !IsMaster();
}

// A preview that fits its text gives each row a height that depends on its data.
Boolean TcxGridTableView::RecordHeightsVary() {
  return inherited::RecordHeightsVary() || (FPreview->GetActive() && FPreview->GetAutoHeight());
}

// A new value in a cell normally leaves the layout alone. With merging it can join or split cells,
// and the indicator and preview style handlers may answer differently for the new value, so in
// these cases the view is laid out again.
Boolean TcxGridTableView::ValueChangesKeepLayout() {
  return inherited::ValueChangesKeepLayout() && !IsCellMergingActive() && !HasCustomDrawIndicatorCell() &&
         !GetStyles()->GetOnGetPreviewStyle();
}

void TcxGridTableView::ItemVisibilityChanged(TcxCustomGridTableItem* item, Boolean value) {
  // A range of selected columns cannot start at a hidden column: it starts at the focused one.
  if (!value)
    if (auto* controller = dynamic_cast<TcxGridTableController*>(GetController()))
      if (item && controller->GetCellSelectionAnchor() == item)
        controller->SetCellSelectionAnchor(controller->GetFocusedColumn());
  inherited::ItemVisibilityChanged(item, value);
}

void TcxGridTableView::RemoveItem(TcxCustomGridTableItem* item) {
  // The preview may already be freed when items are removed during destruction, hence the test.
  if (FPreview) FPreview->ColumnRemoved(dynamic_cast<TcxGridColumn*>(item));
  // The pinned filter and new-item rows have cells of the item too; they go with the other rows.
  TcxGridRowsViewInfo::ClearSpecialRowsOf(this);
  inherited::RemoveItem(item);
}

// This and the following getters tell the base which classes to create. The typed getters above
// cast to these classes without a check, so an override in a derived view must return a descendant
// of the class named here.
TcxCustomGridControllerClass TcxGridTableView::GetControllerClass() { return TcxGridTableController::StaticClass(); }

TcxCustomDataControllerClass TcxGridTableView::GetDataControllerClass() {
  return TcxGridDataController::StaticClass();
}

TcxCustomGridBackgroundBitmapsClass TcxGridTableView::GetBackgroundBitmapsClass() {
  return TcxGridTableBackgroundBitmaps::StaticClass();
}

TcxCustomGridTableDateTimeHandlingClass TcxGridTableView::GetDateTimeHandlingClass() {
  return TcxGridTableDateTimeHandling::StaticClass();
}

TcxCustomGridTableFilteringClass TcxGridTableView::GetFilteringClass() { return TcxGridTableFiltering::StaticClass(); }

TcxCustomGridOptionsBehaviorClass TcxGridTableView::GetOptionsBehaviorClass() {
  return TcxGridTableOptionsBehavior::StaticClass();
}

TcxCustomGridTableOptionsCustomizeClass TcxGridTableView::GetOptionsCustomizeClass() {
  return TcxGridTableOptionsCustomize::StaticClass();
}

TcxCustomGridOptionsDataClass TcxGridTableView::GetOptionsDataClass() { return TcxGridTableOptionsData::StaticClass(); }

TcxCustomGridOptionsSelectionClass TcxGridTableView::GetOptionsSelectionClass() {
  return TcxGridTableOptionsSelection::StaticClass();
}

TcxCustomGridOptionsViewClass TcxGridTableView::GetOptionsViewClass() { return TcxGridTableOptionsView::StaticClass(); }

TcxCustomGridViewStylesClass TcxGridTableView::GetStylesClass() { return TcxGridTableViewStyles::StaticClass(); }

// ---- Layout classes ----
//
// The table view's layout: its view info and painter, and the data rows'
// view info and cache item.

TcxCustomGridPainterClass TcxGridTableView::GetPainterClass() { return TcxGridTablePainter::StaticClass(); }

TcxCustomGridViewInfoClass TcxGridTableView::GetViewInfoClass() { return TcxGridTableViewInfo::StaticClass(); }

// Supplies the minimum for CheckRowHeight. While there is no view info for the rows the answer is
// 0, and a height set then is not raised.
Integer TcxGridTableView::GetMinRowHeight(Boolean group) {
  auto* viewInfo = dynamic_cast<TcxGridTableViewInfo*>(GetViewInfo());
  TcxGridRowsViewInfo* rows = viewInfo ? viewInfo->RowsViewInfo() : nullptr;
  if (!rows) return 0;
  return group ? rows->CalculateGroupRowHeight(true) : rows->CalculateDataRowHeight();
}

// Read through the InEffect getter of the options; a view without table view info supports no
// multiple summaries.
Boolean TcxGridTableView::CanShowMultiSummaries(Boolean groupFooter) {
  auto* viewInfo = dynamic_cast<TcxGridTableViewInfo*>(GetViewInfo());
  return viewInfo && viewInfo->SupportsMultiSummaries();
}

Boolean TcxGridTableView::CanAlignGroupSummariesWithColumns() {
  auto* viewInfo = dynamic_cast<TcxGridTableViewInfo*>(GetViewInfo());
  return viewInfo && viewInfo->SupportsGroupSummaryLayout();
}

orv::ClassOf<TcxCustomGridRecordViewInfo> TcxGridDataRow::GetViewInfoClass() {
  return TcxGridDataRowViewInfo::StaticClass();
}

TcxCustomGridViewInfoCacheItemClass TcxGridDataRow::GetViewInfoCacheItemClass() {
  return TcxGridTableViewInfoCacheItem::StaticClass();
}

// TcxGridMasterDataRow's and TcxGridGroupRow's view info classes live with their view infos.

TcxCustomGridViewInfoCacheItemClass TcxGridGroupRow::GetViewInfoCacheItemClass() {
  return inherited::GetViewInfoCacheItemClass();
}

// ==== Registration and published properties =====================================================

namespace {

// The texts follow the order of the enumeration's values. If a value is added or moved in the
// declaration, the list must change with it.
const orv::EnumNames<TcxGridLines> kGridLinesNames("TcxGridLines", {"glBoth", "glNone", "glVertical", "glHorizontal"});
const orv::EnumNames<TcxGridGroupFootersMode> kGroupFootersModeNames(
    "TcxGridGroupFootersMode", {"gfInvisible", "gfVisibleWhenExpanded", "gfAlwaysVisible"});
const orv::EnumNames<TcxGridGroupRowStyle> kGroupRowStyleNames("TcxGridGroupRowStyle", {"grsStandard", "grsOffice11"});
const orv::EnumNames<TcxGridGroupSummaryLayout> kGroupSummaryLayoutNames(
    "TcxGridGroupSummaryLayout", {"gslStandard", "gslAlignWithColumns", "gslAlignWithColumnsAndDistribute"});
const orv::EnumNames<TcxGridPreviewPlace> kPreviewPlaceNames("TcxGridPreviewPlace", {"ppBottom", "ppTop"});
const orv::EnumNames<TcxGridFilterRowApplyChangesMode> kFilterRowApplyChangesNames(
    "TcxGridFilterRowApplyChangesMode", {"fracOnCellExit", "fracImmediately"});
const orv::EnumNames<TcxAlignmentVert> kAlignmentVertNames("TcxAlignmentVert", {"vaTop", "vaBottom", "vaCenter"});

// The view kind joins the grid's registry once, for as long as the program runs.
struct TTableViewRegistration {
  TTableViewRegistration() { cxGridRegisteredViews()->AddClass(TcxGridTableView::StaticClass(), "Table"); }
};
const TTableViewRegistration kTableViewRegistration;

}  // namespace

// The published properties, by the names used in streamed forms. As usual in VCL streaming, a
// default only says which value is left out when writing and does not set the field, so it must
// match the value a new object starts with. Otherwise a setting can get lost between saving and
// loading.
ORV_PUBLISH(TcxGridColumnOptions) {
  using T = TcxGridColumnOptions;
  p.Property("CellMerging", &T::GetCellMerging, &T::SetCellMerging).Default(false);
  p.Property("GroupFooters", &T::GetGroupFooters, &T::SetGroupFooters).Default(true);
  p.Property("Grouping", &T::GetGrouping, &T::SetGrouping).Default(true);
  p.Property("HorzSizing", &T::GetHorzSizing, &T::SetHorzSizing).Default(true);
  p.Property("Moving", &T::GetMoving, &T::SetMoving).Default(true);
  p.Property("ShowCaption", &T::GetShowCaption, &T::SetShowCaption).Default(true);
  p.Property("SortByDisplayText", &T::GetSortByDisplayText, &T::SetSortByDisplayText).Default(isbtDefault);
  p.Property("Sorting", &T::GetSorting, &T::SetSorting).Default(true);
}

ORV_PUBLISH(TcxGridColumnStyles) {
  using T = TcxGridColumnStyles;
  p.Property("Footer", &T::GetFooter, &T::SetFooter);
  p.Property("GroupSummary", &T::GetGroupSummary, &T::SetGroupSummary);
  p.Property("Header", &T::GetHeader, &T::SetHeader);
  p.Property("OnGetFooterStyle", &T::GetOnGetFooterStyle, &T::SetOnGetFooterStyle);
  p.Property("OnGetFooterStyleEx", &T::GetOnGetFooterStyleEx, &T::SetOnGetFooterStyleEx);
  p.Property("OnGetFooterSummaryStyle", &T::GetOnGetFooterSummaryStyle, &T::SetOnGetFooterSummaryStyle);
  p.Property("OnGetGroupSummaryStyle", &T::GetOnGetGroupSummaryStyle, &T::SetOnGetGroupSummaryStyle);
  p.Property("OnGetHeaderStyle", &T::GetOnGetHeaderStyle, &T::SetOnGetHeaderStyle);
}

// The summary items themselves are stored with the data controller.
ORV_PUBLISH(TcxGridColumnSummary) {
  using T = TcxGridColumnSummary;
  // A stored test that is false at all times: the eight properties can be set and read, but are
  // left out when writing.
  auto never = [](T*) { return false; };
  p.Property("FooterKind", &T::GetFooterKind, &T::SetFooterKind).Stored(never);
  p.Property("FooterFormat", &T::GetFooterFormat, &T::SetFooterFormat).Stored(never);
  p.Property("GroupFooterKind", &T::GetGroupFooterKind, &T::SetGroupFooterKind).Stored(never);
  p.Property("GroupFooterFormat", &T::GetGroupFooterFormat, &T::SetGroupFooterFormat).Stored(never);
  p.Property("GroupKind", &T::GetGroupKind, &T::SetGroupKind).Stored(never);
  p.Property("GroupFormat", &T::GetGroupFormat, &T::SetGroupFormat).Stored(never);
  p.Property("SortByGroupFooterSummary", &T::GetSortByGroupFooterSummary, &T::SetSortByGroupFooterSummary).Stored(never);
  p.Property("SortByGroupSummary", &T::GetSortByGroupSummary, &T::SetSortByGroupSummary).Stored(never);
}

ORV_PUBLISH(TcxGridColumn) {
  using T = TcxGridColumn;
  p.Property("BestFitMaxWidth", &T::GetBestFitMaxWidth, &T::SetBestFitMaxWidth).Default(0);
  p.Property("DateTimeGrouping", &T::GetDateTimeGrouping, &T::SetDateTimeGrouping).Default(dtgDefault);
  // Written only if it was assigned and differs from the editor's alignment, since no fixed
  // default could express that. The group summary alignment below works the same way.
  p.Property("FooterAlignmentHorz", &T::GetFooterAlignmentHorz, &T::SetFooterAlignmentHorz)
      .Stored([](T* c) { return c->IsFooterAlignmentHorzStored(); });
  // -1 stands for a column that is not grouped, the same value ChangeGroupIndex uses for
  // ungrouping.
  p.Property("GroupIndex", &T::GetGroupIndex, &T::SetGroupIndex).Default(-1);
  p.Property("GroupSummaryAlignment", &T::GetGroupSummaryAlignment, &T::SetGroupSummaryAlignment)
      .Stored([](T* c) { return c->IsGroupSummaryAlignmentStored(); });
  p.Property("HeaderAlignmentHorz", &T::GetHeaderAlignmentHorz, &T::SetHeaderAlignmentHorz)
      .Stored([](T* c) { return c->IsHeaderAlignmentHorzStored(); });
  p.Property("HeaderAlignmentVert", &T::GetHeaderAlignmentVert, &T::SetHeaderAlignmentVert)
      .Stored([](T* c) { return c->IsHeaderAlignmentVertStored(); });
  p.Property("HeaderGlyph", &T::GetHeaderGlyph, &T::SetHeaderGlyph);
  p.Property("HeaderGlyphAlignmentHorz", &T::GetHeaderGlyphAlignmentHorz, &T::SetHeaderGlyphAlignmentHorz)
      .Default(taLeftJustify);
  p.Property("HeaderGlyphAlignmentVert", &T::GetHeaderGlyphAlignmentVert, &T::SetHeaderGlyphAlignmentVert)
      .Default(vaCenter);
  p.Property("MinWidth", &T::GetMinWidth, &T::SetMinWidth).Default(20);
  p.Property("Options", &T::GetOptions, &T::SetOptions);
  p.Property("SortIndex", &T::GetSortIndex, &T::SetSortIndex).Default(-1);
  p.Property("SortOrder", &T::GetSortOrder, &T::SetSortOrder).Stored([](T* c) { return c->IsSortOrderStored(); });
  p.Property("Styles", &T::GetStyles, &T::SetStyles);
  p.Property("Summary", &T::GetSummary, &T::SetSummary);
  // Asks the column, because for the preview's column the value read is not the user's own
  // setting.
  p.Property("VisibleForCustomization", &T::GetVisibleForCustomization, &T::SetVisibleForCustomization)
      .Stored([](T* c) { return c->ShouldStoreVisibleForCustomization(); });
  p.Property("Width", &T::GetWidth, &T::SetWidth).Stored([](T* c) { return c->IsWidthStored(); });
  p.Property("OnCompareRowValuesForCellMerging", &T::GetOnCompareRowValuesForCellMerging,
             &T::SetOnCompareRowValuesForCellMerging);
  p.Property("OnCompareValuesForCellMerging", &T::GetOnCompareValuesForCellMerging,
             &T::SetOnCompareValuesForCellMerging);
  p.Property("OnCustomDrawFooterCell", &T::GetOnCustomDrawFooterCell, &T::SetOnCustomDrawFooterCell);
  p.Property("OnCustomDrawGroupSummaryCell", &T::GetOnCustomDrawGroupSummaryCell, &T::SetOnCustomDrawGroupSummaryCell);
  p.Property("OnCustomDrawHeader", &T::GetOnCustomDrawHeader, &T::SetOnCustomDrawHeader);
  p.Property("OnHeaderClick", &T::GetOnHeaderClick, &T::SetOnHeaderClick);
  p.Property("OnInitGroupingDateRanges", &T::GetOnInitGroupingDateRanges, &T::SetOnInitGroupingDateRanges);
}

ORV_PUBLISH(TcxGridTableSummaryItem) {
  using T = TcxGridTableSummaryItem;
  p.Property("Column", &T::GetColumn, &T::SetColumn);
  p.Property("DisplayText", &T::GetDisplayText, &T::SetDisplayText);
  p.Property("Sorted", &T::GetSorted, &T::SetSorted).Default(false);
  p.Property("VisibleForCustomization", &T::GetVisibleForCustomization, &T::SetVisibleForCustomization).Default(true);
}

ORV_PUBLISH(TcxGridTableSummaryGroupItemLink) {
  using T = TcxGridTableSummaryGroupItemLink;
  p.Property("Column", &T::GetColumn, &T::SetColumn);
}

ORV_PUBLISH(TcxGridTableOptionsBehavior) {
  using T = TcxGridTableOptionsBehavior;
  p.Property("BestFitMaxRecordCount", &T::GetBestFitMaxRecordCount, &T::SetBestFitMaxRecordCount).Default(0);
  p.Property("ColumnHeaderHints", &T::GetColumnHeaderHints, &T::SetColumnHeaderHints).Default(true);
  p.Property("CopyPreviewToClipboard", &T::GetCopyPreviewToClipboard, &T::SetCopyPreviewToClipboard).Default(true);
  p.Property("ExpandMasterRowOnDblClick", &T::GetExpandMasterRowOnDblClick, &T::SetExpandMasterRowOnDblClick)
      .Default(true);
  p.Property("FocusCellOnCycle", &T::GetFocusCellOnCycle, &T::SetFocusCellOnCycle).Default(false);
  p.Property("PullFocusing", &T::GetPullFocusing, &T::SetPullFocusing).Default(false);
}

ORV_PUBLISH(TcxGridTableFiltering) {
  using T = TcxGridTableFiltering;
  p.Property("ColumnFilteredItemsList", &T::GetColumnFilteredItemsList, &T::SetColumnFilteredItemsList).Default(false);
  p.Property("ColumnMRUItemsList", &T::GetColumnMRUItemsList, &T::SetColumnMRUItemsList).Default(true);
  p.Property("ColumnMRUItemsListCount", &T::GetColumnMRUItemsListCount, &T::SetColumnMRUItemsListCount).Default(5);
  // The popup's width and item count are not listed here; DefineProperties reads them under their
  // separate names.
  p.Property("ColumnPopup", &T::GetColumnPopup, &T::SetColumnPopup);
}

ORV_PUBLISH(TcxGridTableOptionsCustomize) {
  using T = TcxGridTableOptionsCustomize;
  p.Property("ColumnFiltering", &T::GetColumnFiltering, &T::SetColumnFiltering).Default(true);
  p.Property("ColumnGrouping", &T::GetColumnGrouping, &T::SetColumnGrouping).Default(true);
  p.Property("ColumnHiding", &T::GetColumnHiding, &T::SetColumnHiding).Default(false);
  p.Property("ColumnHidingOnGrouping", &T::GetColumnHidingOnGrouping, &T::SetColumnHidingOnGrouping).Default(true);
  p.Property("ColumnHorzSizing", &T::GetColumnHorzSizing, &T::SetColumnHorzSizing).Default(true);
  p.Property("ColumnMoving", &T::GetColumnMoving, &T::SetColumnMoving).Default(true);
  p.Property("ColumnSorting", &T::GetColumnSorting, &T::SetColumnSorting).Default(true);
  p.Property("ColumnsQuickCustomization", &T::GetColumnsQuickCustomization, &T::SetColumnsQuickCustomization)
      .Default(false);
  p.Property("ColumnsQuickCustomizationMaxDropDownCount", &T::GetColumnsQuickCustomizationMaxDropDownCount,
             &T::SetColumnsQuickCustomizationMaxDropDownCount)
      .Default(0);
  p.Property("ColumnsQuickCustomizationReordering", &T::GetColumnsQuickCustomizationReordering,
             &T::SetColumnsQuickCustomizationReordering)
      .Default(qcrDefault);
  p.Property("DataRowSizing", &T::GetDataRowSizing, &T::SetDataRowSizing).Default(false);
  p.Property("GroupBySorting", &T::GetGroupBySorting, &T::SetGroupBySorting).Default(false);
  p.Property("GroupRowSizing", &T::GetGroupRowSizing, &T::SetGroupRowSizing).Default(false);
}

// Adds no properties of its own; the block gives the class its place in the publishing.
ORV_PUBLISH(TcxGridTableOptionsData) {}

ORV_PUBLISH(TcxGridTableOptionsSelection) {
  using T = TcxGridTableOptionsSelection;
  p.Property("CellMultiSelect", &T::GetCellMultiSelect, &T::SetCellMultiSelect).Default(false);
  // Cell multi-selection forces this one on, so the object itself decides whether the value is
  // worth writing.
  p.Property("CellSelect", &T::GetCellSelect, &T::SetCellSelect).Stored([](T* o) { return o->IsCellSelectStored(); });
}

ORV_PUBLISH(TcxGridSpecialRowOptions) {
  using T = TcxGridSpecialRowOptions;
  // Stored by a test rather than a default, because the default text is localized and can differ
  // between the saving and the loading program.
  p.Property("InfoText", &T::GetInfoText, &T::SetInfoText).Stored([](T* o) { return o->IsInfoTextStored(); });
  p.Property("SeparatorColor", &T::GetSeparatorColor, &T::SetSeparatorColor).Kind("TColor").Default(clDefault);
  p.Property("SeparatorWidth", &T::GetSeparatorWidth, &T::SetSeparatorWidth).Default(6);
  p.Property("Visible", &T::GetVisible, &T::SetVisible).Default(false);
}

ORV_PUBLISH(TcxGridFilterRowOptions) {
  using T = TcxGridFilterRowOptions;
  p.Property("ApplyChanges", &T::GetApplyChanges, &T::SetApplyChanges).Default(fracOnCellExit);
}

ORV_PUBLISH(TcxGridNewItemRowOptions) {}

// The three heights default to 0, which means no set height. The separate new item row names
// accepted on reading are not listed here, as DefineProperties handles them.
ORV_PUBLISH(TcxGridTableOptionsView) {
  using T = TcxGridTableOptionsView;
  p.Property("CellAutoHeight", &T::GetCellAutoHeight, &T::SetCellAutoHeight).Default(false);
  p.Property("CellTextMaxLineCount", &T::GetCellTextMaxLineCount, &T::SetCellTextMaxLineCount).Default(0);
  p.Property("ColumnAutoWidth", &T::GetColumnAutoWidth, &T::SetColumnAutoWidth).Default(false);
  p.Property("DataRowHeight", &T::GetDataRowHeight, &T::SetDataRowHeight).Default(0);
  p.Property("ExpandButtonsForEmptyDetails", &T::GetExpandButtonsForEmptyDetails, &T::SetExpandButtonsForEmptyDetails)
      .Default(true);
  p.Property("Footer", &T::GetFooter, &T::SetFooter).Default(false);
  p.Property("FooterAutoHeight", &T::GetFooterAutoHeight, &T::SetFooterAutoHeight).Default(false);
  p.Property("FooterMultiSummaries", &T::GetFooterMultiSummaries, &T::SetFooterMultiSummaries).Default(false);
  p.Property("GridLineColor", &T::GetGridLineColor, &T::SetGridLineColor).Kind("TColor").Default(clDefault);
  p.Property("GridLines", &T::GetGridLines, &T::SetGridLines).Default(glBoth);
  p.Property("GroupByBox", &T::GetGroupByBox, &T::SetGroupByBox).Default(true);
  p.Property("GroupFooterMultiSummaries", &T::GetGroupFooterMultiSummaries, &T::SetGroupFooterMultiSummaries)
      .Default(false);
  p.Property("GroupFooters", &T::GetGroupFooters, &T::SetGroupFooters).Default(gfInvisible);
  p.Property("GroupRowHeight", &T::GetGroupRowHeight, &T::SetGroupRowHeight).Default(0);
  p.Property("GroupRowStyle", &T::GetGroupRowStyle, &T::SetGroupRowStyle).Default(grsStandard);
  p.Property("GroupSummaryLayout", &T::GetGroupSummaryLayout, &T::SetGroupSummaryLayout).Default(gslStandard);
  p.Property("Header", &T::GetHeader, &T::SetHeader).Default(true);
  p.Property("HeaderAutoHeight", &T::GetHeaderAutoHeight, &T::SetHeaderAutoHeight).Default(false);
  p.Property("HeaderEndEllipsis", &T::GetHeaderEndEllipsis, &T::SetHeaderEndEllipsis).Default(false);
  p.Property("HeaderHeight", &T::GetHeaderHeight, &T::SetHeaderHeight).Default(0);
  p.Property("Indicator", &T::GetIndicator, &T::SetIndicator).Default(false);
  p.Property("IndicatorWidth", &T::GetIndicatorWidth, &T::SetIndicatorWidth).Default(12);
  p.Property("RowSeparatorColor", &T::GetRowSeparatorColor, &T::SetRowSeparatorColor).Kind("TColor").Default(clDefault);
  p.Property("RowSeparatorWidth", &T::GetRowSeparatorWidth, &T::SetRowSeparatorWidth).Default(0);
  p.Property("ShowColumnFilterButtons", &T::GetShowColumnFilterButtons, &T::SetShowColumnFilterButtons)
      .Default(sfbWhenSelected);
}

ORV_PUBLISH(TcxGridPreview) {
  using T = TcxGridPreview;
  p.Property("AutoHeight", &T::GetAutoHeight, &T::SetAutoHeight).Default(true);
  // A reference to one of the view's columns, not a copy; on assignment between views it is
  // matched by ID.
  p.Property("Column", &T::GetColumn, &T::SetColumn);
  p.Property("LeftIndent", &T::GetLeftIndent, &T::SetLeftIndent).Default(20);
  p.Property("MaxLineCount", &T::GetMaxLineCount, &T::SetMaxLineCount).Default(3);
  p.Property("Place", &T::GetPlace, &T::SetPlace).Default(ppBottom);
  p.Property("RightIndent", &T::GetRightIndent, &T::SetRightIndent).Default(5);
  p.Property("Visible", &T::GetVisible, &T::SetVisible).Default(false);
}

ORV_PUBLISH(TcxGridTableBackgroundBitmaps) {
  using T = TcxGridTableBackgroundBitmaps;
  p.Property("Footer", &T::GetFooter, &T::SetFooter);
  p.Property("Header", &T::GetHeader, &T::SetHeader);
  p.Property("Group", &T::GetGroup, &T::SetGroup);
  p.Property("GroupByBox", &T::GetGroupByBox, &T::SetGroupByBox);
  p.Property("Indicator", &T::GetIndicator, &T::SetIndicator);
  p.Property("Preview", &T::GetPreview, &T::SetPreview);
}

ORV_PUBLISH(TcxGridTableDateTimeHandling) {}

ORV_PUBLISH(TcxGridTableViewStyles) {
  using T = TcxGridTableViewStyles;
  p.Property("FilterRowInfoText", &T::GetFilterRowInfoText, &T::SetFilterRowInfoText);
  p.Property("Footer", &T::GetFooter, &T::SetFooter);
  p.Property("Group", &T::GetGroup, &T::SetGroup);
  p.Property("GroupByBox", &T::GetGroupByBox, &T::SetGroupByBox);
  p.Property("GroupFooterSortedSummary", &T::GetGroupFooterSortedSummary, &T::SetGroupFooterSortedSummary);
  p.Property("GroupSortedSummary", &T::GetGroupSortedSummary, &T::SetGroupSortedSummary);
  p.Property("GroupSummary", &T::GetGroupSummary, &T::SetGroupSummary);
  p.Property("Header", &T::GetHeader, &T::SetHeader);
  p.Property("Indicator", &T::GetIndicator, &T::SetIndicator);
  p.Property("NewItemRowInfoText", &T::GetNewItemRowInfoText, &T::SetNewItemRowInfoText);
  p.Property("Preview", &T::GetPreview, &T::SetPreview);
  p.Property("StyleSheet", &T::GetStyleSheet, &T::SetStyleSheet);
  p.Property("OnGetFooterStyle", &T::GetOnGetFooterStyle, &T::SetOnGetFooterStyle);
  p.Property("OnGetFooterStyleEx", &T::GetOnGetFooterStyleEx, &T::SetOnGetFooterStyleEx);
  p.Property("OnGetFooterSummaryStyle", &T::GetOnGetFooterSummaryStyle, &T::SetOnGetFooterSummaryStyle);
  p.Property("OnGetGroupStyle", &T::GetOnGetGroupStyle, &T::SetOnGetGroupStyle);
  p.Property("OnGetGroupSummaryStyle", &T::GetOnGetGroupSummaryStyle, &T::SetOnGetGroupSummaryStyle);
  p.Property("OnGetHeaderStyle", &T::GetOnGetHeaderStyle, &T::SetOnGetHeaderStyle);
  p.Property("OnGetPreviewStyle", &T::GetOnGetPreviewStyle, &T::SetOnGetPreviewStyle);
}

ORV_PUBLISH(TcxGridTableViewStyleSheet) {
  using T = TcxGridTableViewStyleSheet;
  // The sheet publishes the same style class that the view uses, so any style added to
  // TcxGridTableViewStyles is available in sheets too.
  p.Property("Styles", &T::GetStylesValue, &T::SetStylesValue);
}

// The option objects published here are created by the view. Their setters copy, or cast and copy,
// so loading fills the existing objects in place.
ORV_PUBLISH(TcxGridTableView) {
  using T = TcxGridTableView;
  p.Property("BackgroundBitmaps", &T::GetBackgroundBitmaps, &T::SetBackgroundBitmaps);
  p.Property("DataController", &T::GetDataController, &T::SetDataController);
  p.Property("DateTimeHandling", &T::GetDateTimeHandling, &T::SetDateTimeHandling);
  p.Property("Filtering", &T::GetFiltering, &T::SetFiltering);
  p.Property("FilterRow", &T::GetFilterRow, &T::SetFilterRow);
  p.Property("NewItemRow", &T::GetNewItemRow, &T::SetNewItemRow);
  p.Property("OptionsBehavior", &T::GetOptionsBehavior, &T::SetOptionsBehavior);
  p.Property("OptionsCustomize", &T::GetOptionsCustomize, &T::SetOptionsCustomize);
  p.Property("OptionsData", &T::GetOptionsData, &T::SetOptionsData);
  p.Property("OptionsSelection", &T::GetOptionsSelection, &T::SetOptionsSelection);
  p.Property("OptionsView", &T::GetOptionsView, &T::SetOptionsView);
  p.Property("Preview", &T::GetPreview, &T::SetPreview);
  p.Property("Styles", &T::GetStyles, &T::SetStyles);
  p.Property("OnColumnHeaderClick", &T::GetOnColumnHeaderClick, &T::SetOnColumnHeaderClick);
  p.Property("OnColumnPosChanged", &T::GetOnColumnPosChanged, &T::SetOnColumnPosChanged);
  p.Property("OnColumnSizeChanged", &T::GetOnColumnSizeChanged, &T::SetOnColumnSizeChanged);
  p.Property("OnCustomDrawColumnHeader", &T::GetOnCustomDrawColumnHeader, &T::SetOnCustomDrawColumnHeader);
  p.Property("OnCustomDrawFooterCell", &T::GetOnCustomDrawFooterCell, &T::SetOnCustomDrawFooterCell);
  p.Property("OnCustomDrawGroupCell", &T::GetOnCustomDrawGroupCell, &T::SetOnCustomDrawGroupCell);
  p.Property("OnCustomDrawGroupSummaryCell", &T::GetOnCustomDrawGroupSummaryCell, &T::SetOnCustomDrawGroupSummaryCell);
  p.Property("OnCustomDrawIndicatorCell", &T::GetOnCustomDrawIndicatorCell, &T::SetOnCustomDrawIndicatorCell);
  p.Property("OnCustomization", &T::GetOnCustomization, &T::SetOnCustomization);
  p.Property("OnInitGroupingDateRanges", &T::GetOnInitGroupingDateRanges, &T::SetOnInitGroupingDateRanges);
  p.Property("OnLeftPosChanged", &T::GetOnLeftPosChanged, &T::SetOnLeftPosChanged);
}
