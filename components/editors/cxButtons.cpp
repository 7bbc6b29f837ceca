/*
 * Implements a push button that paints itself, carries a glyph, can open a drop-down menu and can
 * stay down as one of a group. Mouse, keyboard and window messages set bits in FMouseFlags; Click,
 * the menu code and PaintOn read them to decide what was pressed and which state to show. PaintOn
 * picks a painter and colours, draws the background and hands glyph and caption to TcxButtonGlyph,
 * which lays them out and builds one picture per state on demand. Those pictures live in image
 * lists shared by size through a global cache, so a glyph must give its slots back whenever its
 * picture changes. Handlers and menus may destroy the button while it runs, so code after such
 * calls first checks a guard.
 */
#include "components/editors/cxButtons.h"

#include <algorithm>
#include <memory>

#include "platform/controls/ActnList.h"
#include "platform/controls/ControlProperties.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/UserControls.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/Surface.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Math.h"
#include "components/foundation/cxContainer.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/windowing/User.h"

namespace {

// Owns a temporary bitmap while a state picture is built, so that every return path of
// StateImageIndex releases it.
template <class T>
using ButtonOwned = std::unique_ptr<T, orv::FreeDeleter>;

// Shared by all button glyphs. The first glyph object creates it; a glyph's destructor frees it
// when no list is left, and StoreBuiltImage creates it again if needed.
TcxGlyphCache* gButtonGlyphCache = nullptr;

// The caption without accelerator marks ("&&" stays one "&").
AnsiString ButtonCaptionWithoutPrefix(const AnsiString& caption) {
  AnsiString result;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // The mark is skipped and the character after it is copied without a test, so "&Save && Exit"
    // gives "Save & Exit". A mark at the very end has nothing after it and stays.
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    result += caption[i];
  }
  return result;
}

}  // namespace

// Can be null: before the first glyph is built, and after a glyph's destructor has found the cache
// without lists.
TcxGlyphCache* GetGlyphCache() { return gButtonGlyphCache; }

// ==== Published ===============================================================================

const orv::EnumNames<TcxButtonMenuKind> kButtonMenuKindNames("TcxButtonKind",
                                                             {"cxbkStandard", "cxbkDropDown", "cxbkDropDownButton"});
