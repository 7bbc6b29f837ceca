/*
 * Lays out, paints and hit-tests the framed area where a level shows one child level's view, and
 * runs the tab strip that switches between those levels. The site view info computes its size from
 * the active view, its frame and the strip, then hands the strip and the view their rectangles;
 * painters draw from the same figures. Creation takes two steps: construct the site, then call
 * CreateTabs, which makes the strip's view info, the tab control and one tab per shown level. A
 * newly selected tab travels from the control's Change to the site's ActiveLevelChanged, while
 * mouse and drag events also go on to the parent window. The control may outlive its site, so its
 * site pointer is cleared on teardown and checked before each use.
 */
#include "components/grid/cxGridDetailsSite.h"

#include <algorithm>

#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxLookAndFeels.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridCustomView.h"
#include "components/grid/cxGridLevel.h"

namespace {

// The grid whose level tabs settings apply (nil while the level has none).
TcxCustomGrid* GridOfLevel(TcxGridLevel* level) { return level ? level->GetControl() : nullptr; }

// The level tabs hand their mouse to their parent, whose handlers are its own protected ones.
struct TLevelTabsParentMouse : TControl {
  // Naming the protected handler through this derived struct satisfies the access rule, yet the
  // member pointer belongs to the base class, so it can be applied to a plain TControl. The call
  // stays virtual and reaches the parent's own override. No object of this struct is created.
  static void Down(TControl* c, TMouseButton b, TShiftState s, Integer x, Integer y) {
    (c->*(&TLevelTabsParentMouse::MouseDown))(b, s, x, y);
  }
  static void Move(TControl* c, TShiftState s, Integer x, Integer y) { (c->*(&TLevelTabsParentMouse::MouseMove))(s, x, y); }
  static void Up(TControl* c, TMouseButton b, TShiftState s, Integer x, Integer y) {
    (c->*(&TLevelTabsParentMouse::MouseUp))(b, s, x, y);
  }
  static void DoubleClick(TControl* c) { (c->*(&TLevelTabsParentMouse::DblClick))(); }
  static bool Wheel(TControl* c, TShiftState s, Integer delta, TPoint p) {
    return (c->*(&TLevelTabsParentMouse::DoMouseWheel))(s, delta, p);
  }
  static void Drag(TControl* c, TObject* source, Integer x, Integer y, TDragState state, bool& accept) {
    (c->*(&TLevelTabsParentMouse::DragOver))(source, x, y, state, accept);
  }
};

}  // namespace

// ==== Level tab control =========================================================================

TcxGridLevelTabControl::TcxGridLevelTabControl(TcxCustomGridDetailsSiteViewInfo* siteViewInfo)
    : TcxTabControl(nullptr), FSiteViewInfo(siteViewInfo) {
  SetFocusable(false);
  SetIsTabsContainer(true);
  // The option set is copied, extended and written back whole, so the options already on keep
  // their values.
  TcxPCOptions options = GetOptions();
  options.Include(pcoFixedTabWidthWhenRotated);
  SetOptions(options);
  SetParentBackground(false);
}

void TcxGridLevelTabControl::GetTabCaption(TcxGridLevel* level, AnsiString& caption) {
  caption = level->GetCaption();
  if (FShowAccelerators) return;
  // Without accelerators every ampersand left after the markers go shows as itself.
  const AnsiString stripped = StripAccelChars(caption);
  // Doubling keeps a remaining ampersand from being read as a new marker: a stripped text "R&D" is
  // stored as "R&&D".
  AnsiString result;
  for (char c : stripped) {
    result += c;
    if (c == '&') result += '&';
  }
  caption = result;
}

TClass TcxGridLevelTabControl::GetHitTestClass() { return TcxGridDetailsSiteTabHitTest::StaticClass(); }

// Tabs are found by their place among the visible ones, while levels are looked up by their index
// among all tabs, so the visible index is translated first. View info and owner are cleared before
// the site's InitTabHitTest fills in what it knows; for a detached strip they stay null.
TcxCustomGridHitTest* TcxGridLevelTabControl::GetHitTest(const TPoint& p) {
  const Integer visibleIndex = GetTabVisibleIndexAt(p.X, p.Y);
  if (visibleIndex < 0) return nullptr;
  auto* hitTest = static_cast<TcxGridDetailsSiteTabHitTest*>(TcxCustomGridHitTest::Instance(GetHitTestClass(), p));
  hitTest->SetViewInfo(nullptr);
  hitTest->SetLevel(GetTabLevel(GetTabs()->GetVisibleTab(visibleIndex)->GetIndex()));
  hitTest->SetOwner(nullptr);
  if (FSiteViewInfo) FSiteViewInfo->InitTabHitTest(hitTest);
  return hitTest;
}

// A negative tab index means that no tab is selected, and gives null.
TcxGridLevel* TcxGridLevelTabControl::SelectedLevel() {
  return GetTabIndex() < 0 ? nullptr : GetTabLevel(GetTabIndex());
}

