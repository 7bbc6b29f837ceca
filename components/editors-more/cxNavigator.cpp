/*
 * Keeps a row of record-navigation buttons: their settings, default pictures and hints, layout,
 * mouse handling and painting. A changed setting goes from the button through its set to the host,
 * as NavigatorStateChanged, NavigatorChanged or both. The view info turns visible buttons into
 * laid-out entries; its hot and pressed pointers aim into that vector and must be set anew
 * whenever it is rebuilt. Paint recalculates first if the layout is dirty. A click passes from the
 * view info to the button, then to the application's handlers, and ends in the navigated control's
 * DoAction unless a handler takes it over.
 */
#include "components/editors-more/cxNavigator.h"

#include "components/editors/cxEditConsts.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxContainer.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxGraphics.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Published.h"
#include "platform/windowing/User.h"

namespace {

// Looked up by button index, so the order must follow the NBDI constants: entry 8, for example, is
// the delete hint because NBDI_DELETE is 8.
const TResStringRec* const kNavigatorHints[NavigatorButtonCount] = {
    &cxNavigatorHint_First,   &cxNavigatorHint_PriorPage,    &cxNavigatorHint_Prior,        &cxNavigatorHint_Next,
    &cxNavigatorHint_NextPage, &cxNavigatorHint_Last,        &cxNavigatorHint_Insert,       &cxNavigatorHint_Append,
    &cxNavigatorHint_Delete,  &cxNavigatorHint_Edit,         &cxNavigatorHint_Post,         &cxNavigatorHint_Cancel,
    &cxNavigatorHint_Refresh, &cxNavigatorHint_SaveBookmark, &cxNavigatorHint_GotoBookmark, &cxNavigatorHint_Filter};

// Any answer but OK, such as closing the dialog, counts as a refusal.
Boolean NavigatorAskDelete(const AnsiString& text) {
  return MessageDlg(text, mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}) == mrOk;
}

}  // namespace

// One pointer serves all instances, and DoButtonClick calls through it without a null check, so a
// replacement must be a real function.
Boolean (*TcxNavigatorControlButtons::ConfirmDeleteQuestion)(const AnsiString& text) = NavigatorAskDelete;

// The range check also covers -1, the index a button holds until SetButtonIndex is called.
AnsiString GetNavigatorButtonDefaultHint(Integer index) {
  if (index < 0 || index >= NavigatorButtonCount) return {};
  return GetLocalizedResourceString(kNavigatorHints[index]);
}