const orv::EnumNames<TButtonLayout> kButtonLayoutNames("TButtonLayout",
                                                       {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"});
// Each background colour is followed by its text colour. GetTextColor depends on the same pairing
// in the enumeration, where it adds 1 to the background's index.
const orv::EnumNames<TcxButtonAssignedColor> kButtonAssignedColorNames(
    "TcxButtonAssignedColor", {"cxbcDefault", "cxbcDefaultText", "cxbcDisabled", "cxbcDisabledText", "cxbcHot",
                               "cxbcHotText", "cxbcNormal", "cxbcNormalText", "cxbcPressed", "cxbcPressedText"});

ORV_PUBLISH(TcxButtonColors) {
  using T = TcxButtonColors;
  // The set is not stored because it follows from the colours: SetColor adds an index to it as
  // each stored colour is read.
  p.Property("AssignedColors", &T::GetAssignedColors, &T::SetAssignedColors).Stored([](T*) { return false; });
  struct Entry {
    const char* name;
    TcxButtonAssignedColor index;
  };
  for (const Entry& e : {Entry{"Default", cxbcDefault}, Entry{"DefaultText", cxbcDefaultText},
                         Entry{"Normal", cxbcNormal}, Entry{"NormalText", cxbcNormalText}, Entry{"Hot", cxbcHot},
                         Entry{"HotText", cxbcHotText}, Entry{"Pressed", cxbcPressed},
                         Entry{"PressedText", cxbcPressedText}, Entry{"Disabled", cxbcDisabled},
                         Entry{"DisabledText", cxbcDisabledText}}) {
    // A copy, since the lambdas outlive the loop and the list that e refers to.
    const TcxButtonAssignedColor index = e.index;
    p.Property(e.name, [index](T* c) { return c->GetColor(index); },
               [index](T* c, TColor v) { c->SetColor(index, v); })
        .Kind("TColor")
        .Stored([index](T* c) { return c->IsColorStored(index); });
  }
}

ORV_PUBLISH(TcxSpeedButtonOptions) {
  using T = TcxSpeedButtonOptions;
  // GroupIndex and AllowAllUp come before Down on purpose: SetDown turns true into false while the
  // group index is 0, so a Down applied first would be lost.
  p.Property("GroupIndex", &T::GetGroupIndex, &T::SetGroupIndex).Default(0);
  p.Property("CanBeFocused", &T::GetCanBeFocused, &T::SetCanBeFocused).Default(true);
  p.Property("AllowAllUp", &T::GetAllowAllUp, &T::SetAllowAllUp).Default(false);
  p.Property("Down", &T::GetDown, &T::SetDown).Default(false);
  p.Property("Flat", &T::GetFlat, &T::SetFlat).Default(false);
  p.Property("Transparent", &T::GetTransparent, &T::SetTransparent).Default(false);
}

ORV_PUBLISH(TcxButton) {
  using T = TcxButton;
  // These four settings are also published by TcxSpeedButtonOptions, which is where they are
  // stored; here they can be set but are not written a second time.
  p.Property("CanBeFocused", &T::GetCanBeFocused, &T::SetCanBeFocused).Stored([](T*) { return false; });
  p.Property("GroupIndex", &T::GetGroupIndex, &T::SetGroupIndex).Stored([](T*) { return false; });
  p.Property("Down", &T::GetDown, &T::SetDown).Stored([](T*) { return false; });
  p.Property("AllowAllUp", &T::GetAllowAllUp, &T::SetAllowAllUp).Stored([](T*) { return false; });
  orv::PublishLayout(p);
  p.Property("Action", &TControl::GetAction, &TControl::SetAction);
  orv::PublishBiDiMode(p);
  p.Property("Enabled", &TControl::GetEnabled, &TControl::SetEnabled).Default(true);
  p.Property("ParentShowHint", &TControl::GetParentShowHint, &TControl::SetParentShowHint).Default(true);
  // A hint setting taken over from the parent is not written, or it would be fixed as the button's
  // own when read back.
  p.Property("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint)
      .Stored([](T* c) { return !c->GetParentShowHint(); });
  p.Property("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
  orv::PublishCaption(p);
  orv::PublishFont(p);
  p.Property("Cancel", &T::GetCancel, &T::SetCancel).Default(false);
  p.Property("Colors", &T::GetColors).Stored([](T* b) { return b->GetColors()->AnyAssigned(); });
  p.Property("Default", &T::GetDefault, &T::SetDefault).Default(false);
  p.Property("DropDownMenu", &T::GetDropDownMenu, &T::SetDropDownMenu);
  p.Property("Glyph", &T::GetGlyph, &T::SetGlyph).Stored([](T* b) { return !b->GetGlyph()->GetEmpty(); });
  p.Property("Kind", &T::GetKind, &T::SetKind).Default(cxbkStandard);
  p.Property("Layout", &T::GetLayout, &T::SetLayout).Default(blGlyphLeft);
  p.Property("LookAndFeel", &T::GetLookAndFeel);
  // -1 asks LayoutGlyph to work out the margin from the free space.
  p.Property("Margin", &T::GetMargin, &T::SetMargin).Default(-1);
  p.Property("ModalResult", &T::GetModalResult, &T::SetModalResult).Default(mrNone);
  // NumGlyphs follows Glyph because SetGlyph guesses a count from the bitmap's shape; the stored
  // count must have the last word.
  p.Property("NumGlyphs", &T::GetNumGlyphs, &T::SetNumGlyphs).Default(1);
  p.Property("PopupAlignment", &T::GetPopupAlignment, &T::SetPopupAlignment).Default(paLeft);
  p.Property("PopupMenu", &T::GetButtonPopupMenu, &T::SetButtonPopupMenu);
  p.Property("Spacing", &T::GetSpacing, &T::SetSpacing).Default(4);
  p.Property("SpeedButtonOptions", &T::GetSpeedButtonOptions);
  orv::PublishTabs(p, true);
  p.Property("UseSystemPaint", &T::GetUseSystemPaint, &T::SetUseSystemPaint).Default(false);
  orv::PublishClickEvents(p);
  p.Property("OnDropDownMenuPopup", &T::GetOnDropDownMenuPopup, &T::SetOnDropDownMenuPopup);
  p.Property("OnEnter", &T::GetOnEnter, &T::SetOnEnter);
  p.Property("OnExit", &T::GetOnExit, &T::SetOnExit);
  p.Property("OnGetDrawParams", &T::GetOnGetDrawParams, &T::SetOnGetDrawParams);
  p.Property("OnMouseEnter", &T::GetOnMouseEnter, &T::SetOnMouseEnter);
  p.Property("OnMouseLeave", &T::GetOnMouseLeave, &T::SetOnMouseLeave);
}

// ==== Glyph list and cache ====================================================================

TcxGlyphList::TcxGlyphList(Integer width, Integer height) : TcxImageList(nullptr, width, height) {
  // Bit i tells whether image i of the list belongs to a glyph. Freed images stay in the list and
  // their places are handed out again.
  FUsedSlots = new TBits;
}

TcxGlyphList::~TcxGlyphList() { orv::Free(FUsedSlots); }

// Returns the first free place, or appends one. With places 0 to 2 and place 1 free it returns 1;
// with all three taken, the image becomes number 3 and the bits grow to 4.
Integer TcxGlyphList::TakeSlot(TcxBitmap* image) {
  Integer index = -1;
  for (Integer i = 0; i < FUsedSlots->GetSize(); ++i)
    if (!FUsedSlots->GetBit(i)) {
      index = i;
      break;
    }
  if (index < 0) {
    // Added without a mask just to gain the place; StoreImage writes image and mask together right
    // after.
    index = AddImage(image, nullptr);
    if (FUsedSlots->GetSize() < index + 1) FUsedSlots->SetSize(index + 1);
  }
  FUsedSlots->SetBit(index, true);
  return index;
}

Integer TcxGlyphList::StoreImage(TcxBitmap* image, TcxBitmap* mask) {
  const Integer index = TakeSlot(image);
  // Needed for a reused place too, which still holds the picture of its former user.
  ReplaceImage(index, image, mask);
  ++FUsedCount;
  return index;
}

void TcxGlyphList::FreeSlot(Integer index) {
  // An index out of range or already free is ignored, so FUsedCount cannot be lowered twice for
  // one image.
  if (index < 0 || index >= FUsedSlots->GetSize() || !FUsedSlots->GetBit(index)) return;
  FUsedSlots->SetBit(index, false);
  --FUsedCount;
}

TcxGlyphCache::TcxGlyphCache() : FLists(new TList) {}

// Frees the container but not the lists in it. They go through ReleaseUnusedList, and the glyph
// destructor frees the cache only when HasNoLists says so.
TcxGlyphCache::~TcxGlyphCache() { orv::Free(FLists); }

// An image list holds pictures of one size, so the cache keeps a list for each width and height
// and creates it on first request.
TcxGlyphList* TcxGlyphCache::ListForSize(Integer width, Integer height) {
  for (Integer i = FLists->GetCount() - 1; i >= 0; --i) {
    auto* list = static_cast<TcxGlyphList*>(FLists->Get(i));
    if (list->GetWidth() == width && list->GetHeight() == height) return list;
  }
  auto* list = new TcxGlyphList(width, height);
  FLists->Add(list);
  return list;
}

void TcxGlyphCache::ReleaseUnusedList(TcxGlyphList* list) {
  // A list stays as long as any glyph still holds one of its images.
  if (!list || list->GetUsedCount() != 0) return;
  // Taken out of the cache before it is freed, so that ListForSize cannot return a dead list.
  FLists->Remove(list);
  list->Free();
}

// ==== Image information =======================================================================

TcxButtonImageInfo::TcxButtonImageInfo() : FGlyph(new TBitmap) {}

TcxButtonImageInfo::~TcxButtonImageInfo() { orv::Free(FGlyph); }

void TcxButtonImageInfo::SetOnChange(const TNotifyEvent& value) {
  FOnChange = value;
  // The bitmap gets the same handler, so drawing into or replacing the glyph itself is reported
  // like a change made through the setters.
  FGlyph->SetOnChange(value);
}

void TcxButtonImageInfo::SetImages(TCustomImageList* value) {
  if (FImages == value) return;
  FImages = value;
  // A bitmap wins over the image list, so a new list is reported only when it can show: no bitmap,
  // and an index set. SetImageIndex follows the same rule.
  if (FGlyph->GetEmpty() && FImageIndex != -1 && FOnChange) FOnChange(nullptr);
}

void TcxButtonImageInfo::SetImageIndex(Integer value) {
  if (FImageIndex == value) return;
  FImageIndex = value;
  if (FGlyph->GetEmpty() && FImages && FOnChange) FOnChange(nullptr);
}

Boolean TcxButtonImageInfo::HasImage() {
  // With an image list, the index must also lie within it; an index past the end counts as no
  // image.
  return !FGlyph->GetEmpty() || (FImages && FImageIndex >= 0 && FImageIndex < FImages->GetCount());
}

TSize TcxButtonImageInfo::ImageSize() {
  if (!HasImage()) return TSize{0, 0};
  // This is the size of the whole bitmap. When it is a strip of several pictures, GlyphImageSize
  // divides the width.
  if (!FGlyph->GetEmpty()) return TSize{FGlyph->GetWidth(), FGlyph->GetHeight()};
  return TSize{FImages->GetWidth(), FImages->GetHeight()};
}

// ==== Glyph ===================================================================================

TcxButtonGlyph::TcxButtonGlyph() : FImageInfo(new TcxButtonImageInfo) {
  FImageInfo->SetOnChange(TNotifyEvent(this, &TcxButtonGlyph::PictureChanged));
  // The cache is created with the first glyph and shared by those that follow.
  if (!gButtonGlyphCache) gButtonGlyphCache = new TcxGlyphCache;
}

TcxButtonGlyph::~TcxButtonGlyph() {
  orv::Free(FImageInfo);
  // Slots go back first; that may remove the last list, and then the cache itself can be freed.
  ReleaseImages();
  if (gButtonGlyphCache && gButtonGlyphCache->HasNoLists()) {
    gButtonGlyphCache->Free();
    gButtonGlyphCache = nullptr;
  }
}

void TcxButtonGlyph::SetGlyph(TBitmap* value) {
  FImageInfo->GetGlyph()->Assign(value);
  Integer q = 1;
  // A strip of square pictures is recognised by its width being a multiple of its height: 32x16
  // gives 2 and 64x16 gives 4. 24x16 is no multiple and 80x16 would give 5, so both count as one
  // picture.
  if (value && value->GetHeight() > 0 && value->GetWidth() % value->GetHeight() == 0) {
    q = value->GetWidth() / value->GetHeight();
    if (q >= 5) q = 1;
  }
  SetNumGlyphs(q);
}

void TcxButtonGlyph::SetNumGlyphs(Integer value) {
  // A strip holds one to four pictures, of which StateImageIndex uses the first for normal, the
  // second for disabled and the third for pressed.
  value = std::clamp<Integer>(value, 1, 4);
  if (value == FNumGlyphs) return;
  FNumGlyphs = value;
  PictureChanged(this);
}

TSize TcxButtonGlyph::GlyphImageSize() {
  TSize size = FImageInfo->ImageSize();
  // Only a bitmap is a strip: 64x16 with four pictures gives 16x16. An image list already reports
  // the size of one image.
  if (!FImageInfo->GetGlyph()->GetEmpty()) size.cx /= FNumGlyphs;
  return size;
}

void TcxButtonGlyph::PictureChanged(TObject* sender) {
  // The cached pictures are dropped before the listener hears of the change, so a repaint it
  // triggers builds them from the new glyph.
  ReleaseImages();
  if (FOnChange) FOnChange(this);
}

// Gives back every slot, then lets the cache delete the list if no other glyph uses it. FGlyphList
// is cleared because the next picture may have another size and need another list.
void TcxButtonGlyph::ReleaseImages() {
  for (Integer& index : FCachedIndexes) {
    if (index != -1 && FGlyphList) FGlyphList->FreeSlot(index);
    index = -1;
  }
  if (gButtonGlyphCache) gButtonGlyphCache->ReleaseUnusedList(FGlyphList);
  FGlyphList = nullptr;
}

namespace {

// Whether a pixel of `surface` in the `size` wide stretch from column `left` has alpha.
Boolean AnyAlpha(const orv::TSurface* surface, Integer left, const TSize& size) {
  // A null surface gives false, and both loops stop at the surface's edge as well as at the size,
  // so a strip shorter than expected is not read past its end.
  for (Integer y = 0; surface && y < size.cy && y < surface->Height(); ++y)
    for (Integer x = 0; x < size.cx && left + x < surface->Width(); ++x)
      if (orv::PixelAlpha(surface->Pixel(left + x, y)) != 0) return true;
  return false;
}

}  // namespace

// Returns the place of the state's picture in FGlyphList, building it on first use, or -1 when
// there is nothing to draw. Hot and default share the normal picture.
Integer TcxButtonGlyph::StateImageIndex(TcxButtonState state) {
  Integer number = 0;
  // Fewer than three pictures means none for pressed, so the normal one is used.
  if (state == cxbsPressed) number = FNumGlyphs < 3 ? 0 : 2;
  if (state == cxbsDisabled) number = 1;
  // A picture is built once and reused until ReleaseImages resets its entry to -1.
  if (FCachedIndexes[number] != -1 || !HasImage()) return FCachedIndexes[number];
  const TSize size = GlyphImageSize();
  // The division by the number of pictures can end at 0: a bitmap 3 pixels wide split into 4 has
  // nothing to show.
  if (size.cx <= 0 || size.cy <= 0) return -1;
  ButtonOwned<TcxBitmap> image(new TcxBitmap(size.cx, size.cy, pf32bit));
  ButtonOwned<TcxBitmap> mask(new TcxBitmap(size.cx, size.cy));
  const TRect bounds{0, 0, size.cx, size.cy};
  TBitmap* glyph = FImageInfo->GetGlyph();
  HDC imageDC = image->GetCanvas()->GetHandle();
  TColor transparent = clNone;
  if (!glyph->GetEmpty()) {
    // A bitmap's transparent colour carries the platform's flag byte, which no pixel does.
    transparent = TColor(glyph->GetTransparentColor() & 0xFFFFFF);
    // The image starts out filled with the key colour, so pixels the drawing below leaves alone
    // count as transparent in the mask.
    FillRect(imageDC, &bounds, GetCachedSolidBrush(transparent));
    // A single picture brings no disabled version, so one is drawn from it in the disabled style.
    if (number == 1 && FNumGlyphs == 1) {
      ButtonOwned<TcxBitmap> whole(new TcxBitmap(glyph->GetWidth(), glyph->GetHeight()));
      BitBlt(whole->GetCanvas()->GetHandle(), 0, 0, glyph->GetWidth(), glyph->GetHeight(),
             glyph->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
      DrawGlyphOrImage(imageDC, bounds, bounds, whole.get(), nullptr, -1, idmDisabled, false, nullptr, transparent);
    } else {
      // Picture k starts at column k * size.cx: in a 64x16 strip of four, the pressed picture (2)
      // starts at column 32.
      const Integer k = number < FNumGlyphs ? number : 0;
      BitBlt(imageDC, 0, 0, size.cx, size.cy, glyph->GetCanvas()->GetHandle(), k * size.cx, 0, SRCCOPY);
      // A slice with an alpha channel shows where its alpha does: its colours, black included,
      // are no key, and its half-transparent edges stay so.
      const orv::TSurface* from =
          glyph->GetPixelFormat() == pf32bit ? orv::GetBitmapSurface(glyph->GetHandle()) : nullptr;
      orv::TSurface* to = orv::GetBitmapSurface(image->GetHandle());
      orv::TSurface* maskPixels = orv::GetBitmapSurface(mask->GetHandle());
      if (AnyAlpha(from, k * size.cx, size) && to && maskPixels) {
        for (Integer y = 0; y < size.cy; ++y)
          for (Integer x = 0; x < size.cx; ++x) {
            const orv::TPixel p = from->Pixel(k * size.cx + x, y);
            to->SetPixel(x, y, p);
            // Only pixels with no alpha at all are masked out; partly transparent ones are kept
            // and carry their own alpha.
            SetPixel(mask->GetCanvas()->GetHandle(), x, y,
                     orv::PixelAlpha(p) == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0));
          }
        // Returns here because the key-colour pass at the end would clear any pixel that happens
        // to have the key colour and make the soft edges opaque.
        return StoreBuiltImage(number, size, image.get(), mask.get());
      }
    }
  } else if (number == 1) {
    // An image list names no transparent colour, so the disabled image is drawn over magenta and
    // that colour becomes the key for the mask below.
    transparent = TColor(0xFF00FF);
    FillRect(imageDC, &bounds, GetCachedSolidBrush(transparent));
    DrawGlyphOrImage(imageDC, bounds, bounds, nullptr, FImageInfo->GetImages(), FImageInfo->GetImageIndex(),
                     idmDisabled, false, nullptr, clNone);
  } else {
    // The list's own image and mask, its alpha kept: drawn over a key colour, a half-transparent
    // edge would take the key colour in and show it on the face.
    TCustomImageList* images = FImageInfo->GetImages();
    // On failure nothing is cached, so the next request tries again.
    if (!TcxImageList::GetPlatformImageInfo(images->GetHandle(), FImageInfo->GetImageIndex(), mask.get(),
                                            image.get()))
      return -1;
    if (mask->GetWidth() != size.cx || mask->GetHeight() != size.cy) {
      // A list without masks: its pixels show where their alpha does, or all of them.
      mask->SetPixelFormat(pf1bit);
      mask->SetSize(size.cx, size.cy);
      const orv::TSurface* from = orv::GetBitmapSurface(image->GetHandle());
      orv::TSurface* to = orv::GetBitmapSurface(mask->GetHandle());
      // Alpha is used only if some pixel has it. In an image without any, every pixel reads as 0
      // and the whole picture would vanish.
      const Boolean anyAlpha = AnyAlpha(from, 0, size);
      for (Integer y = 0; from && to && y < size.cy; ++y)
        for (Integer x = 0; x < size.cx; ++x)
          to->SetPixel(x, y, anyAlpha && orv::PixelAlpha(from->Pixel(x, y)) == 0 ? 0x00FFFFFFu : 0u);
    }
    return StoreBuiltImage(number, size, image.get(), mask.get());
  }
  // The mask: white where the transparent colour shows. The image keeps the same outline in its
  // alpha: a drawing step may have left alpha in some pixels, and an image with any alpha is
  // drawn by its alpha alone, so the transparent pixels become empty and the others opaque.
  HDC maskDC = mask->GetCanvas()->GetHandle();
  // Cut to the three colour bytes, as GetPixel's result is below, so that the comparison sees
  // nothing but the colour.
  const COLORREF key = ColorToRGB(transparent) & 0xFFFFFF;
  orv::TSurface* pixels = orv::GetBitmapSurface(image->GetHandle());
  for (Integer y = 0; y < size.cy; ++y)
    for (Integer x = 0; x < size.cx; ++x) {
      const Boolean clear = (GetPixel(imageDC, x, y) & 0xFFFFFF) == key;
      SetPixel(maskDC, x, y, clear ? RGB(255, 255, 255) : RGB(0, 0, 0));
      // For example, an opaque pixel 0x00204060 is stored as 0xFF204060, while a pixel in the key
      // colour becomes 0.
      if (pixels) pixels->SetPixel(x, y, clear ? orv::TPixel(0) : pixels->Pixel(x, y) | 0xFF000000u);
    }
  return StoreBuiltImage(number, size, image.get(), mask.get());
}

// Puts a finished picture into the shared list and remembers its place. The states of one glyph
// have the same size, so the list is looked up just for the first of them.
Integer TcxButtonGlyph::StoreBuiltImage(Integer number, const TSize& size, TcxBitmap* image, TcxBitmap* mask) {
  if (!FGlyphList) {
    // The cache may be gone although this glyph exists: another glyph's destructor frees it when
    // it finds no lists.
    if (!gButtonGlyphCache) gButtonGlyphCache = new TcxGlyphCache;
    FGlyphList = gButtonGlyphCache->ListForSize(size.cx, size.cy);
  }
  FCachedIndexes[number] = FGlyphList->StoreImage(image, mask);
  return FCachedIndexes[number];
}

TRect TcxButtonGlyph::GlyphCaptionMargins(TButtonLayout layout) {
  // A caption without an image gets one pixel free on the left and two on the right.
  return HasImage() ? TRect{} : TRect{1, 0, 2, 0};
}

// Measures the caption. textRect receives the bare text, while extent also includes the margins
// and is what LayoutGlyph positions.
void TcxButtonGlyph::MeasureGlyphCaption(TcxCanvas* canvas, const TRect& client, const AnsiString& caption,
                                         TButtonLayout layout, Integer spacing, UINT textFlags, Boolean wordWrap,
                                         TRect& textRect, TSize& extent) {
  // An empty caption has no extent, which makes LayoutGlyph drop the spacing and place the glyph
  // by itself.
  if (caption.empty()) {
    textRect = TRect{};
    extent = TSize{0, 0};
    return;
  }
  textRect = TRect{0, 0, client.Right - client.Left, 0};
  // Beside a glyph the text gets the width that is left: with 100 pixels, a glyph of 16 and a
  // spacing of 4, it has 80. Wrapped text breaks at that width.
  if (layout == blGlyphLeft || layout == blGlyphRight) textRect.Right -= GlyphImageSize().cx + spacing;
  const TRect m = GlyphCaptionMargins(layout);
  textRect = TRect{textRect.Left + m.Left, textRect.Top + m.Top, textRect.Right - m.Right, textRect.Bottom - m.Bottom};
  // With DT_CALCRECT nothing is drawn; the rectangle is changed to the size the text needs.
  DrawText(canvas->GetHandle(), caption.c_str(), Integer(caption.size()), &textRect,
           textFlags | DT_CALCRECT | (wordWrap ? DT_WORDBREAK : 0));
  extent = TSize{textRect.Right - textRect.Left + m.Left + m.Right, textRect.Bottom - textRect.Top + m.Top + m.Bottom};
}

void TcxButtonGlyph::LayoutGlyph(TcxCanvas* canvas, const TRect& client, const TPoint& offset,
                                 const AnsiString& caption, TButtonLayout layout, Integer margin, Integer spacing,
                                 UINT textFlags, Boolean wordWrap, TPoint& glyphPos, TRect& textRect) {
  // Right-aligned text mirrors the button, so the glyph changes sides. It is done first because
  // everything below depends on the side.
  if (textFlags & DT_RIGHT) {
    if (layout == blGlyphLeft)
      layout = blGlyphRight;
    else if (layout == blGlyphRight)
      layout = blGlyphLeft;
  }
  TSize ts{};
  MeasureGlyphCaption(canvas, client, caption, layout, spacing, textFlags, wordWrap, textRect, ts);
  const TSize gs = HasImage() ? GlyphImageSize() : TSize{0, 0};
  const TSize bs{client.Right - client.Left, client.Bottom - client.Top};
  TPoint textPos{};
  const Boolean horizontal = layout == blGlyphLeft || layout == blGlyphRight;
  if (horizontal) {
    glyphPos.Y = (bs.cy - gs.cy) / 2;
    textPos.Y = (bs.cy - ts.cy - 1) / 2;
  } else {
    glyphPos.X = (bs.cx - gs.cx) / 2;
    textPos.X = (bs.cx - ts.cx) / 2;
  }
  // Spacing separates two things; with only a glyph or only a caption it would push that one off
  // centre.
  if (ts.cx == 0 || gs.cx == 0) spacing = 0;
  // From here on one calculation serves both directions: a is the room, g the glyph and t the text
  // along the axis on which they follow each other.
  const Integer a = horizontal ? bs.cx : bs.cy;
  const Integer g = horizontal ? gs.cx : gs.cy;
  const Integer t = horizontal ? ts.cx : ts.cy;
  // Take a = 100, g = 16, t = 40. With both -1 the free 44 is split in three: margin and spacing
  // are 14. With spacing 4 and margin -1, the margin is (100 - 60) / 2 = 20. With margin 10 and
  // spacing -1, the text is centred in the remaining 74, so spacing is 17.
  if (margin == -1 && spacing == -1) {
    margin = (a - (g + t)) / 3;
    spacing = margin;
  } else if (margin == -1) {
    margin = (a - (g + spacing + t)) / 2;
  } else if (spacing == -1) {
    spacing = ((a - margin - g) - t) / 2;
  }
  Integer glyphAt = 0;
  Integer textAt = 0;
  if (layout == blGlyphLeft || layout == blGlyphTop) {
    glyphAt = margin;
    textAt = margin + g + spacing;
  } else {
    // For right and bottom, the margin counts from the far edge. With the values 100, 16, 40,
    // margin 20 and spacing 4, the glyph starts at 64 and the text at 20.
    glyphAt = a - margin - g;
    textAt = glyphAt - spacing - t;
  }
  if (horizontal) {
    glyphPos.X = glyphAt;
    textPos.X = textAt;
  } else {
    glyphPos.Y = glyphAt;
    textPos.Y = textAt;
  }
  glyphPos = TPoint{glyphPos.X + client.Left + offset.X, glyphPos.Y + client.Top + offset.Y};
  // Width and height are kept before the rectangle moves, since Left and Top are overwritten
  // first.
  const Integer w = textRect.Right - textRect.Left;
  const Integer h = textRect.Bottom - textRect.Top;
  const TRect m = GlyphCaptionMargins(layout);
  textRect.Left = client.Left + textPos.X + offset.X + m.Left;
  textRect.Top = client.Top + textPos.Y + offset.Y + m.Top;
  textRect.Right = textRect.Left + w;
  textRect.Bottom = textRect.Top + h;
}

void TcxButtonGlyph::PaintGlyphImage(TcxCanvas* canvas, const TPoint& position, TcxButtonState state) {
  if (!HasImage()) return;
  const Integer index = StateImageIndex(state);
  // An index of -1 means no picture could be built, and the button then shows just its caption.
  if (index >= 0 && FGlyphList) FGlyphList->Draw(canvas, position.X, position.Y, index);
}

void TcxButtonGlyph::PaintGlyphCaption(TcxCanvas* canvas, const AnsiString& caption, Boolean skin, Boolean wordWrap,
                                       UINT textFlags, TcxButtonState state, const TRect& textRect) {
  if (caption.empty()) return;
  HDC dc = canvas->GetHandle();
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const UINT flags = textFlags | DT_CENTER | DT_VCENTER | (wordWrap ? DT_WORDBREAK : 0);
  // A disabled caption without a skin looks engraved: a light copy one pixel down and to the
  // right, with the normal text drawn over it.
  if (state == cxbsDisabled && !skin) {
    const COLORREF old = SetTextColor(dc, ColorToRGB(clBtnHighlight));
    TRect shifted{textRect.Left + 1, textRect.Top + 1, textRect.Right + 1, textRect.Bottom + 1};
    DrawText(dc, caption.c_str(), Integer(caption.size()), &shifted, flags);
    // The caller's colour has to be back before the second DrawText, which draws the real caption.
    SetTextColor(dc, old);
  }
  // DrawText takes a rectangle it may change, so it gets a copy.
  TRect r = textRect;
  DrawText(dc, caption.c_str(), Integer(caption.size()), &r, flags);
  SetBkMode(dc, oldMode);
}

void TcxButtonGlyph::PaintGlyph(TcxCanvas* canvas, const TRect& client, const TPoint& offset,
                                const AnsiString& caption, TButtonLayout layout, Integer margin, Integer spacing,
                                TcxButtonState state, UINT textFlags, Boolean wordWrap, Boolean skin) {
  TPoint glyphPos{};
  TRect textRect{};
  // The layout fills glyphPos and textRect, which the two drawing calls below depend on.
  LayoutGlyph(canvas, client, offset, caption, layout, margin, spacing, textFlags, wordWrap, glyphPos, textRect);
  PaintGlyphImage(canvas, glyphPos, state);
  PaintGlyphCaption(canvas, caption, skin, wordWrap, textFlags, state, textRect);
}

// ==== Colours =================================================================================

namespace {

TcxButtonAssignedColor ButtonColorIndexOfState(TcxButtonState state) {
  switch (state) {
    case cxbsDefault: return cxbcDefault;
    case cxbsHot: return cxbcHot;
    case cxbsPressed: return cxbcPressed;
    case cxbsDisabled: return cxbcDisabled;
    // Every state without a colour of its own, cxbsNormal included, uses the normal one.
    default: return cxbcNormal;
  }
}

}  // namespace

void TcxButtonColors::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxButtonColors*>(source)) {
    // Colours and set are copied together: an index belongs to the set when its colour is not
    // clDefault.
    std::copy(std::begin(s->FColors), std::end(s->FColors), std::begin(FColors));
    FAssignedColors = s->FAssignedColors;
    if (FButton) FButton->Invalidate();
    return;
  }
  inherited::Assign(source);
}

// Works only in the designer. Removing an index there resets its colour, but adding one has no
// effect unless a colour is set, since the set follows the colours.
void TcxButtonColors::SetAssignedColors(TcxButtonAssignedColors value) {
  if (FAssignedColors == value) return;
  if (!FButton || !FButton->GetComponentState().Contains(csDesigning)) return;
  for (Integer i = 0; i < 10; ++i) {
    const auto index = TcxButtonAssignedColor(i);
    if (!value.Contains(index)) FColors[i] = clDefault;
    // Without a colour there is nothing to assign, so the index is taken out again.
    if (value.Contains(index) && FColors[i] == clDefault) value.Exclude(index);
  }
  FAssignedColors = value;
  FButton->Invalidate();
}

void TcxButtonColors::SetColor(TcxButtonAssignedColor index, TColor value) {
  // Both values mean "no colour of its own": the entry is reset and the painter's or the fallback
  // colour applies again.
  if (value == clNone || value == clDefault) {
    FColors[index] = clDefault;
    FAssignedColors.Exclude(index);
    if (FButton) FButton->Invalidate();
    return;
  }
  if (FColors[index] == value) return;
  FColors[index] = value;
  FAssignedColors.Include(index);
  if (FButton) FButton->Invalidate();
}

// Falls back from the state's colour to the normal one, and from normal to default. The steps are
// not chained: with only the Default colour set, a hot button gets clDefault, which is the
// unassigned normal entry.
TColor TcxButtonColors::GetBackgroundColor(TcxButtonState state) const {
  const TcxButtonAssignedColor index = ButtonColorIndexOfState(state);
  if (FAssignedColors.Contains(index)) return FColors[index];
  return index == cxbcNormal ? FColors[cxbcDefault] : FColors[cxbcNormal];
}

TColor TcxButtonColors::GetTextColor(TcxButtonState state) const {
  // Relies on each text colour following its background directly in the enumeration.
  const auto index = TcxButtonAssignedColor(ButtonColorIndexOfState(state) + 1);
  if (FAssignedColors.Contains(index)) return FColors[index];
  return index == cxbcNormalText ? FColors[cxbcDefaultText] : FColors[cxbcNormalText];
}

// ==== Speed-button options ====================================================================

TPersistent* TcxSpeedButtonOptions::GetOwner() { return FButton; }

void TcxSpeedButtonOptions::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxSpeedButtonOptions*>(source)) {
    // The order matters: SetDown looks at the group index and at AllowAllUp, so both are set
    // before it. A down button copied into options with index 0 would otherwise come out up.
    SetGroupIndex(s->FGroupIndex);
    SetAllowAllUp(s->FAllowAllUp);
    SetCanBeFocused(s->FCanBeFocused);
    SetDown(s->GetDown());
    SetFlat(s->FFlat);
    SetTransparent(s->FTransparent);
    return;
  }
  inherited::Assign(source);
}

