/*
 * Keeps the appearance settings that controls look up by number. A style carries an optional
 * bitmap, colour, font and text colour; a styles object maps indexes to styles and falls back on a
 * style sheet, whose own styles object may fall back on a further sheet. Changes run the opposite
 * way: a modified style tells its observers, a styles object reports the affected indexes, and a
 * sheet passes them on to the styles objects that use it. Repositories list styles and sheets and
 * free them with themselves. These links are plain pointers held on both sides, so an object has
 * to unregister before it goes.
 */
#include "components/foundation/cxStyles.h"

#include <algorithm>

#include "platform/controls/Graphics.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/SysUtils.h"

// ==== Graphics services for the painters ========================================================

namespace orv {

HFONT FontHandle(TFont* font) { return font ? font->GetHandle() : nullptr; }

TColor FontColor(TFont* font) { return font ? font->GetColor() : clDefault; }

Boolean IsBitmapEmpty(TBitmap* bitmap) { return !bitmap || bitmap->GetEmpty(); }

// The tile grid starts at the origin of the DC, not at the corner of `rect`, so areas painted
// separately join without a seam. With w = 8 and a rect from 10 to 25, columns 1 to 3 are drawn:
// column 1 is cut to 10..16 and starts at source x 2, column 2 fills 16..24, and column 3 gives
// the single pixel 24..25.
void TileBitmap(HDC dc, const TRect& rect, TBitmap* bitmap) {
  if (IsBitmapEmpty(bitmap) || rect.Left >= rect.Right || rect.Top >= rect.Bottom) return;
  const Integer w = bitmap->GetWidth(), h = bitmap->GetHeight();
  HDC source = bitmap->GetCanvas()->GetHandle();
  // C++ division truncates towards zero, which picks the wrong tile left of or above the origin:
  // -3 / 8 is 0, but pixel -3 lies in tile -1. Without the correction that strip would stay
  // unpainted.
  auto floorDiv = [](Integer a, Integer b) {
    const Integer q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
  };
  // Right and Bottom are exclusive, hence the - 1: with h = 8, a rect ending at 16 stops at row 1
  // and does not start an empty row 2.
  for (Integer row = floorDiv(rect.Top, h); row <= floorDiv(rect.Bottom - 1, h); ++row)
    for (Integer column = floorDiv(rect.Left, w); column <= floorDiv(rect.Right - 1, w); ++column) {
      const Integer left = std::max(rect.Left, column * w), top = std::max(rect.Top, row * h);
      const Integer right = std::min(rect.Right, column * w + w);
      const Integer bottom = std::min(rect.Bottom, row * h + h);
      BitBlt(dc, left, top, right - left, bottom - top, source, left - column * w, top - row * h,
             SRCCOPY);
    }
}

namespace {
// An unsigned count that wraps round to 0, so two readings tell only whether something changed
// between them, not which is the later.
Cardinal gStylesChangeCount = 0;
}  // namespace

Cardinal StylesChangeCount() { return gStylesChangeCount; }

void NoteStylesChanged() { ++gStylesChangeCount; }

}  // namespace orv

// ==== Published properties ======================================================================

namespace {
const orv::EnumNames<TcxStyleValue> kStyleItemValueNames("TcxStyleValue",
                                                     {"svBitmap", "svColor", "svFont", "svTextColor"});
}  // namespace

ORV_PUBLISH(TcxStyle) {
  using T = TcxStyle;
  // The flags are the authority on what a style defines. A value whose flag is off is not written,
  // even if its field still holds something, because SetAssignedValues can drop a flag without
  // touching the value.
  p.Property("AssignedValues", &T::GetAssignedValues, &T::SetAssignedValues);
  p.Property("Color", &T::GetColor, &T::SetColor)
      .Kind("TColor")
      .Stored([](T* s) { return s->GetAssignedValues().Contains(svColor); });
  p.Property("Bitmap", &T::GetBitmap, &T::SetBitmap)
      .Stored([](T* s) { return s->GetAssignedValues().Contains(svBitmap); });
  p.Property("Font", &T::GetFont, &T::SetFont)
      .Stored([](T* s) { return s->GetAssignedValues().Contains(svFont); });
  p.Property("TextColor", &T::GetTextColor, &T::SetTextColor)
      .Kind("TColor")
      .Stored([](T* s) { return s->GetAssignedValues().Contains(svTextColor); });
}