TcxGridLevel* TcxGridLevelTabControl::GetTabLevel(Integer index) {
  return static_cast<TcxGridLevel*>(GetTabs()->GetObject(index));
}

// Falls back to tab 0 for a level without a tab. Selecting can raise Change, so InitTabs locks
// change events around this call.
void TcxGridLevelTabControl::SelectLevel(TcxGridLevel* level) {
  const Integer index = GetTabs()->IndexOfObject(level);
  SetTabIndex(index < 0 ? 0 : index);
}

// The tab holds a bare pointer to the level. FreeNotification makes the level announce its end,
// upon which Notification deletes the tab, so no tab is left pointing at a freed level.
void TcxGridLevelTabControl::AddTab(TcxGridLevel* level) {
  AnsiString caption;
  GetTabCaption(level, caption);
  const Integer index = GetTabs()->AddObject(caption, level);
  GetTabs()->GetTab(index)->SetImageIndex(level->GetImageIndex());
  level->FreeNotification(this);
}

// Captions are built again from the levels and not from the tabs' present texts, because stripping
// loses the markers and they could not be put back.
void TcxGridLevelTabControl::SetShowAccelerators(Boolean value) {
  if (FShowAccelerators == value) return;
  FShowAccelerators = value;
  for (Integer i = 0; i < GetTabs()->GetCount(); ++i) {
    AnsiString caption;
    GetTabCaption(GetTabLevel(i), caption);
    GetTabs()->GetTab(i)->SetCaption(caption);
  }
}

void TcxGridLevelTabControl::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation != opRemove || !dynamic_cast<TcxGridLevel*>(component)) return;
  const Integer index = GetTabs()->IndexOfObject(component);
  if (index >= 0) GetTabs()->Delete(index);
}

// Selects the first tab that both matches the key and can be selected, and returns whether there
// was one. Whether the view had the focus is recorded before the selection, since Change passes it
// to the site, which may replace its view in response.
Boolean TcxGridLevelTabControl::ProcessAccelerator(char key) {
  if (!FSiteViewInfo) return false;
  FAcceleratorWhileViewFocused =
      FSiteViewInfo->ActiveGridViewExists() && FSiteViewInfo->GetActiveGridView()->GetIsFocused();
  // The level tabs never take the focus themselves, yet their accelerators select them (the
  // tab control's own accelerator check asks for a control that can be focused).
  // Selecting makes the site's owner rebuild its tabs, freeing this control: it handles the key
  // as one of its own messages, so that it goes only when the handling returns.
  Boolean result = false;
  EnterDispatch();
  try {
    // The loop stops on the first match, so of two tabs with the same accelerator the earlier
    // selectable one wins. The cast through unsigned char prevents sign extension: where char is
    // signed, code 0xE9 becomes 0x00E9 and not 0xFFE9.
    for (Integer i = 0; i < GetTabs()->GetCount() && !result; ++i)
      if (IsAccel(Word(static_cast<unsigned char>(key)), GetTabs()->GetTab(i)->GetCaption()) && CanSelectTab(i)) {
        SetTabIndex(i);
        result = true;
      }
  } catch (...) {
    FAcceleratorWhileViewFocused = false;
    LeaveDispatch();
    throw;
  }
  // The flag is reset before LeaveDispatch because this control may be freed once dispatching
  // ends. After that call only the local result is read.
  FAcceleratorWhileViewFocused = false;
  LeaveDispatch();
  return result;
}

// The focus flag is true only for a selection made by ProcessAccelerator while the view had the
// focus; a click passes false. The level is null when no tab is selected.
void TcxGridLevelTabControl::Change() {
  inherited::Change();
  // The site may make its owner recalculate, which frees this control's site (and this
  // control, once the message in hand returns); nothing of the site is touched afterwards.
  if (FSiteViewInfo) FSiteViewInfo->ActiveLevelChanged(SelectedLevel(), FAcceleratorWhileViewFocused);
}

// The inherited font is set first and the level's style is laid over it. A null font or a
// clDefault text colour leaves the inherited value in place.
void TcxGridLevelTabControl::PrepareTabFont(TcxTab* tab, TcxCanvas* canvas) {
  inherited::PrepareTabFont(tab, canvas);
  auto* level = dynamic_cast<TcxGridLevel*>(tab->GetObject());
  if (!level || !FSiteViewInfo) return;
  // A skin draws its tabs in its own font and colours.
  if (GetLookAndFeel()->GetSkinPainter()) return;
  TcxViewParams params;
  FSiteViewInfo->GetTabParams(level, params);
  if (params.Font) canvas->SetFont(params.Font);
  if (params.TextColor != clDefault) canvas->SetFontColor(params.TextColor);
}