// The down state is a bit in the button's FMouseFlags; the options keep no copy that could differ.
Boolean TcxSpeedButtonOptions::GetDown() const { return FButton->GetDown(); }

void TcxSpeedButtonOptions::SetGroupIndex(Integer value) {
  if (FGroupIndex == value) return;
  FGroupIndex = value;
  // Out of every group, a button cannot stay down.
  if (value == 0 && GetDown()) {
    FButton->SetDownFlag(false);
    FButton->Invalidate();
  }
  // Joining a group hands this button's options to the members already there, and pushes up a down
  // one if this button is down.
  UpdateGroup();
}

void TcxSpeedButtonOptions::SetCanBeFocused(Boolean value) {
  if (FCanBeFocused == value) return;
  FCanBeFocused = value;
  FButton->Invalidate();
  UpdateGroup();
}

void TcxSpeedButtonOptions::SetAllowAllUp(Boolean value) {
  if (FAllowAllUp == value) return;
  FAllowAllUp = value;
  UpdateGroup();
}

// Applies the group rules, unlike SetDownFlag, which just changes the bit. A click on the down
// button of a group leaves it down unless AllowAllUp is set.
void TcxSpeedButtonOptions::SetDown(Boolean value) {
  // A button stays down only in a group; without one, a click leaves it up.
  if (FGroupIndex == 0) value = false;
  if (value == GetDown()) return;
  // The last down button of a group stays down unless all may be up.
  if (!value && FGroupIndex != 0 && !FAllowAllUp && FLockCount == 0) return;
  FButton->SetDownFlag(value);
  // Only going down concerns the others; a button that goes up leaves them as they are.
  if (value) UpdateGroup();
  FButton->Invalidate();
}