ORV_PUBLISH(TcxStyleRepository) {
  using T = TcxStyleRepository;
  p.Property("Scalable", &T::GetScalable, &T::SetScalable).Default(false);
}

// ==== Styles ====================================================================================

TcxCustomStyle::TcxCustomStyle(TComponent* owner) : TComponent(owner) {}

// Runs while the style is still whole, so observers can call DetachListener on it from
// StyleDestroying.
void TcxCustomStyle::BeforeDestruction() {
  Destroying();
  // Each observer detaches itself when told; one that does not is let go all the same.
  while (!FListeners.empty()) {
    IcxStyleObserver* last = FListeners.back();
    last->StyleDestroying(this);
    // Pops only if the observer just told is still last. If it detached itself, the last entry is
    // now another observer, which would otherwise be dropped without being told.
    if (!FListeners.empty() && FListeners.back() == last) FListeners.pop_back();
  }
  // Leaves the repository's list; the loop in TcxStyleRepository::BeforeDestruction ends only
  // because of this.
  SetStyleRepository(nullptr);
  inherited::BeforeDestruction();
}

void TcxCustomStyle::NotifyListeners() {
  // Walks a copy, latest observer first, since a notified observer may attach or detach others.
  // The search in the live list skips those detached meanwhile, which may no longer exist.
  const std::vector<IcxStyleObserver*> listeners = FListeners;
  for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
    if (std::find(FListeners.begin(), FListeners.end(), *it) != FListeners.end())
      (*it)->StyleModified(this);
}

void TcxCustomStyle::AttachListener(IcxStyleObserver* listener) {
  // An observer is listed once however many of its items use the style. One DetachListener
  // therefore ends the observation altogether, which is why TcxCustomStyles looks for other items
  // with the same style before calling it.
  if (listener && std::find(FListeners.begin(), FListeners.end(), listener) == FListeners.end())
    FListeners.push_back(listener);
}

void TcxCustomStyle::DetachListener(IcxStyleObserver* listener) {
  FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), listener), FListeners.end());
}

// Keeps both sides in step: a style is in the list of the repository it points to and in no other.
void TcxCustomStyle::SetStyleRepository(TcxStyleRepository* value) {
  if (FStyleRepository == value) return;
  if (FStyleRepository) {
    auto& items = FStyleRepository->FItems;
    items.erase(std::remove(items.begin(), items.end(), this), items.end());
  }
  FStyleRepository = value;
  if (FStyleRepository) FStyleRepository->FItems.push_back(this);
}

TComponent* TcxCustomStyle::GetParentComponent() const { return FStyleRepository; }

void TcxCustomStyle::SetParentComponent(TComponent* value) {
  // During loading the repository comes from the reader's parent in ReadState, so this call is
  // ignored.
  if (GetComponentState().Contains(csLoading)) return;
  SetStyleRepository(dynamic_cast<TcxStyleRepository*>(value));
}

void TcxCustomStyle::ReadState(TReader* reader) {
  if (auto* repository = dynamic_cast<TcxStyleRepository*>(reader->GetParent())) SetStyleRepository(repository);
  inherited::ReadState(reader);
}

TcxStyle::TcxStyle(TComponent* owner)
    : TcxCustomStyle(owner), FBitmap(new TBitmap), FFont(new TFont) {
  // With these handlers, editing the bitmap or font in place has the same effect as assigning a
  // new one: the flag is updated and the observers are told.
  FBitmap->SetOnChange(TNotifyEvent(this, &TcxStyle::BitmapChanged));
  FFont->SetOnChange(TNotifyEvent(this, &TcxStyle::FontChanged));
}

TcxStyle::~TcxStyle() {
  FBitmap->Free();
  FFont->Free();
}

