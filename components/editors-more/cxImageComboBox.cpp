#include "components/editors-more/cxImageComboBox.h"

#include <algorithm>

#include "components/data/cxVariants.h"
#include "components/editors/cxEditConsts.h"
#include "components/editors/cxEditPublished.h"
#include "components/editors/cxTextEditPublished.h"
#include "components/editors/cxFilterControlUtils.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/UserControls.h"
#include "platform/forms/Published.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

namespace {

const bool kImageComboBoxRegistered = [] {
  GetEditPropertiesRegistry()->AddClass(TcxImageComboBoxProperties::StaticClass(),
                                        GetLocalizedResourceString(&scxSEditRepositoryImageComboBoxItem));
  FilterEditsController()->AddRegistration(TcxImageComboBoxProperties::StaticClass(),
                                          TcxFilterImageComboBoxHelper::StaticClass());
  return true;
}();

TcxCustomImageComboBoxProperties* AsImageComboProperties(TcxCustomEditProperties* p) {
  return static_cast<TcxCustomImageComboBoxProperties*>(p);
}

}  // namespace

// ==== Items ====================================================================================

TcxImageComboBoxItem::TcxImageComboBoxItem(TCollection* collection) : TCollectionItem(collection) {
  auto* items = dynamic_cast<TcxImageComboBoxItems*>(collection);
  TCustomImageList* images = items ? items->GetProperties()->GetImages() : nullptr;
  if (images && images->GetCount() >= collection->GetCount()) FImageIndex = collection->GetCount() - 1;
}

void TcxImageComboBoxItem::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxImageComboBoxItem*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  FDescription = s->FDescription;
  FImageIndex = s->FImageIndex;
  FTag = s->FTag;
  FValue = s->FValue;
  Changed(false);
}

void TcxImageComboBoxItem::SetDescription(const AnsiString& value) {
  if (FDescription == value) return;
  FDescription = value;
  Changed(false);
}

void TcxImageComboBoxItem::SetImageIndex(Integer value) {
  if (FImageIndex == value) return;
  FImageIndex = value;
  Changed(false);
}

void TcxImageComboBoxItem::SetValue(const Variant& value) {
  if (VarEqualsExactly(FValue, value)) return;
  FValue = value;
  Changed(false);
}

TcxImageComboBoxItems::TcxImageComboBoxItems(TcxCustomImageComboBoxProperties* owner)
    : TOwnedCollection(owner, TcxImageComboBoxItem::StaticClass()), FProperties(owner) {}

void TcxImageComboBoxItems::Update(TCollectionItem* item) {
  // The text editor's own list follows the descriptions, so that everything it does with its
  // items (searching, measuring, showing the chosen text) sees the same list.
  TStringList* lookup = FProperties->GetLookupItems();
  lookup->BeginUpdate();
  lookup->Clear();
  for (Integer i = 0; i < GetCount(); ++i) lookup->Add(GetItem(i)->GetDescription());
  lookup->EndUpdate();
  FProperties->Changed();
}

// ==== Properties ===============================================================================

TcxCustomImageComboBoxProperties::TcxCustomImageComboBoxProperties(TPersistent* owner)
    : TcxCustomComboBoxProperties(owner) {
  FItems = new TcxImageComboBoxItems(this);
  SetDropDownListStyle(lsFixedList);
  FImagesChangeLink = new TChangeLink;
  FImagesChangeLink->SetOnChange(TNotifyEvent(this, &TcxCustomImageComboBoxProperties::ImageListChanged));
  FLargeImagesChangeLink = new TChangeLink;
  FLargeImagesChangeLink->SetOnChange(TNotifyEvent(this, &TcxCustomImageComboBoxProperties::ImageListChanged));
  FImagesNotificator = new TcxFreeNotificator(nullptr);
  FImagesNotificator->SetOnFreeNotification(
      TcxFreeNotificationEvent(this, &TcxCustomImageComboBoxProperties::ImageListFreed));
}

void TcxCustomImageComboBoxProperties::BeforeDestruction() {
  if (FImages) FImages->UnRegisterChanges(FImagesChangeLink);
  if (FLargeImages) FLargeImages->UnRegisterChanges(FLargeImagesChangeLink);
  inherited::BeforeDestruction();
}

TcxCustomImageComboBoxProperties::~TcxCustomImageComboBoxProperties() {
  FImagesNotificator->Free();
  FImagesChangeLink->Free();
  FLargeImagesChangeLink->Free();
  FItems->Free();
}

void TcxCustomImageComboBoxProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomImageComboBoxProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    inherited::Assign(source);
    SetDefaultDescription(s->FDefaultDescription);
    SetDefaultImageIndex(s->FDefaultImageIndex);
    SetImageAlign(s->FImageAlign);
    SetImages(s->FImages);
    SetItems(s->FItems);
    SetLargeImages(s->FLargeImages);
    SetMultiLineText(s->FMultiLineText);
    SetShowDescriptions(s->FShowDescriptions);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TcxCustomEditClass TcxCustomImageComboBoxProperties::GetEditClass() { return TcxImageComboBox::StaticClass(); }
TcxCustomEditViewDataClass TcxCustomImageComboBoxProperties::GetViewDataClass() {
  return TcxImageComboBoxViewData::StaticClass();
}
TcxCustomEditViewInfoClass TcxCustomImageComboBoxProperties::GetViewInfoClass() {
  return TcxImageComboBoxViewInfo::StaticClass();
}
TClass TcxCustomImageComboBoxProperties::GetLookupDataClass() { return TcxImageComboBoxLookupData::StaticClass(); }

TcxImageComboBoxItem* TcxCustomImageComboBoxProperties::FindItemByValue(const Variant& value) {
  const Integer i = IndexOfValue(value);
  return i == -1 ? nullptr : FItems->GetItem(i);
}

Integer TcxCustomImageComboBoxProperties::IndexOfValue(const Variant& value) {
  // Values are matched by what they are, not by how they are held: a filter value read back from
  // a stream comes as the narrowest integer that holds it (7 as a one-byte integer), and an edit
  // value from a field may be any integer width, yet both stand for the item valued 7.
  for (Integer i = 0; i < FItems->GetCount(); ++i)
    if (AreVariantsEqual(FItems->GetItem(i)->GetValue(), value)) return i;
  return -1;
}

TcxImageComboBoxItem* TcxCustomImageComboBoxProperties::FindItemByDescription(const AnsiString& text) {
  // Without descriptions there is no text to match.
  if (!FShowDescriptions) return nullptr;
  for (Integer i = 0; i < FItems->GetCount(); ++i)
    if (AnsiSameText(FItems->GetItem(i)->GetDescription(), text)) return FItems->GetItem(i);
  return nullptr;
}

void TcxCustomImageComboBoxProperties::GetItemDescriptionAndImage(TcxImageComboBoxItem* item, AnsiString& text,
                                                                  Boolean forceDescription, Integer& imageIndex) {
  text = forceDescription || FShowDescriptions ? (item ? item->GetDescription() : FDefaultDescription) : AnsiString();
  imageIndex = item ? item->GetImageIndex() : FDefaultImageIndex;
}

void TcxCustomImageComboBoxProperties::EditValueToDisplayValue(const Variant& value, Variant& displayValue,
                                                               Boolean focused) {
  AnsiString text;
  Integer image = -1;
  GetItemDescriptionAndImage(FindItemByValue(value), text, true, image);
  displayValue = Variant(text);
}

void TcxCustomImageComboBoxProperties::EditValueToDisplayText(const Variant& value, AnsiString& text) {
  Variant display;
  EditValueToDisplayValue(value, display, false);
  text = VarToStr(display);
}

Boolean TcxCustomImageComboBoxProperties::AreDisplayValuesEqual(const Variant& v1, const Variant& v2) {
  AnsiString t1, t2;
  Integer i1 = -1, i2 = -1;
  GetItemDescriptionAndImage(FindItemByValue(v1), t1, false, i1);
  GetItemDescriptionAndImage(FindItemByValue(v2), t2, false, i2);
  return t1 == t2 && (!FImages || i1 == i2);
}

Word TcxCustomImageComboBoxProperties::GetCapabilities() {
  return Word((GetButtons()->GetCount() > 0 ? 828 : 796) + (FShowDescriptions ? 64 : 0));
}

void TcxCustomImageComboBoxProperties::ComponentFreed(TComponent* component) {
  inherited::ComponentFreed(component);
  if (component == FImages) {
    FImages = nullptr;
    Changed();
  }
  if (component == FLargeImages) {
    FLargeImages = nullptr;
    Changed();
  }
}

void TcxCustomImageComboBoxProperties::SetImageList(TCustomImageList*& field, TChangeLink* link,
                                                    TCustomImageList* value) {
  if (field == value) return;
  if (field) {
    field->UnRegisterChanges(link);
    if (field != FImages || field != FLargeImages) FImagesNotificator->RemoveSender(field);
  }
  field = value;
  if (field) {
    field->RegisterChanges(link);
    FImagesNotificator->AddSender(field);
  }
  Changed();
}

void TcxCustomImageComboBoxProperties::SetImages(TCustomImageList* value) {
  SetImageList(FImages, FImagesChangeLink, value);
}