// Announces the button's options and state to the other buttons of its group: they take its
// focusing, all-up, flat and transparent options, and a down one goes up (its action unchecked)
// when this one is down.
void TcxSpeedButtonOptions::UpdateGroup() {
  // A lock means these options are just being set by another member's announcement. Answering it
  // would start a new round from each setter.
  if (FLockCount != 0 || FGroupIndex == 0 || !FButton->IsSpeedButton() || !FButton->GetParent()) return;
  TWinControl* parent = FButton->GetParent();
  for (Integer i = 0; i < parent->GetControlCount(); ++i) {
    auto* other = dynamic_cast<TcxCustomButton*>(parent->GetControl(i));
    // A group is made of buttons with the same parent and the same index; equal indexes on two
    // panels do not meet.
    if (!other || other == FButton || other->GetGroupIndex() != FGroupIndex) continue;
    TcxSpeedButtonOptions* options = other->GetSpeedButtonOptions();
    // Each setter below ends in UpdateGroup. The lock stops it there, or a half-updated button
    // would announce its remaining old options to the whole group.
    ++options->FLockCount;
    try {
      options->SetCanBeFocused(FCanBeFocused);
      options->SetAllowAllUp(FAllowAllUp);
      options->SetFlat(FFlat);
      options->SetTransparent(FTransparent);
      if (GetDown() && other->GetDown()) {
        other->SetDownFlag(false);
        if (auto* action = dynamic_cast<TCustomAction*>(other->GetAction())) action->SetChecked(false);
      }
    } catch (...) {
      // The lock is released on an exception too; otherwise this button would never announce
      // anything again.
      --options->FLockCount;
      throw;
    }
    --options->FLockCount;
    other->Invalidate();
  }
}