namespace {

constexpr Integer kNavGlyphWidth = 12;
constexpr Integer kNavGlyphHeight = 11;
// The strip has more cells than there are drawings: indexes 16 to 21 fall to the default case of
// NavDrawGlyph and stay in the mask colour, so they are fully transparent.
constexpr Integer kNavGlyphCount = 22;
// The transparent colour of the strip.
constexpr TColor kNavGlyphMask = TColor(0x008080);

// x is the left edge of the glyph's cell and left the offset inside it. For the prior button
// (index 2, x = 24, left = 4) the points are (28,5), (32,1) and (32,9).
void NavTriangle(TCanvas* c, Integer x, Integer left, Boolean pointsLeft) {
  // Five columns wide, nine rows tall, centred on row 5.
  if (pointsLeft)
    c->Polygon({TPoint{x + left, 5}, TPoint{x + left + 4, 1}, TPoint{x + left + 4, 9}});
  else
    c->Polygon({TPoint{x + left, 1}, TPoint{x + left, 9}, TPoint{x + left + 4, 5}});
}

// FillRect leaves out the right and bottom edges, so this covers two columns and rows 1 to 9, the
// same rows as the triangle beside it.
void NavBar(TCanvas* c, Integer x, Integer left) { c->FillRect(TRect{x + left, 1, x + left + 2, 10}); }

// The first point is repeated at the end because Polyline, unlike Polygon, does not close the
// shape by itself.
void NavBookmark(TCanvas* c, Integer x, Boolean filled) {
  const std::vector<TPoint> shape{TPoint{x + 3, 1}, TPoint{x + 8, 1}, TPoint{x + 8, 9}, TPoint{x + 5, 6},
                                  TPoint{x + 3, 9}, TPoint{x + 3, 1}};
  if (filled)
    c->Polygon(shape);
  else
    c->Polyline(shape);
}

// Glyph i of the strip at x = 12 * i.
void NavDrawGlyph(TCanvas* c, Integer index) {
  const Integer x = index * kNavGlyphWidth;
  // The canvas is shared by all glyphs, and the post and cancel drawings leave the pen at width 2,
  // so each glyph starts by setting it back.
  c->GetPen()->SetWidth(1);
  switch (index) {
    case NBDI_FIRST: NavBar(c, x, 2); NavTriangle(c, x, 5, true); break;
    case NBDI_PRIORPAGE: NavTriangle(c, x, 1, true); NavTriangle(c, x, 6, true); break;
    case NBDI_PRIOR: NavTriangle(c, x, 4, true); break;
    case NBDI_NEXT: NavTriangle(c, x, 4, false); break;
    case NBDI_NEXTPAGE: NavTriangle(c, x, 1, false); NavTriangle(c, x, 6, false); break;
    case NBDI_LAST: NavTriangle(c, x, 3, false); NavBar(c, x, 8); break;
    case NBDI_INSERT:
      c->FillRect(TRect{x + 2, 4, x + 10, 6});
      c->FillRect(TRect{x + 5, 1, x + 7, 9});
      break;
    // This plus is shorter than the insert one: its upright ends at row 6, which leaves row 7
    // blank above the bar in rows 8 and 9.
    case NBDI_APPEND:
      c->FillRect(TRect{x + 3, 3, x + 9, 5});
      c->FillRect(TRect{x + 5, 1, x + 7, 7});
      c->FillRect(TRect{x + 1, 8, x + 11, 10});
      break;
    case NBDI_DELETE: c->FillRect(TRect{x + 2, 4, x + 10, 6}); break;
    case NBDI_EDIT: c->Polygon({TPoint{x + 2, 7}, TPoint{x + 10, 7}, TPoint{x + 6, 3}}); break;
    case NBDI_POST:
      c->GetPen()->SetWidth(2);
      c->Polyline({TPoint{x + 2, 5}, TPoint{x + 5, 8}, TPoint{x + 10, 2}});
      break;
    case NBDI_CANCEL:
      c->GetPen()->SetWidth(2);
      c->Polyline({TPoint{x + 3, 2}, TPoint{x + 9, 8}});
      c->Polyline({TPoint{x + 9, 2}, TPoint{x + 3, 8}});
      break;
    case NBDI_REFRESH:
      // An open ring with its arrow head at the top right.
      c->Polyline({TPoint{x + 8, 2}, TPoint{x + 6, 1}, TPoint{x + 4, 1}, TPoint{x + 2, 3}, TPoint{x + 1, 5},
                   TPoint{x + 2, 7}, TPoint{x + 4, 9}, TPoint{x + 7, 9}, TPoint{x + 9, 7}, TPoint{x + 10, 5}});
      c->Polygon({TPoint{x + 7, 0}, TPoint{x + 10, 3}, TPoint{x + 7, 4}});
      break;
    case NBDI_SAVEBOOKMARK: NavBookmark(c, x, true); break;
    case NBDI_GOTOBOOKMARK:
      NavBookmark(c, x, false);
      NavTriangle(c, x, 6, false);
      break;
    case NBDI_FILTER:
      c->Polygon({TPoint{x + 1, 1}, TPoint{x + 10, 1}, TPoint{x + 7, 5}, TPoint{x + 7, 9}, TPoint{x + 5, 10},
                  TPoint{x + 5, 5}});
      break;
    default: break;
  }
}

// Draws all glyphs side by side on one bitmap and adds it to a new list in a single call. The
// list's width and height must equal the cell size for the strip to be cut at the right places.
// The caller owns the result.
TCustomImageList* MakeNavigatorDefaultImages() {
  auto* images = new TCustomImageList(nullptr);
  images->SetWidth(kNavGlyphWidth);
  images->SetHeight(kNavGlyphHeight);
  std::unique_ptr<TBitmap, orv::FreeDeleter> strip(new TBitmap);
  strip->SetSize(kNavGlyphWidth * kNavGlyphCount, kNavGlyphHeight);
  TCanvas* c = strip->GetCanvas();
  // The whole strip gets the mask colour first, so whatever the glyphs leave uncovered turns
  // transparent in AddMasked.
  c->GetBrush()->SetColor(kNavGlyphMask);
  c->FillRect(TRect{0, 0, strip->GetWidth(), strip->GetHeight()});
  // Polygon outlines with the pen and fills with the brush, so both have to be black for a solid
  // shape.
  c->GetBrush()->SetColor(clBlack);
  c->GetPen()->SetColor(clBlack);
  for (Integer i = 0; i < kNavGlyphCount; ++i) NavDrawGlyph(c, i);
  images->AddMasked(strip.get(), kNavGlyphMask);
  return images;
}

}  // namespace

// The static holder owns the list; callers borrow the pointer and must not free it.
TCustomImageList* GetNavigatorDefaultImages() {
  // Made whole before the holder is: the platform's image lists it uses are then still there
  // when the holder frees it at exit.
  static std::unique_ptr<TCustomImageList, orv::FreeDeleter> images(MakeNavigatorDefaultImages());
  return images.get();
}

// ==== Button ===================================================================================

TPersistent* TcxNavigatorButton::GetOwner() { return FButtons; }

// Copies through the setters, so the host hears of each value that differs. The button's index and
// its set are left alone, since they say where this button sits and not how it is configured.
void TcxNavigatorButton::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxNavigatorButton*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  SetEnabled(s->FEnabled);
  SetHint(s->FHint);
  SetImageIndex(s->FImageIndex);
  SetVisible(s->FVisible);
  // Must follow SetVisible, which turns this flag on whatever the value; copying it earlier would
  // lose a false from the source.
  FIsVisibleAssigned = s->FIsVisibleAssigned;
  SetOnClick(s->FOnClick);
}