void TcxCustomImageComboBoxProperties::SetLargeImages(TCustomImageList* value) {
  SetImageList(FLargeImages, FLargeImagesChangeLink, value);
}

void TcxCustomImageComboBoxProperties::SetItems(TcxImageComboBoxItems* value) {
  FItems->Assign(value);
  Changed();
}

void TcxCustomImageComboBoxProperties::SetDefaultDescription(const AnsiString& value) {
  if (FDefaultDescription == value) return;
  FDefaultDescription = value;
  Changed();
}

void TcxCustomImageComboBoxProperties::SetDefaultImageIndex(Integer value) {
  if (FDefaultImageIndex == value) return;
  FDefaultImageIndex = value;
  Changed();
}

void TcxCustomImageComboBoxProperties::SetImageAlign(TcxImageAlign value) {
  if (FImageAlign == value) return;
  FImageAlign = value;
  Changed();
}

void TcxCustomImageComboBoxProperties::SetMultiLineText(Boolean value) {
  if (FMultiLineText == value) return;
  FMultiLineText = value;
  Changed();
}

void TcxCustomImageComboBoxProperties::SetShowDescriptions(Boolean value) {
  if (FShowDescriptions == value) return;
  FShowDescriptions = value;
  Changed();
}

// ==== List, lookup data ========================================================================

TcxCustomImageComboBoxProperties* TcxImageComboBoxListBox::ImageProperties() {
  TcxCustomComboBox* combo = ComboBox();
  return combo ? dynamic_cast<TcxCustomImageComboBoxProperties*>(combo->GetEffectiveProperties()) : nullptr;
}