// Marks the tab of a level that is selected in the designer. Outside design time, or once the site
// is detached, it adds nothing to the inherited drawing.
void TcxGridLevelTabControl::NotifyTabDrawn(TcxCanvas* canvas, TcxTab* tab, const TRect& imageRect,
                                            const TRect& textRect) {
  inherited::NotifyTabDrawn(canvas, tab, imageRect, textRect);
  if (!FSiteViewInfo) return;
  TcxControl* container = FSiteViewInfo->GetContainer();
  TcxCustomGridDesignController* designer = FSiteViewInfo->GetDesignController();
  if (!container || !container->IsDesigning() || !designer || !designer->IsObjectSelected(tab->GetObject())) return;
  // The text runs across the usual direction when exactly one of "strip at the side" and "rotated"
  // holds. Left tabs with rotation give true != true, so false, and inflate by 3 and 2, as do
  // unrotated top tabs; unrotated left tabs would give true and inflate by 2 and 3.
  const Boolean vertical = (GetTabPosition() == tpLeft || GetTabPosition() == tpRight) != GetRotate();
  const TRect r = GetInflatedRect(textRect, vertical ? 2 : 3, vertical ? 3 : 2);
  canvas->DrawFocusFrames(r, 2);
}

// At design time a left press on a tab also selects its level in the designer. The second press of
// a double click is left out, and holding Shift passes false as the last argument of SelectObject.
void TcxGridLevelTabControl::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (FSiteViewInfo && FSiteViewInfo->GetContainer() && FSiteViewInfo->GetContainer()->IsDesigning() &&
      button == mbLeft && !shift.Contains(ssDouble)) {
    const Integer visibleIndex = GetTabVisibleIndexAt(x, y);
    if (visibleIndex >= 0 && FSiteViewInfo->GetDesignController())
      FSiteViewInfo->GetDesignController()->SelectObject(
          GetTabLevel(GetTabs()->GetVisibleTab(visibleIndex)->GetIndex()), !shift.Contains(ssShift));
  }
  // A click on a tab makes the container rebuild its tabs, which takes this control off it: the
  // parent is the one the click was over.
  TWinControl* parent = GetParent();
  // The point is converted before the inherited call too, because ClientToParent needs this
  // control still lying on that parent.
  const TPoint p = parent ? ClientToParent(TPoint{x, y}, parent) : TPoint{x, y};
  inherited::MouseDown(button, shift, x, y);
  if (parent) TLevelTabsParentMouse::Down(parent, button, shift, p.X, p.Y);
}

// Parent and point are taken before the inherited handler, as in MouseDown, so the event goes to
// the window it happened over even if the handler changes the parent.
void TcxGridLevelTabControl::MouseMove(TShiftState shift, Integer x, Integer y) {
  TWinControl* parent = GetParent();
  const TPoint p = parent ? ClientToParent(TPoint{x, y}, parent) : TPoint{x, y};
  inherited::MouseMove(shift, x, y);
  if (parent) TLevelTabsParentMouse::Move(parent, shift, p.X, p.Y);
}

void TcxGridLevelTabControl::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TWinControl* parent = GetParent();
  const TPoint p = parent ? ClientToParent(TPoint{x, y}, parent) : TPoint{x, y};
  inherited::MouseUp(button, shift, x, y);
  if (parent) TLevelTabsParentMouse::Up(parent, button, shift, p.X, p.Y);
}

// A double click carries no position, so there is no point to convert for the parent.
void TcxGridLevelTabControl::DblClick() {
  TWinControl* parent = GetParent();
  inherited::DblClick();
  if (parent) TLevelTabsParentMouse::DoubleClick(parent);
}