Boolean TcxNavigatorButton::HasCustomImage() { return FButtons->GetImages() && FImageIndex >= 0; }

TCustomImageList* TcxNavigatorButton::GetImageList() {
  return FButtons->GetImages() ? FButtons->GetImages() : GetNavigatorDefaultImages();
}

// Without an image index of its own a button uses its button index, even in the application's
// list. With Images set and ImageIndex -1, the prior button shows picture 2 of that list; with
// ImageIndex 7 it shows picture 7.
Integer TcxNavigatorButton::GetEffectiveImageIndex() { return HasCustomImage() ? FImageIndex : FButtonIndex; }

// A skin dictates the size of its own glyphs, but a custom image keeps the size of its image list.
// The set may have no host, in which case the list decides as well.
TSize TcxNavigatorButton::GetGlyphSize() {
  TcxLookAndFeel* lookAndFeel = FButtons->GetNavigator() ? FButtons->GetNavigator()->GetNavigatorLookAndFeel() : nullptr;
  if (lookAndFeel && lookAndFeel->GetSkinPainter() && !HasCustomImage())
    return lookAndFeel->GetSkinPainter()->NavigatorButtonGlyphSize();
  return TSize{GetImageList()->GetWidth(), GetImageList()->GetHeight()};
}

Boolean TcxNavigatorButton::GetEffectiveEnabled() { return FEnabled && FButtons->IsButtonEnabled(FButtonIndex); }

AnsiString TcxNavigatorButton::GetEffectiveHint() {
  if (!FHint.empty()) return FHint;
  AnsiString text;
  FButtons->GetButtonHint(FButtonIndex, text);
  return text;
}

// A button's own OnClick replaces the whole default path: neither the set's OnButtonClick nor the
// navigation action runs. Otherwise OnButtonClick goes first and can set done to suppress the
// action.
void TcxNavigatorButton::Click() {
  if (FOnClick) {
    FOnClick(this);
    return;
  }
  Boolean done = false;
  // The application's handler may free the buttons with the control they belong to.
  orv::TObjectLinkGuard buttons(FButtons);
  if (FButtons->GetOnButtonClick()) FButtons->GetOnButtonClick()(FButtons, FButtonIndex, done);
  // The set destroys its buttons with itself, so once the guard reports it gone this button is
  // gone too and no member may be read. Alive is therefore tested before FButtons is used.
  if (!done && buttons.Alive()) FButtons->DoButtonClick(FButtonIndex);
}

void TcxNavigatorButton::SetEnabled(Boolean value) {
  if (value == FEnabled) return;
  FEnabled = value;
  // A hidden button takes no place in the row, so its state does not call for a new layout; the
  // change itself is still reported.
  if (FVisible) FButtons->NotifyStateChanged();
  FButtons->NotifyChanged(2);
}

void TcxNavigatorButton::SetImageIndex(TImageIndex value) {
  if (value == FImageIndex) return;
  FImageIndex = value;
  if (FVisible) FButtons->NotifyStateChanged();
  FButtons->NotifyChanged(2);
}

void TcxNavigatorButton::SetVisible(Boolean value) {
  // Set even when the value stays the same, because it decides whether Visible is stored. Setting
  // append, which starts hidden, to false changes nothing on screen but marks the choice as
  // explicit.
  FIsVisibleAssigned = true;
  if (value == FVisible) return;
  FVisible = value;
  FButtons->NotifyStateChanged();
  FButtons->NotifyChanged(1);
}

void TcxNavigatorButton::SetHint(const AnsiString& value) {
  if (value == FHint) return;
  FHint = value;
  FButtons->NotifyChanged(0);
}

void TcxNavigatorButton::SetOnClick(const TNotifyEvent& value) {
  FOnClick = value;
  FButtons->NotifyChanged(0);
}

// ==== Button sets ==============================================================================

TcxCustomNavigatorButtons::TcxCustomNavigatorButtons(IcxNavigatorOwner* navigator) : FNavigator(navigator) {
  FImageChangeLink = new TChangeLink;
  FImageChangeLink->SetOnChange(TNotifyEvent(this, &TcxCustomNavigatorButtons::ImageListChanged));
  // Called from a constructor, this runs the version of this class even if a derived class
  // overrides it. The same holds for DestroyButtons in the destructor.
  CreateButtons();
}

// The image list is not owned here. The change link is taken off it before the destructor frees
// the link, or the list would go on to notify a dead object.
void TcxCustomNavigatorButtons::BeforeDestruction() {
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink);
  FImages = nullptr;
  inherited::BeforeDestruction();
}

TcxCustomNavigatorButtons::~TcxCustomNavigatorButtons() {
  // Comes first so that the guards in Click and DoButtonClick already see this set as gone.
  InvalidateObjectLinks(this);
  orv::Free(FImageChangeLink);
  DestroyButtons();
}