void TcxStyle::BitmapChanged(TObject* sender) {
  // For the bitmap the flag follows the content: emptying it makes it unassigned again.
  if (FBitmap->GetEmpty())
    FAssignedValues -= TcxStyleValues{svBitmap};
  else
    FAssignedValues += TcxStyleValues{svBitmap};
  NotifyListeners();
}

void TcxStyle::FontChanged(TObject* sender) {
  // A font has no empty state, so any change marks it as assigned; the flag goes off only through
  // SetAssignedValues or ResetValues.
  FAssignedValues += TcxStyleValues{svFont};
  NotifyListeners();
}

void TcxStyle::SetAssignedValues(TcxStyleValues value) {
  if (FAssignedValues == value) return;
  FAssignedValues = value;
  NotifyListeners();
}

// Null empties the bitmap. The flag should be the opposite of GetEmpty, so when the two are equal
// at the end, no change event has settled it and BitmapChanged is called directly.
void TcxStyle::SetBitmap(TBitmap* value) {
  if (value)
    FBitmap->Assign(value);
  else
    FBitmap->SetSize(0, 0);
  // An assignment that changes nothing visible still settles the flag.
  if (FBitmap->GetEmpty() == FAssignedValues.Contains(svBitmap)) BitmapChanged(FBitmap);
}

void TcxStyle::SetColor(TColor value) {
  if (FColor == value) return;
  FColor = value;
  // clDefault means that the style has no colour of its own, so it takes the flag away and the
  // colour is looked for elsewhere when parameters are resolved.
  if (value == clDefault)
    FAssignedValues -= TcxStyleValues{svColor};
  else
    FAssignedValues += TcxStyleValues{svColor};
  NotifyListeners();
}

void TcxStyle::SetFont(TFont* value) {
  if (value) FFont->Assign(value);
  // Covers an Assign that raised no change event, for instance because the fonts were already
  // equal: the font still has to count as assigned.
  if (!FAssignedValues.Contains(svFont)) FontChanged(FFont);
}

void TcxStyle::SetTextColor(TColor value) {
  if (FTextColor == value) return;
  FTextColor = value;
  if (value == clDefault)
    FAssignedValues -= TcxStyleValues{svTextColor};
  else
    FAssignedValues += TcxStyleValues{svTextColor};
  NotifyListeners();
}

// Each setter notifies on its own, so observers can see states in between. SetFont raises svFont
// even if the source has no font assigned; the closing SetAssignedValues takes it off again.
void TcxStyle::Assign(TPersistent* source) {
  auto* style = dynamic_cast<TcxStyle*>(source);
  if (!style) {
    inherited::Assign(source);
    return;
  }
  SetBitmap(style->GetBitmap());
  SetColor(style->GetColor());
  SetFont(style->GetFont());
  SetTextColor(style->GetTextColor());
  // The source's set wins over the flags the copies raised.
  SetAssignedValues(style->GetAssignedValues());
}

void TcxStyle::ResetValues() {
  FAssignedValues = {};
  // The handler is off while the bitmap is emptied, otherwise BitmapChanged would notify before
  // the colours are reset. Observers get one notification, at the end. The font keeps its content,
  // but without its flag it is not used when parameters are resolved.
  FBitmap->SetOnChange({});
  FBitmap->SetSize(0, 0);
  FBitmap->SetOnChange(TNotifyEvent(this, &TcxStyle::BitmapChanged));
  FColor = clDefault;
  FTextColor = clDefault;
  NotifyListeners();
}

void TcxStyle::ReadState(TReader* reader) {
  inherited::ReadState(reader);
  if (TcxStyleRepository* repository = GetStyleRepository()) {
    // Changing the height fires FontChanged, which would mark the font as assigned in a style that
    // was saved without one, so the set just read is put back afterwards.
    const TcxStyleValues assigned = FAssignedValues;
    FFont->SetHeight(repository->ScaleFontHeight(FFont->GetHeight()));
    SetAssignedValues(assigned);
  }
}

// ==== Repository ================================================================================