// The parent gets the wheel only when the strip has not used it, so one turn does not scroll both.
// Unlike in the mouse button handlers, the position is passed on unconverted.
bool TcxGridLevelTabControl::DoMouseWheel(TShiftState shift, Integer wheelDelta, TPoint mousePos) {
  TWinControl* parent = GetParent();
  if (inherited::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
  return parent && TLevelTabsParentMouse::Wheel(parent, shift, wheelDelta, mousePos);
}

// The site's ProcessDialogChar calls ProcessAccelerator directly and so does not pass through
// here. Dropping the message keeps the strip from answering the same key by a second route.
void TcxGridLevelTabControl::Dispatch(TMessage& message) {
  // Accelerators reach the level tabs only through their site.
  if (message.Msg == CM_DIALOGCHAR) return;
  inherited::Dispatch(message);
}

// The accept flag goes by reference through the inherited handler and then the parent, so the
// parent has the last word. Without a parent the inherited answer stands.
void TcxGridLevelTabControl::DragOver(TObject* source, Integer x, Integer y, TDragState state, bool& accept) {
  inherited::DragOver(source, x, y, state, accept);
  TWinControl* parent = GetParent();
  if (!parent) return;
  const TPoint p = ClientToParent(TPoint{x, y}, parent);
  TLevelTabsParentMouse::Drag(parent, source, p.X, p.Y, state, accept);
}

// DragDrop is public, so the parent can be called directly, without the helper struct that the
// protected handlers need.
void TcxGridLevelTabControl::DragDrop(TObject* source, Integer x, Integer y) {
  inherited::DragDrop(source, x, y);
  TWinControl* parent = GetParent();
  if (!parent) return;
  const TPoint p = ClientToParent(TPoint{x, y}, parent);
  parent->DragDrop(source, p.X, p.Y);
}

// ==== Painters ==================================================================================

void TcxGridDetailsSiteTabsPainter::Paint() {
  // Nothing is drawn on the canvas here: the strip is a window that paints itself, and Update
  // makes it carry out its pending painting now. A control without a window handle is passed over.
  TcxGridLevelTabControl* tabs = FViewInfo->GetTabControl();
  if (tabs && tabs->HandleAllocated()) tabs->Update();
}

// The clip region is popped on both the normal and the exception path; a missed pop would leave
// later drawing clipped to the strip.
void TcxGridDetailsSiteTabsPainter::MainPaint() {
  FCanvas->PushClipRegion();
  try {
    FCanvas->IntersectClip(FViewInfo->GetBounds());
    Paint();
  } catch (...) {
    FCanvas->PopClipRegion();
    throw;
  }
  FCanvas->PopClipRegion();
}

void TcxGridDetailsSitePainter::DrawBackground() {
  FCanvas->FillRect(FViewInfo->GetClientBoundsValue(), FViewInfo->GetBkColor());
}

void TcxGridDetailsSitePainter::DrawFrame() {
  FCanvas->DrawBorderLines(FViewInfo->GetFrameBounds(), FViewInfo->GetFrameColor(), FViewInfo->GetFrameWidth(),
                           cxBordersAll);
}

// The painter class comes from the tabs view info, so a descendant can supply its own. The tabs
// view info is used without a null check, so call this only when HasTabs is true, as Paint does.
void TcxGridDetailsSitePainter::DrawTabs() {
  TcxCustomGridDetailsSiteTabsViewInfo* tabs = FViewInfo->GetTabsViewInfo();
  TcxGridDetailsSiteTabsPainter* painter = tabs->GetPainterClass().Create(FCanvas, tabs);
  try {
    painter->MainPaint();
  } catch (...) {
    painter->Free();
    throw;
  }
  painter->Free();
}

// A frame width of 0 skips the frame. The background fills just the client rectangle, which lies
// inside the frame and beside the strip, so drawing it last covers neither.
void TcxGridDetailsSitePainter::Paint() {
  if (FViewInfo->GetFrameWidth() != 0) DrawFrame();
  if (FViewInfo->HasTabs()) DrawTabs();
  DrawBackground();
}

// ==== Tabs view info ============================================================================

TcxCustomGridDetailsSiteTabsViewInfo::TcxCustomGridDetailsSiteTabsViewInfo(
    TcxCustomGridDetailsSiteViewInfo* siteViewInfo)
    : FSiteViewInfo(siteViewInfo) {}

// The field must be set before Initialize runs, because each initialisation step reaches the
// control through it.
void TcxCustomGridDetailsSiteTabsViewInfo::CreateTabControl() {
  FTabControl = GetTabControlClass().Create(FSiteViewInfo);
  Initialize();
}

// The site is detached first, so that events raised by unparenting or freeing cannot reach a site
// that is being destroyed. The parent is cleared as well because the control's destruction may be
// deferred, and until then it must not remain on the container.
void TcxCustomGridDetailsSiteTabsViewInfo::BeforeDestruction() {
  if (FTabControl) {
    FTabControl->DetachSite();
    FTabControl->SetParent(nullptr);
    FreeAndNil(FTabControl);
  }
  inherited::BeforeDestruction();
}

TcxGridLevel* TcxCustomGridDetailsSiteTabsViewInfo::GetLevel() const { return FSiteViewInfo->GetLevel(); }

TcxGridLevel* TcxCustomGridDetailsSiteTabsViewInfo::GetActiveLevel() const { return FSiteViewInfo->GetActiveLevel(); }

// Along its run the strip measures the full length of its tabs; across it, the distance to where
// the page area begins. So a left strip's height is the tabs' full length, and a top strip's
// height is the Top of the page rectangle. CalculateWidth mirrors this.
Integer TcxCustomGridDetailsSiteTabsViewInfo::CalculateHeight() {
  if (IsVertical()) return FTabControl->CalcTabsFullLength();
  return FTabControl->GetPageClientRect().Top;
}

Integer TcxCustomGridDetailsSiteTabsViewInfo::CalculateWidth() {
  if (!IsVertical()) return FTabControl->CalcTabsFullLength();
  return FTabControl->GetPageClientRect().Left;
}

// Zero stands for "not computed yet", so a result of 0 is worked out again on each call. A nonzero
// value is kept for this object's lifetime, even if the tabs change later. The tab control must
// exist by then.
Integer TcxCustomGridDetailsSiteTabsViewInfo::GetHeight() {
  if (FHeight == 0) FHeight = CalculateHeight();
  return FHeight;
}

Integer TcxCustomGridDetailsSiteTabsViewInfo::GetWidth() {
  if (FWidth == 0) FWidth = CalculateWidth();
  return FWidth;
}

TColor TcxCustomGridDetailsSiteTabsViewInfo::GetTabsBkColor() {
  TcxViewParams params;
  GetLevel()->GetStyles()->GetTabsBackgroundParams(params);
  return params.Color;
}

Integer TcxCustomGridDetailsSiteTabsViewInfo::GetFirstShownTab() { return FTabControl->GetFirstShownTab(); }

void TcxCustomGridDetailsSiteTabsViewInfo::SetFirstShownTab(Integer value) { FTabControl->SetFirstShownTabDirect(value); }

TcxGridDetailsSiteTabsPainterClass TcxCustomGridDetailsSiteTabsViewInfo::GetPainterClass() {
  return TcxGridDetailsSiteTabsPainter::StaticClass();
}

TcxGridLevelTabControlClass TcxCustomGridDetailsSiteTabsViewInfo::GetTabControlClass() {
  return TcxGridLevelTabControl::StaticClass();
}

// The order matters. Accelerator support is set before the tabs are added, so AddTab builds each
// caption in its final form, and the tabs must exist before InitAppearance colours them.
void TcxCustomGridDetailsSiteTabsViewInfo::Initialize() {
  InitAccelerators();
  InitTabs();
  InitOrientation();
  InitAppearance();
}

// The active level gets its tab even when IsTabVisible would refuse it for lack of data, so the
// shown view keeps its tab. Only visible child levels are considered; if the active level is not
// among them, SelectLevel falls back to the first tab.
void TcxCustomGridDetailsSiteTabsViewInfo::InitTabs() {
  TcxGridLevel* activeLevel = GetActiveLevel();
  TcxGridLevel* level = GetLevel();
  for (Integer i = 0; i < level->GetVisibleCount(); ++i) {
    TcxGridLevel* child = level->GetVisibleItem(i);
    if (child == activeLevel || FSiteViewInfo->IsTabVisible(child)) FTabControl->AddTab(child);
  }
  // This selection just mirrors the site's present state. With events unlocked it would call
  // ActiveLevelChanged and could make the owner recalculate while the site is still being built.
  // The lock is released on the exception path too.
  FTabControl->LockChangeEvents(true);
  try {
    FTabControl->SelectLevel(activeLevel);
  } catch (...) {
    FTabControl->LockChangeEvents(false);
    throw;
  }
  FTabControl->LockChangeEvents(false);
}

void TcxCustomGridDetailsSiteTabsViewInfo::InitAccelerators() {
  FTabControl->SetShowAccelerators(FSiteViewInfo->SupportsTabAccelerators());
}

void TcxCustomGridDetailsSiteTabsViewInfo::InitOrientation() {
  FTabControl->SetRotate(GetRotate());
  FTabControl->SetTabPosition(GetTabPosition());
}

// A clDefault background leaves the control's own colour. The remaining settings come from the
// grid and are skipped while the level has none. Making the grid's look and feel the master lets
// the strip follow it.
void TcxCustomGridDetailsSiteTabsViewInfo::InitAppearance() {
  const TColor color = GetTabsBkColor();
  if (color != clDefault) FTabControl->SetColor(color);
  if (TcxCustomGrid* grid = GridOfLevel(GetLevel())) {
    TcxGridLevelTabs* tabs = grid->GetLevelTabs();
    FTabControl->SetImageBorder(tabs->GetImageBorder());
    FTabControl->SetImages(tabs->GetImages());
    FTabControl->SetTabCaptionAlignment(tabs->GetCaptionAlignment());
    FTabControl->SetStyle(tabs->GetStyle());
    FTabControl->SetTabSlants(tabs->GetSlants());
    FTabControl->GetLookAndFeel()->SetMaster(grid->GetLookAndFeel());
  }
  InitTabColors();
}

// A tab gets its own colour only where the style differs from the default tab colour, so an
// unstyled tab is left to the control's usual drawing.
void TcxCustomGridDetailsSiteTabsViewInfo::InitTabColors() {
  TcxViewParams defaults;
  FSiteViewInfo->GetDefaultTabParams(defaults);
  for (Integer i = 0; i < FTabControl->GetTabs()->GetCount(); ++i) {
    TcxViewParams params;
    FSiteViewInfo->GetTabParams(FTabControl->GetTabLevel(i), params);
    if (params.Color != defaults.Color) FTabControl->GetTabs()->GetTab(i)->SetColor(params.Color);
  }
}

// Takes the whole site rectangle, which AdjustBounds then cuts down to the strip; it works on
// FBounds, so that must be set first. The control gets its position before its parent and so joins
// the container already in place.
void TcxCustomGridDetailsSiteTabsViewInfo::Calculate(const TRect& rect) {
  FBounds = rect;
  AdjustBounds();
  TRect r;
  GetTabControlBounds(r);
  FTabControl->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  TcxControl* container = FSiteViewInfo->GetContainer();
  FTabControl->SetParent(container);
  // In a drag the strip is its container's: it shows a drag's image where the container does.
  if (container) {
    TControlStyle style = FTabControl->GetControlStyle();
    if (container->GetControlStyle().Contains(csDisplayDragImage))
      style.Include(csDisplayDragImage);
    else
      style.Exclude(csDisplayDragImage);
    FTabControl->SetControlStyle(style);
  }
}

// Until Calculate has put the control on the container its position means nothing, so there is no
// hit. Afterwards the point is moved into the strip's coordinates: with the strip at (100, 20),
// container point (120, 30) becomes (20, 10).
TcxCustomGridHitTest* TcxCustomGridDetailsSiteTabsViewInfo::GetHitTest(const TPoint& p) {
  TcxControl* container = FSiteViewInfo->GetContainer();
  if (!container || FTabControl->GetParent() != container) return nullptr;
  return FTabControl->GetHitTest(TPoint{p.X - FTabControl->GetLeft(), p.Y - FTabControl->GetTop()});
}

Boolean TcxCustomGridDetailsSiteTabsViewInfo::ProcessDialogChar(char key) { return FTabControl->ProcessAccelerator(key); }

// The strip takes its own width from the left but stays within the site: with Left 10 and width
// 24, Right becomes 34, or stays 20 if the site ends there.
void TcxGridDetailsSiteLeftTabsViewInfo::AdjustBounds() { FBounds.Right = std::min(FBounds.Left + GetWidth(), FBounds.Right); }

// The tabs' length is a lower limit for the site's height, not an addition to it. The strip's
// width, in contrast, is added through GetNonClientWidth.
void TcxGridDetailsSiteLeftTabsViewInfo::AdjustSiteHeight(Integer& height) { height = std::max(height, GetHeight()); }

void TcxGridDetailsSiteLeftTabsViewInfo::AdjustClientBounds(TRect& rect) { rect.Left += GetWidth(); }

// The top strip cuts from the bottom in the same way: with Top 0 and height 22, Bottom becomes 22
// unless the site is lower than that.
void TcxGridDetailsSiteTopTabsViewInfo::AdjustBounds() { FBounds.Bottom = std::min(FBounds.Top + GetHeight(), FBounds.Bottom); }

// A view narrower than the tabs together is widened to their length; a wider one keeps its width.
void TcxGridDetailsSiteTopTabsViewInfo::AdjustSiteWidth(Integer& width) { width = std::max(width, GetWidth()); }

void TcxGridDetailsSiteTopTabsViewInfo::AdjustClientBounds(TRect& rect) { rect.Top += GetHeight(); }

// ==== Site view info ============================================================================

TcxCustomGridDetailsSiteViewInfo::TcxCustomGridDetailsSiteViewInfo(TcxGridLevel* level)
    : TcxComponent(nullptr), FLevel(level) {}

// A second call does nothing. When the detail options ask for neither left nor top tabs there is
// no class, FTabsViewInfo stays null, and the site works without a strip.
void TcxCustomGridDetailsSiteViewInfo::CreateTabs() {
  if (FTabsViewInfo) return;
  TcxCustomGridDetailsSiteTabsViewInfoClass tabsClass = GetTabsViewInfoClass();
  if (!tabsClass) return;
  FTabsViewInfo = tabsClass.Create(this);
  FTabsViewInfo->CreateTabControl();
}

// The view is told that it is hidden while its pointer is still held. The strip goes next, while
// the site it refers to still exists. Withdrawing the free notification last keeps the view from
// calling back into a destroyed site.
void TcxCustomGridDetailsSiteViewInfo::BeforeDestruction() {
  Destroying();
  VisibilityChanged(false);
  FreeAndNil(FTabsViewInfo);
  if (FActiveGridView) {
    FActiveGridView->RemoveFreeNotification(this);
    FActiveGridView = nullptr;
  }
  inherited::BeforeDestruction();
}

// Clearing the pointer when the view is freed avoids a dangling one and lets the next
// GetActiveGridView look the view up anew.
void TcxCustomGridDetailsSiteViewInfo::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == FActiveGridView) FActiveGridView = nullptr;
}

