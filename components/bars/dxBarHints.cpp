// The dxBar unit, continued: the hint of the bars, its timers, view infos and window.

#include "components/bars/dxBar.h"

#include "platform/windowing/User.h"
#include "components/bars/dxBarInternal.h"

using namespace orv::dxbar_internal;

// The bars' shared hint window (the bar windows' unit makes it on first use).
void FreeBarHintWindow();

namespace {

// The one hint of the process: what was asked for, by which manager, and its two timers.
struct THintState {
  Boolean Requested = false;
  AnsiString Text;
  TObject* Object = nullptr;
  TdxBarManager* Manager = nullptr;
  Boolean Shown = false;
  UINT_PTR Timer = 0;
  Boolean TimerHides = false;
  UINT_PTR QuickTimer = 0;
  Boolean QuickReshow = false;
} gHint;

TdxBarHintServices gHintServices;

constexpr UINT kQuickReshowPeriod = 400;

Boolean HintWindowVisible() {
  return gHintServices.IsHintWindowVisible && gHintServices.IsHintWindowVisible();
}

void HideHintWindowNow() {
  if (HintWindowVisible() && gHintServices.HideHintWindow) gHintServices.HideHintWindow();
}

void StopHintTimer() {
  StopWindowTimer(nullptr, gHint.Timer);
}

Boolean IsManagerAlive(TdxBarManager* manager) {
  TdxBarManagerList* list = dxBarManagerList();
  return manager && list && list->IndexOf(manager) >= 0 && !manager->InDestruction();
}

void HintTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  StopHintTimer();
  if (!IsManagerAlive(gHint.Manager)) return;
  if (gHint.TimerHides)
    HideHintWindowNow();
  else
    gHint.Manager->ShowHintNow();
}

void QuickReshowTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  StopWindowTimer(nullptr, gHint.QuickTimer);
  gHint.QuickReshow = false;
}

void StartHintTimer(TdxBarManager* manager, Boolean hides, UINT fallbackDelay, UINT (*delay)()) {
  StopHintTimer();
  gHint.Manager = manager;
  gHint.TimerHides = hides;
  gHint.Timer = SetTimer(nullptr, 0, delay ? delay() : fallbackDelay, HintTimerProc);
}

}  // namespace

namespace orv::dxbar_internal {

// A manager that goes takes its pending or shown hint with it.
void ForgetHintOf(TdxBarManager* manager) {
  if (gHint.Manager == manager) {
    StopHintTimer();
    HideHintWindowNow();
    gHint.Manager = nullptr;
    gHint.Object = nullptr;
    gHint.Requested = false;
  }
  StopWindowTimer(nullptr, gHint.QuickTimer);
  gHint.QuickReshow = false;
  // The last manager takes the shared hint window with it.
  TdxBarManagerList* list = dxBarManagerList();
  if (!list || list->GetCount() == 0) FreeBarHintWindow();
}

}  // namespace orv::dxbar_internal

TdxBarHintServices& BarHintServices() { return gHintServices; }

void ForgetBarHintObject(TObject* object) {
  if (object && gHint.Object == object) gHint.Object = nullptr;
}

void TdxBarManager::ActivateHint(Boolean show, const AnsiString& text, TObject* object) {
  if (InCustomizingMode() || !FShowHint) return;
  // A screen tip goes before anything else is asked for: the next hint waits its own delay.
  if (show && IsBarHintWindowScreenTip()) UpdateHint(false, AnsiString(), nullptr);
  UpdateHint(show, text, object);
}

void TdxBarManager::UpdateHint(Boolean show, const AnsiString& text, TObject* object) {
  if (!show && !gHint.Requested) return;
  gHint.Requested = show;
  gHint.Text = text;
  gHint.Shown = false;
  // Moving over a bar whose menu is open asks for no hint unless a text or object is given; a
  // request with neither and no selected control (the pointer went onto an empty part of a bar,
  // or off it) found nothing to show.
  TCustomdxBarControl* selectedWindow = FSelectedItem ? FSelectedItem->GetParent() : nullptr;
  const Boolean idleSelection = selectedWindow && TCustomdxBarControl::IsAlive(selectedWindow) &&
                                !selectedWindow->IsActive();
  const Boolean wanted = show && (!text.empty() || object || idleSelection);
  StopHintTimer();
  gHint.Object = object;
  if (wanted) {
    // The object is this manager's from now on, also when it shows at once: the hint window
    // asks the object only of the manager it shows for.
    gHint.Manager = this;
    if (HintWindowVisible() || gHint.QuickReshow)
      ShowHintNow();
    else if (auto* source = dynamic_cast<IdxBarHintSource*>(object); source && source->HasScreenTip())
      StartHintTimer(this, false, 900, nullptr);  // the screen tip's own delay
    else
      StartHintTimer(this, false, 1000, gHintServices.GetShowPause);
    return;
  }
  if (HintWindowVisible()) {
    HideHintWindowNow();
    if (show) {
      // A request that found nothing to show: the next hint within the quick-reshow period
      // shows at once.
      StopWindowTimer(nullptr, gHint.QuickTimer);
      gHint.QuickReshow = true;
      gHint.QuickTimer = SetTimer(nullptr, 0, kQuickReshowPeriod, QuickReshowTimerProc);
    }
  }
}