TPersistent* TcxCustomNavigatorButtons::GetOwner() {
  return FNavigator ? FNavigator->GetNavigatorOwner() : nullptr;
}

// Buttons are pushed in index order, which makes GetButton(NBDI_x) the button with that index.
// Append starts hidden; the quiet setter avoids notifying the host and leaves Visible unassigned.
void TcxCustomNavigatorButtons::CreateButtons() {
  for (Integer i = 0; i < NavigatorButtonCount; ++i) {
    auto* button = new TcxNavigatorButton(this);
    button->SetButtonIndex(i);
    button->SetVisibleQuietly(i != NBDI_APPEND);
    FButtons.push_back(button);
  }
}

void TcxCustomNavigatorButtons::DestroyButtons() {
  for (TcxNavigatorButton* b : FButtons) orv::Free(b);
  FButtons.clear();
}

// The base rule: a set without a host control counts as enabled, otherwise the control's own state
// decides. TcxNavigatorControlButtons narrows this further.
Boolean TcxCustomNavigatorButtons::IsButtonEnabled(Integer index) {
  TWinControl* control = FNavigator ? FNavigator->GetNavigatorControl() : nullptr;
  return !control || control->GetEnabled();
}

void TcxCustomNavigatorButtons::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomNavigatorButtons*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  // The smaller count bounds the loop, so sets with different numbers of buttons copy just the
  // ones they share by position.
  for (Integer i = 0; i < std::min(GetButtonCount(), s->GetButtonCount()); ++i) GetButton(i)->Assign(s->GetButton(i));
  SetConfirmDelete(s->FConfirmDelete);
  SetImages(s->FImages);
  SetOnButtonClick(s->FOnButtonClick);
}

void TcxCustomNavigatorButtons::NotifyChanged(Integer changeType) {
  if (FNavigator) FNavigator->NavigatorChanged(changeType);
}

void TcxCustomNavigatorButtons::NotifyStateChanged() {
  if (FNavigator) FNavigator->NavigatorStateChanged();
}

void TcxCustomNavigatorButtons::SetConfirmDelete(Boolean value) {
  if (value == FConfirmDelete) return;
  FConfirmDelete = value;
  NotifyChanged(0);
}

// Moves the change link and the owner's free notification from the old list to the new one. The
// old list must be released before FImages is overwritten, as nothing else remembers it. Null is
// allowed and brings back the default glyphs.
void TcxCustomNavigatorButtons::SetImages(TCustomImageList* value) {
  if (value == FImages) return;
  TComponent* owner = FNavigator ? FNavigator->GetNavigatorOwner() : nullptr;
  if (FImages) {
    FImages->UnRegisterChanges(FImageChangeLink);
    if (owner) FImages->RemoveFreeNotification(owner);
  }
  FImages = value;
  if (FImages) {
    FImages->RegisterChanges(FImageChangeLink);
    if (owner) FImages->FreeNotification(owner);
  }
  NotifyStateChanged();
  NotifyChanged(2);
}

void TcxCustomNavigatorButtons::SetOnButtonClick(const TcxNavigatorButtonClickEvent& value) {
  FOnButtonClick = value;
  NotifyChanged(0);
}

// The control is asked for on each call and not remembered. Without a handler there is none, and
// IsButtonEnabled then reports every button as disabled.
IcxNavigator* TcxNavigatorControlButtons::GetNavigatedControl() { return FOnGetControl ? FOnGetControl(this) : nullptr; }

Boolean TcxNavigatorControlButtons::IsButtonEnabled(Integer index) {
  IcxNavigator* control = GetNavigatedControl();
  if (!control || !inherited::IsButtonEnabled(index)) return false;
  // Filter is exempt, so it can stay enabled while the control is inactive.
  if (!control->IsActive() && index != NBDI_FILTER) return false;
  switch (index) {
    case NBDI_FIRST:
    case NBDI_PRIORPAGE:
    case NBDI_PRIOR: return !control->IsBof();
    case NBDI_NEXT:
    case NBDI_NEXTPAGE:
    case NBDI_LAST: return !control->IsEof();
    case NBDI_INSERT: return control->CanInsert();
    case NBDI_APPEND: return control->CanAppend();
    case NBDI_DELETE: return control->CanDelete();
    // Edit and post/cancel exclude each other: while a record is being edited, edit is off and the
    // other two are on.
    case NBDI_EDIT: return control->CanEdit() && !control->IsEditing();
    case NBDI_POST:
    case NBDI_CANCEL: return control->IsEditing();
    case NBDI_GOTOBOOKMARK: return control->IsBookmarkAvailable();
    default: return true;
  }
}