Integer TcxImageComboBoxListBox::GetItemHeight(Integer index) {
  TcxCustomImageComboBoxProperties* p = ImageProperties();
  if (!p) return inherited::GetItemHeight(index);
  // The row's own height (its text line or the image, or a multi-line description); the combo's
  // measure-item event then has the last word. A line of text keeps a pixel above and below it,
  // in every row and in the height the popup is sized by; the combo box's ItemHeight is not used
  // for these rows.
  Integer h = TcxCustomEditListBox::GetItemHeight(-1) + 2;
  TCustomImageList* images = p->GetLargeImages() ? p->GetLargeImages() : p->GetImages();
  const Integer imagePart = images ? images->GetHeight() + 2 : 0;
  h = std::max(h, imagePart);
  // A multi-line description wraps in the width the list measures with (beside the image).
  const Integer available = FMeasuringWidth - 2 - (images ? images->GetWidth() + 4 : 0);
  if (p->GetMultiLineText() && index >= 0 && index < p->GetItems()->GetCount() && available > 0) {
    TcxScreenCanvas* canvas = GetScreenCanvas();
    canvas->SetCanvasFont(GetFont());
    TRect r{0, 0, available, 0};
    const AnsiString& text = p->GetItems()->GetItem(index)->GetDescription();
    DrawText(canvas->GetDCHandle(), text.data(), int(text.size()), &r,
             DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    h = std::max(imagePart, Integer(r.Bottom - r.Top) + 2);
  }
  TcxCustomComboBox* combo = ComboBox();
  if (combo && index >= 0 && combo->HasCustomMeasureItem()) combo->FireMeasureItem(index, GetCanvas(), h);
  return h;
}

void TcxImageComboBoxListBox::MeasureItem(Integer index, Integer& height) {
  // Each row its own height: the one the popup was sized for.
  if (ImageProperties())
    height = GetItemHeight(index);
  else
    inherited::MeasureItem(index, height);
}

void TcxImageComboBoxListBox::Resize() {
  inherited::Resize();
  TcxCustomImageComboBoxProperties* p = ImageProperties();
  TcxCustomComboBox* combo = ComboBox();
  if (FRemeasuring || !p || !p->GetMultiLineText() || FMeasuringWidth <= 0 || !HandleAllocated() || !combo ||
      !combo->HasOpenPopup() || !combo->GetPopupResizedWhileOpen())
    return;
  FRemeasuring = true;
  // New heights can bring or take away the scroll bar, and with it the width: measured again until
  // the width holds (narrower rows are taller, so it settles within two rounds).
  for (int round = 0; round < 3; ++round) {
    const Integer width = GetClientWidth();
    if (width <= 0 || width == FMeasuringWidth) break;
    FMeasuringWidth = width;
    for (Integer i = 0; i < GetCount(); ++i)
      SendMessage(GetHandle(), LB_SETITEMHEIGHT, WPARAM(i), LPARAM(GetItemHeight(i)));
  }
  FRemeasuring = false;
}

Integer TcxImageComboBoxListBox::GetRowsHeight(Integer count) {
  TcxCustomImageComboBoxProperties* p = ImageProperties();
  TcxCustomComboBox* combo = ComboBox();
  if (!p || !p->GetMultiLineText() || !combo) {
    FMeasuringWidth = 0;
    return inherited::GetRowsHeight(count);
  }
  // Rows wrap in the width the popup opens with: the width asked of it (a user's resize of a
  // sizeable popup, or a drop-down width without automatic sizing), else the width beside the
  // editor; less the popup frame and, when not every item fits, the scroll bar.
  Integer width = combo->GetPopupOwnerBounds().Width();
  Integer limit = 0;
  if (TcxCustomEditPopupWindow* popup = combo->GetPopupWindow()) {
    limit = popup->GetMaxVisualAreaSize().cy;
    if ((combo->GetPopupSizeChanged() && popup->GetSizeable()) ||
        (!popup->GetAutoSizeContent() && popup->GetRequestedWidth() > 0))
      width = popup->GetRequestedWidth();
    if (popup->GetSizeable()) width = std::max(width, popup->GetMinWidth());
    const TRect e = popup->GetPopupViewInfo()->GetPopupClientExtent();
    width -= e.Left + e.Right;
    // A popup the user sized keeps that height: rows beyond it scroll.
    if (combo->GetPopupSizeChanged() && popup->GetSizeable() && popup->GetRequestedHeight() > 0) {
      const Integer sized = popup->GetRequestedHeight() - e.Top - e.Bottom;
      limit = limit > 0 ? std::min(limit, sized) : sized;
    }
  }
  auto measure = [&] {
    Integer h = 0;
    for (Integer i = 0; i < count; ++i) h += GetItemHeight(i);
    return h;
  };
  FMeasuringWidth = width;
  FHasScrollBar = count < p->GetItems()->GetCount();
  if (!FHasScrollBar) {
    // Rows taller than the popup can be scroll too: they are measured again beside the scroll bar.
    const Integer height = measure();
    if (limit <= 0 || height <= limit) return height;
    FHasScrollBar = true;
  }
  FMeasuringWidth -= GetSystemMetrics(SM_CXVSCROLL);
  return measure();
}

Integer TcxImageComboBoxListBox::GetItemWidth(Integer index) {
  TcxCustomImageComboBoxProperties* p = ImageProperties();
  return p && p->GetMultiLineText() ? 0 : inherited::GetItemWidth(index);
}

Integer TcxImageComboBoxListBox::GetWidestItemWidth() {
  TcxCustomImageComboBoxProperties* p = ImageProperties();
  if (!p) return 0;
  TCustomImageList* images = p->GetLargeImages() ? p->GetLargeImages() : p->GetImages();
  TcxScreenCanvas* canvas = GetScreenCanvas();
  canvas->SetCanvasFont(GetFont());
  Integer widest = 0;
  for (Integer i = 0; i < p->GetItems()->GetCount(); ++i)
    widest = std::max(widest, canvas->TextWidthOf(p->GetItems()->GetItem(i)->GetDescription()));
  Integer width = (images ? images->GetWidth() + 8 : 4) + widest;
  if (p->GetItems()->GetCount() > p->GetDropDownRows()) width += GetSystemMetrics(SM_CXVSCROLL);
  return width;
}

void TcxImageComboBoxListBox::RecalculateItems() {
  inherited::RecalculateItems();
  TcxCustomImageComboBoxProperties* p = ImageProperties();
  if (!p || !p->GetMultiLineText()) return;
  // Rows of their own heights: the list measures each item again.
  const Integer count = GetCount();
  SetStyle(lbOwnerDrawVariable);
  SetItemCount(count);
}

Boolean TcxImageComboBoxListBox::DoDrawItem(Integer index, const TRect& rect, TOwnerDrawState state) {
  if (inherited::DoDrawItem(index, rect, state)) return true;
  TcxCustomComboBox* combo = ComboBox();
  auto* p = combo ? dynamic_cast<TcxCustomImageComboBoxProperties*>(combo->GetEffectiveProperties()) : nullptr;
  if (!p || index < 0 || index >= p->GetItems()->GetCount()) return false;
  TcxCanvas* canvas = GetCanvas();
  const Boolean selected = state.Contains(odSelected);
  canvas->FillRect(rect, selected ? clHighlight : GetColor());
  TcxImageComboBoxItem* item = p->GetItems()->GetItem(index);
  TCustomImageList* images = p->GetLargeImages() ? p->GetLargeImages() : p->GetImages();
  // Indented at the start of the line only (its right end when the editor reads right to left,
  // as its popup list does): the width left is the one the row was measured in.
  const Boolean rightToLeft = combo->GetBiDiMode() != bdLeftToRight;
  TRect text = rightToLeft ? TRect{rect.Left, rect.Top, rect.Right - 2, rect.Bottom}
                           : TRect{rect.Left + 2, rect.Top, rect.Right, rect.Bottom};
  if (images) {
    const Integer areaWidth = images->GetWidth() + 4;
    const Integer areaLeft = p->GetImageAlign() == iaRight ? rect.Right - areaWidth : rect.Left;
    if (IsImageIndexValid(images, item->GetImageIndex()))
      images->Draw(canvas->GetCanvas(), areaLeft + 1, rect.Top + (rect.Bottom - rect.Top - images->GetHeight()) / 2,
                   item->GetImageIndex(), GetEnabled());
    if (p->GetImageAlign() == iaRight)
      text.Right = areaLeft;
    else
      text.Left = areaLeft + areaWidth;
  }
  // The text takes the colour the row was prepared with: the editor's font colour, or the
  // highlight text colour on the selected row.
  canvas->SetBrushClear(true);
  // The canvas's own text flags: left-aligned, no accelerator prefix; wrapped from the top, or one
  // line centred vertically. Wrapped lines break between words only, as the row was measured.
  canvas->DrawTextInRect(item->GetDescription(), text,
                         p->GetMultiLineText() ? cxAlignLeft | cxAlignTop | cxWordBreak | cxDontBreakChars
                                               : cxAlignLeft | cxAlignVCenter | cxSingleLine);
  canvas->SetBrushClear(false);
  return true;
}

AnsiString TcxImageComboBoxLookupData::GetItem(Integer index) {
  auto* p = AsImageComboProperties(TextProperties());
  if (!p || index < 0 || index >= p->GetItems()->GetCount()) return {};
  return p->GetItems()->GetItem(index)->GetDescription();
}

Integer TcxImageComboBoxLookupData::GetItemCount() {
  auto* p = AsImageComboProperties(TextProperties());
  return p ? p->GetItems()->GetCount() : 0;
}

void TcxImageComboBoxLookupData::SyncWithEditText() {
  TcxCustomTextEdit* edit = OwnerEditor();
  // An OnEditing handler may be changing the items: the list follows the value afterwards.
  if (!edit || edit->IsInOnEditing()) return;
  Variant value;
  edit->GetEditValue(value);
  SetCurrentItem(AsImageComboProperties(TextProperties())->IndexOfValue(value));
}

// ==== View info and view data ==================================================================

void TcxImageComboBoxViewInfo::OffsetRects(Integer dx, Integer dy) {
  inherited::OffsetRects(dx, dy);
  ImageRect = TRect{ImageRect.Left + dx, ImageRect.Top + dy, ImageRect.Right + dx, ImageRect.Bottom + dy};
}

void TcxImageComboBoxViewInfo::DoPaint(TcxCanvas* canvas) {
  inherited::DoPaint(canvas);
  if (!IsImageIndexValid(Images, ImageIndex)) return;
  canvas->PushClipRegion();
  try {
    TRect r{};
    if (IntersectRects(r, ImageRect, BorderRect)) {
      canvas->IntersectClip(r);
      Images->Draw(canvas->GetCanvas(), ImageRect.Left, ImageRect.Top, ImageIndex, IsEnabled);
    }
  } catch (...) {
    canvas->PopClipRegion();
    throw;
  }
  canvas->PopClipRegion();
}

void TcxImageComboBoxViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                                                 TcxCustomEditViewInfo* viewInfo, TShiftState shift, Integer button,
                                                 const TPoint& mousePos) {
  inherited::CalculateViewInfo(canvas, bounds, isMouseEvent, viewInfo, shift, button, mousePos);
  auto* vi = static_cast<TcxImageComboBoxViewInfo*>(viewInfo);
  auto* p = AsImageComboProperties(Properties);
  vi->ImageAlign = p->GetImageAlign();
  vi->Images = p->GetImages();
  vi->ShowDescriptions = p->GetShowDescriptions();
  TRect text = IsInplace ? vi->TextArea : vi->ClientRect;
  if (TCustomImageList* images = p->GetImages()) {
    const TRect cr = vi->ClientRect;
    TRect area{cr.Left + 2, cr.Top, cr.Right - 2, cr.Bottom};
    const Integer gap = IsInplace ? 4 : 2;
    const Integer w = images->GetWidth();
    const Integer h = images->GetHeight();
    if (w >= area.Right - area.Left) {
      text.Right = text.Left;
      vi->ImageRect = TRect{area.Left, area.Top, area.Left + w, area.Top + h};
    } else if (!p->GetShowDescriptions()) {
      const Integer x = area.Left + (area.Right - area.Left - w) / 2;
      vi->ImageRect = TRect{x, area.Top, x + w, area.Top + h};
    } else if (p->GetImageAlign() == iaRight) {
      vi->ImageRect = TRect{area.Right - w, area.Top, area.Right, area.Top + h};
      text.Right = vi->ImageRect.Left - gap;
    } else {
      vi->ImageRect = TRect{area.Left, area.Top, area.Left + w, area.Top + h};
      text.Left = vi->ImageRect.Right + gap;
    }
    if (h < area.Bottom - area.Top) {
      const Integer dy = (area.Bottom - area.Top - h) / 2;
      vi->ImageRect.Top += dy;
      vi->ImageRect.Bottom += dy;
    }
  }
  if (!IsInplace) {
    // The inner edit sits in the client area: beside the image, never over it.
    vi->ClientRect = text;
    vi->TextArea = TRect{text.Left + 2, text.Top + 1, text.Right - 2, text.Bottom - 1};
  } else {
    vi->TextArea = text;
  }
  if (!p->GetShowDescriptions()) vi->ShownText.clear();
}

