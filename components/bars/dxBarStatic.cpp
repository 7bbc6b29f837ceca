// The dxBar unit, continued: the controls of labels and separators.

#include <algorithm>

#include "components/bars/dxBar.h"
#include "components/foundation/cxGraphics.h"
#include "platform/controls/Graphics.h"
#include "platform/drawing/Gdi.h"

// ==== Labels ==================================================================================

Boolean TdxBarCustomStaticControl::AcceptsSelection() {
  // Only the customizing user picks a label.
  return inherited::AcceptsSelection() && GetParent() && GetParent()->InCustomizingMode();
}

// A mask of two independent bits: text if the item shows its caption, icon if an image exists for
// the present size mode. Both may be set, or neither.
Byte TdxBarCustomStaticControl::GetDefaultContentKinds() {
  Byte kinds = 0;
  if (GetItem() && GetItem()->GetShowCaption()) kinds |= ceText;
  if (HasImageForSize(GetSizeMode())) kinds |= ceIcon;
  return kinds;
}

TdxBarItemControlDrawParamsClass TdxBarCustomStaticControl::GetDrawParamsClass() {
  return TdxBarStaticLikeControlDrawParams::StaticClass();
}

void TdxBarCustomStaticControl::Draw(const TRect& rect, Integer hostKind) {
  if (TdxBarPainter* painter = GetPainter()) painter->DrawStatic(GetDrawParams(), rect);
}

// ==== Separators ==============================================================================

namespace {
// A control without a parent counts as not being in a menu.
Boolean SeparatorInMenu(TdxBarItemControl* control) { return control->GetParent() && control->GetParent()->GetKind() == 2; }
}  // namespace

TdxBarItemControlDrawParamsClass TdxBarSeparatorControl::GetDrawParamsClass() {
  return TdxBarSeparatorControlDrawParams::StaticClass();
}

// The inherited call fills the parameters first. A separator without a link never counts as the
// first one shown.
void TdxBarSeparatorControl::CalcDrawParams(Boolean full) {
  inherited::CalcDrawParams(full);
  if (auto* p = dynamic_cast<TdxBarSeparatorControlDrawParams*>(GetDrawParams()))
    p->FirstShown = GetItemLink() && GetItemLink()->GetVisibleIndex() == 0;
}

// The caption is used only where SeparatorInMenu holds; elsewhere a separator has no content and
// is a bare line or gap.
Byte TdxBarSeparatorControl::GetDefaultContentKinds() {
  return SeparatorInMenu(this) && GetItem() && GetItem()->GetShowCaption() ? Byte(ceText) : Byte(0);
}

void TdxBarSeparatorControl::Draw(const TRect& rect, Integer hostKind) {
  if (TdxBarPainter* painter = GetPainter()) painter->DrawSeparatorItem(GetDrawParams(), rect);
}

// A captioned separator is measured and written in bold; the item's style is not used.
void TdxBarSeparatorControl::SelectStyleFont(TFont* font, TcxStyle* style, TdxBarSavedFont& saved) {
  // Cleared first, so that on the early return below the caller finds no font marked as replaced.
  saved.Saved = false;
  TcxCanvas* canvas = GetCanvas();
  if (!canvas) return;
  // Works on a copy of the font's description, so the font passed in is not itself turned bold.
  // Without one the canvas font serves as the base.
  LOGFONT bold = font ? font->GetLogFont() : canvas->GetFontInfo();
  bold.lfWeight = FW_BOLD;
  PutCanvasFont(bold, saved);
}

void TdxBarSeparatorControl::AdjustContentRect(Integer part, TRect& margins) {
  if (TdxBarPainter* painter = GetPainter()) painter->GetSeparatorItemOffsets(margins);
}

// Without a caption the height is the plain group gap. With one, the line height is added above
// and below the text, but only once for the first visible item: a line of 2 and an inherited
// height of 17 give 21, or 19 when first.
Integer TdxBarSeparatorControl::GetInMenuHeight() {
  TCustomdxBarControl* parent = GetParent();
  if (!(GetContentKinds() & ceText)) return parent ? parent->GetBeginGroupSize() : 6;
  TdxBarPainter* painter = GetPainter();
  const Integer line = painter ? painter->GetSeparatorLineHeight() : 2;
  const Boolean first = GetItemLink() && GetItemLink()->GetVisibleIndex() == 0;
  return line * (first ? 1 : 2) + inherited::GetInMenuHeight();
}

// In a submenu the icon area is added. With no painter and an icon area of 24 the width is 6 + 24
// = 30.
Integer TdxBarSeparatorControl::GetMinWidth() {
  TdxBarPainter* painter = GetPainter();
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(GetParent());
  return (painter ? painter->GetSeparatorItemSize(GetDrawParams()) : 6) + (menu ? menu->GetIconAreaSize() : 0);
}

Integer TdxBarSeparatorControl::GetHeightForSizeMode() { return GetTextSize(); }

// The same gap that divides groups in the parent, so a separator and a group start take equal
// room.
Integer TdxBarSeparatorControl::GetWidthForSizeMode() {
  return GetParent() ? GetParent()->GetBeginGroupSize() : 6;
}