void TdxBarManager::ShowHintNow() {
  if (!gHint.Text.empty()) {
    ShowHintWindow(gHint.Text, AnsiString());
    return;
  }
  AnsiString hint, shortCut;
  Boolean enabled = true;
  if (auto* source = dynamic_cast<IdxBarHintSource*>(gHint.Object)) source->GetHintInfo(hint, shortCut, enabled);
  if (!enabled && !FShowHintForDisabledItems) hint.clear();
  if (!FShowShortCutInHint) shortCut.clear();
  if (hint.empty())
    HideHintWindowNow();
  else
    ShowHintWindow(hint, shortCut);
}

void TdxBarManager::ShowHintWindow(const AnsiString& text, const AnsiString& shortCut) {
  if (gHintServices.ShowHintWindow && gHintServices.ShowHintWindow(this, text, shortCut)) {
    gHint.Shown = true;
    StartHintTimer(this, true, 10000, gHintServices.GetHidePause);
  }
}

// ==== Hint view infos

TdxBarHintViewInfo::TdxBarHintViewInfo(TdxBarManager* manager, const TPoint& position, const AnsiString& hint,
                                       const AnsiString& shortCut)
    : TdxBarCustomHintViewInfo(manager), FPosition(position) {
  // A shortcut alone is no hint.
  if (!hint.empty()) FText = hint + shortCut;
}