void TcxImageComboBoxViewData::SetViewInfoValue(TcxCanvas* canvas, const Variant& value,
                                                TcxCustomEditViewInfo* viewInfo) {
  auto* p = AsImageComboProperties(Properties);
  auto* vi = static_cast<TcxImageComboBoxViewInfo*>(viewInfo);
  AnsiString text;
  Integer image = -1;
  TcxImageComboBoxItem* item = nullptr;
  auto* edit = dynamic_cast<TcxCustomImageComboBox*>(Edit);
  if (edit && edit->GetLookupData() && edit->GetItemIndex() >= 0 && edit->GetItemIndex() < p->GetItems()->GetCount())
    item = p->GetItems()->GetItem(edit->GetItemIndex());
  else
    item = p->FindItemByValue(edit ? edit->GetEditValueProperty() : value);
  if (!edit) item = p->FindItemByValue(value);
  p->GetItemDescriptionAndImage(item, text, false, image);
  // The text edit's part turns a value into its draw text (EditValueToDrawText gives the item's
  // description), so it gets the item's value: given the description it looked that up as a value
  // and drew nothing wherever no editor supplied the text (grid and lookup grid cells).
  inherited::SetViewInfoValue(canvas, item ? item->GetValue() : value, viewInfo);
  vi->ImageIndex = image;
}