void TcxNavigatorControlButtons::DoButtonClick(Integer index) {
  // The action may free these buttons with the control they belong to (a detail view whose
  // master posts a pending change and reads its details anew): the navigator is refreshed only
  // while they are there.
  orv::TObjectLinkGuard self(this);
  if (IcxNavigator* control = GetNavigatedControl()) {
    // The tests short-circuit, so the question appears just for a delete with confirmation turned
    // on; other buttons pass straight through.
    const Boolean confirmed = index != NBDI_DELETE || !GetConfirmDelete() ||
                              ConfirmDeleteQuestion(GetLocalizedResourceString(&cxNavigator_DeleteRecordQuestion));
    if (confirmed) control->DoAction(index);
  }
  if (self.Alive() && GetNavigator()) GetNavigator()->RefreshNavigator();
}

void TcxNavigatorControlButtons::ReleaseBookmark() {
  IcxNavigator* control = GetNavigatedControl();
  if (control && control->IsBookmarkAvailable()) control->ClearBookmark();
}

// ==== View info ================================================================================

TcxNavigatorViewInfo::TcxNavigatorViewInfo(IcxNavigatorOwner* navigator, Boolean isInplace)
    : FNavigator(navigator), FIsInplace(isInplace) {
  // Both timers are made without an owner and are freed in BeforeDestruction. They start disabled;
  // MouseDown sets the interval of the press timer, while the hint timer keeps its 500 ms.
  FButtonPressTimer = new TcxTimer(nullptr);
  FButtonPressTimer->SetEnabled(false);
  FButtonPressTimer->SetOnTimer(TNotifyEvent(this, &TcxNavigatorViewInfo::ButtonPressTimerTick));
  FHintTimer = new TcxTimer(nullptr);
  FHintTimer->SetEnabled(false);
  FHintTimer->SetInterval(500);
  FHintTimer->SetOnTimer(TNotifyEvent(this, &TcxNavigatorViewInfo::HintTimerTick));
}

void TcxNavigatorViewInfo::BeforeDestruction() {
  FreeAndNil(FHintWindow);
  FreeAndNil(FButtonPressTimer);
  FreeAndNil(FHintTimer);
  inherited::BeforeDestruction();
}

TcxNavigatorViewInfo::~TcxNavigatorViewInfo() = default;

TcxCustomLookAndFeelPainterClass TcxNavigatorViewInfo::Painter() {
  TcxLookAndFeel* lookAndFeel = FNavigator->GetNavigatorLookAndFeel();
  if (lookAndFeel) return lookAndFeel->GetPainterForThemeTypes({});
  return TcxCustomLookAndFeelPainterClass(TcxStandardLookAndFeelPainter::StaticClass());
}

// Rebuilds the row and returns the size it takes through width and height. Spare width is shared
// out in whole pixels: three buttons of 17 need 51, so a width of 61 gives each 10 / 3 = 3 more
// and comes back as 60. A width of 40 is raised to 51. Height can grow but not shrink.
void TcxNavigatorViewInfo::CalculateBounds(Integer& width, Integer& height, Boolean neededHeight) {
  const TRect bounds = FNavigator->GetNavigatorBounds();
  FIsDirty = true;
  // Hot and pressed are remembered by button, since the entries they point to are about to be
  // moved away.
  TcxNavigatorButton* hot = FHotTrack ? FHotTrack->Button : nullptr;
  TcxNavigatorButton* pressed = FPressed ? FPressed->Button : nullptr;
  FHotTrack = FPressed = nullptr;
  TcxCustomNavigatorButtons* buttons = FNavigator->GetNavigatorButtons();
  // A button keeps the state and hint it was last calculated with; a button that was not in the
  // row has none yet and stays disabled until the next calculation.
  const std::vector<TcxNavigatorButtonViewInfo> previous = std::move(FButtons);
  FButtons.clear();
  for (Integer i = 0; i < buttons->GetButtonCount(); ++i)
    if (buttons->GetButton(i)->GetVisible()) {
      TcxNavigatorButtonViewInfo info;
      info.Button = buttons->GetButton(i);
      info.Enabled = false;
      for (const TcxNavigatorButtonViewInfo& old : previous)
        if (old.Button == info.Button) {
          info.Enabled = old.Enabled;
          info.Hint = old.Hint;
          break;
        }
      FButtons.push_back(info);
    }
  // All buttons are measured with the borders of the middle one of three, wherever they stand in
  // the row.
  const TRect border = Painter()->GroupButtonBorderWidths(3, 1);
  Int64 sum = 0;
  Integer highest = 0;
  std::vector<Integer> widths;
  for (TcxNavigatorButtonViewInfo& info : FButtons) {
    const TSize glyph = info.Button->GetGlyphSize();
    const Integer w = glyph.cx + border.Left + border.Right + 1;
    // Unless neededHeight is set the glyph's height is left out, so Calculate keeps the host's
    // height even when a glyph is taller.
    const Integer h = border.Top + border.Bottom + 1 + (neededHeight ? glyph.cy : 0);
    widths.push_back(w);
    sum += w;
    highest = std::max(highest, h);
  }
  height = std::max(height, highest);
  const Integer n = Integer(FButtons.size());
  Integer spare = 0;
  if (width < sum) {
    width = Integer(sum);
  } else if (n > 0) {
    spare = Integer((width - sum) / n);
    width = Integer(Int64(spare) * n + sum);
  }
  Integer left = bounds.Left;
  for (Integer i = 0; i < n; ++i) {
    TcxNavigatorButtonViewInfo& info = FButtons[std::size_t(i)];
    info.Bounds = TRect{left, bounds.Top, left + widths[std::size_t(i)] + spare, bounds.Top + height};
    left = info.Bounds.Right;
    // The pointers are taken here, after the last push_back, because a growing vector moves its
    // entries.
    if (info.Button == hot) FHotTrack = &info;
    if (info.Button == pressed) FPressed = &info;
  }
  CheckFocusedButton();
}