// Counts the frame twice, and the strip only when it takes up height: with a frame of 1, a top
// strip of 22 gives 24, while a left strip leaves 2.
Integer TcxCustomGridDetailsSiteViewInfo::GetNonClientHeight() {
  Integer result = 2 * GetFrameWidth();
  if (FTabsViewInfo && !FTabsViewInfo->IsVertical()) result += FTabsViewInfo->GetHeight();
  return result;
}

Integer TcxCustomGridDetailsSiteViewInfo::GetNonClientWidth() {
  Integer result = 2 * GetFrameWidth();
  if (FTabsViewInfo && FTabsViewInfo->IsVertical()) result += FTabsViewInfo->GetWidth();
  return result;
}

// Grows the client rectangle back by the frame width, so the frame encloses the view's area and
// leaves the strip outside.
TRect TcxCustomGridDetailsSiteViewInfo::GetFrameBounds() {
  return GetInflatedRect(GetClientBoundsValue(), GetFrameWidth(), GetFrameWidth());
}

// Returns the height the site takes and stores in FNormalHeight the height it would like. With a
// maximum of 300, a fully visible total of 180 gives 180 for both; a total of 500 that is not
// fully visible returns 300 and keeps 500 as the normal height, if GetMaxNormalHeight allows it.
Integer TcxCustomGridDetailsSiteViewInfo::CalculateHeight() {
  Integer height = 0;
  if (TcxCustomGridView* view = GetActiveGridView()) {
    // The view reports through this reference whether it fits in the space left after frame and
    // strip, so it starts as false.
    FFullyVisible = false;
    view->GetViewInfo()->GetHeight(TPoint{GetMaxWidth() - GetNonClientWidth(), GetMaxHeight() - GetNonClientHeight()},
                                   height, FFullyVisible);
  } else {
    FFullyVisible = true;
    height = GetEmptyClientHeight();
  }
  height += GetNonClientHeight();
  if (FTabsViewInfo) FTabsViewInfo->AdjustSiteHeight(height);
  FNormalHeight = std::min(height, GetMaxNormalHeight());
  // The virtual getter is asked, not the field, so a descendant can overrule the view's answer. A
  // site that is not fully visible takes all the height there is, even if the computed total came
  // out smaller.
  if (GetFullyVisible()) {
    height = std::max(0, std::min(height, GetMaxHeight()));
  } else {
    height = GetMaxHeight();
  }
  // The normal height is not allowed below the height returned, which can happen when the site was
  // stretched to the maximum.
  FNormalHeight = std::max(FNormalHeight, height);
  return height;
}