// What a stand-alone editor shows: the item of the list's current index, or else the item of its
// edit value, with that item's image.
void TcxImageComboBoxViewData::DisplayValueToDrawValue(const Variant& displayValue,
                                                       TcxCustomTextEditViewInfo* viewInfo) {
  auto* p = AsImageComboProperties(Properties);
  auto* edit = dynamic_cast<TcxCustomImageComboBox*>(Edit);
  TcxImageComboBoxItem* item = nullptr;
  const Integer index = edit && edit->GetLookupData() ? edit->GetItemIndex() : -1;
  if (index >= 0 && index < p->GetItems()->GetCount())
    item = p->GetItems()->GetItem(index);
  else if (edit)
    item = p->FindItemByValue(edit->GetEditValueProperty());
  AnsiString text;
  Integer image = -1;
  p->GetItemDescriptionAndImage(item, text, false, image);
  inherited::DisplayValueToDrawValue(edit ? Variant(text) : displayValue, viewInfo);
  static_cast<TcxImageComboBoxViewInfo*>(viewInfo)->ImageIndex = image;
}

Boolean TcxImageComboBoxViewData::IsComboBoxStyle() { return IsDesktopCompositionEnabled(); }

void TcxImageComboBoxViewData::EditValueToDrawText(const Variant& value, AnsiString& text) {
  Integer image = -1;
  auto* p = AsImageComboProperties(Properties);
  p->GetItemDescriptionAndImage(p->FindItemByValue(value), text, false, image);
}

void TcxImageComboBoxViewData::CalculateEditSize(TcxCanvas* canvas, Boolean isInplace, const Variant& value,
                                                 TcxCustomEditViewInfo* viewInfo, TSize& frameSize,
                                                 TSize& minContentSize, const TcxEditSizeProperties& sizeLimits) {
  inherited::CalculateEditSize(canvas, isInplace, value, viewInfo, frameSize, minContentSize, sizeLimits);
  if (TCustomImageList* images = AsImageComboProperties(Properties)->GetImages()) {
    minContentSize.cy = std::max(minContentSize.cy, images->GetHeight());
    frameSize.cx += images->GetWidth() + 5;
  } else {
    frameSize.cx += 1;
  }
}