void TcxNavigatorViewInfo::Calculate() {
  const TRect bounds = FNavigator->GetNavigatorBounds();
  Integer width = bounds.Width();
  Integer height = bounds.Height();
  CalculateBounds(width, height, false);
  for (TcxNavigatorButtonViewInfo& info : FButtons) {
    info.Enabled = info.Button->GetEffectiveEnabled();
    info.Hint = info.Button->GetEffectiveHint();
  }
  // CalculateBounds marks the layout dirty, so the flag can be cleared only after it and after the
  // states and hints are filled in.
  FIsDirty = false;
}

// Keeps the focus on a visible button: if the focused one was hidden, the first in the row takes
// over. With an empty row there is no focused button.
void TcxNavigatorViewInfo::CheckFocusedButton() {
  if (FFocusedButton && !FFocusedButton->GetVisible()) FFocusedButton = nullptr;
  if (!FFocusedButton && !FButtons.empty()) FFocusedButton = FButtons.front().Button;
}

// Refreshes the enabled states without a new layout and repaints just the buttons whose state
// differs from the stored one. Hints are left as Calculate set them.
void TcxNavigatorViewInfo::UpdateButtonsEnabled() {
  for (TcxNavigatorButtonViewInfo& info : FButtons) {
    const Boolean enabled = info.Button->GetEffectiveEnabled();
    if (enabled != info.Enabled) {
      info.Enabled = enabled;
      InvalidateButton(&info);
    }
  }
}

// Right and bottom edges are excluded, so neighbours do not overlap: with bounds 0 to 17 and 17 to
// 34, x = 17 belongs to the second button. A point outside the row gives null.
TcxNavigatorButtonViewInfo* TcxNavigatorViewInfo::GetButtonViewInfoAt(const TPoint& point) {
  for (TcxNavigatorButtonViewInfo& info : FButtons)
    if (point.X >= info.Bounds.Left && point.X < info.Bounds.Right && point.Y >= info.Bounds.Top &&
        point.Y < info.Bounds.Bottom)
      return &info;
  return nullptr;
}

TcxNavigatorButtonViewInfo* TcxNavigatorViewInfo::FindButtonViewInfo(TcxNavigatorButton* button) {
  for (TcxNavigatorButtonViewInfo& info : FButtons)
    if (info.Button == button) return &info;
  return nullptr;
}

void TcxNavigatorViewInfo::InvalidateButton(TcxNavigatorButtonViewInfo* viewInfo) {
  TWinControl* control = FNavigator->GetNavigatorControl();
  if (!viewInfo || !control || !control->HandleAllocated()) return;
  ::InvalidateRect(control->GetHandle(), &viewInfo->Bounds, FALSE);
}

// A pressed button looks pressed only while the mouse is over it; dragged off, it turns normal,
// and releasing there does not click.
TcxButtonState TcxNavigatorViewInfo::GetButtonState(TcxNavigatorButtonViewInfo* viewInfo) {
  if (!viewInfo->Enabled) return cxbsDisabled;
  if (viewInfo == FPressed && viewInfo == FHotTrack) return cxbsPressed;
  if (viewInfo == FHotTrack) return cxbsHot;
  return cxbsNormal;
}

void TcxNavigatorViewInfo::MouseDown(Integer x, Integer y) {
  CheckHint(false);
  TcxNavigatorButtonViewInfo* info = GetButtonViewInfoAt(TPoint{x, y});
  if (info && info->Enabled) {
    // The first repeat waits 400 ms; ButtonPressTimerTick then shortens the interval to 100 ms.
    FButtonPressTimer->SetInterval(400);
    FButtonPressTimer->SetEnabled(true);
    FPressed = info;
    // The previous focus is looked up before it is replaced, so that its focus frame is repainted
    // away.
    TcxNavigatorButtonViewInfo* previous = FindButtonViewInfo(FFocusedButton);
    FFocusedButton = info->Button;
    InvalidateButton(previous);
    InvalidateButton(info);
  }
  UpdateSelection();
}