// Since GetMinWidth returns the maximum unless overridden, the site normally fills the width: a
// content width of 250 with a maximum of 400 gives 400. With an overridden minimum of 100 it would
// stay 250. The maximum is applied last and wins over a larger minimum.
Integer TcxCustomGridDetailsSiteViewInfo::CalculateWidth() {
  Integer width = 0;
  if (TcxCustomGridView* view = GetActiveGridView())
    view->GetViewInfo()->GetWidth(TPoint{GetMaxWidth() - GetNonClientWidth(), GetMaxHeight() - GetNonClientHeight()},
                                  width);
  else
    width = GetEmptyClientWidth();
  width += GetNonClientWidth();
  if (FTabsViewInfo) FTabsViewInfo->AdjustSiteWidth(width);
  width = std::max(width, GetMinWidth());
  return std::min(width, GetMaxWidth());
}

TColor TcxCustomGridDetailsSiteViewInfo::GetBkColor() {
  TcxCustomGrid* grid = GridOfLevel(FLevel);
  return grid ? grid->GetPainter()->DefaultGridDetailsSiteColor() : clBtnFace;
}

// The strip is taken off first, then the frame from what remains. A site of (0, 0, 200, 100) with
// a top strip of 20 and a frame of 1 leaves (1, 21, 199, 99), and GetFrameBounds then gives (0,
// 20, 200, 100).
void TcxCustomGridDetailsSiteViewInfo::GetClientBounds(TRect& rect) {
  rect = FBounds;
  if (FTabsViewInfo) FTabsViewInfo->AdjustClientBounds(rect);
  rect = GetInflatedRect(rect, -GetFrameWidth(), -GetFrameWidth());
}