void TcxSpeedButtonOptions::SetFlat(Boolean value) {
  if (FFlat == value) return;
  FFlat = value;
  // Flat and transparent matter only to the painting of speed buttons, so other buttons need no
  // repaint.
  if (FButton->IsSpeedButton()) FButton->Invalidate();
  UpdateGroup();
}

void TcxSpeedButtonOptions::SetTransparent(Boolean value) {
  if (FTransparent == value) return;
  FTransparent = value;
  if (FButton->IsSpeedButton()) FButton->Invalidate();
  UpdateGroup();
}

// ==== The button ==============================================================================

TcxButtonGlyph* TcxButtonActionLink::ClientGlyph() const {
  // Null when the client is another kind of control or is being destroyed, when its glyph may
  // already be gone.
  auto* button = dynamic_cast<TcxCustomButton*>(FClient);
  if (!button || button->GetComponentState().Contains(csDestroying)) return nullptr;
  return button->GetGlyphObject();
}

void TcxButtonActionLink::BeforeDestruction() {
  // The button's own teardown frees the link after its glyph: nothing to clear then.
  if (TcxButtonGlyph* glyph = ClientGlyph()) {
    // The link goes while the button stays, so the glyph must let go of the action's image list.
    glyph->SetImages(nullptr);
    glyph->SetImageIndex(-1);
  }
  inherited::BeforeDestruction();
}

void TcxButtonActionLink::SetImageIndex(Integer value) {
  inherited::SetImageIndex(value);
  if (TcxButtonGlyph* glyph = ClientGlyph()) glyph->SetImageIndex(value);
}

TcxCustomButton::TcxCustomButton(TComponent* owner) : TButton(owner) {
  FControlCanvas = new TControlCanvas;
  FControlCanvas->SetControl(this);
  // The paint canvas works on top of the control canvas, so the destructor frees it first.
  FPaintCanvas = new TcxCanvas(FControlCanvas);
  FColors = new TcxButtonColors(this);
  FLookAndFeel = new TcxLookAndFeel(this);
  FLookAndFeel->SetOnChanged(TcxLookAndFeelChangedEvent(this, &TcxCustomButton::LookAndFeelChanged));
  FSpeedButtonOptions = new TcxSpeedButtonOptions(this);
  FGlyph = GetGlyphClass().Create();
  FGlyph->SetOnChange(TNotifyEvent(this, &TcxCustomButton::GlyphChanged));
  SetDoubleBuffered(true);
  TControlStyle style = GetControlStyle();
  // The button covers its whole area itself, also in the transparent style, where it draws the
  // background behind it.
  style.Include(csOpaque);
  style.Include(csReflector);
  SetControlStyle(style);
}

void TcxCustomButton::ActionChange(TObject* sender, bool checkDefaults) {
  inherited::ActionChange(sender, checkDefaults);
  UpdateImageInfo();
}

// Takes list and index from the action, but only if the action belongs to an action list.
// Otherwise null and -1 are passed on, which clears an image left by an earlier action.
void TcxCustomButton::UpdateImageInfo() {
  TCustomImageList* images = nullptr;
  Integer index = -1;
  if (TControlActionLink* link = GetActionLink())
    if (auto* action = dynamic_cast<TCustomAction*>(link->GetAction()))
      if (action->GetActionList()) {
        images = action->GetImages();
        index = action->GetImageIndex();
      }
  FGlyph->SetImages(images);
  FGlyph->SetImageIndex(index);
}