// Repeats prior and next while the left button is held over them; other buttons wait for the
// release. Held for about 750 ms, next clicks at roughly 400, 500, 600 and 700 ms, and MouseUp
// adds one more.
void TcxNavigatorViewInfo::ButtonPressTimerTick(TObject*) {
  // GetAsyncKeyState sets the top bit, making the result negative, while the key is down. Zero or
  // more means the button was released, and MouseUp is called with a point meant to lie outside
  // the row, ending the press without a click.
  if (GetAsyncKeyState(VK_LBUTTON) >= 0) {
    FButtonPressTimer->SetEnabled(false);
    MouseUp(-1, -1);
    return;
  }
  FButtonPressTimer->SetInterval(100);
  if (FHotTrack && FHotTrack == FPressed && FPressed->Enabled) {
    const Integer index = FPressed->Button->GetButtonIndex();
    if (index == NBDI_PRIOR || index == NBDI_NEXT) {
      try {
        FPressed->Button->Click();
      } catch (...) {
        // Stops the repeat before passing the exception on, or the same failure would come back at
        // every tick.
        FButtonPressTimer->SetEnabled(false);
        throw;
      }
    }
  }
}

void TcxNavigatorViewInfo::TrackMouse(Integer x, Integer y) {
  TcxNavigatorButtonViewInfo* info = GetButtonViewInfoAt(TPoint{x, y});
  if (info != FHotTrack) {
    if (FHotTrack && FHotTrack->Enabled) InvalidateButton(FHotTrack);
    FHotTrack = info;
    if (info && info->Enabled) InvalidateButton(info);
    // Once a hint is up, moving to another button switches it at once; otherwise the hint timer
    // imposes its delay.
    if (FHintWindowShowing)
      CheckHint(true);
    else
      FHintTimer->SetEnabled(true);
  }
  // Leaving the row also stops the hint timer, which the branch above may just have started.
  if (!FHotTrack) CheckHint(false);
  UpdateSelection();
}

void TcxNavigatorViewInfo::MouseUp(Integer x, Integer y) {
  FButtonPressTimer->SetEnabled(false);
  TcxNavigatorButtonViewInfo* pressed = FPressed;
  FPressed = nullptr;
  InvalidateButton(pressed);
  FHintTimer->SetEnabled(true);
  UpdateSelection();
  // Click comes last, after the press state and timers are settled, because it can run application
  // code that changes or frees the row.
  if (pressed && pressed->Enabled && x >= pressed->Bounds.Left && x < pressed->Bounds.Right &&
      y >= pressed->Bounds.Top && y < pressed->Bounds.Bottom)
    pressed->Button->Click();
}

void TcxNavigatorViewInfo::CheckHint(Boolean show) {
  if (FHintWindow) {
    if (FHintWindow->HandleAllocated() && IsWindowVisible(FHintWindow->GetHandle()))
      ShowWindow(FHintWindow->GetHandle(), SW_HIDE);
    FreeAndNil(FHintWindow);
  }
  // Makes the timer fire once: its tick arrives here through HintTimerTick and turns it off again.
  FHintTimer->SetEnabled(false);
  FHintWindowShowing = false;
  if (!show || !FHotTrack || !FNavigator->GetNavigatorShowHint()) return;
  const AnsiString hint = FHotTrack->Hint;
  // Takes the part before the bar: "Save|Saves the record" shows "Save". Without a bar, find
  // returns npos and substr yields the whole hint.
  const AnsiString text = hint.substr(0, hint.find('|'));
  if (text.empty() || !IsControlHotTrackable(FNavigator->GetNavigatorControl())) return;
  FHintWindow = HintWindowClass.Create(nullptr);
  FHintWindow->SetColor(Application->GetHintColor());
  TRect rect = FHintWindow->CalcHintRect(Screen->GetWidth(), text, nullptr);
  TPoint cursor = QueryCursorPos();
  // Moves the window down by the cursor's height so that the pointer does not cover the text.
  cursor.Y += GetCurrentCursorSize().cy;
  rect = GetOffsetRect(rect, cursor.X, cursor.Y);
  ShowHintWindow(FHintWindow, rect, text);
  FHintWindowShowing = true;
}

void TcxNavigatorViewInfo::UpdateSelection() {
  if (!Painter()->SupportsButtonHotTrack()) return;
  const Boolean selected = FHotTrack || FPressed || FNavigator->GetNavigatorFocused();
  TWinControl* control = FNavigator->GetNavigatorControl();
  // FIsSelected changes only when there is a window to repaint; until then the difference remains
  // and a later call picks it up.
  if (selected == FIsSelected || !control || !control->HandleAllocated()) return;
  FIsSelected = selected;
  const TRect r = FNavigator->GetNavigatorBounds();
  ::InvalidateRect(control->GetHandle(), &r, FALSE);
}