TColor TcxCustomGridDetailsSiteViewInfo::GetFrameColor() { return FLevel->GetOptions()->GetDetailFrameColorValue(); }

Integer TcxCustomGridDetailsSiteViewInfo::GetFrameWidth() { return FLevel->GetOptions()->GetDetailFrameWidth(); }

TcxGridDetailsSitePainterClass TcxCustomGridDetailsSiteViewInfo::GetPainterClass() {
  return TcxGridDetailsSitePainter::StaticClass();
}

TcxCustomGridDetailsSiteTabsViewInfoClass TcxCustomGridDetailsSiteViewInfo::GetTabsViewInfoClass() {
  switch (FLevel->GetOptions()->GetDetailTabsPosition()) {
    case dtpLeft: return TcxGridDetailsSiteLeftTabsViewInfo::StaticClass();
    case dtpTop: return TcxGridDetailsSiteTopTabsViewInfo::StaticClass();
    default: return nullptr;
  }
}

// Answers from the stored pointer without looking a view up, unlike GetActiveGridView. A view
// already being destroyed counts as gone.
Boolean TcxCustomGridDetailsSiteViewInfo::ActiveGridViewExists() {
  return FActiveGridView && !FActiveGridView->IsDestroying();
}

// Looks the view up on first use and keeps it; a failed lookup is not remembered and is tried
// again on the next call. A view in destruction is reported as null although the pointer stays
// until its removal notice arrives.
TcxCustomGridView* TcxCustomGridDetailsSiteViewInfo::GetActiveGridView() {
  if (!FActiveGridView) {
    FActiveGridView = FindActiveGridView();
    if (FActiveGridView) FActiveGridView->FreeNotification(this);
  }
  return FActiveGridView && FActiveGridView->IsDestroying() ? nullptr : FActiveGridView;
}