void TcxCustomButton::BeforeDestruction() {
  // The tracker holds a pointer to the button, so it is stopped before teardown begins.
  StopMouseTracking(this);
  inherited::BeforeDestruction();
}

TcxCustomButton::~TcxCustomButton() {
  orv::Free(FSpeedButtonOptions);
  orv::Free(FLookAndFeel);
  orv::Free(FColors);
  orv::Free(FGlyph);
  orv::Free(FPaintCanvas);
  orv::Free(FControlCanvas);
}

void TcxCustomButton::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  // The menus are components with lives of their own. When one is removed, its pointer is cleared
  // so that a later click does not open a dead menu.
  if (operation != opRemove) return;
  if (component == FDropDownMenu) FDropDownMenu = nullptr;
  if (component == FPopupMenu) FPopupMenu = nullptr;
}

void TcxCustomButton::SetDropDownMenu(TPopupMenu* value) {
  if (FDropDownMenu == value) return;
  // The notice is moved from the old menu to the new one; Notification depends on it for menus
  // that belong to another owner.
  if (FDropDownMenu) FDropDownMenu->RemoveFreeNotification(this);
  FDropDownMenu = value;
  if (value) value->FreeNotification(this);
}

void TcxCustomButton::SetButtonPopupMenu(TComponent* value) {
  // Accepts a platform popup menu or any component with the popup interface. Anything else is
  // taken as no menu.
  if (value && !dynamic_cast<TPopupMenu*>(value) && !Supports<IcxPopupMenuSupport>(value)) value = nullptr;
  if (FPopupMenu == value) return;
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = value;
  if (value) value->FreeNotification(this);
}

void TcxCustomButton::SetKind(TcxButtonMenuKind value) {
  if (FKind == value) return;
  FKind = value;
  if (HandleAllocated()) RecreateWnd();
}

void TcxCustomButton::SetLayout(TButtonLayout value) {
  if (FLayout == value) return;
  FLayout = value;
  Invalidate();
}

void TcxCustomButton::SetMargin(Integer value) {
  // -1 is the smallest value allowed and means automatic; anything below it is ignored.
  if (value < -1 || FMargin == value) return;
  FMargin = value;
  Invalidate();
}

void TcxCustomButton::SetSpacing(Integer value) {
  if (FSpacing == value) return;
  FSpacing = value;
  Invalidate();
}

void TcxCustomButton::SetUseSystemPaint(Boolean value) {
  if (FUseSystemPaint == value) return;
  FUseSystemPaint = value;
  // Who paints the button is part of the window style set in CreateParams, so an existing window
  // has to be built anew.
  if (HandleAllocated()) RecreateWnd();
}

// Changes just the bit, without group rules or a repaint; callers see to both.
void TcxCustomButton::SetDownFlag(Boolean value) {
  if (value)
    FMouseFlags |= kDownFlag;
  else
    FMouseFlags &= ~kDownFlag;
}

bool TcxCustomButton::CanFocus() {
  // In the designer a button can be focused whatever its option says.
  return inherited::CanFocus() && (GetCanBeFocused() || GetComponentState().Contains(csDesigning));
}

void TcxCustomButton::LookAndFeelChanged(TcxLookAndFeel* sender, TcxLookAndFeelValues changedValues) {
  if (FUseSystemPaint && HandleAllocated())
    RecreateWnd();
  else
    Invalidate();
}

// A skin comes first, then the native look, then the painter of the look-and-feel kind.
TcxCustomLookAndFeelPainterClass TcxCustomButton::GetPainter() {
  if (TcxCustomLookAndFeelPainterClass skin = FLookAndFeel->GetSkinPainter()) return skin;
  // A native look draws with the theme's painter where a visual style serves buttons, and with
  // the standard one where none does, whatever kind the look and feel names.
  if (FLookAndFeel->GetNativeStyle())
    return IsVisualStyleActive(TdxThemedObjectKinds{totButton}) ? TcxWinXPLookAndFeelPainter::Class()
                                                                : TcxStandardLookAndFeelPainter::Class();
  return FLookAndFeel->CurrentPainter();
}

void TcxCustomButton::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  // The low four bits of a button's style hold its type as a number, not as flags, so they are
  // cleared before the owner-draw type goes in. A default push button's 1 would otherwise mix with
  // it.
  if (!UsesSystemPainting()) params.Style = (params.Style & ~DWORD(0xF)) | BS_OWNERDRAW;
}

void TcxCustomButton::CreateHandle() {
  inherited::CreateHandle();
  // Builds the picture for the current state along with the window, so the first paint finds it in
  // the cache.
  FGlyph->StateImageIndex(GetEnabled() ? cxbsNormal : cxbsDisabled);
}

// The platform marks a default button by changing the type in its style, which would replace
// owner-draw. A self-painted button keeps the mark in a flag instead.
void TcxCustomButton::SetButtonStyle(bool isDefault) {
  if (UsesSystemPainting()) {
    inherited::SetButtonStyle(isDefault);
    return;
  }
  if (FIsDefaultLook == isDefault) return;
  FIsDefaultLook = isDefault;
  Invalidate();
}

// The suggested size adds three times the width of "R" to the caption and takes 14/8 of the text
// height: 16 pixels of text give a height of 28. An empty caption is measured as one blank.
void TcxCustomButton::CalculateCaptionSize(TSize& size) {
  TcxCanvas canvas(static_cast<HDC>(nullptr));
  HDC dc = GetDC(nullptr);
  canvas.SetDCHandle(dc);
  canvas.SetFont(GetFont());
  AnsiString caption = ButtonCaptionWithoutPrefix(GetCaption());
  if (caption.empty()) caption = " ";
  size.cx = canvas.TextWidth(caption) + 3 * canvas.TextWidth("R");
  size.cy = MulDiv(canvas.TextHeight("Wg"), 14, 8);
  // The screen DC is only borrowed, so the canvas lets go of it before it is released.
  canvas.SetDCHandle(nullptr);
  ReleaseDC(nullptr, dc);
}

Boolean TcxCustomButton::DoDropDownMenuPopup(TPopupMenu*& menu) {
  Boolean handled = false;
  // The handler gets the menu by reference and may exchange it for this one opening, or report the
  // request as handled.
  if (FOnDropDownMenuPopup) FOnDropDownMenuPopup(this, menu, handled);
  return handled;
}

Boolean TcxCustomButton::ShowPopupMenu(TComponent* menu, Integer x, Integer y) {
  return ::ShowPopupMenu(this, menu, x, y);
}

// The platform's context-menu handling asks here for a point inside the button (or a keyboard
// request): the application's OnContextPopup first, then the button's own menu at the point,
// the client origin for the keyboard.
void TcxCustomButton::DoContextPopup(TPoint mousePos, bool& handled) {
  inherited::DoContextPopup(mousePos, handled);
  if (handled) return;
  if (mousePos.X == -1 && mousePos.Y == -1) mousePos = TPoint{0, 0};
  const TPoint screen = ClientToScreen(mousePos);
  handled = ShowPopupMenu(FPopupMenu, screen.X, screen.Y);
}

Boolean TcxCustomButton::IsInDropDownPart(const TPoint& p) {
  // For a plain drop-down the whole face opens the menu, for a split button the strip of
  // kArrowWidth at the right, and for a standard button nothing does.
  const TRect client{0, 0, GetWidth(), GetHeight()};
  if (FKind == cxbkDropDown) return IsPointInRect(client, p);
  if (FKind == cxbkDropDownButton) return IsPointInRect(TRect{client.Right - kArrowWidth, 0, client.Right, client.Bottom}, p);
  return false;
}