void TcxNavigatorViewInfo::Paint() {
  TCanvas* target = FNavigator->GetNavigatorCanvas();
  if (!target) return;
  if (FIsDirty) Calculate();
  std::unique_ptr<TcxCanvas, orv::FreeDeleter> canvas(new TcxCanvas(target));
  TcxCustomLookAndFeelPainterClass painter = Painter();
  TWinControl* control = FNavigator->GetNavigatorControl();
  const Integer count = Integer(FButtons.size());
  for (Integer i = 0; i < count; ++i) {
    TcxNavigatorButtonViewInfo& info = FButtons[std::size_t(i)];
    if (!canvas->IsRectVisible(info.Bounds)) continue;
    const TcxButtonState state = GetButtonState(&info);
    const TRect r = painter->AdjustGroupButtonRect(info.Bounds, count, i);
    const TRect w = painter->GroupButtonBorderWidths(count, i);
    const TSize glyph = info.Button->GetGlyphSize();
    const TRect inner{r.Left + w.Left, r.Top + w.Top, r.Right - w.Right, r.Bottom - w.Bottom};
    // Centres the glyph in the space inside the borders: an inner width of 20 and a glyph of 12
    // leave 4 pixels on the left.
    TRect g{inner.Left + (inner.Width() - glyph.cx) / 2, inner.Top + (inner.Height() - glyph.cy) / 2, 0, 0};
    g.Right = g.Left + glyph.cx;
    g.Bottom = g.Top + glyph.cy;
    if (state == cxbsPressed) g = GetOffsetRect(g, 1, 1);
    painter->DrawGroupButton(canvas.get(), r, state, count, i, clWindow);
    TCustomImageList* images = info.Button->GetImageList();
    // An index beyond the end of the list leaves the button without a picture: with a custom list
    // of 10 images, filter (index 15) is drawn as a bare button unless it has an ImageIndex.
    if (images->GetCount() > info.Button->GetEffectiveImageIndex())
      painter->DrawNavigatorButtonGlyph(canvas.get(), images, info.Button->GetEffectiveImageIndex(), i, g,
                                        state != cxbsDisabled, info.Button->HasCustomImage());
    if (FNavigator->GetNavigatorTabStop() && FNavigator->GetNavigatorFocused() && info.Button == FFocusedButton)
      canvas->DrawFocusFrame(g);
  }
  // At design time a standalone row with an enabled control gets the selected frame even without
  // mouse or focus.
  const Boolean designing = control && control->GetComponentState().Contains(csDesigning) && control->GetEnabled();
  painter->DrawGroupButtonFocusFrame(canvas.get(), FNavigator->GetNavigatorBounds(), FIsInplace && control && control->GetEnabled(),
                                     FIsSelected || (!FIsInplace && designing));
}

// ==== Notifier =================================================================================

void TcxNavigatorControlNotifier::AddNavigator(IcxNavigatorOwner* navigator) {
  // Adding a navigator twice has no effect, so it is refreshed once per notification. The list
  // does not own its entries; a navigator has to be removed before it is destroyed.
  if (std::find(FList.begin(), FList.end(), navigator) == FList.end()) FList.push_back(navigator);
}

void TcxNavigatorControlNotifier::RemoveNavigator(IcxNavigatorOwner* navigator) {
  FList.erase(std::remove(FList.begin(), FList.end(), navigator), FList.end());
}

void TcxNavigatorControlNotifier::NotifyNavigators() {
  // A navigator may leave the list while it refreshes.
  const std::vector<IcxNavigatorOwner*> list = FList;
  for (IcxNavigatorOwner* navigator : list) navigator->RefreshNavigator();
}

// ==== Published ================================================================================

ORV_PUBLISH(TcxNavigatorButton) {
  using T = TcxNavigatorButton;
  // The defaults given here must match the field initialisers, since a value equal to its default
  // is not written out.
  p.Property("Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
  p.Property("Hint", &T::GetHint, &T::SetHint);
  p.Property("ImageIndex", &T::GetImageIndex, &T::SetImageIndex).Default(-1);
  // Visible has no common default because append starts hidden, so it is stored when it was
  // explicitly assigned.
  p.Property("Visible", &T::GetVisible, &T::SetVisible).Stored([](T* x) { return x->IsVisibleAssigned(); });
}

ORV_PUBLISH(TcxNavigatorControlButtons) {
  using T = TcxNavigatorControlButtons;
  // These names become the property names and are matched to buttons by position, so they must
  // keep the order of the NBDI constants.
  static const char* const names[NavigatorButtonCount] = {
      "First", "PriorPage", "Prior", "Next", "NextPage", "Last", "Insert", "Append",
      "Delete", "Edit", "Post", "Cancel", "Refresh", "SaveBookmark", "GotoBookmark", "Filter"};
  p.Property("ConfirmDelete", &T::GetConfirmDelete, &T::SetConfirmDelete).Default(true);
  p.Property("Images", &T::GetImages, &T::SetImages);
  // The index is captured by value so that each accessor keeps its own button. The setter copies
  // the settings into the existing button and does not replace it, which keeps pointers held by
  // the view info valid.
  for (Integer i = 0; i < NavigatorButtonCount; ++i)
    p.Property(names[i], [i](T* x) { return x->GetButton(i); }, [i](T* x, TcxNavigatorButton* v) { x->GetButton(i)->Assign(v); });
  p.Property("OnButtonClick", &T::GetOnButtonClick, &T::SetOnButtonClick);
}