// ==== The editor ===============================================================================

TcxCustomEditPropertiesClass TcxCustomImageComboBox::GetPropertiesClass() {
  return TcxCustomImageComboBoxProperties::StaticClass();
}
TcxCustomEditPropertiesClass TcxImageComboBox::GetPropertiesClass() { return TcxImageComboBoxProperties::StaticClass(); }

void TcxCustomImageComboBox::DisplayValueToEditValue(const Variant& displayValue, Variant& editValue, Boolean focused) {
  editValue = LookupKeyToEditValue(GetLookupData() ? GetLookupData()->GetKey() : Variant(-1));
}

void TcxCustomImageComboBox::GetDisplayValue(Variant& value) { DisplayValueToEditValue(Null(), value, Focused()); }

Variant TcxCustomImageComboBox::LookupKeyToEditValue(const Variant& key) {
  const Integer index = LookupKeyToItemIndex(key);
  TcxCustomImageComboBoxProperties* p = ImageComboProperties();
  if (index < 0 || index >= p->GetItems()->GetCount()) return Null();
  return p->GetItems()->GetItem(index)->GetValue();
}

void TcxCustomImageComboBox::UpdateDisplayValue() {
  SaveModifiedFlags();
  try {
    const Variant before = GetLookupData() ? GetLookupData()->GetKey() : Variant();
    LockClick(true);
    try {
      if (GetLookupData()) GetLookupData()->SyncWithEditText();
    } catch (...) {
      LockClick(false);
      throw;
    }
    LockClick(false);
    if (GetLookupData() && !AreVariantsEqual(before, GetLookupData()->GetKey())) MarkModifiedAndClick();
  } catch (...) {
    RestoreModifiedFlags();
    throw;
  }
  RestoreModifiedFlags();
  // The value is no text of the list: the item's description is shown for it.
  Variant value;
  GetEditValue(value);
  Variant display;
  EditValueToDisplayValue(value, display, IsFocusedForDisplay());
  SaveModifiedFlags();
  try {
    GetDataBinding()->ShowDisplayValue(display);
  } catch (...) {
    RestoreModifiedFlags();
    throw;
  }
  RestoreModifiedFlags();
  ResetIncrementalSearch();
  RefreshFocusDependentText();
}

Boolean TcxCustomImageComboBox::DoSetText(const AnsiString& text) {
  if (!TrySetDisplayText(text)) return false;
  // The text chose no item (the list follows the value, not the text), so the text box would
  // show one item's description beside another's value and image: it shows the value's again.
  UpdateDisplayValue();
  return true;
}

void TcxCustomImageComboBox::RefreshFocusDependentText() {
  inherited::RefreshFocusDependentText();
  if (IsInnerEditPending() || !GetInnerEdit()) return;
  const AnsiString text = GetTextViewInfo()->ShownText;
  // Only a text that differs is put in: the same text put again would lose the caret and the
  // selection an incremental search keeps in the text box.
  Variant shown;
  GetInnerEdit()->GetEditValue(shown);
  if (VarToStr(shown) != text) SetInnerDisplayValue(Variant(text));
}

// ==== Filter helper ============================================================================

TcxCustomEditClass TcxFilterImageComboBoxHelper::GetFilterEditorClass() const { return TcxImageComboBox::StaticClass(); }

void TcxFilterImageComboBoxHelper::GetSupportedOperators(TcxCustomEditProperties* properties,
                                                         TcxValueTypeClass valueTypeClass,
                                                         TcxFilterControlOperators& operators, Boolean extended) const {
  operators = TcxFilterControlOperators{1, 2, 9, 10};
  if (extended) {
    operators.Include(13);
    operators.Include(14);
  }
}

void TcxFilterImageComboBoxHelper::InitFilterProperties(TcxCustomEditProperties* properties,
                                                        TcxCustomEditProperties* sourceProperties,
                                                        Boolean keepButtons) const {
  inherited::InitFilterProperties(properties, sourceProperties, keepButtons);
  auto* p = static_cast<TcxCustomImageComboBoxProperties*>(properties);
  p->SetDropDownListStyle(lsFixedList);
  p->SetImmediateDropDown(true);
  p->SetShowDescriptions(true);
}