void TcxCustomButton::ShowDropDownMenu() {
  if (IsDropDownMenuShown()) return;
  TPopupMenu* menu = FDropDownMenu;
  // menu is a local copy, so a handler that picks another one does not change FDropDownMenu.
  // Nothing opens if the handler did the work or there is no menu.
  if (DoDropDownMenuPopup(menu) || !menu) return;
  // Menu commands run before Popup returns and may destroy the button; the guard tells whether its
  // members can still be touched.
  orv::TObjectLinkGuard guard(this);
  // The menu's loop takes the release of the press that opened it: the arrow part is no longer
  // held once the menu shows, or the next key click would count as one on the arrow.
  FMouseFlags &= ~kDropDownPressedFlag;
  FMouseFlags |= kMenuShownFlag;
  FMenuClosedOverArrow = false;
  Invalidate();
  const TRect r{0, 0, GetWidth(), GetHeight()};
  Integer x = r.Left;
  if (FPopupAlignment == paRight) x = r.Right;
  if (FPopupAlignment == paCenter) x = (r.Left + r.Right) / 2;
  TPoint p = ClientToScreen(TPoint{x, r.Bottom});
  // Above the button when the menu would pass the bottom of the work area; anchored to the
  // side that stays on screen when the point lies on or past an edge.
  const TRect workArea = GetWorkAreaAtPoint(p);
  const Integer menuHeight = GetPopupMenuHeight(menu);
  // With a work area ending at 1040, a button 25 high whose bottom is at 1020 and a menu 200 high,
  // 1220 is too low. The menu starts at 1020 - 227 = 793 and ends at 993, two pixels above the
  // button's top.
  if (p.Y + menuHeight > workArea.Bottom) p.Y -= menuHeight + GetHeight() + 2;
  TPopupAlignment alignment = FPopupAlignment;
  if (p.X <= workArea.Left) alignment = paRight;
  else if (p.X >= workArea.Right) alignment = paLeft;
  // The menu may be shared: its own alignment is back once it closes.
  orv::TObjectLinkGuard menuGuard(menu);
  const TPopupAlignment menuAlignment = menu->GetAlignment();
  menu->SetAlignment(alignment);
  menu->SetPopupComponent(this);
  try {
    menu->Popup(p.X, p.Y);
  } catch (...) {
    if (menuGuard.Alive()) menu->SetAlignment(menuAlignment);
    throw;
  }
  if (menuGuard.Alive()) menu->SetAlignment(menuAlignment);
  if (!guard.Alive()) return;
  FMouseFlags &= ~kMenuShownFlag;
  const TPoint cursor = HandleAllocated() ? ScreenToClient(QueryCursorPos()) : TPoint{-1, -1};
  // Notes that the menu was closed with the cursor on the arrow. The press that closed it may
  // still reach MouseDown, which then does not open the menu again at once.
  FMenuClosedOverArrow = FKind == cxbkDropDownButton && IsInDropDownPart(cursor);
  Invalidate();
}

void TcxCustomButton::Click() {
  // A click with no part pressed, such as one from the keyboard or from code, counts as one on the
  // main part.
  const Boolean main = (FMouseFlags & kMainPressedFlag) || !(FMouseFlags & kDropDownPressedFlag);
  // Toggles focusable group buttons; for the others MouseUp has already done it, and a second
  // toggle here would undo the first. An accelerator clicks without toggling.
  if (GetCanBeFocused() && main && !(FMouseFlags & kAccelFlag) && GetGroupIndex() != 0)
    SetDown(!GetDown());
  FMouseFlags &= ~kAccelFlag;
  if (FKind == cxbkDropDown) {
    // Posted, not called, so that the menu's loop starts after the click has been dealt with.
    if (HandleAllocated()) PostMessage(GetHandle(), CM_DROPDOWNPOPUPMENU, 0, 0);
    return;
  }
  // The arrow of a split button opens a menu and is no click for the application.
  if (FKind == cxbkDropDownButton && !main) return;
  inherited::Click();
}

void TcxCustomButton::MouseEntered() {
  // The hot flag makes enter and leave come in pairs: moves within the button and repeated
  // messages raise no second event.
  if (GetComponentState().Contains(csDesigning) || IsHot()) return;
  DoMouseEnter();
  StartMouseTracking(this, TRect{0, 0, GetWidth(), GetHeight()}, this);
  FMouseFlags |= kHotFlag;
  if (GetEnabled()) Invalidate();
}

void TcxCustomButton::MouseLeft() {
  if (!IsHot()) return;
  DoMouseLeave();
  StopMouseTracking(this);
  FMouseFlags &= ~kHotFlag;
  if (GetEnabled()) Invalidate();
}

void TcxCustomButton::MouseLeave() { MouseLeft(); }

void TcxCustomButton::MouseMove(TShiftState shift, Integer x, Integer y) {
  inherited::MouseMove(shift, x, y);
  // While the button has the mouse captured, it also receives moves outside its area, so the
  // position decides between entering and leaving.
  if (IsPointInRect(TRect{0, 0, GetWidth(), GetHeight()}, TPoint{x, y}))
    MouseEntered();
  else
    MouseLeft();
}

void TcxCustomButton::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  orv::TObjectLinkGuard guard(this);
  // WndProc keeps the press of a non-focusable speed button from the platform's own handling. The
  // capture taken here brings the release to the button even when it happens elsewhere.
  if (!GetCanBeFocused() && HandleAllocated()) SetCapture(GetHandle());
  inherited::MouseDown(button, shift, x, y);
  if (!guard.Alive() || button != mbLeft) return;
  if (FKind != cxbkStandard && IsInDropDownPart(TPoint{x, y})) {
    FMouseFlags |= kDropDownPressedFlag;
    // A split button opens its menu on the press itself, while a plain drop-down waits for Click.
    // It stays closed if this press has just closed it.
    if (FKind == cxbkDropDownButton && !IsDropDownMenuShown() && !FMenuClosedOverArrow) {
      Invalidate();
      ShowDropDownMenu();
      if (!guard.Alive()) return;
    }
  } else {
    FMouseFlags |= kMainPressedFlag;
  }
  Invalidate();
}

void TcxCustomButton::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  orv::TObjectLinkGuard guard(this);
  // Raises the click for non-focusable buttons, provided the press began on the button and the
  // mouse is still over it. Dragging off before the release cancels it.
  if (!GetCanBeFocused() && button == mbLeft && IsHot() &&
      ((FMouseFlags & kMainPressedFlag) || ((FMouseFlags & kDropDownPressedFlag) && !FMenuClosedOverArrow))) {
    // Toggled before the handlers run, so that they see the new state.
    SetDown(!GetDown());
    inherited::MouseUp(button, shift, x, y);
    if (!guard.Alive()) return;
    Click();
    if (!guard.Alive()) return;
  } else {
    inherited::MouseUp(button, shift, x, y);
    if (!guard.Alive()) return;
  }
  // Cleared after Click, which reads these flags to tell the main part from the arrow.
  FMouseFlags &= ~(kMainPressedFlag | kDropDownPressedFlag);
  Invalidate();
  if (HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
  // The press that closed the menu is over, so the next one on the arrow may open it again.
  if (!IsDropDownMenuShown()) FMenuClosedOverArrow = false;
}

void TcxCustomButton::KeyDown(Word& key, TShiftState shift) {
  if (FKind == cxbkDropDownButton && (key == VK_UP || key == VK_DOWN) &&
      (shift.Contains(ssAlt) || shift.Contains(ssShift))) {
    // The key is used up here, so neither the inherited handling nor a key event sees it.
    key = 0;
    ShowDropDownMenu();
    return;
  }
  inherited::KeyDown(key, shift);
}

void TcxCustomButton::WndProc(TMessage& message) {
  // A left press passed to the platform's button control would give it the focus. For a speed
  // button that must not take it, MouseDown is called directly instead.
  if (IsSpeedButton() && !GetCanBeFocused() && !GetComponentState().Contains(csDesigning)) {
    if (message.Msg == WM_LBUTTONDOWN) {
      MouseDown(mbLeft, KeysToShiftState(message.WParam), GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam));
      return;
    }
    if (message.Msg == WM_LBUTTONDBLCLK) {
      DblClick();
      return;
    }
  }
  // The second press of a double click is treated as an ordinary one, so fast clicking counts each
  // click.
  if (message.Msg == WM_LBUTTONDBLCLK) message.Msg = WM_LBUTTONDOWN;
  inherited::WndProc(message);
}