void TcxCustomGridDetailsSiteViewInfo::GetDefaultTabParams(TcxViewParams& params) {
  FLevel->GetStyles()->GetDefaultTabParams(params);
}

void TcxCustomGridDetailsSiteViewInfo::GetTabParams(TcxGridLevel* tabLevel, TcxViewParams& params) {
  FLevel->GetStyles()->GetTabParams(GetMasterRecord(), tabLevel, params);
}

// Makes a new object that the receiver must free; SetCachedInfo does so. Without a strip,
// FirstShownTab keeps its initial -1.
void TcxCustomGridDetailsSiteViewInfo::GetCachedInfo(TcxCustomGridDetailsSiteViewInfoCachedInfo*& info) {
  info = GetCachedInfoClass().Create();
  if (FTabsViewInfo) info->FirstShownTab = FTabsViewInfo->GetFirstShownTab();
}

TcxCustomGridDetailsSiteViewInfoCachedInfoClass TcxCustomGridDetailsSiteViewInfo::GetCachedInfoClass() {
  return TcxCustomGridDetailsSiteViewInfoCachedInfo::StaticClass();
}

// The object is used up even when this site has no strip to restore, so ownership ends here in
// both cases.
void TcxCustomGridDetailsSiteViewInfo::SetCachedInfo(TcxCustomGridDetailsSiteViewInfoCachedInfo*& info) {
  if (!info) return;
  if (FTabsViewInfo) FTabsViewInfo->SetFirstShownTab(info->FirstShownTab);
  FreeAndNil(info);
}

void TcxCustomGridDetailsSiteViewInfo::UpdateTabAccelerators() {
  if (FTabsViewInfo) FTabsViewInfo->UpdateAccelerators();
}

// The size is computed before FBounds is set. The strip and the view are then placed from those
// bounds, so both need the current FBounds.
void TcxCustomGridDetailsSiteViewInfo::Calculate(Integer left, Integer top) {
  const Integer width = GetWidth();
  const Integer height = GetHeight();
  FBounds = TRect{left, top, left + width, top + height};
  if (FTabsViewInfo) FTabsViewInfo->Calculate(FBounds);
  if (TcxCustomGridView* view = GetActiveGridView()) view->GetViewInfo()->Calculate(GetClientBoundsValue());
}

// The strip is asked first, and the view only when no tab is hit. The view expects coordinates of
// its own site window, so that window's offset is subtracted; a view without such a window gives
// no hit.
TcxCustomGridHitTest* TcxCustomGridDetailsSiteViewInfo::GetHitTest(const TPoint& p) {
  if (FTabsViewInfo)
    if (TcxCustomGridHitTest* hitTest = FTabsViewInfo->GetHitTest(p)) return hitTest;
  if (TcxCustomGridView* view = GetActiveGridView()) {
    if (TcxGridSite* site = view->GetViewInfo()->GetSiteValue())
      return view->GetViewInfo()->GetHitTest(TPoint{p.X - site->GetLeft(), p.Y - site->GetTop()});
  }
  return nullptr;
}

// A level without data gets a tab only if the options allow tabs for empty details. InitTabs makes
// an exception for the active level.
Boolean TcxCustomGridDetailsSiteViewInfo::IsTabVisible(TcxGridLevel* level) {
  return FLevel->GetOptions()->GetTabsForEmptyDetails() || HasData(level);
}

void TcxCustomGridDetailsSiteViewInfo::VisibilityChanged(Boolean visible) {
  // A master row's site may know its view exists before it has looked the view up.
  if (ActiveGridViewExists())
    if (TcxCustomGridView* view = GetActiveGridView()) view->GetViewInfo()->VisibilityChanged(visible);
}

void TcxCustomGridDetailsSiteViewInfo::Paint(TcxCanvas* canvas) {
  TcxGridDetailsSitePainter* painter = GetPainterClass().Create(canvas, this);
  try {
    painter->Paint();
  } catch (...) {
    painter->Free();
    throw;
  }
  painter->Free();
}

// Returns false when there is no strip or no tab takes the key. Selecting a tab can make the owner
// rebuild this site, so nothing here is touched after the call.
Boolean TcxCustomGridDetailsSiteViewInfo::ProcessDialogChar(char key) {
  return FTabsViewInfo && FTabsViewInfo->ProcessDialogChar(key);
}