TcxStyleRepository::TcxStyleRepository(TComponent* owner) : TComponent(owner) {}

// Both loops rely on Free making the object remove itself from the list, through
// SetStyleRepository(nullptr) in its own BeforeDestruction.
void TcxStyleRepository::BeforeDestruction() {
  Destroying();
  while (!FItems.empty()) FItems.back()->Free();
  while (!FStyleSheets.empty()) FStyleSheets.back()->Free();
  inherited::BeforeDestruction();
}

// The owner and the repository are separate ties: the repository lists the style, while the owner
// decides in GetChildren whether it is written with a given root.
TcxCustomStyle* TcxStyleRepository::CreateStyleOwned(TcxCustomStyleClass styleClass,
                                                     TComponent* owner) {
  TcxCustomStyle* style = styleClass.Create(owner);
  style->SetStyleRepository(this);
  return style;
}

TcxCustomStyleSheet* TcxStyleRepository::CreateSheetOwned(
    orv::ClassOf<TcxCustomStyleSheet> sheetClass, TComponent* owner) {
  TcxCustomStyleSheet* sheet = sheetClass.Create(owner);
  sheet->SetStyleRepository(this);
  return sheet;
}

// Converts a height saved at FPixelsPerInch to this screen: -12 saved at 96 becomes -15 at 120.
// The sign is kept. With 0 there is no resolution to convert from, and the height stays as it is.
Integer TcxStyleRepository::ScaleFontHeight(Integer height) const {
  if (!FScalable || FPixelsPerInch == 0) return height;
  HDC screen = orv::CreateScreenDC();
  const Integer screenPixels = GetDeviceCaps(screen, LOGPIXELSX);
  DeleteDC(screen);
  if (screenPixels == FPixelsPerInch || screenPixels <= 0) return height;
  return MulDiv(height, screenPixels, FPixelsPerInch);
}

void TcxStyleRepository::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  // ReadPixelsPerInch has to run before a style's ReadState, or that style's font height is not
  // scaled by the saved resolution. The value is left out when the filer has an ancestor.
  filer->DefineProperty("PixelsPerInch", TReaderProc(this, &TcxStyleRepository::ReadPixelsPerInch),
                        TWriterProc(this, &TcxStyleRepository::WritePixelsPerInch),
                        filer->GetAncestor() == nullptr);
}

void TcxStyleRepository::ReadPixelsPerInch(TReader* reader) { FPixelsPerInch = reader->ReadInteger(); }

// Writes the resolution of the present screen, not the one read, because ReadState has already
// brought the heights of a scalable repository to this screen.
void TcxStyleRepository::WritePixelsPerInch(TWriter* writer) {
  HDC screen = orv::CreateScreenDC();
  const Integer screenPixels = GetDeviceCaps(screen, LOGPIXELSX);
  DeleteDC(screen);
  writer->WriteInteger(screenPixels);
}

void TcxStyleRepository::GetChildren(TGetChildProc proc, TComponent* root) {
  for (TcxCustomStyle* style : FItems)
    if (style->GetOwner() == root) proc(style);
  for (TcxCustomStyleSheet* sheet : FStyleSheets)
    if (sheet->GetOwner() == root) proc(sheet);
}

// ==== Styles objects ============================================================================

TcxCustomStyles::TcxCustomStyles(TPersistent* owner) : TcxInterfacedPersistent(owner) {
  FOwnerSheet = dynamic_cast<TcxCustomStyleSheet*>(owner);
}

void TcxCustomStyles::BeforeDestruction() {
  // Set first: from here on NotifyChanged no longer calls StyleChanged, while clearing the items
  // and leaving the sheet still unregister this object from its styles and from the sheet's users.
  FDestroying = true;
  ClearItems();
  SetStyleSheet(nullptr);
  inherited::BeforeDestruction();
}

TcxCustomStyles::~TcxCustomStyles() {
  for (TcxCustomStylesItem* item : FItems) item->Free();
}