void TdxBarHintViewInfo::Calculate(TCanvas* canvas) {
  if (FText.empty()) {
    FBounds = TRect();
    return;
  }
  const TRect workArea = GetWorkAreaAtPoint(FPosition);
  TRect measured{0, 0, workArea.Right - workArea.Left, 0};
  ::DrawText(canvas->GetHandle(), FText.c_str(), int(FText.size()), &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  TSize size{measured.Right - measured.Left, measured.Bottom - measured.Top};
  AdjustSize(size);
  FBounds = TRect{0, 0, size.cx, size.cy};
}

void TdxBarHintViewInfo::AdjustSize(TSize& size) {
  size.cx += 6;
  size.cy += 6;
}

TRect TdxBarHintViewInfo::GetTextRect() {
  return TRect{FBounds.Left + 3, FBounds.Top + 3, FBounds.Right - 1, FBounds.Bottom - 1};
}

void TdxBarHintViewInfo::Paint(TCanvas* canvas) {
  TRect edge = FBounds;
  DrawEdge(canvas->GetHandle(), &edge, BDR_RAISEDOUTER, BF_RECT);
  DrawText(canvas);
}

void TdxBarHintViewInfo::DrawText(TCanvas* canvas) {
  TRect text = GetTextRect();
  canvas->GetBrush()->SetStyle(bsClear);
  ::DrawText(canvas->GetHandle(), FText.c_str(), int(FText.size()), &text, DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP);
}

void TdxBarCustomHintViewInfo::PrepareHintWindow(TdxBarHintWindow* window) {
  window->SetScreenTipKind(IsScreenTip());
  window->HandleNeeded();
}

void TdxBarHintViewInfo::PrepareHintWindow(TdxBarHintWindow* window) {
  inherited::PrepareHintWindow(window);
  window->SetCaption(FText);
  SetupFont(window);
  window->SetColor(Application->GetHintColor());
}

void TdxBarHintViewInfo::SetupFont(TdxBarHintWindow* window) {
  TFont* font = window->GetCanvas()->GetFont();
  if (!GetBarManager() || GetBarManager()->GetUseSystemFont()) {
    NONCLIENTMETRICS metrics;
    if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
      font->SetHandle(CreateFontIndirect(&metrics.lfStatusFont));
    else
      font->SetSize(8);
  } else {
    font->Assign(GetBarManager()->GetFont());
  }
  font->SetColor(Screen->GetHintFont()->GetColor());
}

// ---- Hint window

TdxBarHintWindow::TdxBarHintWindow(TComponent* owner) : TcxBaseHintWindow(owner) {
  SetColor(clInfoBk);
  SetNeedEraseBackground(true);
  SetAnimationStyle(cxhaNone);
  // The view info paints its own frame around the whole client area.
  SetHasBorder(false);
}

void TdxBarHintWindow::BeforeDestruction() {
  FreeViewInfo();
  inherited::BeforeDestruction();
}

void TdxBarHintWindow::FreeViewInfo() {
  TdxBarCustomHintViewInfo* info = FViewInfo;
  FViewInfo = nullptr;
  if (info) info->Free();
}

void TdxBarHintWindow::Dispatch(TMessage& message) {
  // A hidden hint has nothing left to show.
  if (message.Msg == WM_SHOWWINDOW && message.WParam == 0) FreeViewInfo();
  inherited::Dispatch(message);
}

void TdxBarHintWindow::SetScreenTipKind(Boolean value) {
  if (FIsScreenTip == value) return;
  if (HandleAllocated()) ShowWindow(GetHandle(), SW_HIDE);
  FIsScreenTip = value;
  RecreateForKind();
}

void TdxBarHintWindow::Resize() {
  inherited::Resize();
  // The region reaches one pixel past the window, so that the rounding never eats into the
  // frame's right and bottom lines.
  if (FIsScreenTip && HandleAllocated())
    SetWindowRgn(GetHandle(), CreateRoundRectRgn(0, 0, GetWidth() + 1, GetHeight() + 1, 2, 2), TRUE);
}

void TdxBarHintWindow::RecreateForKind() {
  if (HandleAllocated()) RecreateWnd();
}

TdxBarCustomHintViewInfo* TdxBarPainter::CreateHintViewInfo(TdxBarManager* manager, const AnsiString& hint,
                                                            const AnsiString& shortCut) {
  POINT cursor{};
  GetCursorPos(&cursor);
  return new TdxBarHintViewInfo(manager, TPoint{cursor.X, cursor.Y}, hint, shortCut);
}

Boolean TdxBarHintWindow::ShowHint(TdxBarManager* manager, const AnsiString& hint, const AnsiString& shortCut) {
  FreeViewInfo();
  POINT cursor{};
  GetCursorPos(&cursor);
  TdxBarCustomHintViewInfo* info = nullptr;
  TObject* object = gHint.Manager == manager ? gHint.Object : nullptr;
  auto* source = dynamic_cast<IdxBarHintSource*>(object);
  // A bar window's own hint (its mark's) is made by the window's painter.
  auto* bar = source ? nullptr : dynamic_cast<TCustomdxBarControl*>(object);
  TdxBarPainter* barPainter = bar ? bar->GetPainter() : nullptr;
  if (source)
    info = source->CreateHintViewInfo(hint, shortCut);
  else if (barPainter)
    info = barPainter->CreateHintViewInfo(manager, hint, shortCut);
  if (!info) info = new TdxBarHintViewInfo(manager, TPoint{cursor.X, cursor.Y}, hint, shortCut);
  // Prepared before the window holds it: turning the window into the other kind hides it, and
  // a hidden window frees the view info it holds.
  info->PrepareHintWindow(this);
  FViewInfo = info;
  info->Calculate(GetCanvas());
  const TRect bounds = info->GetBounds();
  if (bounds.Right <= bounds.Left || bounds.Bottom <= bounds.Top) return false;
  // Below the pointer as the item's or bar's window places it (above that window near the
  // bottom of the screen), else at the pointer.
  const Integer height = bounds.Bottom - bounds.Top;
  TPoint position{cursor.X, cursor.Y};
  if (source)
    source->CalculateHintPosition(TPoint{cursor.X, cursor.Y}, height, position);
  else if (bar) {
    auto* toolbar = dynamic_cast<TdxBarControl*>(bar);
    if (barPainter)
      barPainter->CalcHintWindowPosition(bar, toolbar ? toolbar->GetMarkRect() : TRect(), position, height,
                                         TPoint{cursor.X, cursor.Y});
    else
      bar->AdjustHintPosition(position, height);
  }
  auto* plain = dynamic_cast<TdxBarHintViewInfo*>(info);
  ActivateHint(TRect{position.X, position.Y, position.X + bounds.Right - bounds.Left, position.Y + height},
               plain ? plain->GetText() : hint);
  return true;
}

void TdxBarHintWindow::Paint() {
  if (!FViewInfo) return;
  const TRect bounds = FViewInfo->GetBounds();
  SetClientWidth(bounds.Right - bounds.Left);
  SetClientHeight(bounds.Bottom - bounds.Top);
  FViewInfo->Paint(GetCanvas());
}
