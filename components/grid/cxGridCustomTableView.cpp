/*
 * Implements the table layer of a grid view: option objects whose setters report what kind of
 * change they cause, the choice of cell styles, and the view that owns the item list. Notices of
 * the data controller enter through UpdateControl and end as a repainted record, a queued change
 * or a new layout. The item list is the source of the visible and filterable lists, and item
 * positions are passed on to the data controller. While items are read, restored or assigned,
 * their group and sort positions are set aside and applied together at the end. The last part
 * publishes the properties for form streaming.
 */
#include "components/grid/cxGridCustomTableView.h"

#include <algorithm>
#include <memory>

#include "components/editors/cxTextEdit.h"
#include "components/foundation/cxControls.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridCustomTableViewFiltering.h"
#include "components/grid/cxGridCustomTableViewInternal.h"
#include "components/grid/cxGridDBTableView.h"
#include "components/grid/cxGridLevel.h"
#include "components/grid/cxGridStrs.h"
#include "platform/controls/Clipbrd.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/Streams.h"

using namespace orv::cxgridcustomtableview_internal;

namespace {

// "Hex:" and two upper-case hexadecimal digits per byte.
AnsiString GridTableStreamToHexText(TMemoryStream* stream) {
  // An empty stream gives an empty text and not a bare "Hex:". Reading such a text back yields no
  // stream, so the filter it would have set stays as it is.
  if (stream->GetSize() == 0) return AnsiString();
  static const char kDigits[] = "0123456789ABCDEF";
  AnsiString text = "Hex:";
  const auto* bytes = static_cast<const Byte*>(stream->GetMemory());
  for (Int64 i = 0; i < stream->GetSize(); ++i) {
    // The high half of the byte comes first: the byte 0x3F gives '3' and then 'F', so the two
    // bytes 0x3F and 0x0A make "Hex:3F0A".
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

// Gives the value of one digit, or -1 for any other character. Lower-case letters are accepted
// too, although the writer above produces upper-case ones.
Integer GridTableHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes after the first four characters; false for malformed hexadecimal.
Boolean GridTableHexTextToStream(const AnsiString& text, TMemoryStream* stream) {
  // Needs a text of at least four characters, since the unsigned subtraction would wrap round on a
  // shorter one. StoredFilterStream, the caller here, has already turned away texts of five
  // characters or fewer.
  const std::size_t length = text.size() - 4;
  // Half a byte cannot be read: "Hex:3F0" leaves three digits and is refused before anything is
  // written.
  if (length % 2 != 0) return false;
  for (std::size_t i = 4; i < text.size(); i += 2) {
    const Integer high = GridTableHexDigit(text[i]);
    const Integer low = GridTableHexDigit(text[i + 1]);
    // A bad digit further on leaves the earlier bytes in the stream, so after a false result the
    // stream must be thrown away, as StoredFilterStream does.
    if (high < 0 || low < 0) return false;
    // The reverse of the writer: "3F" gives 3 * 16 + 15 = 63, which is 0x3F again.
    const Byte b = Byte(high * 16 + low);
    stream->Write(&b, 1);
  }
  // Writing leaves the position at the end; the filter that reads the stream next has to start at
  // its first byte.
  stream->SetPosition(0);
  return true;
}

}  // namespace

// ==== Options ===================================================================================

#define ORV_GRID_OPTION(Class, Name, Type, Kind) \
  void Class::Set##Name(Type value) {            \
    if (F##Name == value) return;                \
    F##Name = value;                             \
    Changed(Kind);                               \
  }

// Each line below makes a setter that does nothing for an equal value, so Changed runs for real
// differences alone. The last argument decides how far a change reaches: vcProperty for settings,
// vcLayout for the layout, vcSize where sizes may differ. An option that alters what is drawn must
// not be given as vcProperty, or the view would keep its old picture.
ORV_GRID_OPTION(TcxCustomGridTableOptionsBehavior, AlwaysShowEditor, Boolean, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableOptionsBehavior, CellHints, Boolean, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableOptionsBehavior, CopyCaptionsToClipboard, Boolean, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableOptionsBehavior, DragDropText, Boolean, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableOptionsBehavior, DragFocusing, TcxGridDragFocusing, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableOptionsBehavior, DragHighlighting, Boolean, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableOptionsBehavior, DragOpening, Boolean, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableOptionsBehavior, DragScrolling, Boolean, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableOptionsBehavior, FocusCellOnCycle, Boolean, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableOptionsBehavior, FocusFirstCellOnNewRecord, Boolean, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableOptionsBehavior, GoToNextCellOnEnter, Boolean, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableOptionsBehavior, ImmediateEditor, Boolean, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableOptionsBehavior, IncSearchItem, TcxCustomGridTableItem*, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableOptionsBehavior, NavigatorHints, Boolean, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableOptionsBehavior, PullFocusing, Boolean, vcProperty)

void TcxCustomGridTableOptionsBehavior::SetIncSearch(Boolean value) {
  if (FIncSearch == value) return;
  // A running search ends first: its text and highlight would stay with nothing to end them.
  if (!value)
    if (auto* view = dynamic_cast<TcxCustomGridTableView*>(GetGridView()))
      if (TcxCustomGridTableController* controller = view->GetTableController())
        if (controller->IsIncSearching()) controller->CancelIncSearching();
  // Stored after the cancel, so the field still says that searching is on while the controller
  // ends the running search.
  FIncSearch = value;
  Changed(vcProperty);
}

void TcxCustomGridTableOptionsBehavior::SetBestFitMaxRecordCount(Integer value) {
  // The limit comes before the comparison: -5 becomes 0, and setting it on a view that already has
  // 0 reports no change.
  value = std::max<Integer>(value, 0);
  if (FBestFitMaxRecordCount == value) return;
  FBestFitMaxRecordCount = value;
  Changed(vcProperty);
}

// Keeps the set of keys of the site in step with the option. Without kTab in that set the grid
// would not get the key to move between its cells. With no site yet, the field alone changes.
void TcxCustomGridTableOptionsBehavior::SetFocusCellOnTab(Boolean value) {
  if (FFocusCellOnTab == value) return;
  FFocusCellOnTab = value;
  if (TcxGridSite* site = GetGridView()->GetSite()) {
    TcxKeys keys = site->GetKeys();
    if (value)
      keys.Include(kTab);
    else
      keys.Exclude(kTab);
    // The set was changed in a local copy, so it has to be written back to take effect.
    site->SetKeys(keys);
  }
  Changed(vcProperty);
}

// Copies through the setters and not field by field, so the side work of a setter, such as ending
// a search or changing the keys of the site, happens for this view as well. A source of another
// class goes straight to the inherited method.
void TcxCustomGridTableOptionsBehavior::Assign(TPersistent* source) {
  if (auto* o = dynamic_cast<TcxCustomGridTableOptionsBehavior*>(source)) {
    SetAlwaysShowEditor(o->GetAlwaysShowEditor());
    SetBestFitMaxRecordCount(o->GetBestFitMaxRecordCount());
    SetCellHints(o->GetCellHints());
    SetCopyCaptionsToClipboard(o->GetCopyCaptionsToClipboard());
    SetDragDropText(o->GetDragDropText());
    SetDragFocusing(o->GetDragFocusing());
    SetDragHighlighting(o->GetDragHighlighting());
    SetDragOpening(o->GetDragOpening());
    SetDragScrolling(o->GetDragScrolling());
    SetFocusCellOnCycle(o->GetFocusCellOnCycle());
    SetFocusCellOnTab(o->GetFocusCellOnTab());
    SetFocusFirstCellOnNewRecord(o->GetFocusFirstCellOnNewRecord());
    SetGoToNextCellOnEnter(o->GetGoToNextCellOnEnter());
    SetImmediateEditor(o->GetImmediateEditor());
    SetIncSearch(o->GetIncSearch());
    // The search column is a column of this view: the one the source's stands for (same ID), as
    // the view's own assignment pairs its columns; a column of another view would go with that view.
    TcxCustomGridTableItem* item = o->GetIncSearchItem();
    auto* view = dynamic_cast<TcxCustomGridTableView*>(GetGridView());
    // A source column with ID 3 is replaced by this view's column with ID 3. If there is none, the
    // lookup gives nullptr and the view ends up without a search column. A column that already
    // belongs to this view is kept.
    if (item && view && item->GetGridView() != view) item = view->FindItemByID(item->GetID());
    SetIncSearchItem(item);
    SetNavigatorHints(o->GetNavigatorHints());
    SetPullFocusing(o->GetPullFocusing());
  }
  inherited::Assign(source);
}

// ItemFiltering and ItemsQuickCustomization report vcSize, so sizes are worked out again when they
// change; the other options of this group are settings alone.
ORV_GRID_OPTION(TcxCustomGridTableOptionsCustomize, ItemFiltering, Boolean, vcSize)
ORV_GRID_OPTION(TcxCustomGridTableOptionsCustomize, ItemGrouping, Boolean, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableOptionsCustomize, ItemHiding, Boolean, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableOptionsCustomize, ItemMoving, Boolean, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableOptionsCustomize, ItemSorting, Boolean, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableOptionsCustomize, ItemsQuickCustomization, Boolean, vcSize)
ORV_GRID_OPTION(TcxCustomGridTableOptionsCustomize, ItemsQuickCustomizationReordering,
                TcxGridQuickCustomizationReordering, vcProperty)

void TcxCustomGridTableOptionsCustomize::SetItemsQuickCustomizationMaxDropDownCount(Integer value) {
  value = std::max<Integer>(value, 0);
  if (FItemsQuickCustomizationMaxDropDownCount == value) return;
  FItemsQuickCustomizationMaxDropDownCount = value;
  Changed(vcProperty);
}

// Tells whether items may be reordered in the quick customization. Design time allows it whatever
// the options say. Otherwise qcrEnabled and qcrDisabled decide by themselves, and qcrDefault
// follows ItemMoving: with ItemMoving off, qcrDefault gives false while qcrEnabled still gives
// true.
Boolean TcxCustomGridTableOptionsCustomize::SupportsItemsQuickCustomizationReordering() {
  if (GetGridView()->IsDesignTime()) return true;
  switch (FItemsQuickCustomizationReordering) {
    case qcrEnabled:
      return true;
    case qcrDefault:
      return FItemMoving;
    default:
      return false;
  }
}

void TcxCustomGridTableOptionsCustomize::Assign(TPersistent* source) {
  if (auto* o = dynamic_cast<TcxCustomGridTableOptionsCustomize*>(source)) {
    SetItemFiltering(o->GetItemFiltering());
    SetItemGrouping(o->GetItemGrouping());
    SetItemHiding(o->GetItemHiding());
    SetItemMoving(o->GetItemMoving());
    SetItemSorting(o->GetItemSorting());
    SetItemsQuickCustomization(o->GetItemsQuickCustomization());
    SetItemsQuickCustomizationMaxDropDownCount(o->GetItemsQuickCustomizationMaxDropDownCount());
    SetItemsQuickCustomizationReordering(o->GetItemsQuickCustomizationReordering());
  }
  inherited::Assign(source);
}

ORV_GRID_OPTION(TcxCustomGridTableOptionsData, Appending, Boolean, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableOptionsData, CancelOnExit, Boolean, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableOptionsData, Deleting, Boolean, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableOptionsData, DeletingConfirmation, Boolean, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableOptionsData, Inserting, Boolean, vcProperty)

void TcxCustomGridTableOptionsData::SetEditing(Boolean value) {
  if (FEditing == value) return;
  // The open editor closes first (its changes dropped): the view may no longer be edited.
  if (!value)
    if (auto* view = dynamic_cast<TcxCustomGridTableView*>(GetGridView()))
      if (TcxCustomGridTableController* controller = view->GetTableController())
        if (TcxGridEditingController* editing = controller->FindEditingController()) editing->SetEditingItem(nullptr);
  FEditing = value;
  // Unlike the neighbouring data options, this one asks for a new layout and not for a mere
  // property change.
  Changed(vcLayout);
}

void TcxCustomGridTableOptionsData::Assign(TPersistent* source) {
  if (auto* o = dynamic_cast<TcxCustomGridTableOptionsData*>(source)) {
    SetAppending(o->GetAppending());
    SetCancelOnExit(o->GetCancelOnExit());
    SetDeleting(o->GetDeleting());
    SetDeletingConfirmation(o->GetDeletingConfirmation());
    SetEditing(o->GetEditing());
    SetInserting(o->GetInserting());
  }
  inherited::Assign(source);
}

// The first three change how the selection and the focus rectangle are drawn, so they ask for a
// layout; the last one is a setting with nothing to redraw at once.
ORV_GRID_OPTION(TcxCustomGridTableOptionsSelection, HideFocusRectOnExit, Boolean, vcLayout)
ORV_GRID_OPTION(TcxCustomGridTableOptionsSelection, HideSelection, Boolean, vcLayout)
ORV_GRID_OPTION(TcxCustomGridTableOptionsSelection, InvertSelect, Boolean, vcLayout)
ORV_GRID_OPTION(TcxCustomGridTableOptionsSelection, UnselectFocusedRecordOnExit, Boolean, vcProperty)

void TcxCustomGridTableOptionsSelection::SetCellSelect(Boolean value) {
  if (FCellSelect == value) return;
  // Stored before the controller is called, so the new value is in place while it moves the focus.
  // Turning the option on looks for an item to focus; turning it off takes the focus from the
  // item.
  FCellSelect = value;
  if (auto* view = dynamic_cast<TcxCustomGridTableView*>(GetGridView())) {
    TcxCustomGridTableController* controller = view->GetTableController();
    if (controller) {
      if (value)
        controller->FocusFirstAvailableItem();
      else
        controller->SetFocusedItem(nullptr);
    }
  }
  Changed(vcProperty);
}

// The value lives in the data controller and not in this object. Without a view or without a data
// controller it reads as false.
Boolean TcxCustomGridTableOptionsSelection::GetMultiSelect() const {
  TcxCustomGridView* view = const_cast<TcxCustomGridTableOptionsSelection*>(this)->GetGridView();
  return view && view->GetDataController() && view->GetDataController()->GetMultiSelect();
}

void TcxCustomGridTableOptionsSelection::SetMultiSelect(Boolean value) {
  // With no data controller the getter gives false, so setting false ends here. Setting true needs
  // a view with a data controller, because the next line uses both untested.
  if (GetMultiSelect() == value) return;
  GetGridView()->GetDataController()->SetMultiSelect(value);
  Changed(vcProperty);
}

void TcxCustomGridTableOptionsSelection::Assign(TPersistent* source) {
  if (auto* o = dynamic_cast<TcxCustomGridTableOptionsSelection*>(source)) {
    SetCellSelect(o->GetCellSelect());
    SetHideFocusRectOnExit(o->GetHideFocusRectOnExit());
    SetHideSelection(o->GetHideSelection());
    SetInvertSelect(o->GetInvertSelect());
    SetMultiSelect(o->GetMultiSelect());
    SetUnselectFocusedRecordOnExit(o->GetUnselectFocusedRecordOnExit());
  }
  inherited::Assign(source);
}

// The field starts with the plain resource text. IsNoDataToDisplayInfoTextStored compares against
// that same text to tell an untouched value from one set by the program.
TcxCustomGridTableOptionsView::TcxCustomGridTableOptionsView(TcxCustomGridView* gridView)
    : TcxCustomGridOptionsView(gridView), FNoDataToDisplayInfoText(LoadResString(&scxGridNoDataInfoText)) {}

ORV_GRID_OPTION(TcxCustomGridTableOptionsView, CellAutoHeight, Boolean, vcSize)
ORV_GRID_OPTION(TcxCustomGridTableOptionsView, CellEndEllipsis, Boolean, vcLayout)
ORV_GRID_OPTION(TcxCustomGridTableOptionsView, FocusRect, Boolean, vcLayout)
ORV_GRID_OPTION(TcxCustomGridTableOptionsView, ItemCaptionAutoHeight, Boolean, vcSize)
ORV_GRID_OPTION(TcxCustomGridTableOptionsView, ItemCaptionEndEllipsis, Boolean, vcLayout)
ORV_GRID_OPTION(TcxCustomGridTableOptionsView, Navigator, Boolean, vcSize)
ORV_GRID_OPTION(TcxCustomGridTableOptionsView, ShowEditButtons, TcxGridShowEditButtons, vcSize)
ORV_GRID_OPTION(TcxCustomGridTableOptionsView, ShowItemFilterButtons, TcxGridShowItemFilterButtons, vcSize)

void TcxCustomGridTableOptionsView::SetCellTextMaxLineCount(Integer value) {
  // Negative counts become 0 before the comparison, so they cannot reach the layout.
  value = std::max<Integer>(value, 0);
  if (FCellTextMaxLineCount == value) return;
  FCellTextMaxLineCount = value;
  Changed(vcSize);
}

void TcxCustomGridTableOptionsView::SetNavigatorOffset(Integer value) {
  value = std::max<Integer>(value, 0);
  if (FNavigatorOffset == value) return;
  FNavigatorOffset = value;
  Changed(vcSize);
}

void TcxCustomGridTableOptionsView::SetNoDataToDisplayInfoText(const AnsiString& value) {
  if (FNoDataToDisplayInfoText == value) return;
  FNoDataToDisplayInfoText = value;
  Changed(vcLayout);
}

// Decides whether the text goes into the form and also whether it counts as the program's own.
// Setting a text equal to the resource text is the same as leaving the default.
Boolean TcxCustomGridTableOptionsView::IsNoDataToDisplayInfoTextStored() const {
  return FNoDataToDisplayInfoText != LoadResString(&scxGridNoDataInfoText);
}

// An untouched default is looked up in its localized form at each call, so it follows the language
// in use. A text set by the program is returned as it stands.
AnsiString TcxCustomGridTableOptionsView::GetNoDataToDisplayInfoText() const {
  return IsNoDataToDisplayInfoTextStored() ? FNoDataToDisplayInfoText
                                           : GetLocalizedResourceString(&scxGridNoDataInfoText);
}

void TcxCustomGridTableOptionsView::Assign(TPersistent* source) {
  if (auto* o = dynamic_cast<TcxCustomGridTableOptionsView*>(source)) {
    SetCellAutoHeight(o->GetCellAutoHeight());
    SetCellEndEllipsis(o->GetCellEndEllipsis());
    SetCellTextMaxLineCount(o->GetCellTextMaxLineCount());
    SetFocusRect(o->GetFocusRect());
    SetItemCaptionAutoHeight(o->GetItemCaptionAutoHeight());
    SetItemCaptionEndEllipsis(o->GetItemCaptionEndEllipsis());
    SetNavigator(o->GetNavigator());
    SetNavigatorOffset(o->GetNavigatorOffset());
    // Copies the raw value, not the one in effect. The localized text could differ from the
    // resource text, and would then count in this view as a text set by the program and stop
    // following the language.
    SetNoDataToDisplayInfoText(o->GetNoDataToDisplayInfoTextValue());
    SetShowEditButtons(o->GetShowEditButtons());
    SetShowItemFilterButtons(o->GetShowItemFilterButtons());
  }
  inherited::Assign(source);
}

ORV_GRID_OPTION(TcxCustomGridTableDateTimeHandling, DateFormat, const AnsiString&, vcSize)
ORV_GRID_OPTION(TcxCustomGridTableDateTimeHandling, Filters, TcxGridDateTimeFilters, vcProperty)
ORV_GRID_OPTION(TcxCustomGridTableDateTimeHandling, HourFormat, const AnsiString&, vcSize)
ORV_GRID_OPTION(TcxCustomGridTableDateTimeHandling, MonthFormat, const AnsiString&, vcSize)
ORV_GRID_OPTION(TcxCustomGridTableDateTimeHandling, UseLongDateFormat, Boolean, vcSize)
ORV_GRID_OPTION(TcxCustomGridTableDateTimeHandling, UseShortTimeFormat, Boolean, vcSize)
ORV_GRID_OPTION(TcxCustomGridTableDateTimeHandling, YearFormat, const AnsiString&, vcSize)
#undef ORV_GRID_OPTION

void TcxCustomGridTableDateTimeHandling::SetGrouping(TcxGridDateTimeGrouping value) {
  // Turned into the real value before the comparison, so the setter never stores dtgDefault, and
  // choosing dtgDefault on a view that groups by date and time changes nothing.
  if (value == dtgDefault) value = dtgByDateAndTime;
  if (FGrouping == value) return;
  FGrouping = value;
  auto* view = dynamic_cast<TcxCustomGridTableView*>(GetGridView());
  // With items in the view the work is left to their own notices, sent together under one lock;
  // Changed is called here just for a view that has no items or is no table view.
  if (view && view->GetItemCount() > 0) {
    // Every item sets its grouping ranges up again; the rows are grouped again.
    GridTableLocked(view, [&] {
      for (Integer i = 0; i < view->GetItemCount(); ++i) view->GetItem(i)->DateTimeGroupingChanged();
    });
  } else {
    Changed(vcProperty);
  }
}

void TcxCustomGridTableDateTimeHandling::SetIgnoreTimeForFiltering(Boolean value) {
  if (FIgnoreTimeForFiltering == value) return;
  FIgnoreTimeForFiltering = value;
  // Goes to the data controller and not to Changed: ignoring the time can alter which rows pass a
  // filter, so the data has to be worked through again and not merely drawn again.
  if (GetGridView()->GetDataController()) GetGridView()->GetDataController()->Refresh();
}

// The format set by the program comes first, then the system's long date if the option asks for
// it. An empty result tells the caller that neither applies. The hour format below works the same
// way with the short time.
AnsiString TcxCustomGridTableDateTimeHandling::GetDateFormatInEffect() const {
  if (!FDateFormat.empty()) return FDateFormat;
  return FUseLongDateFormat ? FormatSettings.LongDateFormat : AnsiString();
}

AnsiString TcxCustomGridTableDateTimeHandling::GetHourFormatInEffect() const {
  if (!FHourFormat.empty()) return FHourFormat;
  return FUseShortTimeFormat ? FormatSettings.ShortTimeFormat : AnsiString();
}

// Month and year have no switch for a system format: an empty value falls back to a localized
// resource text.
AnsiString TcxCustomGridTableDateTimeHandling::GetMonthFormatInEffect() const {
  return FMonthFormat.empty() ? GetLocalizedResourceString(&scxGridMonthFormat) : FMonthFormat;
}

AnsiString TcxCustomGridTableDateTimeHandling::GetYearFormatInEffect() const {
  return FYearFormat.empty() ? GetLocalizedResourceString(&scxGridYearFormat) : FYearFormat;
}

void TcxCustomGridTableDateTimeHandling::Assign(TPersistent* source) {
  if (auto* o = dynamic_cast<TcxCustomGridTableDateTimeHandling*>(source)) {
    SetDateFormat(o->GetDateFormat());
    SetFilters(o->GetFilters());
    SetGrouping(o->GetGrouping());
    SetHourFormat(o->GetHourFormat());
    SetIgnoreTimeForFiltering(o->GetIgnoreTimeForFiltering());
    SetMonthFormat(o->GetMonthFormat());
    SetUseLongDateFormat(o->GetUseLongDateFormat());
    SetUseShortTimeFormat(o->GetUseShortTimeFormat());
    SetYearFormat(o->GetYearFormat());
  }
  inherited::Assign(source);
}

// ==== View styles ===============================================================================

TcxCustomGridTableView* TcxCustomGridTableViewStyles::GetTableView() const {
  // Gives nullptr when the styles belong to a view of another kind. The selection methods below
  // use the result untested, so they need a table view as owner.
  return orv::GridObjectAs<TcxCustomGridTableView>(GetGridView());
}

void TcxCustomGridTableViewStyles::Assign(TPersistent* source) {
  inherited::Assign(source);
  if (auto* styles = dynamic_cast<TcxCustomGridTableViewStyles*>(source)) {
    // Counts on the style indexes from vsContent to vsSelection being one unbroken run. A style
    // index added outside that run would not be copied here.
    for (Integer i = vsContent; i <= vsSelection; ++i) SetStyleValue(i, styles->GetStyleValue(i));
    SetOnGetContentStyle(styles->GetOnGetContentStyle());
  }
}

void TcxCustomGridTableViewStyles::SetOnGetContentStyle(const TcxGridGetCellStyleEvent& value) {
  if (FOnGetContentStyle == value) return;
  FOnGetContentStyle = value;
  if (TcxCustomGridView* view = GetGridView()) view->Changed(vcProperty);
}

// Finds the look of unselected content in steps: the handler is asked for a style, then the even
// or odd style is used if one is set, else the common content style. The handler's answer is
// passed on with whichever index is chosen. Without a record neither the handler nor the even and
// odd styles take part.
void TcxCustomGridTableViewStyles::GetContentParams(TcxCustomGridRecord* record, TcxCustomGridTableItem* item,
                                                    TcxViewParams& params) {
  TcxStyle* style = nullptr;
  if (record && FOnGetContentStyle) FOnGetContentStyle(GetTableView(), record, item, style);
  if (record) {
    // Goes by the record's index in the view: record 4 takes the even style and record 5 the odd
    // one.
    const Integer index = record->GetIndex() % 2 == 0 ? vsContentEven : vsContentOdd;
    if (GetStyleValue(index)) {
      // Lives on the stack, so the resolving code may use the position during the call but must
      // not keep it.
      TcxGridDataCellPos pos(record, item);
      ResolveStyleParams(index, &pos, style, params);
      return;
    }
  }
  // The record goes along as data because the default for vsContent picks its colour by the
  // record's index. Rows therefore still alternate in the painter's colours when no even or odd
  // style is set.
  ResolveStyleParams(vsContent, record, style, params);
}

void TcxCustomGridTableViewStyles::GetItemContentParams(TcxCustomGridRecord* record, TcxCustomGridTableItem* item,
                                                        TcxViewParams& params) {
  // Without an item the look is that of the record as a whole. With one, the item's own styles are
  // asked first, so a style of a column can differ from that of the view.
  if (!item)
    GetRecordContentParams(record, item, params);
  else
    item->GetStyles()->GetContentParams(record, params);
}

void TcxCustomGridTableViewStyles::GetCellContentParams(TcxCustomGridRecord* record, TObject* item,
                                                        TcxViewParams& params) {
  // The item arrives as a plain object. Null and table items are handled; for an object of another
  // class the parameters are left as they came in, so the caller must have filled them.
  if (!item || dynamic_cast<TcxCustomGridTableItem*>(item))
    GetItemContentParams(record, static_cast<TcxCustomGridTableItem*>(item), params);
}

void TcxCustomGridTableViewStyles::GetSelectionParams(TcxCustomGridRecord* record, TcxCustomGridTableItem* item,
                                                      TcxViewParams& params) {
  // The active colours are for a focused control or a record highlighted by dragging; a selection
  // without the focus takes the inactive look.
  const Integer index = GetTableView()->IsSelectionActive(record) ? vsSelection : vsInactive;
  if (record) {
    TcxGridCellPos pos(record, item);
    ResolveStyleParams(index, &pos, nullptr, params);
  } else {
    ResolveStyleParams(index, nullptr, nullptr, params);
  }
  // Cleared last, whatever the styles gave, so that a selected cell is filled with its selection
  // colour and not covered by the bitmap of a content style.
  params.Bitmap = nullptr;
}

void TcxCustomGridTableViewStyles::GetDataCellParams(TcxCustomGridRecord* record, TcxCustomGridTableItem* item,
                                                     Boolean ignoreSelection, TcxCustomGridCellViewInfo* cellViewInfo,
                                                     Boolean fromViewInfo, TcxViewParams& params) {
  Boolean selected = false;
  if (!ignoreSelection) {
    // A cell that is being laid out or painted already carries its state, and that state is
    // trusted over asking the view again. Without a cell view info the view works the answer out
    // from the record and the item.
    if (fromViewInfo && cellViewInfo)
      selected = cellViewInfo->GetState() == gcsSelected;
    else
      selected = GetTableView()->IsRecordCellDrawnSelected(record, item);
  }
  if (selected)
    GetSelectionParams(record, item, params);
  else
    GetItemContentParams(record, item, params);
}

// True when a handler of the view or of the item could change a cell's look. It tests whether a
// handler is assigned and does not call it.
Boolean TcxCustomGridTableViewStyles::AsksContentStyleEvents(TcxCustomGridTableItem* item) {
  return bool(FOnGetContentStyle) || (item && item->GetStyles()->GetOnGetContentStyle());
}

void TcxCustomGridTableViewStyles::GetDefaultStyleParams(Integer index, TObject* data, TcxViewParams& params) {
  // Runs first so that everything the cases below do not set has a value; an index not handled
  // here keeps what it gives.
  inherited::GetDefaultStyleParams(index, data, params);
  TcxCustomLookAndFeelPainterClass painter = LookAndFeelPainter();
  switch (index) {
    case vsContent:
      // The data of vsContent may be a record, as GetContentParams passes it, or null. With no
      // record there is no even or odd, and the plain content colour is taken.
      if (auto* record = orv::GridObjectAs<TcxCustomGridRecord>(data)) {
        params.Color = record->GetIndex() % 2 == 0 ? painter->DefaultContentEvenColor() : painter->DefaultContentOddColor();
      } else {
        params.Color = painter->DefaultContentColor();
      }
      params.TextColor = painter->DefaultContentTextColor();
      break;
    case vsContentEven:
      params.Color = painter->DefaultContentEvenColor();
      params.TextColor = painter->DefaultContentTextColor();
      break;
    case vsContentOdd:
      params.Color = painter->DefaultContentOddColor();
      params.TextColor = painter->DefaultContentTextColor();
      break;
    case vsFilterBox:
      params.Color = painter->DefaultFilterBoxColor();
      params.TextColor = painter->DefaultFilterBoxTextColor();
      break;
    case vsInactive:
    case vsSelection:
      // Starts from the look of the cell's content and then replaces the two colours, so the rest
      // of that look, such as its font, carries over into the selection.
      if (auto* pos = dynamic_cast<TcxGridCellPos*>(data)) GetCellContentParams(pos->GridRecord, pos->Item, params);
      params.Color = index == vsSelection ? painter->DefaultSelectionColor() : painter->DefaultInactiveColor();
      params.TextColor =
          index == vsSelection ? painter->DefaultSelectionTextColor() : painter->DefaultInactiveTextColor();
      break;
    case vsIncSearch:
      // clDefault leaves the choice of the search highlight's colours to the code that draws it,
      // unless a style sets them.
      params.Color = clDefault;
      params.TextColor = clDefault;
      break;
    default:
      break;
  }
}

// ==== The view ==================================================================================

TcxCustomGridTableController* TcxCustomGridTableView::GetTableController() const {
  // An unchecked cast: it holds because a table view has to create its parts from the table
  // classes, and a derived view must keep to that. A null part stays null, which is why callers
  // can still test the result. The same goes for the five getters below.
  return static_cast<TcxCustomGridTableController*>(GetController());
}
TcxCustomGridTableViewData* TcxCustomGridTableView::GetTableViewData() const {
  return static_cast<TcxCustomGridTableViewData*>(GetViewData());
}
TcxCustomGridTableOptionsBehavior* TcxCustomGridTableView::GetTableOptionsBehavior() const {
  return static_cast<TcxCustomGridTableOptionsBehavior*>(GetOptionsBehavior());
}
TcxCustomGridTableOptionsData* TcxCustomGridTableView::GetTableOptionsData() const {
  return static_cast<TcxCustomGridTableOptionsData*>(GetOptionsData());
}
TcxCustomGridTableOptionsSelection* TcxCustomGridTableView::GetTableOptionsSelection() const {
  return static_cast<TcxCustomGridTableOptionsSelection*>(GetOptionsSelection());
}
TcxCustomGridTableOptionsView* TcxCustomGridTableView::GetTableOptionsView() const {
  return static_cast<TcxCustomGridTableOptionsView*>(GetOptionsView());
}
TcxCustomGridTableViewStyles* TcxCustomGridTableView::GetTableStyles() const {
  return static_cast<TcxCustomGridTableViewStyles*>(GetStyles());
}

void TcxCustomGridTableView::CreateHandlers() {
  FItems.clear();
  FVisibleItems.clear();
  FFilterableItems.clear();
  // Made before the inherited handlers and freed after them in DestroyHandlers, so it exists for
  // as long as any of them does.
  FNavigatorNotifier = new TcxNavigatorControlNotifier;
  inherited::CreateHandlers();
  // The buttons show in the view info's navigator site and act on this view.
  FNavigatorButtons = GetNavigatorButtonsClass().Create(static_cast<IcxNavigatorOwner*>(GetTableViewInfo()));
  FNavigatorButtons->SetOnGetControl(TcxNavigatorGetControlEvent(this, &TcxCustomGridTableView::NavigatorGetControl));
  // The buttons do not ask before deleting; the view has its own DeletingConfirmation option, and
  // asking here too could put the question twice.
  FNavigatorButtons->SetConfirmDelete(false);
}

void TcxCustomGridTableView::DestroyHandlers() {
  // The in-place editor goes first: it works on the items and the records.
  if (TcxCustomGridTableController* controller = GetTableController())
    if (TcxGridEditingController* editing = controller->FindEditingController()) editing->HideEdit(false);
  // The laid-out records hold cells of the items, so they have to go before the items are freed.
  ClearRecordViewInfos();
  ClearItems();
  // The recently used filters are criteria of the data controller, which frees them with itself.
  if (FFiltering) FFiltering->GetMRUItems()->Clear();
  // The buttons were made with the view info as their owner, so they are freed before the
  // inherited method takes the handlers apart.
  FreeAndNil(FNavigatorButtons);
  inherited::DestroyHandlers();
  FreeAndNil(FNavigatorNotifier);
}

void TcxCustomGridTableView::CreateOptions() {
  inherited::CreateOptions();
  FDateTimeHandling = GetDateTimeHandlingClass().Create(this);
  FOptionsCustomize = GetOptionsCustomizeClass().Create(this);
  FFilterBox = GetFilterBoxClass().Create(this);
  FFiltering = GetFilteringClass().Create(this);
}

void TcxCustomGridTableView::DestroyOptions() {
  // The reverse of the order of creation, with the inherited options going last.
  FreeAndNil(FFiltering);
  FreeAndNil(FFilterBox);
  FreeAndNil(FOptionsCustomize);
  FreeAndNil(FDateTimeHandling);
  inherited::DestroyOptions();
}

// ---- Items ----

Integer TcxCustomGridTableView::IndexOfItem(TcxCustomGridTableItem* item) const {
  // Position in the list, or -1 for an item of another view and for null. Other methods use that
  // -1 as the test of membership.
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : Integer(it - FItems.begin());
}

TcxCustomGridTableItem* TcxCustomGridTableView::FindItemByName(const AnsiString& name) const {
  for (TcxCustomGridTableItem* item : FItems)
    if (item->GetName() == name) return item;
  return nullptr;
}

// The ID stays with an item when it is moved, unlike its index, so it is what pairs the items of
// two views and what stored layouts refer to. Gives nullptr if no item has it.
TcxCustomGridTableItem* TcxCustomGridTableView::FindItemByID(Integer id) const {
  for (TcxCustomGridTableItem* item : FItems)
    if (item->GetID() == id) return item;
  return nullptr;
}

Integer TcxCustomGridTableView::GetSortedItemCount() { return GetDataController()->GetSortingItemCount(); }

TcxCustomGridTableItem* TcxCustomGridTableView::GetSortedItem(Integer index) {
  // The data controller names items by index, and that index is the position in FItems. This holds
  // as long as changes to the list are reported to it, as ChangeItemIndex does.
  return GetItem(GetDataController()->GetSortingItemIndex(index));
}

Integer TcxCustomGridTableView::GetGroupedItemCount() { return GetDataController()->GetGroups()->GetGroupingLevelCount(); }

TcxCustomGridTableItem* TcxCustomGridTableView::GetGroupedItem(Integer index) {
  return GetItem(GetDataController()->GetGroups()->GetLevelItemIndex(index));
}

TcxCustomGridTableItem* TcxCustomGridTableView::CreateItem() {
  // The owner is the view's owner, usually the form, and not the view. GetChildren relies on this
  // when it picks the items to be written.
  auto* item = GetItemClass().Create(GetOwner());
  AddItem(item);
  return item;
}

void TcxCustomGridTableView::ClearItems() {
  if (FItems.empty()) {
    FNextID = 0;
    return;
  }
  // The loop ends because freeing an item takes it out of the list. Going from the back spares the
  // others a move, and one lock covers all the removals.
  GridTableLocked(this, [&] {
    while (!FItems.empty()) FItems.back()->Free();
  });
  // With no items left no ID is in use, so numbering can start again at 0.
  FNextID = 0;
}

void TcxCustomGridTableView::AddItem(TcxCustomGridTableItem* item) {
  // A view made with its own constructor sets up its lists and data controller now, before the
  // item joins them (setting them up later would start from empty lists without the item).
  CheckInitialized();
  // Adding an item twice does nothing: it keeps its ID and its place.
  if (IndexOfItem(item) != -1) return;
  FItems.push_back(item);
  // The order matters: the item has its index and ID before the data controller hears of it, and
  // it has its view before it is made visible. The filterable list is built last, when the item
  // can answer for itself.
  RefreshItemIndexes();
  item->SetIDValue(FNextID++);
  GetDataController()->AddItem(item);
  item->SetGridView(this);
  item->SetVisible(true);
  RefreshFilterableItemsList();
}

void TcxCustomGridTableView::RemoveItem(TcxCustomGridTableItem* item) {
  // A foreign item is ignored. The position is kept for the erase further down.
  const Integer index = IndexOfItem(item);
  if (index == -1) return;
  if (TcxCustomGridTableController* controller = GetTableController())
    if (TcxGridEditingController* editing = controller->FindEditingController())
      if (editing->GetEditingItem() == item) editing->HideEdit(false);
  // The cells of the item go with the laid-out records; the layout makes them again.
  ClearRecordViewInfos();
  GridTableLocked(this, [&] {
    if (GetTableOptionsBehavior() && GetTableOptionsBehavior()->GetIncSearchItem() == item)
      GetTableOptionsBehavior()->SetIncSearchItem(nullptr);
    // Hidden and given up by the controller while it is still in the list, so whatever reacts to
    // these steps can still find it there.
    item->SetVisible(false);
    if (GetTableController()) GetTableController()->ItemRemoved(item);
    // Uses the position found at the start, so nothing between there and here may add, move or
    // remove items.
    FItems.erase(FItems.begin() + index);
    // The item is out of the list and marked with -1 before the rest are numbered again; the data
    // controller is told last.
    item->SetIndexValue(-1);
    RefreshItemIndexes();
    GetDataController()->RemoveItem(item);
  });
  item->SetGridView(nullptr);
  // The recent filters lost the item's conditions; those left with none have nothing to offer.
  if (GetFiltering()) GetFiltering()->GetMRUItems()->DeleteEmptyItems();
  // An ID is given back only if it was the newest. With IDs 0, 1 and 2 the next one is 3: removing
  // item 2 makes it 2 again, while removing item 1 leaves it at 3, so a new item cannot get an ID
  // still in use.
  if (item->GetID() == FNextID - 1) --FNextID;
  RefreshFilterableItemsList();
  RefreshCustomizationForm();
  SynchronizeClones(true);
}

void TcxCustomGridTableView::ChangeItemIndex(TcxCustomGridTableItem* item, Integer index) {
  const Integer current = IndexOfItem(item);
  if (current == -1) return;
  // A position outside the list is moved to the nearest end: 99 in a view of four items becomes 3.
  index = std::clamp<Integer>(index, 0, GetItemCount() - 1);
  if (index == current) return;
  // The item is taken out before it is put back, so the index means its final position: moving the
  // first of A, B, C, D to 2 gives B, C, A, D.
  FItems.erase(FItems.begin() + current);
  FItems.insert(FItems.begin() + index, item);
  RefreshItemIndexes();
  // The filterable items follow the items' order (the filter builder lists them so).
  RefreshFilterableItemsList();
  // Moving a hidden item does not alter the order of the visible ones, so their list is left
  // alone.
  if (item->GetActuallyVisible()) RefreshVisibleItemsList();
  // Sorting and grouping refer to items by index, so the data controller has to learn the new
  // positions before the view is laid out again.
  GetDataController()->UpdateItemIndexes();
  Changed(vcSize);
}

void TcxCustomGridTableView::RefreshItemIndexes() {
  for (std::size_t i = 0; i < FItems.size(); ++i) FItems[i]->SetIndexValue(Integer(i));
}

// Builds the list anew from FItems and numbers the visible items without gaps. For A, a hidden B,
// and C the visible indexes become 0, -1 and 1.
void TcxCustomGridTableView::RefreshVisibleItemsList() {
  FVisibleItems.clear();
  for (TcxCustomGridTableItem* item : FItems) {
    if (item->GetActuallyVisible()) {
      item->SetVisibleIndexValue(Integer(FVisibleItems.size()));
      FVisibleItems.push_back(item);
    } else {
      item->SetVisibleIndexValue(-1);
    }
  }
}

void TcxCustomGridTableView::RefreshFilterableItemsList() {
  if (IsDestroying()) return;
  FFilterableItems.clear();
  for (TcxCustomGridTableItem* item : FItems)
    if (item->GetFilterable()) FFilterableItems.push_back(item);
}

void TcxCustomGridTableView::SaveItemsVisibilities() {
  // Notes the present visibility of the items. Call it before something that may show or hide
  // several of them; CheckItemVisibilities then compares against what was noted.
  for (TcxCustomGridTableItem* item : FItems) item->SaveActuallyVisible();
}

// The second half of the pair: sends a notice for those items whose visibility differs from the
// saved one. An item hidden and shown again in between is not reported.
void TcxCustomGridTableView::CheckItemVisibilities() {
  GridTableLocked(this, [&] {
    // Walks by index and reads the size afresh each time, because the notice can run code that
    // changes the list, which would break an iterator.
    for (std::size_t i = 0; i < FItems.size(); ++i) {
      TcxCustomGridTableItem* item = FItems[i];
      const Boolean visible = item->GetActuallyVisible();
      if (visible != item->GetSavedVisible()) ItemVisibilityChanged(item, visible);
    }
  });
}

void TcxCustomGridTableView::ItemVisibilityChanged(TcxCustomGridTableItem* item, Boolean value) {
  // Comes first, so that the controller and any handler reached by the focus changes below see the
  // new list.
  RefreshVisibleItemsList();
  TcxCustomGridTableController* controller = GetTableController();
  if (value) {
    // The first item to be shown in a view without a focused item takes the focus. While loading
    // this is left out.
    if (controller && !controller->GetFocusedItem() && !IsLoading()) item->SetFocused(true);
  } else if (controller) {
    // A search in a column that is no longer shown ends, whether or not the column has the focus.
    if (controller->IsIncSearching() && controller->GetIncSearchingItem() == item) controller->CancelIncSearching();
    // A hidden item must not keep the focus, or keys would go to a cell nobody sees.
    if (controller->GetFocusedItem() == item) item->SetFocused(false);
  }
  Changed(vcSize);
}

void TcxCustomGridTableView::ItemCaptionChanged(TcxCustomGridTableItem* item) {
  // The caption of an item that is neither visible nor grouped takes up no room in the view, so no
  // sizes change. A null item stands for no particular item and is treated as the larger change.
  if (!item || item->GetVisible() || item->GetGroupIndex() != -1)
    Changed(vcSize);
  else
    Changed(vcProperty);
  RefreshCustomizationForm();
}

// Keeps the item until EndAssigningItems, with its group index as the slot. The indexes of items
// still to be read are not known yet, so grouping at once could put the levels in the wrong order.
// A negative index means not grouped and is ignored.
void TcxCustomGridTableView::AddPendingGroupedItem(TcxCustomGridTableItem* item, Integer groupIndex) {
  if (groupIndex < 0) return;
  // Items may arrive in any order: if the first one has index 2, the list grows to three slots and
  // slots 0 and 1 stay null until their items come.
  if (std::size_t(groupIndex) >= FPendingGroupedItems.size()) FPendingGroupedItems.resize(std::size_t(groupIndex) + 1);
  FPendingGroupedItems[std::size_t(groupIndex)] = item;
}

void TcxCustomGridTableView::AddPendingSortedItem(TcxCustomGridTableItem* item, Integer sortIndex) {
  if (sortIndex < 0) return;
  if (std::size_t(sortIndex) >= FPendingSortedItems.size()) FPendingSortedItems.resize(std::size_t(sortIndex) + 1);
  FPendingSortedItems[std::size_t(sortIndex)] = item;
}

void TcxCustomGridTableView::AddPendingIndexItem(TcxCustomGridTableItem* item, Integer index) {
  // A negative position is taken as the first place here, unlike the group and sort lists, where
  // it means that the item has none.
  if (index < 0) index = 0;
  if (std::size_t(index) >= FPendingIndexItems.size()) FPendingIndexItems.resize(std::size_t(index) + 1);
  FPendingIndexItems[std::size_t(index)] = item;
}

// Opens the collecting of group and sort positions and drops leftovers of an earlier run. The list
// of item positions is not touched, since BeforeRestoring clears that one itself.
void TcxCustomGridTableView::BeginAssigningItems() {
  FPendingGroupedItems.clear();
  FPendingSortedItems.clear();
}

void TcxCustomGridTableView::EndAssigningItems() {
  std::vector<TcxCustomGridTableItem*> grouped;
  std::vector<TcxCustomGridTableItem*> sorted;
  // The lists are moved into locals first, so setting an index below cannot alter the list being
  // walked, and the members are empty again even if a setter throws.
  grouped.swap(FPendingGroupedItems);
  sorted.swap(FPendingSortedItems);
  // Items freed while reading have left the lists' view already; skip any that are gone.
  Integer groupIndex = 0;
  // Counts the items really placed and not the slots, so gaps close up: with slots 0 and 2 filled
  // the items get the levels 0 and 1.
  for (TcxCustomGridTableItem* item : grouped)
    if (item && IndexOfItem(item) != -1) item->SetGroupIndex(groupIndex++);
  Integer sortIndex = 0;
  for (TcxCustomGridTableItem* item : sorted)
    if (item && IndexOfItem(item) != -1) {
      // An item with a stored sort position but no direction is sorted ascending first, so that
      // there is a sorting entry for the next line to place.
      if (item->GetSortIndex() == -1 && item->GetSortOrder() == soNone)
        GetDataController()->ChangeSorting(item->GetIndex(), soAscending);
      item->SetSortIndex(sortIndex++);
    }
}

// Reads the items with their positions set aside, then applies them. One flag marks the reading
// and the other the applying; both have to be down again on the way out, including after an
// exception, or later changes of single items would be taken for part of a load.
void TcxCustomGridTableView::ReadState(TReader* reader) {
  BeginAssigningItems();
  FAssigningItems = true;
  try {
    inherited::ReadState(reader);
  } catch (...) {
    FAssigningItems = false;
    FAfterAssigningItems = true;
    // The error of the reading is the one to report, so a second one from applying the positions
    // is dropped and the first is thrown on.
    try {
      EndAssigningItems();
    } catch (...) {
    }
    FAfterAssigningItems = false;
    throw;
  }
  FAssigningItems = false;
  FAfterAssigningItems = true;
  try {
    EndAssigningItems();
  } catch (...) {
    FAfterAssigningItems = false;
    throw;
  }
  FAfterAssigningItems = false;
}

void TcxCustomGridTableView::GetChildren(TGetChildProc proc, TComponent* root) {
  inherited::GetChildren(proc, root);
  // Writes the items that belong to the form or frame being saved; an item with another owner is
  // not written here.
  for (TcxCustomGridTableItem* item : FItems)
    if (item->GetOwner() == root) proc(item);
}

void TcxCustomGridTableView::SetChildOrder(TComponent* child, Integer order) {
  // A child that is no table item, or an item of another view, is ignored. The order is taken as
  // the item's index, limited by ChangeItemIndex.
  if (auto* item = dynamic_cast<TcxCustomGridTableItem*>(child))
    if (IndexOfItem(item) != -1) ChangeItemIndex(item, order);
}

namespace {

TComponent* TableViewItemAt(TComponent* view, Integer index) {
  // In the form of a plain function because RenameChildComponents takes a pointer to one. The
  // component must be a table view, as the cast is unchecked.
  return static_cast<TcxCustomGridTableView*>(view)->GetItem(index);
}

}  // namespace

void TcxCustomGridTableView::SetName(const AnsiString& newName) {
  // Read before the inherited call replaces it. Without the old name the items named after the
  // view could not be recognised.
  const AnsiString oldName = GetName();
  inherited::SetName(newName);
  // The items named after the view follow it; one whose new name is taken keeps its own.
  if (!oldName.empty() && oldName != newName)
    RenameChildComponents(this, GetOwner(), newName, oldName, GetItemCount(), &TableViewItemAt);
}

// ---- Notices ----

TcxGridItemDataBindingClass TcxCustomGridTableView::GetItemDataBindingClass() {
  // A data controller can ask for a binding class of its own, as one bound to a database may need.
  // With no answer the plain binding class is used.
  TcxGridItemDataBindingClass cls =
      GetDataControllerInterfaceValue(&IcxGridDataControllerNavigation::GetItemDataBindingClass, {});
  return cls ? cls : TcxGridItemDataBindingClass(TcxGridItemDataBinding::StaticClass());
}

void TcxCustomGridTableView::UpdateControl(TcxUpdateControlInfo* info) {
  if (IsDestroying()) return;
  // The info goes to the first type it matches, so a type derived from another one in this chain
  // would have to be tested before its base. A kind not listed here falls through to the common
  // steps at the end.
  if (dynamic_cast<TcxDataChangedInfo*>(info)) {
    DataChanged();
  } else if (dynamic_cast<TcxLayoutChangedInfo*>(info)) {
    DataLayoutChanged();
  } else if (auto* focus = dynamic_cast<TcxFocusedRecordChangedInfo*>(info)) {
    GetTableController()->FocusedRecordChanged(focus->GetPrevFocusedRowIndex(), focus->GetFocusedRowIndex(),
                                               focus->GetNewItemRowFocusingChanged());
  } else if (auto* selection = dynamic_cast<TcxSelectionChangedInfo*>(info)) {
    SelectionChanged(selection);
  } else if (dynamic_cast<TcxSearchChangedInfo*>(info)) {
    SearchChanged();
  } else if (auto* record = dynamic_cast<TcxUpdateRecordInfo*>(info)) {
    RecordChanged(record->GetRecordIndex());
  } else if (dynamic_cast<TcxGroupingChangingInfo*>(info)) {
    GroupingChanging();
  }
  // Whatever changed, the navigator buttons follow the data's state.
  RefreshNavigators();
  inherited::UpdateControl(info);
}

namespace {

// An open in-place editor shows what the focused record now holds.
void RefreshOpenEditorValue(TcxCustomGridTableView* view) {
  // Looks the controllers up without creating them, so a view that has never been edited does
  // nothing here.
  if (TcxCustomGridTableController* controller = view->GetTableController())
    if (TcxGridEditingController* editing = controller->FindEditingController()) editing->UpdateEditValue();
}

}  // namespace

void TcxCustomGridTableView::DataChanged() {
  // Forgotten first, because the records may be made again below and a kept pointer to one of them
  // would no longer be good.
  GetTableController()->ForgetDragHighlightedRecord();
  for (TcxCustomGridTableItem* item : FItems) item->DataChanged();
  // Values of one record that changed where the record stands repaint that record, whole (the
  // texts and looks of its other cells may follow the value); the rows are made again only where
  // more than the record's own cells can follow the values.
  Integer recordIndex;
  // The index is filled in by the first call and means something only if that gives true, so the
  // two tests have to stay in this order.
  if (GetDataController()->IsValueChangeInPlace(recordIndex) && ValueChangesKeepLayout()) {
    // A record that is filtered out has no row, and one that was not made yet is not on the
    // screen; neither needs a repaint, and nothing is queued for them.
    const Integer row = GetDataController()->GetRowIndexByRecordIndex(recordIndex, false);
    if (TcxCustomGridRecord* record = row >= 0 ? GetTableViewData()->ExistingRecordAt(row) : nullptr)
      record->Invalidate();
  } else {
    AddChange(new TcxGridDataChange(this));
  }
  RefreshOpenEditorValue(this);
  SynchronizeClones(true);
}


Boolean TcxCustomGridTableView::RecordHeightsVaryWithFocus() {
  // Heights can depend on the focus only where the buttons show in the focused record alone; with
  // buttons in all records or in none, moving the focus alters nothing.
  if (GetTableOptionsView()->GetShowEditButtons() != gsebForFocusedRecord) return false;
  TcxCustomGridTableViewInfo* viewInfo = GetTableViewInfo();
  TcxCustomGridRecordsViewInfo* records = viewInfo ? viewInfo->GetRecordsViewInfo() : nullptr;
  return records && records->FocusMayChangeRecordHeights();
}

// Tells whether a changed value can be shown by repainting its record alone. True needs fixed
// record heights and no handler that could let one record's look depend on another's values. When
// a new handler of that kind is added, it has to be tested here, or other records would keep
// showing old content.
Boolean TcxCustomGridTableView::ValueChangesKeepLayout() {
  if (RecordHeightsVary() || GetTableOptionsView()->GetCellAutoHeight() || HasGetCellHeight()) return false;
  // A handler that styles, texts or draws a record may read any record's values: with one, every
  // shown record may look different now.
  if (HasCustomDrawCell() || GetTableStyles()->GetOnGetContentStyle()) return false;
  for (TcxCustomGridTableItem* item : FItems)
    if (item->GetOnCustomDrawCell() || item->GetOnGetDisplayText() || item->GetOnGetDataText() ||
        item->GetOnGetProperties() || item->GetStyles()->GetOnGetContentStyle())
      return false;
  TcxCustomGridTableViewInfo* viewInfo = GetTableViewInfo();
  TcxCustomGridRecordsViewInfo* records = viewInfo ? viewInfo->GetRecordsViewInfo() : nullptr;
  // Without a view info or records part nothing is laid out yet, so nothing can vary and the
  // answer is true.
  return !(records && records->RecordHeightsVary());
}

void TcxCustomGridTableView::RecordsViewDataChanged() {
  // Taken once, so the cache and the record list are set to the same number of rows.
  const Integer rowCount = GetDataController()->GetRowCount();
  if (TcxCustomGridViewInfoCache* cache = GetViewInfoCache()) cache->SetCount(rowCount);
  // The record view infos show the records about to go; they are made again by the layout.
  ClearRecordViewInfos();
  GetTableViewData()->ResetRecords(rowCount);
  // Told last, when the new records are in place and a listener can ask for them.
  if (TcxCustomGrid* grid = GetControlGrid()) grid->NotifyListeners(gnkRecordCountChanged, this);
}

void TcxCustomGridTableView::DataControllerNotification(TComponent* childLevel, Integer oldVisibleCount,
                                                        Integer newVisibleCount) {
  // A pattern view hands the notice on to its clones, which show the data, and does nothing for
  // itself.
  if (IsPattern()) {
    GridTableLocked(this, [&] {
      for (Integer i = 0; i < CloneCount(); ++i)
        GetClone(i)->DataControllerNotification(childLevel, oldVisibleCount, newVisibleCount);
    });
  } else if (oldVisibleCount == 0 || newVisibleCount == 0) {
    // A change matters here when the view goes from no visible records to some or back: 0 to 5 and
    // 5 to 0 lead to an update, 3 to 5 does not.
    DataChanged();
  }
}

void TcxCustomGridTableView::DataLayoutChanged() {
  // The records are refreshed before the sizes, since the layout is worked out from them.
  GetTableViewData()->RefreshRecordInfos();
  SizeChanged(false, false);
  RefreshOpenEditorValue(this);
  SynchronizeClones(true);
}

void TcxCustomGridTableView::RecordChanged(Integer recordIndex) {
  GetTableViewData()->UpdateEditingRecord();
  // Where heights vary, one record can push the ones after it, so all sizes are worked out again.
  // With fixed heights a repaint of that record is enough. If no record stands for the data
  // record, the whole layout is done.
  if (RecordHeightsVary())
    SizeChanged(false, false);
  else if (TcxCustomGridRecord* record = GetTableViewData()->RecordOfDataRecord(recordIndex))
    record->Invalidate();
  else
    LayoutChanged(true);
  RefreshOpenEditorValue(this);
}

void TcxCustomGridTableView::SelectionChanged(TcxSelectionChangedInfo* info) {
  // A count of 0 means that the notice names no rows, not that nothing changed, so everything is
  // drawn again. Otherwise just the named rows that have a record are repainted.
  if (info->GetCount() == 0) {
    LayoutChanged(true);
  } else {
    for (Integer i = 0; i < info->GetCount(); ++i)
      if (TcxCustomGridRecord* record = GetTableViewData()->ExistingRecordAt(info->GetRowIndex(i))) record->Invalidate();
  }
  // While loading the selection is still being set up, so handlers are not called for it.
  if (!IsLoading()) DoSelectionChanged();
}

void TcxCustomGridTableView::FocusedRecordChanged(Integer prevFocusedRecordIndex, Integer focusedRecordIndex,
                                                  Boolean newItemRecordFocusingChanged) {
  // Queued as a change and not reported at once; DoFocusedRecordChanged raises the event. The
  // change object takes the new index before the previous one, the reverse of the order in this
  // method's own parameters.
  AddChange(new TcxGridFocusedRecordChange(this, newItemRecordFocusingChanged, focusedRecordIndex,
                                           prevFocusedRecordIndex));
}

void TcxCustomGridTableView::DoFocusedRecordChanged(Integer prevFocusedRecordIndex, Integer focusedRecordIndex,
                                                    Boolean newItemRecordFocusingChanged) {
  if (TcxCustomGrid* grid = GetControlGrid()) grid->NotifyListeners(gnkFocusedRecordChanged, this);
  if (FOnFocusedRecordChanged) {
    // The row indexes are turned into records here, at the time of the event, and just when there
    // is a handler to receive them.
    TcxCustomGridTableViewData* viewData = GetTableViewData();
    FOnFocusedRecordChanged(this, viewData->CheckedRecordAt(prevFocusedRecordIndex),
                            viewData->CheckedRecordAt(focusedRecordIndex), newItemRecordFocusingChanged);
  }
}

void TcxCustomGridTableView::DoFocusedItemChanged(TcxCustomGridTableItem* prevFocusedItem,
                                                  TcxCustomGridTableItem* focusedItem) {
  if (FOnFocusedItemChanged) FOnFocusedItemChanged(this, prevFocusedItem, focusedItem);
}

void TcxCustomGridTableView::DoSelectionChanged() {
  if (FOnSelectionChanged) FOnSelectionChanged(this);
}

Boolean TcxCustomGridTableView::DoCanFocusRecord(TcxCustomGridRecord* record) {
  // Starts as true, so without a handler, or with one that leaves it alone, the record can be
  // focused. DoCanSelectRecord below follows the same rule.
  Boolean allow = true;
  if (FOnCanFocusRecord) FOnCanFocusRecord(this, record, allow);
  return allow;
}

Boolean TcxCustomGridTableView::DoCanSelectRecord(Integer recordIndex) {
  Boolean allow = true;
  if (FOnCanSelectRecord) FOnCanSelectRecord(this, GetTableViewData()->CheckedRecordAt(recordIndex), allow);
  return allow;
}

// ---- Selection drawing ----

Boolean TcxCustomGridTableView::IsSelectionVisible() {
  // With the focus in the control the selection shows in any case; without it, HideSelection
  // decides.
  return IsControlFocused() || !GetTableOptionsSelection()->GetHideSelection();
}

Boolean TcxCustomGridTableView::IsSelectionActive(TcxCustomGridRecord* record) {
  // A record highlighted as a drop target looks active even though the focus is elsewhere during
  // the drag.
  return IsControlFocused() || (record && record->DragHighlighted());
}

Boolean TcxCustomGridTableView::IsRecordFocusedInView(TcxCustomGridRecord* record) {
  TcxCustomGrid* grid = GetControlGrid();
  return record && record->GetFocused() && grid && grid->GetFocusedView() == this;
}

Boolean TcxCustomGridTableView::IsRecordDrawnSelected(TcxCustomGridRecord* record) {
  if (!record) return false;
  TcxCustomGrid* grid = GetControlGrid();
  // Being selected is not enough in single selection: the view must be the focused one, so several
  // open views do not each show a selected row. With MultiSelect the selection shows in the others
  // as well, and a record highlighted by dragging does so in any case.
  return (record->GetSelected() &&
          ((grid && grid->GetFocusedView() == this) || GetTableOptionsSelection()->GetMultiSelect())) ||
         record->DragHighlighted();
}

// Decides which cells of a selected record carry the selection look. Whether the record is drawn
// selected at all is asked elsewhere, so the answer is of use just together with
// IsRecordDrawnSelected.
Boolean TcxCustomGridTableView::IsCellDrawnInSelection(TcxCustomGridRecord* record, TcxCustomGridTableItem* item) {
  // A record without cells, or one whose cells cannot take the focus, is selected as a whole.
  if (!record || !record->GetHasCells() || !record->CanFocusCells()) return true;
  const Boolean focusedCell = IsRecordFocusedInView(record) && item && item->GetFocused();
  // InvertSelect marks the row around the focused cell: in a row of four cells with the second
  // focused, the other three are drawn selected.
  if (GetTableOptionsSelection()->GetInvertSelect()) return !focusedCell;
  // Without InvertSelect a single selection marks the focused cell alone, while a multiple
  // selection goes on to mark all cells of the record but one under edit.
  if (!GetTableOptionsSelection()->GetMultiSelect() && !focusedCell) return false;
  // A cell whose editor is shown keeps its content look around the editor.
  if (item && record->GetFocused() && GetTableController() && GetTableController()->GetEditingItem() == item)
    return false;
  return true;
}

Boolean TcxCustomGridTableView::IsRecordCellDrawnSelected(TcxCustomGridRecord* record, TcxCustomGridTableItem* item) {
  // All four conditions have to hold: a record, its selection, the cell's part in it, and a
  // selection that is visible at present.
  return record && IsRecordDrawnSelected(record) && IsCellDrawnInSelection(record, item) && IsSelectionVisible();
}

Boolean TcxCustomGridTableView::MayDrawRecordCellsSelected(TcxCustomGridRecord* record) {
  // The same test without the part about the cell. If it is false, none of the record's cells can
  // be drawn selected, so there is no need to ask for them one by one.
  return record && IsRecordDrawnSelected(record) && IsSelectionVisible();
}

// ---- Clipboard ----

void TcxCustomGridTableView::GetItemsForCopy(std::vector<TcxCustomGridTableItem*>& list, Boolean copyAll) {
  // Takes the visible items, whatever copyAll says; copyAll makes a difference to the rows that
  // GetCopyText walks.
  GetVisibleItemsList(list);
}

// Called back for each row that GetCopyText walks, and works on FCopyList and FCopyText, which
// that method sets. A row becomes its cell texts with tabs between them and a line end: two cells
// give "A", a tab, "B" and the line end.
void TcxCustomGridTableView::CopyRowProc(Pointer data, Integer rowIndex, const TcxRowInfo& rowInfo) {
  const std::vector<TcxCustomGridTableItem*>& list = *FCopyList;
  TcxCustomDataController* controller = GetDataController();
  const Integer groupingCount = controller->GetGroups() ? controller->GetGroups()->GetGroupingLevelCount() : 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    Integer itemIndex = list[i]->GetIndex();
    AnsiString text;
    controller->GetRowDisplayText(rowInfo, itemIndex, text);
    FCopyText += text;
    FCopyText += '\t';
    // A level below the number of grouping levels means a group row, which has one text. With two
    // grouping levels, rows of level 0 and 1 stop after the first text and rows of level 2 go
    // through all the items.
    if (rowInfo.Level < groupingCount) break;
  }
  // Takes off the tab after the last text. With no items there is no tab, and the character
  // removed would belong to the line before.
  if (!list.empty()) FCopyText.pop_back();
  FCopyText += "\r\n";
}

AnsiString TcxCustomGridTableView::GetCopyText(Boolean copyAll) {
  std::vector<TcxCustomGridTableItem*> list;
  GetItemsForCopy(list, copyAll);
  // Points to a local list, so it must be cleared before this method is left; the cleanup object
  // below does so on a normal return and on an exception.
  FCopyList = &list;
  FCopyText.clear();
  struct TCopyCleanup {
    TcxCustomGridTableView* View;
    ~TCopyCleanup() { View->FCopyList = nullptr; }
  } cleanup{this};
  // The captions make a first line built like the data lines, so that the columns match when
  // pasted into a table.
  if (GetTableOptionsBehavior()->GetCopyCaptionsToClipboard()) {
    for (TcxCustomGridTableItem* item : list) {
      FCopyText += item->GetAlternateCaptionInEffect();
      FCopyText += '\t';
    }
    if (!list.empty()) FCopyText.pop_back();
    FCopyText += "\r\n";
  }
  TcxCustomGrid* grid = GetControlGrid();
  // Keeps the control from updating while the rows are walked. Each way out below calls EndUpdate
  // once; a missing call would leave the grid frozen.
  if (grid) grid->BeginUpdate();
  try {
    GetDataController()->ForEachRow(!copyAll,
                                    TcxCustomDataController::TcxDataControllerEachRowProc(
                                        this, &TcxCustomGridTableView::CopyRowProc),
                                    nullptr);
    // In grid mode the walk can leave another part of the data in view, so the focused record is
    // brought back while the update is still held.
    if (GetDataController()->IsGridMode()) GetTableController()->MakeFocusedRecordVisible();
  } catch (...) {
    if (grid) grid->EndUpdate();
    throw;
  }
  if (grid) grid->EndUpdate();
  AnsiString text;
  // Takes the text over without a copy and leaves the member empty, so a large text is not kept by
  // the view afterwards.
  text.swap(FCopyText);
  // Drops the last line end: a single cell is copied as its bare text, and pasting several rows
  // adds no empty line.
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  return text;
}

void TcxCustomGridTableView::CopyToClipboard(Boolean copyAll) { Clipboard()->SetAsText(GetCopyText(copyAll)); }

void TcxCustomGridTableView::ApplyBestFit(TcxCustomGridTableItem* item, Boolean checkCanSize, Boolean fireEvents) {
  if (item) {
    item->ApplyBestFit(checkCanSize, fireEvents);
    return;
  }
  // A copy of the list, because fitting an item can fire events whose handlers show, hide or move
  // items while the loop runs. One lock covers all the items.
  const std::vector<TcxCustomGridTableItem*> items = FVisibleItems;
  GridTableLocked(this, [&] {
    for (TcxCustomGridTableItem* visible : items) visible->ApplyBestFit(checkCanSize, fireEvents);
  });
}

// ---- Layout storage ----

TcxCustomGridTableItem* TcxCustomGridTableView::FindItemByStoredName(const AnsiString& name) {
  if (name.empty()) return nullptr;
  // What a stored name means depends on the view: without a storing name it is the component's
  // name, otherwise a number taken as the item's ID, so that "3" finds the item with ID 3. A text
  // that is no number finds nothing.
  if (GetStoringName().empty()) return FindItemByName(name);
  Integer id = 0;
  if (!TryStrToInt(name, id)) return nullptr;
  return FindItemByID(id);
}

namespace {

// Bits that can be combined in the storage options: a value of 3 stores the filter and the
// summaries, a value of 2 the summaries alone.
constexpr Byte kStoresFilter = 1;
constexpr Byte kStoresSummary = 2;
// These texts are written into stored layouts and compared again when one is restored. A change to
// one of them would make the matching parts of existing layouts unreadable.
const AnsiString kFilterMRUItemName = "FilterMRUItem";
const AnsiString kFooterSummaryItemName = "FooterSummaryItem";
const AnsiString kDefaultGroupSummaryItemName = "DefaultGroupSummaryItem";
const AnsiString kSummaryGroupName = "SummaryGroup";

Boolean StartsWith(const AnsiString& text, const AnsiString& prefix) {
  // A text shorter than the prefix is compared as far as it goes and comes out unequal, so no
  // length test is needed.
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The filter stream a stored text holds: "Hex:" and the bytes; nil for a text of five characters
// or fewer and for malformed hexadecimal.
std::unique_ptr<TMemoryStream, orv::FreeDeleter> StoredFilterStream(const Variant& value) {
  const AnsiString text = VarToStr(value);
  // "Hex:" with a single digit is five characters and holds no whole byte; the shortest text that
  // gives a stream is six long, such as "Hex:3F".
  if (text.size() <= 5) return nullptr;
  std::unique_ptr<TMemoryStream, orv::FreeDeleter> stream(new TMemoryStream());
  if (!GridTableHexTextToStream(text, stream.get())) return nullptr;
  return stream;
}

}  // namespace

Boolean TcxCustomGridTableView::GetStoredProperties(TStrings* properties) {
  // With three recent filters the names go out as FilterMRUItem2, FilterMRUItem1 and
  // FilterMRUItem0. Without the filter bit none of these names is offered.
  if (GetStorageOptionsValue() & kStoresFilter) {
    properties->Add("FilterActive");
    properties->Add("Filter");
    // The oldest first, so that restoring them one after another, each going to the front,
    // keeps the order.
    if (TcxGridFilterMRUItems* mru = GetFiltering() ? GetFiltering()->GetMRUItems() : nullptr)
      for (Integer i = mru->GetItemCount() - 1; i >= 0; --i) properties->Add(kFilterMRUItemName + IntToStr(i));
  }
  return inherited::GetStoredProperties(properties);
}

void TcxCustomGridTableView::GetStoredPropertyValue(const AnsiString& name, Variant& value) {
  // When the filter is not stored, its names are not recognised here and go to the inherited
  // method like any unknown name.
  const Boolean filter = GetStorageOptionsValue() & kStoresFilter;
  if (filter && name == "FilterActive") {
    value = bool(GetDataController()->GetFilter()->GetActive());
  } else if (filter && name == "Filter") {
    std::unique_ptr<TMemoryStream, orv::FreeDeleter> stream(new TMemoryStream());
    // An empty filter leaves the stream empty and so gives an empty text. Restoring that text
    // leaves the view's filter alone and does not clear it.
    if (!GetDataController()->GetFilter()->IsEmptyCriteria()) GetDataController()->GetFilter()->WriteToStream(stream.get());
    value = GridTableStreamToHexText(stream.get());
  } else if (filter && StartsWith(name, kFilterMRUItemName)) {
    TcxGridFilterMRUItems* mru = GetFiltering()->GetMRUItems();
    // Reads the number after the prefix: "FilterMRUItem2" gives 2. Anything that is no number
    // gives -1, and then the value is left as it came in.
    const Integer index = StrToIntDef(name.substr(kFilterMRUItemName.size()), -1);
    if (index < 0 || index >= mru->GetItemCount()) return;
    // The stream is made for the caller, who has to free it; the pointer here does so.
    std::unique_ptr<TMemoryStream, orv::FreeDeleter> stream(mru->GetItem(index)->GetFilterStream());
    value = GridTableStreamToHexText(stream.get());
  } else {
    inherited::GetStoredPropertyValue(name, value);
  }
}

void TcxCustomGridTableView::SetStoredPropertyValue(const AnsiString& name, const Variant& value) {
  const Boolean filter = GetStorageOptionsValue() & kStoresFilter;
  if (filter && name == "FilterActive") {
    const AnsiString text = UpperCase(VarToStr(value));
    // Upper or lower case does not matter, but anything other than the two words, an empty text
    // included, is an error and not a silent false.
    if (text != "TRUE" && text != "FALSE") throw EConvertError(AnsiString());
    GetDataController()->GetFilter()->SetActive(text == "TRUE");
  } else if (filter && name == "Filter") {
    // A short text or malformed hexadecimal leaves the filter as it is.
    if (auto stream = StoredFilterStream(value)) GetDataController()->GetFilter()->ReadBinaryData(stream.get());
  } else if (filter && StartsWith(name, kFilterMRUItemName)) {
    // Added to the front in the stored order; the index in the name is not needed.
    auto stream = StoredFilterStream(value);
    if (!stream) return;
    // A criteria object for this one entry, freed at the end of the branch, so the list has to
    // take what it needs from it during AddFilter.
    std::unique_ptr<TcxDataFilterCriteria, orv::FreeDeleter> criteria(GetDataController()->CreateFilter());
    criteria->ReadBinaryData(stream.get());
    GetFiltering()->GetMRUItems()->AddFilter(criteria.get());
  } else {
    inherited::SetStoredPropertyValue(name, value);
  }
}

void TcxCustomGridTableView::GetStoredChildren(TStringList* children) {
  // The items come first and without a name, since they supply their own. Summary items and links
  // refer to columns by stored name, so the columns have to be there when those are restored.
  for (TcxCustomGridTableItem* item : FItems) children->AddObject(AnsiString(), item);
  if (!(GetStorageOptionsValue() & kStoresSummary)) return;
  TcxDataSummary* summary = GetDataController()->GetSummary();
  TcxDataSummaryItems* footer = summary->GetFooterSummaryItems();
  for (Integer i = 0; i < footer->GetCount(); ++i)
    children->AddObject(kFooterSummaryItemName + IntToStr(i), footer->GetItem(i));
  TcxDataSummaryItems* defaultGroup = summary->GetDefaultGroupSummaryItems();
  for (Integer i = 0; i < defaultGroup->GetCount(); ++i)
    children->AddObject(kDefaultGroupSummaryItemName + IntToStr(i), defaultGroup->GetItem(i));
  TcxDataSummaryGroups* groups = summary->GetSummaryGroups();
  for (Integer i = 0; i < groups->GetCount(); ++i) {
    TcxDataSummaryGroup* group = groups->GetGroup(i);
    const AnsiString groupName = kSummaryGroupName + IntToStr(i);
    // The group is listed before its parts, because CreateStoredObject looks it up by its index
    // when it makes them. The parts of the first group are named like "SummaryGroup0_Item1" and
    // "SummaryGroup0_Link0".
    children->AddObject(groupName, group);
    for (Integer j = 0; j < group->GetSummaryItems()->GetCount(); ++j)
      children->AddObject(groupName + "_Item" + IntToStr(j), group->GetSummaryItems()->GetItem(j));
    for (Integer j = 0; j < group->GetLinks()->GetCount(); ++j)
      children->AddObject(groupName + "_Link" + IntToStr(j), group->GetLinks()->GetItem(j));
  }
}

Boolean TcxGridSummaryStoredObject::GetProperties(TStrings* properties) {
  properties->Add("Column");
  // Tells by the object's real class whether it is a summary item or just a link of a group: a
  // link has the column and nothing more.
  if (dynamic_cast<TcxDataSummaryItem*>(this)) {
    properties->Add("Kind");
    properties->Add("Format");
    properties->Add("Position");
    properties->Add("Sorted");
  }
  return true;
}

void TcxGridSummaryStoredObject::GetPropertyValue(const AnsiString& name, Variant& value) {
  // Either cast may give null, and the tests below rely on that: a name that does not fit the
  // object matches no branch and leaves the value untouched.
  auto* item = dynamic_cast<TcxCustomDataSummaryItem*>(this);
  auto* summaryItem = dynamic_cast<TcxDataSummaryItem*>(this);
  if (item && name == "Column") {
    // Stays empty when the summary has no column. Restoring an empty name finds no item and so
    // clears the link again.
    AnsiString columnName;
    if (auto* column = dynamic_cast<TcxCustomGridTableItem*>(item->GetItemLink()))
      column->GetStoredObjectName(columnName);
    value = columnName;
  } else if (summaryItem && name == "Kind") {
    value = Integer(summaryItem->GetKind());
  } else if (summaryItem && name == "Format") {
    value = summaryItem->GetFormat();
  } else if (summaryItem && name == "Position") {
    value = Integer(summaryItem->GetStoredPosition());
  } else if (summaryItem && name == "Sorted") {
    value = bool(summaryItem->GetSorted());
  }
}

void TcxGridSummaryStoredObject::SetPropertyValue(const AnsiString& name, const Variant& value) {
  auto* item = dynamic_cast<TcxCustomDataSummaryItem*>(this);
  auto* summaryItem = dynamic_cast<TcxDataSummaryItem*>(this);
  if (item && name == "Column") {
    TcxCustomDataController* controller = item->GetDataController();
    // The summary object knows its data controller but not the view, so the view is reached
    // through the controller's owner. It is needed to turn the stored name back into one of its
    // items; without it the link is cleared.
    auto* view = controller ? dynamic_cast<TcxCustomGridTableView*>(controller->GetOwner()) : nullptr;
    item->SetItemLink(view ? view->FindItemByStoredName(VarToStr(value)) : nullptr);
  } else if (summaryItem && name == "Kind") {
    // A value outside the kinds (a damaged layout) changes nothing.
    const Integer kind = value.AsInteger();
    // The test counts on the summary kinds being one unbroken run from skNone to skAverage; a kind
    // added after skAverage would be refused until the limit is raised.
    if (kind >= skNone && kind <= skAverage) summaryItem->SetKind(TcxSummaryKind(kind));
  } else if (summaryItem && name == "Format") {
    summaryItem->SetFormat(VarToStr(value));
  } else if (summaryItem && name == "Position") {
    const Integer position = value.AsInteger();
    // Any number other than the two known positions is ignored, as with the kind.
    if (position == spGroup || position == spFooter) summaryItem->SetPosition(TcxSummaryPosition(position));
  } else if (summaryItem && name == "Sorted") {
    summaryItem->SetSorted(value.AsBoolean());
  }
}

TObject* TcxCustomGridTableView::CreateStoredObject(const AnsiString& objectName, const AnsiString& className) {
  // An item is recognised by its class name, so a stored item of another class than this view's is
  // left to the inherited method.
  if (className == GetItemClass()->ClassName()) return CreateItem();
  if (GetStorageOptionsValue() & kStoresSummary) {
    TcxDataSummary* summary = GetDataController()->GetSummary();
    // Summary objects are appended in the stored order; only a group's index is read back.
    if (StartsWith(objectName, kFooterSummaryItemName)) return summary->GetFooterSummaryItems()->Add();
    if (StartsWith(objectName, kDefaultGroupSummaryItemName)) return summary->GetDefaultGroupSummaryItems()->Add();
    if (StartsWith(objectName, kSummaryGroupName)) {
      // The group's index runs from after the prefix up to "_" (or the end).
      const std::size_t end = objectName.find('_', kSummaryGroupName.size());
      // "SummaryGroup12_Item0" gives the index 12, and "SummaryGroup3", which has no underscore,
      // gives 3. Text that is not a number creates nothing.
      Integer index = 0;
      if (!TryStrToInt(objectName.substr(kSummaryGroupName.size(),
                                         end == AnsiString::npos ? AnsiString::npos : end - kSummaryGroupName.size()),
                       index))
        return nullptr;
      TcxDataSummaryGroups* groups = summary->GetSummaryGroups();
      // Safe to search in the whole name, as the prefix "SummaryGroup" contains neither "Item" nor
      // "Link". A name with neither word is the group itself.
      const Boolean item = objectName.find("Item") != AnsiString::npos;
      if (!item && objectName.find("Link") == AnsiString::npos) return groups->Add();
      // The group must have been created before its parts; an index with no group yields no
      // object.
      if (index < 0 || index >= groups->GetCount()) return nullptr;
      TcxDataSummaryGroup* group = groups->GetGroup(index);
      if (item) return group->GetSummaryItems()->Add();
      return group->GetLinks()->Add();
    }
  }
  return inherited::CreateStoredObject(objectName, className);
}

void TcxCustomGridTableView::BeforeRestoring() {
  inherited::BeforeRestoring();
  // Opens the same collecting as ReadState, and AfterRestoring closes it. The list of item
  // positions is used as well here, because the items are not created in their final order.
  BeginAssigningItems();
  FAssigningItems = true;
  FRestoringItems = true;
  FPendingIndexItems.clear();
}

void TcxCustomGridTableView::AfterRestoring() {
  std::vector<TcxCustomGridTableItem*> pending;
  // Moved into a local first, so that changes made while the items are placed cannot reach the
  // list being walked.
  pending.swap(FPendingIndexItems);
  FRestoringItems = false;
  // Goes from the lowest slot up: when slot 2 is placed, slots 0 and 1 already hold their items,
  // and an item fetched from further back does not move them. Empty slots and items no longer in
  // the view are skipped.
  for (std::size_t i = 0; i < pending.size(); ++i)
    if (pending[i] && IndexOfItem(pending[i]) != -1) ChangeItemIndex(pending[i], Integer(i));
  // Grouping and sorting are applied after the items stand in their final places, because they
  // refer to items by index.
  FAssigningItems = false;
  FAfterAssigningItems = true;
  try {
    EndAssigningItems();
  } catch (...) {
    FAfterAssigningItems = false;
    throw;
  }
  FAfterAssigningItems = false;
  inherited::AfterRestoring();
}

void TcxCustomGridTableView::BeforeLoaded() {
  // One lock round both steps, so the inherited work and the refresh of the data count as a single
  // update.
  GridTableLocked(this, [&] {
    inherited::BeforeLoaded();
    DataChanged();
  });
}

void TcxCustomGridTableView::ResetItemsFromStorage() {
  GridTableLocked(this, [&] {
    for (Integer i = 0; i < GetItemCount(); ++i) GetItem(i)->RestoreDefaults();
  });
}

void TcxCustomGridTableView::BoundsChanged(Boolean viewOnly, Boolean partialReset) {
  inherited::BoundsChanged(viewOnly, partialReset);
  // In grid mode the check of the top record is posted to run later and is not done in the middle
  // of the change of bounds.
  if (GetDataController()->IsGridMode()) GetTableController()->PostCheckTopRecordIndex();
}

Boolean TcxCustomGridTableView::CanBeTabStop() {
  TcxCustomGridTableController* controller = GetTableController();
  // While a cell is being edited the grid gives up its own tab stop, so that the grid does not
  // take the focus beside its own editor.
  return inherited::CanBeTabStop() && !(controller && controller->IsEditing());
}

Boolean TcxCustomGridTableView::HasFocusedControls() {
  if (inherited::HasFocusedControls()) return true;
  TcxCustomGridTableController* controller = GetTableController();
  if (!controller) return false;
  TcxGridEditingController* editing = controller->FindEditingController();
  // The editor is a control of its own, so the grid would seem to lose the focus whenever a cell
  // is edited. Counting it here keeps the view focused meanwhile.
  if (editing && editing->IsEditing() && editing->GetEdit() && editing->GetEdit()->IsFocused()) return true;
  // A drop-down of the view holds the focus for the view: its selection stays active meanwhile.
  for (TcxCustomGridPopup* popup : {controller->FindFilterPopup(), controller->FindFilterMRUItemsPopup(),
                                    controller->FindItemsCustomizationPopup()})
    if (popup && popup->IsVisible()) return true;
  return false;
}

namespace {

// The view groups and sorts by the items of the same IDs as the source, in the same order and
// directions: the items' own copies carry neither.
void AssignGroupingAndSorting(TcxCustomGridTableView* view, TcxCustomGridTableView* source) {
  // The first pass takes away what the source does not have. Otherwise a grouping or sorting of
  // this view alone would stay among the copied ones and shift their positions. Items without a
  // partner of the same ID are left as they are.
  for (Integer i = 0; i < view->GetItemCount(); ++i) {
    TcxCustomGridTableItem* sourceItem = source->FindItemByID(view->GetItem(i)->GetID());
    if (!sourceItem) continue;
    if (sourceItem->GetGroupIndex() == -1) view->GetItem(i)->SetGroupIndex(-1);
    if (sourceItem->GetSortOrder() == soNone) view->GetItem(i)->SetSortOrder(soNone);
  }
  // Grouping here would take the copied visibility (hidden by the source's grouping) as the one to
  // bring back on ungrouping: the source's own remembered visibility holds.
  for (Integer i = 0; i < source->GetGroupedItemCount(); ++i) {
    TcxCustomGridTableItem* sourceItem = source->GetGroupedItem(i);
    if (TcxCustomGridTableItem* item = view->FindItemByID(sourceItem->GetID())) {
      item->SetGroupIndex(i);
      item->SetWasVisibleBeforeGrouping(sourceItem->GetWasVisibleBeforeGrouping());
    }
  }
  for (Integer i = 0; i < source->GetSortedItemCount(); ++i) {
    TcxCustomGridTableItem* sourceItem = source->GetSortedItem(i);
    if (TcxCustomGridTableItem* item = view->FindItemByID(sourceItem->GetID())) {
      // The direction is set before the position, since an unsorted item has no place in the
      // sorting to move.
      item->SetSortOrder(sourceItem->GetSortOrder());
      item->SetSortIndex(i);
    }
  }
}

}  // namespace

void TcxCustomGridTableView::PrepareLayoutView(TcxCustomGridView* layoutView) {
  inherited::PrepareLayoutView(layoutView);
  auto* view = dynamic_cast<TcxCustomGridTableView*>(layoutView);
  if (!view) return;
  // These settings go to the layout view alone; the options of this view are not touched.
  TcxCustomGridTableOptionsData* data = view->GetTableOptionsData();
  data->SetAppending(true);
  data->SetDeleting(true);
  data->SetEditing(true);
  data->SetInserting(true);
  view->GetTableOptionsSelection()->SetMultiSelect(true);
  view->GetTableOptionsView()->SetNavigator(true);
  // Pairs the items by position, unlike the assignments below, and stops at the shorter list in
  // case the two views differ in number.
  for (Integer i = 0; i < std::min(GetItemCount(), view->GetItemCount()); ++i)
    view->GetItem(i)->GetDataBinding()->Assign(GetItem(i)->GetDataBinding());
}

void TcxCustomGridTableView::AssignLayout(TcxCustomGridView* layoutView) {
  inherited::AssignLayout(layoutView);
  auto* view = dynamic_cast<TcxCustomGridTableView*>(layoutView);
  if (!view) return;
  // Takes over a layout from another view for the items both have. Partners are found by ID; an
  // item without one is skipped, and none is created or freed, which is the difference from
  // DoAssign.
  BeginAssigningItems();
  FAssigningItems = true;
  try {
    for (Integer i = 0; i < view->GetItemCount(); ++i) {
      TcxCustomGridTableItem* source = view->GetItem(i);
      TcxCustomGridTableItem* item = FindItemByID(source->GetID());
      if (!item) continue;
      // The tag is the program's own value on the item. Assign would overwrite it, so it is kept
      // aside and put back.
      const NativeInt tag = item->GetTag();
      item->Assign(source);
      item->SetTag(tag);
      item->SetIndex(source->GetIndex());
    }
  } catch (...) {
    FAssigningItems = false;
    // Applies what has been collected even after a failure, so no position stays set aside, and
    // then passes the error on.
    EndAssigningItems();
    throw;
  }
  FAssigningItems = false;
  EndAssigningItems();
  // Has to follow EndAssigningItems: the positions collected from single items are applied first,
  // and then the source's grouping and sorting settle the final order.
  AssignGroupingAndSorting(this, view);
}

void TcxCustomGridTableView::AfterAssignOrLoad() {
  inherited::AfterAssignOrLoad();
  // A focus that the loading has already set is kept; an item is looked for just when there is
  // none.
  if (!GetTableController()->GetFocusedItem()) GetTableController()->FocusFirstAvailableItem();
}

void TcxCustomGridTableView::DoAssign(TcxCustomGridView* source) {
  if (auto* table = dynamic_cast<TcxCustomGridTableView*>(source)) {
    GridTableLocked(this, [&] {
      // Items, IDs, grouping and sorting are left alone while a pattern is being assigned; the
      // options and handlers after this block are copied in both cases.
      if (!IsAssigningPattern()) {
        for (Integer i = 0; i < table->GetItemCount(); ++i) {
          TcxCustomGridTableItem* sourceItem = table->GetItem(i);
          TcxCustomGridTableItem* item = FindItemByID(sourceItem->GetID());
          if (!item) {
            item = CreateItem();
            // A new item has an ID from this view's own counter. It takes the source's ID instead,
            // so that the pairing by ID in AssignGroupingAndSorting and in later assignments finds
            // it.
            item->SetIDValue(sourceItem->GetID());
          }
          item->SetIndex(sourceItem->GetIndex());
          item->Assign(sourceItem);
        }
        while (GetItemCount() > table->GetItemCount()) GetItem(GetItemCount() - 1)->Free();
        // Set after the surplus items are freed, since removing an item can lower the counter. If
        // the source is to give 5 next, this view does too, and new items in both stay clear of
        // the copied IDs.
        FNextID = table->FNextID;
        AssignGroupingAndSorting(this, table);
      }
      FDateTimeHandling->Assign(table->GetDateTimeHandling());
      FOptionsCustomize->Assign(table->GetOptionsCustomize());
      FFilterBox->Assign(table->GetFilterBox());
      FFiltering->Assign(table->GetFiltering());
      FNavigatorButtons->Assign(table->GetNavigatorButtons());
      // Written straight into the fields, with no notice of a change. The handlers set through
      // their setters further down call Changed when they differ.
      FOnCellClick = table->FOnCellClick;
      FOnCellDblClick = table->FOnCellDblClick;
      FOnCustomDrawCell = table->FOnCustomDrawCell;
      FOnCustomDrawPartBackground = table->FOnCustomDrawPartBackground;
      FOnEditing = table->FOnEditing;
      FOnEditChanged = table->FOnEditChanged;
      FOnEditKeyDown = table->FOnEditKeyDown;
      FOnEditKeyPress = table->FOnEditKeyPress;
      FOnEditKeyUp = table->FOnEditKeyUp;
      FOnEditValueChanged = table->FOnEditValueChanged;
      FOnGetCellHeight = table->FOnGetCellHeight;
      FOnGetDragDropText = table->FOnGetDragDropText;
      FOnInitEdit = table->FOnInitEdit;
      FOnInitEditValue = table->FOnInitEditValue;
      FOnFilterControlDialogShow = table->FOnFilterControlDialogShow;
      FOnFilterCustomization = table->FOnFilterCustomization;
      FOnFilterDialogShow = table->FOnFilterDialogShow;
      SetOnCanFocusRecord(table->GetOnCanFocusRecord());
      SetOnCanSelectRecord(table->GetOnCanSelectRecord());
      SetOnFocusedItemChanged(table->GetOnFocusedItemChanged());
      SetOnFocusedRecordChanged(table->GetOnFocusedRecordChanged());
      SetOnSelectionChanged(table->GetOnSelectionChanged());
      SetOnTopRecordIndexChanged(table->GetOnTopRecordIndexChanged());
      SetOnInitFilteringDateRanges(table->GetOnInitFilteringDateRanges());
      SetOnInitGroupingDateRanges(table->GetOnInitGroupingDateRanges());
    });
  }
  // Done last and outside the lock. For a source that is no table view it is the one step taken.
  inherited::DoAssign(source);
}

// Makes setters like those of the options: an equal handler does nothing, and a new one is
// reported as a property change without a new layout.
#define ORV_GRID_VIEW_EVENT(Name, Type)                          \
  void TcxCustomGridTableView::Set##Name(const Type& value) {    \
    if (F##Name == value) return;                                \
    F##Name = value;                                             \
    Changed(vcProperty);                                         \
  }
ORV_GRID_VIEW_EVENT(OnCanFocusRecord, TcxGridAllowRecordOperationEvent)
ORV_GRID_VIEW_EVENT(OnCanSelectRecord, TcxGridAllowRecordOperationEvent)
ORV_GRID_VIEW_EVENT(OnFocusedItemChanged, TcxGridFocusedItemChangedEvent)
ORV_GRID_VIEW_EVENT(OnFocusedRecordChanged, TcxGridFocusedRecordChangedEvent)
ORV_GRID_VIEW_EVENT(OnSelectionChanged, TcxGridCustomTableViewEvent)
ORV_GRID_VIEW_EVENT(OnTopRecordIndexChanged, TNotifyEvent)

ORV_GRID_VIEW_EVENT(OnInitFilteringDateRanges, TcxGridInitDateRangesEvent)
ORV_GRID_VIEW_EVENT(OnInitGroupingDateRanges, TcxGridInitDateRangesEvent)
#undef ORV_GRID_VIEW_EVENT

void TcxCustomGridTableView::DoInitFilteringDateRanges(TcxCustomGridTableItem* item, TcxGridDateRanges* dateRanges) {
  if (FOnInitFilteringDateRanges) FOnInitFilteringDateRanges(item, dateRanges);
}

void TcxCustomGridTableView::DoInitGroupingDateRanges(TcxCustomGridTableItem* item, TcxGridDateRanges* dateRanges) {
  if (FOnInitGroupingDateRanges) FOnInitGroupingDateRanges(item, dateRanges);
}

// ==== Published properties ======================================================================

namespace {

// The names are the texts that form descriptions use for the values. They stand in the order of
// the enumeration, so a value added in the middle of it needs its name at the same place.
const orv::EnumNames<TcxDataSortOrder> kGridDataSortOrderNames("TcxDataSortOrder",
                                                               {"soNone", "soAscending", "soDescending"});
const orv::EnumNames<TcxGridItemShowEditButtons> kGridItemShowEditButtonsNames(
    "TcxGridItemShowEditButtons", {"isebDefault", "isebNever", "isebAlways"});
const orv::EnumNames<TcxGridItemSortByDisplayText> kGridItemSortByDisplayTextNames(
    "TcxGridItemSortByDisplayText", {"isbtDefault", "isbtOn", "isbtOff"});
const orv::EnumNames<TcxGridDragFocusing> kGridDragFocusingNames("TcxGridDragFocusing",
                                                                 {"dfNone", "dfDragOver", "dfDragDrop"});
const orv::EnumNames<TcxGridQuickCustomizationReordering> kGridQuickCustomizationReorderingNames(
    "TcxGridQuickCustomizationReordering", {"qcrDefault", "qcrEnabled", "qcrDisabled"});
const orv::EnumNames<TcxGridShowEditButtons> kGridShowEditButtonsNames(
    "TcxGridShowEditButtons", {"gsebNever", "gsebForFocusedRecord", "gsebAlways"});
const orv::EnumNames<TcxGridShowItemFilterButtons> kGridShowItemFilterButtonsNames(
    "TcxGridShowItemFilterButtons", {"sfbAlways", "sfbWhenSelected"});
const orv::EnumNames<TcxGridDateTimeGrouping> kGridDateTimeGroupingNames(
    "TcxGridDateTimeGrouping",
    {"dtgDefault", "dtgByDateAndTime", "dtgRelativeToToday", "dtgByHour", "dtgByDate", "dtgByMonth", "dtgByYear"});
const orv::EnumNames<TcxGridDateTimeFilter> kGridDateTimeFilterNames(
    "TcxGridDateTimeFilter", {"dtfRelativeDays", "dtfRelativeDayPeriods", "dtfRelativeWeeks", "dtfRelativeMonths",
                              "dtfRelativeYears", "dtfPastFuture", "dtfMonths", "dtfYears"});

}  // namespace

ORV_PUBLISH(TcxGridItemDataBinding) {
  using T = TcxGridItemDataBinding;
  // Has no fixed default; the object itself tells whether its value type is worth writing.
  p.Property("ValueType", &T::GetValueType, &T::SetValueType).Stored([](T* b) { return b->IsValueTypeStored(); });
}

namespace {

// Form descriptions and programs name the items' data binding class: it is found by its name from
// start-up on, as the columns are.
struct TGridItemDataBindingRegistration {
  // Runs when the program starts and is undone by the destructor when it ends, so the class can be
  // found by name before any view exists.
  TGridItemDataBindingRegistration() { RegisterClass(TcxGridItemDataBinding::StaticClass()); }
  ~TGridItemDataBindingRegistration() { UnRegisterClass(TcxGridItemDataBinding::StaticClass()); }
} gGridItemDataBindingRegistration;

}  // namespace

ORV_PUBLISH(TcxCustomGridTableItemCustomOptions) {}

ORV_PUBLISH(TcxCustomGridTableItemOptions) {
  using T = TcxCustomGridTableItemOptions;
  // A value equal to its default is not written to the form. The default therefore has to be the
  // value a new object starts with, or a saved form would come back with a different setting.
  p.Property("Editing", &T::GetEditing, &T::SetEditing).Default(true);
  p.Property("Filtering", &T::GetFiltering, &T::SetFiltering).Default(true);
  p.Property("FilteringFilteredItemsList", &T::GetFilteringFilteredItemsList, &T::SetFilteringFilteredItemsList)
      .Default(true);
  p.Property("FilteringMRUItemsList", &T::GetFilteringMRUItemsList, &T::SetFilteringMRUItemsList).Default(true);
  p.Property("FilteringPopup", &T::GetFilteringPopup, &T::SetFilteringPopup).Default(true);
  p.Property("FilteringPopupMultiSelect", &T::GetFilteringPopupMultiSelect, &T::SetFilteringPopupMultiSelect)
      .Default(true);
  p.Property("Focusing", &T::GetFocusing, &T::SetFocusing).Default(true);
  p.Property("IgnoreTimeForFiltering", &T::GetIgnoreTimeForFiltering, &T::SetIgnoreTimeForFiltering).Default(true);
  p.Property("IncSearch", &T::GetIncSearch, &T::SetIncSearch).Default(true);
  p.Property("ShowEditButtons", &T::GetShowEditButtons, &T::SetShowEditButtons).Default(isebDefault);
}

ORV_PUBLISH(TcxCustomGridTableItemStyles) {
  using T = TcxCustomGridTableItemStyles;
  p.Property("Content", &T::GetContent, &T::SetContent);
  p.Property("OnGetContentStyle", &T::GetOnGetContentStyle, &T::SetOnGetContentStyle);
}

ORV_PUBLISH(TcxCustomGridTableItem) {
  using T = TcxCustomGridTableItem;
  p.Property("AlternateCaption", &T::GetAlternateCaption, &T::SetAlternateCaption);
  p.Property("Caption", &T::GetCaption, &T::SetCaption).Stored([](T* item) { return item->IsCaptionStored(); });
  p.Property("DataBinding", &T::GetDataBinding, &T::SetDataBinding);
  // Published before Properties, so that on reading the properties object of the right class
  // exists by the time its own settings arrive.
  p.Property("PropertiesClassName", &T::GetPropertiesClassName, &T::SetPropertiesClassName);
  p.Property("Properties", &T::GetPropertiesObject, &T::SetPropertiesObject);
  p.Property("RepositoryItem", &T::GetRepositoryItem, &T::SetRepositoryItem);
  // Written when it differs from true and the item agrees that it should be stored.
  p.Property("Visible", &T::GetVisible, &T::SetVisible)
      .Default(true)
      .Stored([](T* item) { return item->ShouldStoreVisible(); });
  p.Property("PropertiesEvents", &T::GetPropertiesEvents, &T::SetPropertiesEvents);
  p.Property("StylesEvents", &T::GetStylesEvents, &T::SetStylesEvents);
  // The cast gives the default the same type as the property, which is a NativeInt and not a plain
  // integer.
  p.Property("Tag", &T::GetTag, &T::SetTag).Default(NativeInt(0));
  p.Property("OnCustomDrawCell", &T::GetOnCustomDrawCell, &T::SetOnCustomDrawCell);
  p.Property("OnGetDataText", &T::GetOnGetDataText, &T::SetOnGetDataText);
  p.Property("OnGetCellHint", &T::GetOnGetCellHint, &T::SetOnGetCellHint);
  p.Property("OnGetDisplayText", &T::GetOnGetDisplayText, &T::SetOnGetDisplayText);
  p.Property("OnGetFilterDisplayText", &T::GetOnGetFilterDisplayText, &T::SetOnGetFilterDisplayText);
  p.Property("OnGetProperties", &T::GetOnGetProperties, &T::SetOnGetProperties);
  p.Property("OnGetPropertiesForEdit", &T::GetOnGetPropertiesForEdit, &T::SetOnGetPropertiesForEdit);
  p.Property("OnGetStoredProperties", &T::GetOnGetStoredProperties, &T::SetOnGetStoredProperties);
  p.Property("OnGetStoredPropertyValue", &T::GetOnGetStoredPropertyValue, &T::SetOnGetStoredPropertyValue);
  p.Property("OnSetStoredPropertyValue", &T::GetOnSetStoredPropertyValue, &T::SetOnSetStoredPropertyValue);
  p.Property("OnUserFiltering", &T::GetOnUserFiltering, &T::SetOnUserFiltering);
  p.Property("OnGetFilterValues", &T::GetOnGetFilterValues, &T::SetOnGetFilterValues);
  p.Property("OnInitFilteringDateRanges", &T::GetOnInitFilteringDateRanges, &T::SetOnInitFilteringDateRanges);
}

ORV_PUBLISH(TcxCustomGridTableOptionsBehavior) {
  using T = TcxCustomGridTableOptionsBehavior;
  // BestFitMaxRecordCount, FocusCellOnCycle and PullFocusing have setters but are not published in
  // this block, so setting them in code does not make it write them to a form.
  p.Property("AlwaysShowEditor", &T::GetAlwaysShowEditor, &T::SetAlwaysShowEditor).Default(false);
  p.Property("CellHints", &T::GetCellHints, &T::SetCellHints).Default(false);
  p.Property("CopyCaptionsToClipboard", &T::GetCopyCaptionsToClipboard, &T::SetCopyCaptionsToClipboard).Default(true);
  p.Property("DragDropText", &T::GetDragDropText, &T::SetDragDropText).Default(false);
  p.Property("DragFocusing", &T::GetDragFocusing, &T::SetDragFocusing).Default(dfNone);
  p.Property("DragHighlighting", &T::GetDragHighlighting, &T::SetDragHighlighting).Default(true);
  p.Property("DragOpening", &T::GetDragOpening, &T::SetDragOpening).Default(true);
  p.Property("DragScrolling", &T::GetDragScrolling, &T::SetDragScrolling).Default(true);
  p.Property("FocusCellOnTab", &T::GetFocusCellOnTab, &T::SetFocusCellOnTab).Default(false);
  p.Property("FocusFirstCellOnNewRecord", &T::GetFocusFirstCellOnNewRecord, &T::SetFocusFirstCellOnNewRecord)
      .Default(false);
  p.Property("GoToNextCellOnEnter", &T::GetGoToNextCellOnEnter, &T::SetGoToNextCellOnEnter).Default(false);
  p.Property("ImmediateEditor", &T::GetImmediateEditor, &T::SetImmediateEditor).Default(true);
  p.Property("IncSearch", &T::GetIncSearch, &T::SetIncSearch).Default(false);
  p.Property("IncSearchItem", &T::GetIncSearchItem, &T::SetIncSearchItem);
  p.Property("NavigatorHints", &T::GetNavigatorHints, &T::SetNavigatorHints).Default(false);
}

ORV_PUBLISH(TcxCustomGridTableOptionsCustomize) {}

ORV_PUBLISH(TcxCustomGridTableOptionsData) {
  using T = TcxCustomGridTableOptionsData;
  p.Property("Appending", &T::GetAppending, &T::SetAppending).Default(false);
  p.Property("CancelOnExit", &T::GetCancelOnExit, &T::SetCancelOnExit).Default(true);
  p.Property("Deleting", &T::GetDeleting, &T::SetDeleting).Default(true);
  p.Property("DeletingConfirmation", &T::GetDeletingConfirmation, &T::SetDeletingConfirmation).Default(true);
  p.Property("Editing", &T::GetEditing, &T::SetEditing).Default(true);
  p.Property("Inserting", &T::GetInserting, &T::SetInserting).Default(true);
}

ORV_PUBLISH(TcxCustomGridTableOptionsSelection) {
  using T = TcxCustomGridTableOptionsSelection;
  p.Property("CellSelect", &T::GetCellSelect, &T::SetCellSelect).Default(true);
  p.Property("HideFocusRectOnExit", &T::GetHideFocusRectOnExit, &T::SetHideFocusRectOnExit).Default(true);
  // Its stored test gives false, so it can be read from a form but is not written to one;
  // HideFocusRectOnExit is the property that is saved.
  p.Property("HideFocusRect", &T::GetHideFocusRect, &T::SetHideFocusRect).Stored([](T*) { return false; });
  p.Property("HideSelection", &T::GetHideSelection, &T::SetHideSelection).Default(false);
  // InvertSelect and MultiSelect have no fixed default here; the options object decides whether
  // they are written.
  p.Property("InvertSelect", &T::GetInvertSelect, &T::SetInvertSelect)
      .Stored([](T* o) { return o->IsInvertSelectStored(); });
  p.Property("MultiSelect", &T::GetMultiSelect, &T::SetMultiSelect).Stored([](T* o) { return o->IsMultiSelectStored(); });
  p.Property("UnselectFocusedRecordOnExit", &T::GetUnselectFocusedRecordOnExit, &T::SetUnselectFocusedRecordOnExit)
      .Default(true);
}

ORV_PUBLISH(TcxCustomGridTableOptionsView) {
  using T = TcxCustomGridTableOptionsView;
  p.Property("CellEndEllipsis", &T::GetCellEndEllipsis, &T::SetCellEndEllipsis).Default(false);
  p.Property("FocusRect", &T::GetFocusRect, &T::SetFocusRect).Default(true);
  p.Property("Navigator", &T::GetNavigator, &T::SetNavigator).Default(false);
  p.Property("NavigatorOffset", &T::GetNavigatorOffset, &T::SetNavigatorOffset).Default(50);
  // Uses the raw value and not the localized text in effect, so that saving a form under another
  // language does not turn the default into a fixed text.
  p.Property("NoDataToDisplayInfoText", &T::GetNoDataToDisplayInfoTextValue, &T::SetNoDataToDisplayInfoText)
      .Stored([](T* o) { return o->IsNoDataToDisplayInfoTextStored(); });
  p.Property("ShowEditButtons", &T::GetShowEditButtons, &T::SetShowEditButtons).Default(gsebNever);
}

ORV_PUBLISH(TcxCustomGridTableDateTimeHandling) {
  using T = TcxCustomGridTableDateTimeHandling;
  p.Property("DateFormat", &T::GetDateFormat, &T::SetDateFormat);
  // The default is the empty set, so a form mentions the filters as soon as one of them is chosen.
  p.Property("Filters", &T::GetFilters, &T::SetFilters).Default(TcxGridDateTimeFilters{});
  // The setter turns dtgDefault into this value, so choosing dtgDefault leaves nothing to write.
  p.Property("Grouping", &T::GetGrouping, &T::SetGrouping).Default(dtgByDateAndTime);
  p.Property("HourFormat", &T::GetHourFormat, &T::SetHourFormat);
  p.Property("IgnoreTimeForFiltering", &T::GetIgnoreTimeForFiltering, &T::SetIgnoreTimeForFiltering).Default(false);
  p.Property("MonthFormat", &T::GetMonthFormat, &T::SetMonthFormat);
  p.Property("UseLongDateFormat", &T::GetUseLongDateFormat, &T::SetUseLongDateFormat).Default(true);
  p.Property("UseShortTimeFormat", &T::GetUseShortTimeFormat, &T::SetUseShortTimeFormat).Default(true);
  p.Property("YearFormat", &T::GetYearFormat, &T::SetYearFormat);
}

ORV_PUBLISH(TcxCustomGridTableViewStyles) {
  using T = TcxCustomGridTableViewStyles;
  p.Property("Content", &T::GetContent, &T::SetContent);
  p.Property("ContentEven", &T::GetContentEven, &T::SetContentEven);
  p.Property("ContentOdd", &T::GetContentOdd, &T::SetContentOdd);
  p.Property("FilterBox", &T::GetFilterBox, &T::SetFilterBox);
  p.Property("Inactive", &T::GetInactive, &T::SetInactive);
  p.Property("IncSearch", &T::GetIncSearch, &T::SetIncSearch);
  p.Property("Selection", &T::GetSelection, &T::SetSelection);
  p.Property("OnGetContentStyle", &T::GetOnGetContentStyle, &T::SetOnGetContentStyle);
}

ORV_PUBLISH(TcxCustomGridTableView) {
  using T = TcxCustomGridTableView;
  p.Property("NavigatorButtons", &T::GetNavigatorButtons, &T::SetNavigatorButtons);
  p.Property("NavigatorButtonsEvents", &T::GetNavigatorButtonsEvents, &T::SetNavigatorButtonsEvents);
  p.Property("OnCanFocusRecord", &T::GetOnCanFocusRecord, &T::SetOnCanFocusRecord);
  p.Property("OnCanSelectRecord", &T::GetOnCanSelectRecord, &T::SetOnCanSelectRecord);
  p.Property("OnFocusedItemChanged", &T::GetOnFocusedItemChanged, &T::SetOnFocusedItemChanged);
  p.Property("OnFocusedRecordChanged", &T::GetOnFocusedRecordChanged, &T::SetOnFocusedRecordChanged);
  p.Property("OnInitStoredObject", &T::GetOnInitStoredObject, &T::SetOnInitStoredObject);
  p.Property("OnSelectionChanged", &T::GetOnSelectionChanged, &T::SetOnSelectionChanged);
  p.Property("OnTopRecordIndexChanged", &T::GetOnTopRecordIndexChanged, &T::SetOnTopRecordIndexChanged);
  p.Property("FilterBox", &T::GetFilterBox, &T::SetFilterBox);
  p.Property("OnCellClick", &T::GetOnCellClick, &T::SetOnCellClick);
  p.Property("OnCellDblClick", &T::GetOnCellDblClick, &T::SetOnCellDblClick);
  p.Property("OnCustomDrawCell", &T::GetOnCustomDrawCell, &T::SetOnCustomDrawCell);
  p.Property("OnCustomDrawPartBackground", &T::GetOnCustomDrawPartBackground, &T::SetOnCustomDrawPartBackground);
  p.Property("OnEditing", &T::GetOnEditing, &T::SetOnEditing);
  p.Property("OnEditChanged", &T::GetOnEditChanged, &T::SetOnEditChanged);
  p.Property("OnEditKeyDown", &T::GetOnEditKeyDown, &T::SetOnEditKeyDown);
  p.Property("OnEditKeyPress", &T::GetOnEditKeyPress, &T::SetOnEditKeyPress);
  p.Property("OnEditKeyUp", &T::GetOnEditKeyUp, &T::SetOnEditKeyUp);
  p.Property("OnEditValueChanged", &T::GetOnEditValueChanged, &T::SetOnEditValueChanged);
  p.Property("OnGetCellHeight", &T::GetOnGetCellHeight, &T::SetOnGetCellHeight);
  p.Property("OnGetDragDropText", &T::GetOnGetDragDropText, &T::SetOnGetDragDropText);
  p.Property("OnInitEdit", &T::GetOnInitEdit, &T::SetOnInitEdit);
  p.Property("OnInitEditValue", &T::GetOnInitEditValue, &T::SetOnInitEditValue);
  p.Property("OnInitFilteringDateRanges", &T::GetOnInitFilteringDateRanges, &T::SetOnInitFilteringDateRanges);
  p.Property("OnFilterControlDialogShow", &T::GetOnFilterControlDialogShow, &T::SetOnFilterControlDialogShow);
  p.Property("OnFilterCustomization", &T::GetOnFilterCustomization, &T::SetOnFilterCustomization);
  p.Property("OnFilterDialogShow", &T::GetOnFilterDialogShow, &T::SetOnFilterDialogShow);
}