// Takes over only the link to the sheet; the object's own items stay as they are.
void TcxCustomStyles::Assign(TPersistent* source) {
  if (auto* styles = dynamic_cast<TcxCustomStyles*>(source))
    SetStyleSheet(styles->GetStyleSheet());
  else
    inherited::Assign(source);
}

// A binary search, so FItems must stay sorted by Index without duplicates. When nothing is found,
// the result is the place to insert at: with indexes 2, 5, 9, looking for 5 gives 1 and found,
// looking for 6 gives 2 and not found.
Integer TcxCustomStyles::Find(Integer index, Boolean& found) const {
  const auto it = std::lower_bound(FItems.begin(), FItems.end(), index,
                                   [](const TcxCustomStylesItem* item, Integer value) {
                                     return item->Index < value;
                                   });
  found = it != FItems.end() && (*it)->Index == index;
  return Integer(it - FItems.begin());
}

namespace {
// The top-most owner of a persistent (following GetOwner to the end).
TPersistent* TopOwner(TPersistent* persistent) {
  TPersistent* result = persistent;
  for (TPersistent* owner = persistent ? persistent->GetOwner() : nullptr; owner;
       owner = owner->GetOwner())
    result = owner;
  return result;
}
}  // namespace

// An own item wins; otherwise the search goes on through the chain of sheets. It ends because
// IsSheetAcceptable refuses a sheet that would close a circle.
TcxCustomStyle* TcxCustomStyles::FindStyle(Integer index) const {
  Boolean found;
  const Integer position = Find(index, found);
  if (found) return FItems[std::size_t(position)]->Style;
  if (!FStyleSheet) return nullptr;
  // While the component that owns these styles is written, only its own styles count: a style
  // of the sheet is the sheet's to write.
  auto* owner = dynamic_cast<TComponent*>(const_cast<TcxCustomStyles*>(this)->GetOwner());
  if (owner && owner->GetComponentState().Contains(csWriting)) return nullptr;
  return FStyleSheet->GetStylesValue()->FindStyle(index);
}

void TcxCustomStyles::SetValue(Integer index, TcxCustomStyle* style) {
  // An inherited form that still names its ancestor's style takes its own of the same name.
  if (style && !style->GetName().empty()) {
    auto* top = dynamic_cast<TComponent*>(TopOwner(this));
    TComponent* styleOwner = style->GetOwner();
    // Applies only if the two owners differ and the top-most owner's class is, or descends from,
    // the class of the style's owner.
    if (top && styleOwner && top != styleOwner && top->InheritsFrom(styleOwner->ClassType()))
      style = dynamic_cast<TcxCustomStyle*>(top->FindComponent(style->GetName()));
  }
  // Compares with the style in effect, not just the own item. Setting the style that the sheet
  // already supplies stores nothing, so the index goes on following the sheet.
  if (style == FindStyle(index)) return;
  Boolean found;
  const Integer position = Find(index, found);
  if (found) {
    TcxCustomStylesItem* item = FItems[std::size_t(position)];
    TcxCustomStyle* old = item->Style;
    if (style) {
      item->Style = style;
      style->AttachListener(this);
    } else {
      // Without an own item, the sheet's style for this index shows through again.
      item->Free();
      FItems.erase(FItems.begin() + position);
    }
    // The old style stays observed while another item still uses it.
    if (std::none_of(FItems.begin(), FItems.end(), [old](const TcxCustomStylesItem* i) { return i->Style == old; }))
      old->DetachListener(this);
  } else if (style) {
    FItems.insert(FItems.begin() + position, new TcxCustomStylesItem(index, style));
    style->AttachListener(this);
  } else {
    // Reached when null is set for an index that only the sheet supplies: there is no own item to
    // remove, so nothing changes and nobody is told.
    return;
  }
  NotifyChanged(index);
}

// The change count goes up even during destruction. Otherwise this object reacts first, then its
// owner sheet hands the index to the styles objects using that sheet, which do the same in turn.
void TcxCustomStyles::NotifyChanged(Integer index) {
  orv::NoteStylesChanged();
  if (FDestroying) return;
  StyleChanged(index);
  if (FOwnerSheet) FOwnerSheet->StyleIndexChanged(index);
}

