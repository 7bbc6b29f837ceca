// The fading objects of a toolbar's mark and of a maximized child's buttons.

#include "components/bars/dxBarFadingHelpers.h"

#include "components/bars/dxBar.h"
#include "components/foundation/cxGraphics.h"
#include "platform/windowing/User.h"

namespace {

// Null stands for a missing toolbar, a missing painter or a painter without the fading interface
// alike. Both GetFadingBitmaps methods read it as having no pictures to offer.
IFadingPainter* FhFadingPainter(TdxBarControl* toolbar) {
  TdxBarPainter* painter = toolbar ? toolbar->GetPainter() : nullptr;
  return painter ? Supports<IFadingPainter>(static_cast<TObject*>(painter)) : nullptr;
}

// The toolbar's fader (it fades only with one, so CanFade has seen it there).
TdxFader* FhFader(TdxBarControl* toolbar) { return toolbar ? toolbar->GetFader() : nullptr; }

}  // namespace

// ==== The mark ==================================================================================

TdxBarControlMarkFadingHelper::~TdxBarControlMarkFadingHelper() {
  // The fader works on this object through a pointer, so a running fade has to end before the
  // members go. Without a toolbar or a fader there is nothing to stop.
  if (TdxFader* fader = FhFader(FToolbar)) fader->StopFading(this);
}

void TdxBarControlMarkFadingHelper::FadeIn() {
  if (CanFade()) FhFader(FToolbar)->FadeIn(this);
}

void TdxBarControlMarkFadingHelper::FadeOut() {
  if (CanFade()) FhFader(FToolbar)->FadeOut(this);
}

Boolean TdxBarControlMarkFadingHelper::CanFade() {
  // A dropped mark (its popup open) never fades.
  return FToolbar && FToolbar->CanFadeMark() && FToolbar->IsMarkVisible() && FToolbar->GetMarkState() != 2;
}

void TdxBarControlMarkFadingHelper::RedrawFadingFrame() {
  // The toolbar ends the mark's fade while it is being freed: nothing is left to paint.
  if (FToolbar && !FToolbar->IsDestroying()) FToolbar->InvalidateMark();
}

void TdxBarControlMarkFadingHelper::GetFadingBitmaps(TBitmap*& normal, TBitmap*& hot, Integer& fadeInFrameCount,
                                                     Integer& fadeInFrameDelay, Integer& fadeOutFrameCount,
                                                     Integer& fadeOutFrameDelay) {
  // Both outputs are cleared before the first way out, so a caller that gets no pictures finds
  // null in both and not an old pointer.
  normal = hot = nullptr;
  IFadingPainter* painter = FhFadingPainter(FToolbar);
  if (!painter) return;
  const TRect mark = FToolbar->GetMarkRect();
  // The pictures have their own origin: a mark at 100,5 to 112,27 is drawn into 0,0 to 12,22.
  const TRect r{0, 0, mark.Width(), mark.Height()};
  auto* out = new TcxBitmap32(r.Width(), r.Height());
  auto* in = new TcxBitmap32(r.Width(), r.Height());
  painter->DrawMark(FToolbar, out->GetCanvas()->GetHandle(), false, r);
  painter->DrawMark(FToolbar, in->GetCanvas()->GetHandle(), true, r);
  if (painter->NeedOpaqueFadeImages()) {
    out->SetOpaque();
    in->SetOpaque();
  }
  // The bitmaps pass to the caller; no pointer to them stays here. The frame counts and delays are
  // not assigned, so the values passed in stand.
  normal = out;
  hot = in;
}

// ==== The buttons of a maximized child ==========================================================

TdxBarControlMDIButtonFadingHelper::~TdxBarControlMDIButtonFadingHelper() {
  if (TdxFader* fader = FhFader(FToolbar)) fader->StopFading(this);
}

void TdxBarControlMDIButtonFadingHelper::FadeIn() {
  if (CanFade()) FhFader(FToolbar)->FadeIn(this);
}

void TdxBarControlMDIButtonFadingHelper::FadeOut() {
  if (CanFade()) FhFader(FToolbar)->FadeOut(this);
}

Boolean TdxBarControlMDIButtonFadingHelper::CanFade() {
  return FToolbar && FToolbar->CanFadeMark() && FToolbar->HasMDIButtons();
}

void TdxBarControlMDIButtonFadingHelper::RedrawFadingFrame() {
  // A fade step can arrive when the window is being freed or does not exist yet. Then there is no
  // area to invalidate.
  if (!FToolbar || FToolbar->IsDestroying() || !FToolbar->HandleAllocated()) return;
  const TRect r = FToolbar->GetMDIButtonRect(FKind);
  RECT rect{r.Left, r.Top, r.Right, r.Bottom};
  InvalidateRect(FToolbar->GetHandle(), &rect, TRUE);
}

void TdxBarControlMDIButtonFadingHelper::GetFadingBitmaps(TBitmap*& normal, TBitmap*& hot,
                                                          Integer& fadeInFrameCount, Integer& fadeInFrameDelay,
                                                          Integer& fadeOutFrameCount, Integer& fadeOutFrameDelay) {
  normal = hot = nullptr;
  IFadingPainter* fading = FhFadingPainter(FToolbar);
  if (!fading) return;
  const TRect button = FToolbar->GetMDIButtonRect(FKind);
  // The test comes before the bitmaps are made, so a button without an area costs no allocation
  // and leaves both outputs null.
  if (button.Width() <= 0 || button.Height() <= 0) return;
  const TRect r{0, 0, button.Width(), button.Height()};
  auto* out = new TcxBitmap32(r.Width(), r.Height());
  auto* in = new TcxBitmap32(r.Width(), r.Height());
  // State 0 is the idle look and state 2 the hot one in the painter's numbering. The same method
  // paints the real button, so the first and last pictures of a fade match what it shows at rest.
  FToolbar->GetPainter()->DrawMDIChildButton(FToolbar, FKind, r, out->GetCanvas()->GetHandle(), 0);
  FToolbar->GetPainter()->DrawMDIChildButton(FToolbar, FKind, r, in->GetCanvas()->GetHandle(), 2);
  if (fading->NeedOpaqueFadeImages()) {
    out->SetOpaque();
    in->SetOpaque();
  }
  normal = out;
  hot = in;
}