void TcxCustomButton::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_DRAWITEM: {
      if (GetComponentState().Contains(csDestroying)) return;
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam);
      // The button is owner-drawn, so the platform asks for its painting with this message and
      // reports the pressed and focused state along with it.
      PaintOn(item->hDC, (item->itemState & ODS_SELECTED) != 0, (item->itemState & ODS_FOCUS) != 0);
      message.Result = 1;
      return;
    }
    case CM_DROPDOWNPOPUPMENU: ShowDropDownMenu(); return;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
      // The button's own context menu is no platform popup menu: its shortcuts are run here.
      if (!GetComponentState().Contains(csDesigning) && IsPopupMenuShortCut(FPopupMenu, message)) {
        message.Result = 1;
        return;
      }
      break;
    case WM_CAPTURECHANGED:
      inherited::Dispatch(message);
      // Losing the capture elsewhere (a menu, another window) ends the hot and pressed look.
      if (!GetComponentState().Contains(csDesigning) && HandleAllocated() &&
          WindowFromPoint(QueryCursorPos()) != GetHandle() &&
          (FMouseFlags & (kHotFlag | kMainPressedFlag | kDropDownPressedFlag))) {
        FMouseFlags &= ~(kHotFlag | kMainPressedFlag | kDropDownPressedFlag);
        Invalidate();
      }
      return;
    case CM_CLOSEUPPOPUPMENU: return;
    case CM_WANTSPECIALKEY:
      // Shift with Up or Down opens a split button's menu (KeyDown) instead of moving the focus.
      if (FKind == cxbkDropDownButton && (message.WParam == VK_UP || message.WParam == VK_DOWN) &&
          GetKeyState(VK_SHIFT) < 0) {
        message.Result = 1;
        return;
      }
      break;
    case CM_MOUSEENTER:
      inherited::Dispatch(message);
      MouseEntered();
      return;
    case CM_MOUSELEAVE:
      inherited::Dispatch(message);
      MouseLeft();
      return;
    case CM_DIALOGCHAR:
      // Set just while the accelerator is handled, so that Click does not toggle the down state.
      // It is cleared again here for the case that no click came of it.
      FMouseFlags |= kAccelFlag;
      inherited::Dispatch(message);
      FMouseFlags &= ~kAccelFlag;
      return;
    case CM_ENABLEDCHANGED:
      inherited::Dispatch(message);
      // A disabled button is not hot; enabled again, it becomes hot on the next mouse move. The
      // mouse counts as gone: the application hears it leave, as it heard it enter.
      if (!GetEnabled()) MouseLeft();
      Invalidate();
      return;
    case CM_TEXTCHANGED:
      inherited::Dispatch(message);
      // The caption is drawn by PaintOn, so a new text needs a repaint.
      Invalidate();
      return;
    default: break;
  }
  inherited::Dispatch(message);
}

void TcxCustomButton::DrawBackground(TcxCanvas* canvas, TcxCustomLookAndFeelPainterClass painter, TRect r,
                                     TcxButtonState state, TColor color, TColor textColor) {
  TcxSpeedButtonOptions* options = FSpeedButtonOptions;
  // A focusable button, or one that is neither flat nor transparent, is drawn as a normal push
  // button with its border.
  if ((!options->GetFlat() && !options->GetTransparent()) || GetCanBeFocused()) {
    painter->DrawPushButton(canvas, r, AnsiString(), state, true, color, textColor);
    return;
  }
  const TcxLookAndFeelKind kind = FLookAndFeel->GetKind();
  if (!FLookAndFeel->GetSkinPainter() && !FLookAndFeel->GetNativeStyle() && kind != lfOffice11 &&
      (!options->GetFlat() || GetComponentState().Contains(csDesigning) ||
       (state != cxbsDisabled && (IsHot() || state != cxbsNormal)))) {
    painter->DrawButtonFrame(canvas, r, state);
    const Integer w = painter->ButtonBorderWidth(state);
    // The frame is already drawn, so the face that follows is kept inside its border.
    r = TRect{r.Left + w, r.Top + w, r.Right - w, r.Bottom - w};
  }
  canvas->SaveDC();
  canvas->IntersectClip(r);
  // The face is drawn when the button is not transparent, or when it is pressed, default or hot
  // enough to stand out. At rest a transparent button shows what lies behind it.
  if (!options->GetTransparent() || (state != cxbsDisabled && state != cxbsNormal && !IsHot()) ||
      (IsHot() && painter->SupportsButtonHotTrack()))
    painter->DrawPushButton(canvas, r, AnsiString(), state, false, color, textColor);
  else
    DrawTransparentBackground(this, canvas, TRect{0, 0, GetWidth(), GetHeight()});
  canvas->RestoreDC();
}

void TcxCustomButton::PaintOn(HDC dc, Boolean selected, Boolean focused) {
  if (UsesSystemPainting()) return;
  // Pressed has three sources: the platform's report, unless the arrow took the press; a plain
  // drop-down whose menu is open; and a speed button that is down or held under the mouse.
  FPaintAsPressed = (selected && !(FMouseFlags & kDropDownPressedFlag)) ||
                    (IsDropDownMenuShown() && FKind == cxbkDropDown) ||
                    (IsSpeedButton() && (GetDown() || (IsHot() && (FMouseFlags & kMainPressedFlag))));
  FPaintAsDefault = (focused || (GetDefault() && GetComponentState().Contains(csDesigning)) || FIsDefaultLook) &&
                    GetCanBeFocused();
  TcxCustomLookAndFeelPainterClass painter = GetPainter();
  TcxButtonState state = cxbsNormal;
  // The order gives the priority: disabled beats pressed, pressed beats hot, and hot beats
  // default. Hot applies only if the painter has a look for it.
  if (!GetEnabled())
    state = cxbsDisabled;
  else if (FPaintAsPressed)
    state = cxbsPressed;
  else if (IsHot() && painter->SupportsButtonHotTrack())
    state = cxbsHot;
  else if (FPaintAsDefault)
    state = cxbsDefault;
  FPaintState = state;
  TcxCanvas* canvas = FPaintCanvas;
  // The canvas borrows the DC for this call. It is detached on the normal path and after an
  // exception, since the DC is not valid later.
  canvas->SetDCHandle(dc);
  try {
    const TRect client{0, 0, GetWidth(), GetHeight()};
    TRect r = client;
    TRect arrow{};
    if (FKind == cxbkDropDownButton) {
      arrow = TRect{r.Right - kArrowWidth, r.Top, r.Right, r.Bottom};
      r.Right -= 13;
    }
    canvas->SetFont(GetFont());
    TColor color = FColors->GetBackgroundColor(state);
    TColor textColor = FColors->GetTextColor(state);
    // No text colour is assigned, so the painter chooses one for the state, starting from the
    // font's colour.
    if (textColor == clDefault) textColor = painter->ButtonGlyphColor(state, GetFont()->GetColor());
    canvas->SetFontColor(textColor);
    if (FOnGetDrawParams) {
      // The handler can change the face colour and the font. The text colour is read back from the
      // font, so a change there also reaches the caption and the arrow.
      FOnGetDrawParams(this, state, color, canvas->GetFont());
      textColor = canvas->GetFont()->GetColor();
    }
    DrawBackground(canvas, painter, r, state, color, textColor);
    const Integer shift = state == cxbsPressed ? painter->ButtonPressedTextShift() : 0;
    canvas->SaveDC();
    const Integer w = painter->ButtonBorderWidth(state);
    TRect clip{client.Left + w, client.Top + w, client.Right - w, client.Bottom - w};
    if (FKind == cxbkDropDownButton) clip.Right -= 13;
    canvas->IntersectClip(clip);
    // The border width of the default state is used in every state, so glyph and caption do not
    // move when the border changes; only the pressed shift moves them.
    const Integer w0 = painter->ButtonBorderWidth(cxbsDefault);
    // The glyph and caption are laid out over the whole face; the clip above keeps them off a
    // split button's arrow part.
    TRect content{client.Left + w0, client.Top + w0, client.Right - w0, client.Bottom - w0};
    SetTextColor(canvas->GetHandle(), ColorToRGB(textColor));
    // Fetches the action's image on each paint, which picks up changes nobody announced. Unchanged
    // values return early in the setters and keep the cached pictures.
    UpdateImageInfo();
    FGlyph->PaintGlyph(canvas, content, TPoint{shift, shift}, GetCaption(), FLayout, FMargin, FSpacing, state, 0,
                       GetWordWrap(), FLookAndFeel->GetSkinPainter() != nullptr);
    canvas->RestoreDC();
    if (FKind == cxbkDropDownButton) {
      TcxButtonState arrowState = state;
      // The arrow looks pressed only while its menu is open. When the main part is pressed, the
      // arrow falls back to hot or normal, so the two halves appear as separate buttons.
      if (IsDropDownMenuShown())
        arrowState = cxbsPressed;
      else if (arrowState == cxbsPressed)
        arrowState = FIsDefaultLook ? cxbsHot : cxbsNormal;
      DrawBackground(canvas, painter, arrow, arrowState, color, textColor);
      painter->DrawStateArrow(canvas, arrow, arrowState, adDown);
    }
    // The focus frame is left out while the menu is open.
    if (GetCanBeFocused() && focused && !IsDropDownMenuShown()) {
      const TRect focusRect = painter->ButtonFocusBounds(canvas, client);
      canvas->DrawFocusFrame(focusRect);
    }
  } catch (...) {
    canvas->SetDCHandle(nullptr);
    throw;
  }
  canvas->SetDCHandle(nullptr);
}