// A style used under several indexes is reported once for each of them.
void TcxCustomStyles::StyleModified(TcxCustomStyle* style) {
  const std::vector<TcxCustomStylesItem*> items = FItems;
  for (TcxCustomStylesItem* item : items)
    if (item->Style == style) NotifyChanged(item->Index);
}

void TcxCustomStyles::StyleDestroying(TcxCustomStyle* style) {
  // Goes backwards because DeleteItem shortens the list; the test against ItemCount covers
  // notifications that remove further items meanwhile.
  for (Integer i = ItemCount() - 1; i >= 0; --i)
    if (i < ItemCount() && FItems[std::size_t(i)]->Style == style) DeleteItem(i);
  // Detached even when it held no item of ours any more.
  style->DetachListener(this);
}

void TcxCustomStyles::DeleteItem(Integer position) {
  if (position < 0 || position >= ItemCount()) return;
  TcxCustomStylesItem* item = FItems[std::size_t(position)];
  // Index and style are copied because the item is freed before they are needed. The notification
  // comes last, so whoever reacts to it finds the list without the item.
  const Integer index = item->Index;
  TcxCustomStyle* style = item->Style;
  item->Free();
  FItems.erase(FItems.begin() + position);
  // The style stays observed while another item still uses it.
  if (std::none_of(FItems.begin(), FItems.end(),
                   [style](const TcxCustomStylesItem* i) { return i->Style == style; }))
    style->DetachListener(this);
  NotifyChanged(index);
}

void TcxCustomStyles::ClearItems() {
  for (Integer i = ItemCount() - 1; i >= 0; --i) DeleteItem(i);
}

Boolean TcxCustomStyles::IsSheetAcceptable(TcxCustomStyleSheet* sheet) const {
  if (!sheet) return true;
  if (sheet == FOwnerSheet) return false;
  // The class must match exactly, since an index has the same meaning only within one styles
  // class.
  if (sheet->StylesClass().Get() != ClassType()) return false;
  if (FOwnerSheet) {
    std::vector<const TcxCustomStyleSheet*> seen;
    // Follows the chain from the candidate and refuses it if it leads back to the owner sheet. If
    // sheet A is based on B, giving B the sheet A is refused: the walk goes from A to B, the
    // owner. `seen` keeps the walk finite.
    for (const TcxCustomStyleSheet* s = sheet; s; s = s->GetStylesValue()->GetStyleSheet()) {
      if (s == FOwnerSheet || std::find(seen.begin(), seen.end(), s) != seen.end()) return false;
      seen.push_back(s);
    }
  }
  return true;
}

// Gathers the indexes defined anywhere along the chain, each once: a sheet with 1 and 4 based on
// one with 4 and 7 gives 1, 4, 7.
void TcxCustomStyles::CollectSheetIndexes(TcxCustomStyleSheet* sheet,
                                          std::vector<Integer>& indexes) const {
  std::vector<const TcxCustomStyleSheet*> seen;
  for (const TcxCustomStyleSheet* s = sheet; s && std::find(seen.begin(), seen.end(), s) == seen.end();
       s = s->GetStylesValue()->GetStyleSheet()) {
    seen.push_back(s);
    const TcxCustomStyles* styles = s->GetStylesValue();
    for (const TcxCustomStylesItem* item : styles->FItems)
      if (std::find(indexes.begin(), indexes.end(), item->Index) == indexes.end()) indexes.push_back(item->Index);
  }
}

// An unacceptable sheet is ignored and the present one stays. Indexes of both the old and the new
// chain are collected, because a style may be lost as well as gained: going from a sheet with 1
// and 3 to one with 3 and 5 reports 1, 3 and 5. An index with an own item is reported too, though
// its style stays the same.
void TcxCustomStyles::SetStyleSheet(TcxCustomStyleSheet* value) {
  if (FStyleSheet == value || !IsSheetAcceptable(value)) return;
  std::vector<Integer> indexes;
  if (FStyleSheet) {
    auto& users = FStyleSheet->FUsers;
    users.erase(std::remove(users.begin(), users.end(), this), users.end());
    if (!FDestroying) CollectSheetIndexes(FStyleSheet, indexes);
  }
  FStyleSheet = value;
  if (FStyleSheet) {
    FStyleSheet->FUsers.push_back(this);
    CollectSheetIndexes(FStyleSheet, indexes);
  }
  // Notified only after the link and the user lists are settled, so FindStyle already answers from
  // the new sheet.
  for (Integer index : indexes) NotifyChanged(index);
}