void TcxCustomImageComboBox::GetPopupContentSize(TSize& size) {
  inherited::GetPopupContentSize(size);
  TcxCustomTextEditLookupData* data = GetLookupData();
  auto* list = data ? dynamic_cast<TcxImageComboBoxListBox*>(data->GetListControl()) : nullptr;
  if (!ImageComboProperties()->GetMultiLineText()) {
    if (list) size.cx = std::max(size.cx, list->GetWidestItemWidth());
    return;
  }
  size.cx = 0;
  if (!list) return;
  // Descriptions wrap in the list's width, so no item is wider than the list: a horizontal extent
  // of the longest description would add a horizontal scroll bar, and with it a vertical one that
  // narrows the rows measured for the whole width.
  list->SetScrollWidth(list->GetItemWidth(-1) + 4);
  list->RecalculateItems();
}

// ==== Published ================================================================================

namespace {
const orv::EnumNames<TcxImageAlign> kImageAlignNames("TcxImageAlign", {"iaLeft", "iaRight"});
}  // namespace

ORV_PUBLISH(TcxImageComboBoxItem) {
  using T = TcxImageComboBoxItem;
  p.Property("Description", &T::GetDescription, &T::SetDescription);
  p.Property("ImageIndex", &T::GetImageIndex, &T::SetImageIndex).Default(-1);
  p.Property("Tag", &T::GetTag, &T::SetTag).Default(0);
  p.Property("Value", [](T* x) { return x->GetValue(); }, [](T* x, Variant v) { x->SetValue(v); })
      .Stored([](T* x) { return !VarIsNull(x->GetValue()); });
}

// The combo box's run with the image settings between. The items here are value, description
// and image, so they take the place of the list of strings, and the strings' sort order is not
// published (there are no strings to sort). The list starts as a fixed list.
ORV_PUBLISH(TcxImageComboBoxProperties) {
  using T = TcxImageComboBoxProperties;
  orv::PublishEditPropertiesRun(p, {"Alignment", "AssignedValues", "AutoSelect", "BeepOnError", "ButtonGlyph",
                                    "CaseInsensitive", "CharCase", "ClearKey"});
  p.Property("DefaultDescription", &T::GetDefaultDescription, &T::SetDefaultDescription);
  p.Property("DefaultImageIndex", &T::GetDefaultImageIndex, &T::SetDefaultImageIndex).Default(-1);
  orv::PublishEditPropertiesRun(p, {"DropDownAutoWidth"});
  p.Property("DropDownListStyle", &T::GetDropDownListStyle, &T::SetDropDownListStyle).Default(lsFixedList);
  orv::PublishEditPropertiesRun(p, {"DropDownRows", "DropDownSizeable", "DropDownWidth", "HideSelection",
                                    "IgnoreMaskBlank"});
  p.Property("ImageAlign", &T::GetImageAlign, &T::SetImageAlign).Default(iaLeft);
  p.Property("Images", &T::GetImages, &T::SetImages);
  orv::PublishEditPropertiesRun(
      p, {"ImeMode", "ImeName", "ImmediateDropDown", "ImmediatePost", "ImmediateUpdateText", "IncrementalSearch",
          "ItemHeight"});
  p.Property("Items", [](T* x) { return static_cast<TCollection*>(x->GetItems()); });
  p.Property("LargeImages", &T::GetLargeImages, &T::SetLargeImages);
  orv::PublishEditPropertiesRun(p, {"MaskKind", "EditMask", "MaxLength"});
  p.Property("MultiLineText", &T::GetMultiLineText, &T::SetMultiLineText).Default(false);
  orv::PublishEditPropertiesRun(p, {"OEMConvert", "PopupAlignment", "PostPopupValueOnTab", "ReadOnly", "Revertable"});
  p.Property("ShowDescriptions", &T::GetShowDescriptions, &T::SetShowDescriptions).Default(true);
  orv::PublishEditPropertiesRun(p, {"UseLeftAlignmentOnEditing", "ValidateOnEnter", "OnChange", "OnCloseUp",
                                    "OnDrawItem", "OnEditValueChanged", "OnInitPopup", "OnMeasureItem",
                                    "OnNewLookupDisplayText", "OnPopup", "OnValidate"});
}

ORV_PUBLISH(TcxImageComboBox) {
  using T = TcxImageComboBox;
  orv::PublishTextEditorSet(p);
  p.Property("Properties", [](T* x) { return x->GetProperties(); },
             [](T* x, TcxImageComboBoxProperties* v) { x->SetProperties(v); });
  // No item chosen (a Null value) is the editor's empty state and is not written.
  p.Property("EditValue", [](T* x) { return x->GetEditValueProperty(); }, [](T* x, Variant v) { x->SetEditValue(v); })
      .Stored([](T* x) { return x->IsEditValueStored(); });
}