TcxStyle* TcxStyles::GetStyleValue(Integer index) const {
  return dynamic_cast<TcxStyle*>(FindStyle(index));
}

TBitmap* TcxStyles::GetStyleBitmap(Integer index) const {
  TcxStyle* style = GetStyleValue(index);
  if (style && style->GetAssignedValues().Contains(svBitmap) && !style->GetBitmap()->GetEmpty())
    return style->GetBitmap();
  return nullptr;
}

void TcxStyles::GetDefaultStyleParams(Integer index, TObject* data, TcxViewParams& params) {
  params.Bitmap = nullptr;
  // The highest index asked for so far is where the loop in ControlFontChanged stops.
  if (index > FMaxDefaultViewParamsIndex) FMaxDefaultViewParamsIndex = index;
}

Boolean TcxStyles::IsFontUnassigned(Integer index) const {
  TcxStyle* style = GetStyleValue(index);
  return !style || !style->GetAssignedValues().Contains(svFont);
}

// Each value is chosen separately: first from `style`, then from the style of the index, then from
// the defaults. If `style` has only a colour and the index style a colour and a font, the colour
// comes from the first, the font from the second and the text colour from the defaults.
void TcxStyles::ResolveStyleParams(Integer index, TObject* data, TcxStyle* style,
                                   TcxViewParams& params) {
  TcxStyle* indexStyle = GetStyleValue(index);
  auto has = [](TcxStyle* s, TcxStyleValue value) {
    return s && s->GetAssignedValues().Contains(value);
  };
  auto pick = [&](TcxStyleValue value) -> TcxStyle* {
    if (has(style, value)) return style;
    if (has(indexStyle, value)) return indexStyle;
    return nullptr;
  };
  params = {};
  if (FUseBitmap)
    if (TcxStyle* s = pick(svBitmap)) params.Bitmap = s->GetBitmap();
  if (TcxStyle* s = pick(svColor)) params.Color = s->GetColor();
  if (TcxStyle* s = pick(svFont)) params.Font = s->GetFont();
  if (TcxStyle* s = pick(svTextColor)) params.TextColor = s->GetTextColor();
  // clDefault counts as missing even where a style has it flagged as assigned. The defaults are
  // requested only if there is a gap, and they fill nothing but gaps.
  const Boolean missing = (FUseBitmap && !params.Bitmap) || params.Color == clDefault ||
                          !params.Font || params.TextColor == clDefault;
  if (!missing) return;
  TcxViewParams defaults;
  GetDefaultStyleParams(index, data, defaults);
  if (FUseBitmap && !params.Bitmap) params.Bitmap = defaults.Bitmap;
  if (params.Color == clDefault) params.Color = defaults.Color;
  if (!params.Font) params.Font = defaults.Font;
  if (params.TextColor == clDefault) params.TextColor = defaults.TextColor;
}

// Reports the indexes that have no assigned font and whose default is this very font object; fonts
// are compared by pointer, not by content. StyleChanged is called directly, so the change count
// goes up once for the whole pass.
void TcxStyles::ControlFontChanged(TObject* sender, TFont* font) {
  orv::NoteStylesChanged();
  for (Integer index = 0; index <= FMaxDefaultViewParamsIndex; ++index) {
    if (!IsFontUnassigned(index)) continue;
    TcxViewParams defaults;
    GetDefaultStyleParams(index, nullptr, defaults);
    if (defaults.Font == font) StyleChanged(index);
  }
}

// ==== Style sheets ==============================================================================

ORV_PUBLISH(TcxCustomStyleSheet) {
  using T = TcxCustomStyleSheet;
  p.Property("Caption", &T::GetCaption, &T::SetCaption)
      .Stored([](T* s) { return !SameText(s->GetCaption(), s->GetName()); });
}

TcxCustomStyleSheet::TcxCustomStyleSheet(TComponent* owner) : TcxComponent(owner) {
  FBuiltIn = GetComponentState().Contains(csDesigning);
}

TcxCustomStyles* TcxCustomStyleSheet::GetStylesValue() const {
  // Created on first request, so the field can still be null; CollectFakeComponentLinks reads
  // FStyles directly and does not create one just to look.
  if (!FStyles) {
    FStyles = StylesClass().Create(const_cast<TcxCustomStyleSheet*>(this));
    FStyles->FOwnerSheet = const_cast<TcxCustomStyleSheet*>(this);
  }
  return FStyles;
}

// Users leave first, because SetStyleSheet still reads this sheet's styles to find the indexes to
// report. Each call also takes the user off FUsers, which ends the loop. Only then are the styles
// freed.
void TcxCustomStyleSheet::BeforeDestruction() {
  Destroying();
  while (!FUsers.empty()) FUsers.back()->SetStyleSheet(nullptr);
  SetStyleRepository(nullptr);
  FreeAndNil(FStyles);
  inherited::BeforeDestruction();
}

void TcxCustomStyleSheet::SetCaption(const AnsiString& value) {
  // A caption that differs from the name at most in case is not kept, so no copy of the name is
  // left behind when the sheet is renamed.
  FCaption = SameText(value, GetName()) ? AnsiString() : value;
}

void TcxCustomStyleSheet::SetStyleRepository(TcxStyleRepository* value) {
  if (FStyleRepository == value) return;
  if (FStyleRepository) {
    auto& sheets = FStyleRepository->FStyleSheets;
    sheets.erase(std::remove(sheets.begin(), sheets.end(), this), sheets.end());
  }
  FStyleRepository = value;
  if (FStyleRepository) FStyleRepository->FStyleSheets.push_back(this);
}

TComponent* TcxCustomStyleSheet::GetParentComponent() const { return FStyleRepository; }

void TcxCustomStyleSheet::SetParentComponent(TComponent* value) {
  if (GetComponentState().Contains(csLoading)) return;
  SetStyleRepository(dynamic_cast<TcxStyleRepository*>(value));
}

void TcxCustomStyleSheet::StyleIndexChanged(Integer index) {
  // A copy, since a user may change its sheet while reacting and so alter FUsers.
  const std::vector<TcxCustomStyles*> users = FUsers;
  for (TcxCustomStyles* user : users) user->NotifyChanged(index);
  RefreshFakeComponentLinks();
}

void TcxCustomStyleSheet::ReadState(TReader* reader) {
  if (auto* repository = dynamic_cast<TcxStyleRepository*>(reader->GetParent())) SetStyleRepository(repository);
  inherited::ReadState(reader);
}

void TcxCustomStyleSheet::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  // Written in every case, because the initial value depends on whether the sheet is created in
  // the designer.
  filer->DefineProperty("BuiltIn", TReaderProc(this, &TcxCustomStyleSheet::ReadBuiltIn),
                        TWriterProc(this, &TcxCustomStyleSheet::WriteBuiltIn), true);
}

void TcxCustomStyleSheet::ReadBuiltIn(TReader* reader) { FBuiltIn = reader->ReadBoolean(); }

void TcxCustomStyleSheet::WriteBuiltIn(TWriter* writer) { writer->WriteBoolean(FBuiltIn); }

// Lists the other components that own styles used here, each once; the sheet's own owner is left
// out.
void TcxCustomStyleSheet::CollectFakeComponentLinks(TList* list) {
  if (!FStyles) return;
  for (const TcxCustomStylesItem* item : FStyles->FItems) {
    TComponent* owner = item->Style->GetOwner();
    if (owner && owner != GetOwner() && list->IndexOf(owner) < 0) list->Add(owner);
  }
}
