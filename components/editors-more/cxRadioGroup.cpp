/*
 * Draws and runs an owner-drawn radio button, and a data-bound group built from such buttons. A
 * group keeps its choice in two forms, an edit value and the checked button; the properties class
 * turns one into the other by item index, with -1 for no match. A press or focus change reaches a
 * button, whose SetChecked reports to the group's ButtonChecked, which assigns the value and
 * raises the events; a value set from code goes the other way and checks the button under a flag
 * that stops the report coming back. While loading, the item index is only stored, and Loaded
 * applies it once the items are there. View data and view info paint the same layout without live
 * buttons, and a filter helper offers the items as a combo box.
 */
#include "components/editors-more/cxRadioGroup.h"

#include <algorithm>

#include "components/data/cxVariants.h"
#include "components/editors/cxDropDownEdit.h"
#include "components/editors/cxEditConsts.h"
#include "components/editors/cxEditPaintUtils.h"
#include "components/editors/cxEditPublished.h"
#include "components/editors/cxFilterControlUtils.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/ControlProperties.h"
#include "platform/controls/Menus.h"
#include "platform/controls/UserControls.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Published.h"
#include "platform/windowing/User.h"

namespace {

// Whatever is not disabled, hot or pressed is painted as normal.
TcxButtonState RadioButtonPainterState(TcxRadioButtonState state) {
  switch (state) {
    case rbsDisabled: return cxbsDisabled;
    case rbsHot: return cxbsHot;
    case rbsPressed: return cxbsPressed;
    default: return cxbsNormal;
  }
}

// GetKeyState returns a negative number while a key is down. UpdateStateAtCursor needs this
// because it runs without a mouse message to take the shift state from.
TShiftState RadioButtonKeyboardShift() {
  TShiftState shift;
  if (GetKeyState(VK_SHIFT) < 0) shift.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) shift.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) shift.Include(ssAlt);
  if (GetKeyState(VK_LBUTTON) < 0) shift.Include(ssLeft);
  if (GetKeyState(VK_RBUTTON) < 0) shift.Include(ssRight);
  return shift;
}

}  // namespace

// ==== TcxRadioButton ===========================================================================

TcxRadioButton::TcxRadioButton(TComponent* owner) : TRadioButton(owner) {
  TControlStyle style = GetControlStyle();
  style.Include(csDoubleClicks);
  SetControlStyle(style);
  FControlCanvas = new TControlCanvas;
  // The control canvas needs its control before it can find a device context, and the drawing
  // canvas wraps it, so the two are made in this order and freed in the reverse one.
  FControlCanvas->SetControl(this);
  FCanvas = new TcxCanvas(FControlCanvas);
  FLookAndFeel = new TcxLookAndFeel(this);
  FLookAndFeel->SetOnChanged(TcxLookAndFeelChangedEvent(this, &TcxRadioButton::LookAndFeelChanged));
  SetParentBackground(true);
  GetRadioButtonImageList();
}

// Tracking was started with this button as its target, so it ends here, before the destructor
// begins to take the object apart.
void TcxRadioButton::BeforeDestruction() {
  StopMouseTracking(this);
  inherited::BeforeDestruction();
}

TcxRadioButton::~TcxRadioButton() {
  orv::Free(FLookAndFeel);
  orv::Free(FCanvas);
  orv::Free(FControlCanvas);
}

void TcxRadioButton::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  // The button type bits hold one value, not separate flags, so the old type is masked out before
  // owner drawing is put in. From then on Windows paints nothing itself and asks for each drawing,
  // which arrives as CN_DRAWITEM.
  params.Style = (params.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
}

void TcxRadioButton::CreateHandle() {
  inherited::CreateHandle();
  // UpdateStateAtCursor does nothing without a handle, so a button whose window appears under a
  // resting pointer gets its hot state here, without waiting for a move.
  UpdateStateAtCursor();
}

void TcxRadioButton::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  // The menu belongs to someone else; this drops the pointer when the menu is destroyed first. It
  // relies on the FreeNotification call in SetPopupMenu.
  if (operation == opRemove && component == FPopupMenu) FPopupMenu = nullptr;
}

bool TcxRadioButton::Focused() {
  // A button in the designer never reports focus, so neither the focus frame nor the focused glyph
  // is drawn there.
  if (GetComponentState().Contains(csDesigning)) return false;
  return HandleAllocated() && GetFocus() == GetHandle();
}

void TcxRadioButton::Invalidate() {
  if (HandleAllocated()) InvalidateControlRect(this, TRect{0, 0, GetWidth(), GetHeight()}, false);
}

void TcxRadioButton::SetPopupMenu(TComponent* value) {
  // A component that is neither a popup menu nor a supporter of the menu interface counts as null,
  // so assigning one clears the menu set before.
  if (value && !dynamic_cast<TPopupMenu*>(value) && !Supports<IcxPopupMenuSupport>(value)) value = nullptr;
  if (value == FPopupMenu) return;
  // The old menu's notification is withdrawn before the new one is asked for, so that this button
  // stays registered only with the menu it points to.
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = value;
  if (FPopupMenu) FPopupMenu->FreeNotification(this);
}

void TcxRadioButton::SetTransparent(Boolean value) {
  if (value == FTransparent) return;
  FTransparent = value;
  Invalidate();
}

void TcxRadioButton::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) { Invalidate(); }

Boolean TcxRadioButton::IsNativeStyle() { return IsNativeStyleUsable(FLookAndFeel->GetNativeStyle(), totButton); }

Boolean TcxRadioButton::IsNativeBackground() {
  return IsNativeStyle() && GetParentBackground() && !IsInplace() && !FTransparent;
}

// Moves the caption away from the glyph and the edge; a negative margin widens the rectangle. With
// a glyph ending at 14 in a non-native, stand-alone, unwrapped button with its text on the right,
// {5, -1, 0, 0} starts the text at 19 and raises its top from 0 to -1.
void TcxRadioButton::AdjustTextRect(TRect& rect, Boolean nativeStyle) {
  TRect m{};
  if (IsInplace()) {
    m = nativeStyle ? TRect{3, 0, 0, 0} : TRect{5, 0, 1, 0};
  } else {
    const Boolean left = GetAlignment() == taLeftJustify;
    if (!GetWordWrap())
      m = left ? (nativeStyle ? TRect{0, -1, 1, 0} : TRect{2, -1, 1, 0})
               : (nativeStyle ? TRect{3, -1, 0, 0} : TRect{5, -1, 0, 0});
    else
      m = left ? (nativeStyle ? TRect{0, -1, 3, 0} : TRect{2, -1, 6, 0})
               : (nativeStyle ? TRect{3, -1, 0, 0} : TRect{5, -1, 2, 0});
  }
  rect.Left += m.Left;
  rect.Top += m.Top;
  rect.Right -= m.Right;
  rect.Bottom -= m.Bottom;
}

Boolean TcxRadioButton::DoShowPopupMenu(TComponent* menu, Integer x, Integer y) {
  return ShowPopupMenu(this, menu, x, y);
}

void TcxRadioButton::DrawBackground() {
  if (!IsTransparentBackground()) FCanvas->FillRectWithColor(TRect{0, 0, GetWidth(), GetHeight()}, GetColor());
}

// Expects FButtonRect to be current, because the caption takes the space left beside the glyph;
// DrawButton calculates it just before calling here.
void TcxRadioButton::DrawCaption(TcxCanvas* canvas, Boolean nativeStyle) {
  TcxCustomLookAndFeelPainterClass painter = FLookAndFeel->CurrentPainter();
  const Boolean enabled = GetEnabled();
  auto* groupButton = dynamic_cast<TcxCustomRadioGroupButton*>(this);
  if (groupButton && groupButton->GetGroup()) {
    // A group's items are written like the group's caption: its caption font and colour. A group
    // edited in place has no caption of its own (its caption font is never made), and writes them
    // in the font its host gives it, the one the cells around it are painted with.
    TcxCustomRadioGroup* group = groupButton->GetGroup();
    canvas->SetFont(group->IsInplace() ? group->GetActiveFont() : group->GetCaptionFont());
    // The caption font is turned for a caption on the left or right side; the items are not.
    LOGFONT lf = canvas->GetFontInfo();
    if (lf.lfEscapement != 0 || lf.lfOrientation != 0) {
      lf.lfEscapement = 0;
      lf.lfOrientation = 0;
      canvas->SetFont(lf);
    }
    // Both start as clDefault, and a text colour still at clDefault after the call leaves the
    // colour that came with the font.
    TColor background = clDefault;
    TColor text = clDefault;
    group->GetPainterColors(background, text);
    if (text != clDefault) canvas->SetFontColor(text);
  } else {
    canvas->SetFont(GetFont());
    TColor color = GetFont()->GetColor();
    TColor painterColor = clDefault;
    // Only the standard window text colour gives way to the painter's. A font colour chosen by the
    // application is kept while the button is enabled, but a disabled button with such a colour is
    // written in clBtnShadow.
    if (color == clWindowText) painterColor = painter->DefaultEditorTextColor(!enabled);
    if (painterColor != clDefault)
      color = painterColor;
    else
      color = enabled ? GetFont()->GetColor() : clBtnShadow;
    canvas->SetFontColor(color);
  }
  TRect r{0, 0, GetWidth(), GetHeight()};
  if (GetAlignment() == taRightJustify)
    r.Left = FButtonRect.Right;
  else
    r.Right = FButtonRect.Left;
  canvas->SetBrushClear(true);
  AdjustTextRect(r, nativeStyle);
  const Integer flags = GetWordWrap() ? 1697 : 609;
  // A radio group's buttons show a disabled group in the colour alone, as its painted cells do.
  const Boolean embossed = !enabled && painter->DefaultEditorTextColor(true) == clDefault && !groupButton && !nativeStyle;
  canvas->DrawTextInRect(GetCaption(), r, flags, !embossed);
  canvas->SetBrushClear(false);
  if (Focused() && !GetCaption().empty()) {
    TRect f = r;
    // Shrinks the copy to the size of the text, so the frame goes round the words and not round
    // the whole caption area; r itself stays as it was.
    canvas->MeasureTextRect(GetCaption(), f, flags);
    f = TRect{f.Left - 1, f.Top - 1, f.Right + 1, f.Bottom + 2};
    // Keeps the frame inside a group's button, which may be hardly taller than its text. With a
    // height of 17, a frame from 2 to 18 is cut to end at 16.
    if (groupButton) {
      f.Top = std::max(f.Top, 1);
      f.Bottom = std::min(f.Bottom, GetHeight() - 1);
      f.Right = std::min(f.Right, GetWidth());
    }
    canvas->SetBrushColor(GetColor());
    canvas->SetFontColor(GetFont()->GetColor());
    canvas->DrawFocusFrame(f);
  }
}

// Paints in an order that depends on the style: a native background goes under the glyph, while a
// plain one is filled after it, round the glyph. A focus-only drawing leaves out the background
// and repeats just glyph and caption.
void TcxRadioButton::DrawButton(Boolean focusOnly) {
  const TRect whole{0, 0, GetWidth(), GetHeight()};
  if (!focusOnly) {
    if (IsTransparent())
      DrawTransparentBackground(this, FCanvas, whole);
    else if (IsNativeBackground())
      DrawTransparentBackground(this, FCanvas, whole);
    if (IsNativeStyle()) DrawBackground();
  }
  const TcxCustomLookAndFeelPainterClass painter = FLookAndFeel->GetPainterForThemeTypes({});
  const TSize size = painter->RadioButtonGlyphSize();
  // Centres the glyph: a height of 17 and a glyph of 13 give a top of 2 and a bottom of 15. The
  // rectangle is kept in a field because CalculateState and BM_SETCHECK later repaint just this
  // area.
  FButtonRect.Top = (GetHeight() - size.cy) / 2;
  FButtonRect.Bottom = FButtonRect.Top + size.cy;
  if (GetAlignment() == taRightJustify) {
    // One pixel in from the edge; the buttons of a group edited in place start at the edge, as
    // the glyphs its host paints in the cells do (a group's painted copy moves its glyphs one pixel
    // right to meet the stand-alone group's buttons).
    FButtonRect.Left = (!IsNativeStyle() && !IsInplace()) ? 1 : 0;
    FButtonRect.Right = FButtonRect.Left + size.cx;
  } else {
    FButtonRect.Right = GetWidth();
    FButtonRect.Left = GetWidth() - size.cx;
  }
  TColor background = GetColor();
  // A see-through button must not hand its own colour to the painter, or the glyph would stand in
  // a coloured box; which placeholder colour is passed depends on whether a skin painter is in
  // use.
  if (IsTransparentBackground()) background = FLookAndFeel->GetSkinPainter() ? clNone : clDefault;
  painter->DrawRadioButton(FCanvas, FButtonRect.Left, FButtonRect.Top, RadioButtonPainterState(FState), GetChecked(),
                           Focused(), background, GetComponentState().Contains(csDesigning));
  // Takes the finished glyph out of the clip region, so that the background fill below cannot
  // paint over it.
  FCanvas->ExcludeFromClip(FButtonRect);
  if (!focusOnly && !IsNativeStyle()) DrawBackground();
  DrawCaption(FCanvas, IsNativeStyle());
}

// Derives the state from scratch on each call. With the mouse captured, the button is pressed
// while the pointer is inside and hot once it is dragged out; without capture, it is hot only when
// the pointer is inside and no shift key or mouse button is held.
void TcxRadioButton::CalculateState(Integer button, TShiftState shift, const TPoint& point) {
  TcxRadioButtonState state;
  // The right and bottom edges lie outside: in a button 100 wide, x = 99 is inside and x = 100 is
  // not.
  const Boolean inside = point.X >= 0 && point.Y >= 0 && point.X < GetWidth() && point.Y < GetHeight();
  if (!GetEnabled())
    state = rbsDisabled;
  else if (GetComponentState().Contains(csDesigning))
    state = rbsNormal;
  else if (HandleAllocated() && GetCapture() == GetHandle())
    state = inside ? rbsPressed : rbsHot;
  else
    state = inside && shift.Empty() ? rbsHot : rbsNormal;
  // Mouse moves arrive in quantity, and an unchanged state must not repaint each time.
  if (state == FState) return;
  FState = state;
  if (HandleAllocated()) {
    // Only the glyph shows the state, so just its rectangle is repainted, with one pixel added on
    // each side. The enabled state also changes the caption, which is why CM_ENABLEDCHANGED
    // invalidates the whole button.
    const TRect r{FButtonRect.Left - 1, FButtonRect.Top - 1, FButtonRect.Right + 1, FButtonRect.Bottom + 1};
    InvalidateControlRect(this, r, false);
  }
}

void TcxRadioButton::UpdateStateAtCursor() {
  if (!HandleAllocated()) return;
  POINT p{};
  GetCursorPos(&p);
  const TPoint client = ScreenToClient(TPoint{p.X, p.Y});
  CalculateState(0, RadioButtonKeyboardShift(), client);
}

void TcxRadioButton::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  inherited::MouseDown(button, shift, x, y);
  CalculateState(TranslateMouseButton(button), shift, TPoint{x, y});
}

void TcxRadioButton::MouseMove(TShiftState shift, Integer x, Integer y) {
  inherited::MouseMove(shift, x, y);
  CalculateState(0, shift, TPoint{x, y});
  // Repeated on every move, so that tracking is on even if the pointer was already inside when the
  // button appeared and no enter message came.
  StartMouseTracking(this, TRect{0, 0, GetWidth(), GetHeight()}, this);
}

void TcxRadioButton::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  inherited::MouseUp(button, shift, x, y);
  CalculateState(TranslateMouseButton(button), shift, TPoint{x, y});
}

void TcxRadioButton::MouseEntered() {
  UpdateStateAtCursor();
  StartMouseTracking(this, TRect{0, 0, GetWidth(), GetHeight()}, this);
}

void TcxRadioButton::MouseLeave() {
  // The point (-1, -1) lies outside a button of any size, so the state becomes normal, except for
  // a disabled button or one that still holds the mouse capture, which turns hot.
  CalculateState(0, {}, TPoint{-1, -1});
  StopMouseTracking(this);
}

void TcxRadioButton::DoEnter() {
  inherited::DoEnter();
  // Reaching an unchecked button by the keyboard checks it and clicks once.
  if (!GetChecked() && !FClicksDisabled) {
    // The flag holds back the click that checking would raise by itself, so the explicit Click
    // below is the only one.
    FClicksDisabled = true;
    SetChecked(true);
    FClicksDisabled = false;
    if (!GetComponentState().Contains(csLoading)) Click();
  }
}

// A case that returns has dealt with the message completely; one that breaks goes on to the
// inherited handler at the end. Cases that call the inherited handler first need its effect, such
// as the new enabled state, before they repaint.
void TcxRadioButton::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
      // The button keeps its popup menu apart from the platform's, whose shortcuts the
      // platform's key handling would run.
      if (!GetComponentState().Contains(csDesigning) && IsPopupMenuShortCut(FPopupMenu, message)) {
        message.Result = 1;
        return;
      }
      break;
    // Tells Windows the background is done. DrawButton paints it along with the rest, and erasing
    // it beforehand would make the button flicker.
    case WM_ERASEBKGND: message.Result = 1; return;
    case WM_WINDOWPOSCHANGED:
      inherited::Dispatch(message);
      // A see-through button shows a piece of what lies behind it, and after a move that piece is
      // a different one, so the old pixels cannot be kept.
      if (!GetComponentState().Contains(csDestroying) && IsTransparentBackground()) Invalidate();
      return;
    case BM_SETCHECK:
      inherited::Dispatch(message);
      // An owner-drawn button is not repainted by Windows when its check changes, so the glyph is
      // invalidated here.
      if (HandleAllocated()) InvalidateControlRect(this, FButtonRect, false);
      return;
    case CM_ENABLEDCHANGED:
      inherited::Dispatch(message);
      UpdateStateAtCursor();
      Invalidate();
      return;
    case CM_MOUSEENTER:
      inherited::Dispatch(message);
      MouseEntered();
      return;
    case CM_MOUSELEAVE:
      inherited::Dispatch(message);
      MouseLeave();
      return;
    case CM_SYSCOLORCHANGE:
      inherited::Dispatch(message);
      Invalidate();
      return;
    case CN_DRAWITEM: {
      if (GetComponentState().Contains(csDestroying)) return;
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam);
      // The device context is only lent for the length of this message. It is detached on both the
      // normal and the failing path, so that the canvas does not keep a handle that is no longer
      // valid.
      FCanvas->SetDCHandle(item->hDC);
      try {
        // ODA_FOCUS alone means that only the focus changed, so the background need not be painted
        // again.
        DrawButton(item->itemAction == ODA_FOCUS);
      } catch (...) {
        FCanvas->SetDCHandle(nullptr);
        throw;
      }
      FCanvas->SetDCHandle(nullptr);
      message.Result = 1;
      return;
    }
    case WM_CONTEXTMENU: {
      if (message.Result != 0 || GetComponentState().Contains(csDesigning)) break;
      // The macros read signed coordinates, which matters on a monitor left of or above the
      // primary one, where screen positions are negative.
      TPoint p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
      // Windows sends (-1, -1) when the menu was asked for from the keyboard. There is no pointer
      // position then, and the menu opens at the button's top left corner.
      const Boolean keyboard = p.X == -1 && p.Y == -1;
      if (!keyboard) {
        p = ScreenToClient(p);
        if (p.X < 0 || p.Y < 0 || p.X >= GetWidth() || p.Y >= GetHeight()) break;
      } else {
        p = TPoint{0, 0};
      }
      bool handled = false;
      // The application's handler comes first and may set handled, in which case no menu is opened
      // here. If nothing takes the request, the message goes on to the inherited handler with a
      // result of 0.
      DoContextPopup(p, handled);
      if (!handled) {
        const TPoint screen = ClientToScreen(p);
        handled = DoShowPopupMenu(FPopupMenu, screen.X, screen.Y);
      }
      message.Result = handled ? 1 : 0;
      if (handled) return;
      break;
    }
    default: break;
  }
  inherited::Dispatch(message);
}

// ==== Radio group items and properties ========================================================

namespace {

// The filter row enters a radio-group condition with a fixed-list combo box of the item captions;
// its item index stands for the item, -1 for the default value. Conditions keep the display text.
class TcxFilterRadioGroupHelper : public TcxFilterComboBoxHelper {
  ORV_CLASS(TcxFilterRadioGroupHelper, TcxFilterComboBoxHelper)
 public:
  TcxFilterRadioGroupHelper() = default;

  void GetSupportedOperators(TcxCustomEditProperties* properties, TcxValueTypeClass valueTypeClass,
                             TcxFilterControlOperators& operators, Boolean extended) const override {
    operators = TcxFilterControlOperators{1, 2, 9, 10};
    if (extended) {
      operators.Include(13);
      operators.Include(14);
    }
  }

  // Fills the combo box from the radio group's items, without an entry for the default value.
  // GetEditValueAndText and SetEditValue use the combo's index directly as an item index, so the
  // two lists must match entry for entry.
  void InitFilterProperties(TcxCustomEditProperties* properties, TcxCustomEditProperties* sourceProperties,
                            Boolean keepButtons) const override {
    auto* combo = dynamic_cast<TcxCustomComboBoxProperties*>(properties);
    auto* radio = dynamic_cast<TcxCustomRadioGroupProperties*>(sourceProperties);
    if (!combo || !radio) return;
    ResetToNewProperties(combo);
    // An entry's index is its radio item's: the list keeps the items' order, whatever item the
    // same filter editor served before.
    combo->SetSorted(false);
    TStrings* items = combo->GetItems();
    items->Clear();
    TcxRadioGroupItems* source = radio->GetRadioItems();
    for (Integer i = 0; i < source->GetCount(); ++i) items->Add(source->GetItem(i)->GetCaption());
    combo->SetDropDownListStyle(lsFixedList);
    combo->SetDefaultValuesProvider(nullptr);
    ClearEventHandlers(combo);
  }

  void GetEditValueAndText(TcxCustomEdit* edit, TcxCustomEditProperties* properties, AnsiString& text,
                           Variant& value) const override {
    auto* combo = dynamic_cast<TcxCustomTextEdit*>(edit);
    auto* radio = dynamic_cast<TcxCustomRadioGroupProperties*>(properties);
    if (!radio) {
      value = Null();
      text.clear();
      return;
    }
    const Integer index = combo ? combo->GetItemIndex() : -1;
    TcxRadioGroupItems* items = radio->GetRadioItems();
    // No selection, a missing combo box and an index past the end all give the group's default
    // value and caption.
    if (index < 0 || index >= items->GetCount()) {
      value = radio->GetDefaultValue();
      text = radio->GetDefaultCaption();
      return;
    }
    auto* item = static_cast<TcxRadioGroupItem*>(items->GetItem(index));
    // The item's own value is returned even when it is Null; the caption in text then carries the
    // meaning of the condition.
    value = item->GetValue();
    text = item->GetCaption();
  }

  void SetEditValue(TcxCustomEdit* edit, TcxCustomEditProperties* properties, const Variant& value) const override {
    auto* combo = dynamic_cast<TcxCustomTextEdit*>(edit);
    auto* radio = dynamic_cast<TcxCustomRadioGroupProperties*>(properties);
    if (!combo || !radio) return;
    Variant index;
    // The display value of a radio group is the item index, so it can be handed to the combo box.
    // A value that matches no item gives -1 and leaves the combo without a selection.
    radio->EditValueToDisplayValue(value, index, edit->Focused());
    combo->SetItemIndex(VarIsNull(index) || VarIsEmpty(index) ? -1 : index.AsInteger());
  }

  Boolean UsesDisplayText() const override { return true; }
};

// The constant exists for the side effect of its initializer, which registers the properties class
// and its filter helper during static initialization, before the program's main code runs.
const bool kRadioGroupRegistered = [] {
  GetEditPropertiesRegistry()->AddClass(TcxRadioGroupProperties::StaticClass(),
                                        GetLocalizedResourceString(&scxSEditRepositoryRadioGroupItem));
  FilterEditsController()->AddRegistration(TcxRadioGroupProperties::StaticClass(),
                                          TcxFilterRadioGroupHelper::StaticClass());
  return true;
}();

TcxLookAndFeelKind RadioGroupKindOfButtonStyle(TcxEditButtonStyle style) {
  switch (style) {
    case btsFlat: return lfFlat;
    case btsUltraFlat: return lfUltraFlat;
    case btsOffice11: return lfOffice11;
    default: return lfStandard;
  }
}

}  // namespace

void TcxRadioGroupItem::Assign(TPersistent* source) {
  // Written to the field directly, so the copied value sends no ItemChanged of its own, and it is
  // already in place when the inherited Assign copies the rest.
  if (auto* s = dynamic_cast<TcxRadioGroupItem*>(source)) FValue = s->FValue;
  inherited::Assign(source);
}

void TcxRadioGroupItem::SetValue(const Variant& value) {
  if (VarEqualsExactly(value, FValue)) return;
  FValue = value;
  // Tells the owning collection about the change. An item that stands outside such a collection
  // just keeps the value.
  if (auto* items = dynamic_cast<TcxButtonGroupItems*>(GetCollection())) items->ItemChanged(this, -1, bgicChanged);
}

TcxCustomRadioGroupProperties::TcxCustomRadioGroupProperties(TPersistent* owner)
    : TcxCustomButtonGroupProperties(owner), FDefaultValue(Null()) {}

// Copies under one BeginUpdate, which the failing path also closes, so the update count stays
// balanced. A source of another class is left to the inherited Assign, and the radio group's own
// settings then stay as they are.
void TcxCustomRadioGroupProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomRadioGroupProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    inherited::Assign(source);
    FDefaultCaption = s->FDefaultCaption;
    SetDefaultValue(s->FDefaultValue);
    SetWordWrap(s->GetWordWrap());
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TcxButtonGroupItems* TcxCustomRadioGroupProperties::CreateItems() {
  // The items must be of this class, because other code here casts them to TcxRadioGroupItem
  // without a check.
  return new TcxRadioGroupItems(this, TcxRadioGroupItem::StaticClass());
}

// There are no more columns than items: 3 columns with 2 items give 2. An empty group counts as
// one column and not zero.
Integer TcxCustomRadioGroupProperties::GetColumnCount() {
  const Integer c = std::min(GetColumns(), GetItems()->GetCount());
  return c == 0 ? 1 : c;
}

TcxCustomEditClass TcxCustomRadioGroupProperties::GetEditClass() { return TcxRadioGroup::StaticClass(); }
TcxCustomEditViewDataClass TcxCustomRadioGroupProperties::GetViewDataClass() {
  return TcxCustomRadioGroupViewData::StaticClass();
}
TcxCustomEditViewInfoClass TcxCustomRadioGroupProperties::GetViewInfoClass() {
  return TcxCustomRadioGroupViewInfo::StaticClass();
}

void TcxCustomRadioGroupProperties::SetDefaultValue(const Variant& value) {
  if (VarEqualsExactly(value, FDefaultValue)) return;
  FDefaultValue = value;
  Changed();
}

// The first match wins, so of two items with equal values only the upper one can be found. An item
// with a value is compared by that value alone, not by its caption. The result is -1 when nothing
// matches, which callers take as the default.
Integer TcxCustomRadioGroupProperties::GetItemIndexByValue(const Variant& value) {
  TcxRadioGroupItems* items = GetRadioItems();
  for (Integer i = 0; i < items->GetCount(); ++i) {
    TcxRadioGroupItem* item = items->GetItem(i);
    if (VarIsNull(item->GetValue())) {
      // An item without a value stands for its caption; Null and Empty read as the empty caption.
      if (item->GetCaption() == VarToStr(value)) return i;
    } else if (AreVariantsEqual(value, item->GetValue())) {
      return i;
    }
  }
  return -1;
}

// The reverse of GetItemIndexByValue. An index outside the items, -1 included, gives the default
// value, and an item without a value gives its caption. The way back need not lead to the same
// index: the second of two equal items comes back as the first.
Variant TcxCustomRadioGroupProperties::GetEditValueOfIndex(Integer index) {
  if (index < 0 || index >= GetItems()->GetCount()) return FDefaultValue;
  TcxRadioGroupItem* item = GetRadioItems()->GetItem(index);
  return VarIsNull(item->GetValue()) ? Variant(item->GetCaption()) : item->GetValue();
}

void TcxCustomRadioGroupProperties::EditValueToDisplayValue(const Variant& value, Variant& displayValue, Boolean) {
  // The result is an integer even when nothing matches: it is then -1, not Null.
  displayValue = Variant(GetItemIndexByValue(value));
}

Boolean TcxCustomRadioGroupProperties::AreDisplayValuesEqual(const Variant& v1, const Variant& v2) {
  // Two different values that both match no item count as equal, since both give -1 and are
  // displayed alike.
  return GetItemIndexByValue(v1) == GetItemIndexByValue(v2);
}

void TcxCustomRadioGroupProperties::EditValueToDisplayText(const Variant& value, AnsiString& text) {
  const Integer index = GetItemIndexByValue(value);
  text = index < 0 ? FDefaultCaption : GetItems()->GetItem(index)->GetCaption();
}

// ==== Radio group view data and view info =====================================================

TRect TcxRadioGroupButtonViewInfo::GlyphBounds(const TSize& glyphSize, Boolean isPaintCopy, Integer glyphAlignment) {
  TRect r = inherited::GlyphBounds(glyphSize, isPaintCopy, glyphAlignment);
  // A painted copy moves the glyph one pixel right without changing its size: 0 to 13 becomes 1 to
  // 14.
  if (isPaintCopy && !NativeStyle) r = TRect{r.Left + 1, r.Top, r.Right + 1, r.Bottom};
  return r;
}

TcxCustomRadioGroupViewInfo::TcxCustomRadioGroupViewInfo() { GetRadioButtonImageList(); }

Boolean TcxCustomRadioGroupViewInfo::IsButtonGlyphTransparent(TcxGroupBoxButtonViewInfo* button) {
  return IsBackgroundTransparent();
}

void TcxCustomRadioGroupViewInfo::DrawButtonGlyph(TcxCanvas* canvas, TcxGroupBoxButtonViewInfo* button,
                                                  const TRect& glyphRect) {
  canvas->SaveDC();
  try {
    // A glyph wider or taller than its item is cut at the item's bounds and does not run into the
    // neighbour. SaveDC and RestoreDC keep this clip from lasting into the next drawing, on the
    // failing path too.
    canvas->IntersectClip(button->Bounds);
    const TColor background = IsBackgroundTransparent() ? clDefault : BackgroundColor;
    TcxCustomLookAndFeelPainterClass painter =
        Painter ? Painter : GetEditPainterClass(false, RadioGroupKindOfButtonStyle(button->ButtonStyleUsed));
    TcxButtonState state = cxbsNormal;
    switch (button->State) {
      case ebsDisabled: state = cxbsDisabled; break;
      case ebsPressed: state = cxbsPressed; break;
      case ebsSelected: state = cxbsHot; break;
      default: break;
    }
    // The choice comes from ItemIndex, which SetViewInfoValue has worked out from the value. Focus
    // is passed as false because DrawButtonCaption shows it with a frame round the text.
    painter->DrawRadioButton(canvas, glyphRect.Left, glyphRect.Top, state, ItemIndex == button->ButtonIndex, false,
                             background, IsDesigning);
  } catch (...) {
    canvas->RestoreDC();
    throw;
  }
  canvas->RestoreDC();
}

void TcxCustomRadioGroupViewInfo::DrawButtonCaption(TcxCanvas* canvas, TcxGroupBoxButtonViewInfo* button,
                                                    const TRect& glyphRect) {
  canvas->SetFont(TextFont);
  canvas->SetFontColor(DefaultTextColor);
  // Comes after the font and colour are set, so that its adjustments are not overwritten by them.
  PrepareCanvasFont(canvas);
  TRect r = button->Bounds;
  if (GlyphAlignment == 1)
    r.Left = glyphRect.Right;
  else
    r.Right = glyphRect.Left;
  canvas->SetBrushClear(true);
  // The margins lie left, top, right, bottom, and a negative one widens. With the glyph ending at
  // 14 and bounds to 100, a non-native caption runs from 19 to 99, while a native one runs from 17
  // to 100 and gains a pixel above and below.
  const TRect m = button->NativeStyle ? TRect{3, -1, 0, -1} : TRect{5, 0, 1, 0};
  r = TRect{r.Left + m.Left, r.Top + m.Top, r.Right - m.Right, r.Bottom - m.Bottom};
  if (IsPaintingCopy) r = GetOffsetRect(r, 0, -1);
  canvas->DrawTextInRect(button->ItemCaption, r, CaptionTextFlags, true);
  canvas->SetBrushClear(false);
  if (!InplaceView && IsFocused) {
    // The caption's own rectangle, a pixel larger all round and one taller.
    TRect f = r;
    canvas->MeasureTextRect(button->ItemCaption, f, CaptionTextFlags);
    f = TRect{f.Left - 1, f.Top - 1, f.Right + 1, f.Bottom + 2};
    canvas->SetBrushColor(BackgroundColor);
    canvas->DrawFocusFrame(f);
  }
}

void TcxCustomRadioGroupViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                                                    TcxCustomEditViewInfo* viewInfo, TShiftState shift,
                                                    Integer button, const TPoint& mousePos) {
  auto* info = static_cast<TcxCustomRadioGroupViewInfo*>(viewInfo);
  // Set before the inherited calculation, so that the glyph's side is already known while it runs.
  // Glyph size and background colour are set after it, so these values are the ones that last.
  info->GlyphAlignment = 1;
  inherited::CalculateViewInfo(canvas, bounds, isMouseEvent, viewInfo, shift, button, mousePos);
  info->GlyphSize = Style->GetLookAndFeel()->GetPainterForThemeTypes({})->RadioButtonGlyphSize();
  info->AssignBackgroundColor(Style->GetColor());
}

void TcxCustomRadioGroupViewData::SetViewInfoValue(TcxCanvas* canvas, const Variant& value,
                                                   TcxCustomEditViewInfo* viewInfo) {
  auto* info = static_cast<TcxCustomRadioGroupViewInfo*>(viewInfo);
  // A preview has no real value to match and shows the first item as chosen.
  info->ItemIndex = PreviewMode ? 0 : static_cast<TcxCustomRadioGroupProperties*>(Properties)->GetItemIndexByValue(value);
  if (PaintFlags & cxEditPaintOptionMultiLine) info->PaintOptionsSet |= cxEditPaintOptionMultiLine;
}

// Called without a canvas, it fills in only the width and column figures and leaves the caption
// and glyph fields as the caller passed them. A group edited in place gets tighter figures, for
// instance an extra width of 1 where a stand-alone group has 6.
void TcxCustomRadioGroupViewData::GetButtonMetrics(Boolean widthLimited, TcxCanvas* canvas,
                                                   TcxButtonGroupMetrics& metrics) {
  const Boolean native = IsButtonNativeStyle(Style->GetLookAndFeel());
  metrics.LimitedWidthCorrection = IsInplace ? -5 : -6;
  metrics.AutoWidthExtra = IsInplace ? 1 : 6;
  metrics.FirstColumnOffset = IsInplace ? 1 : 6;
  metrics.ButtonWidthCorrection = IsInplace ? -2 : -6;
  metrics.ColumnSpacing = 0;
  if (!canvas) return;
  metrics.CaptionIndent = native ? 1 : 3;
  metrics.CaptionExtraWidth = native ? 5 : 7;
  const TSize glyph = Style->GetLookAndFeel()->GetPainterForThemeTypes({})->RadioButtonGlyphSize();
  metrics.GlyphWidth = glyph.cx;
  metrics.GlyphHeight = glyph.cy;
}

// ==== Radio group buttons =====================================================================

TcxCustomRadioGroupButton::TcxCustomRadioGroupButton(TComponent* owner)
    : TcxRadioButton(owner), FGroup(static_cast<TcxCustomRadioGroup*>(owner)) {
  // The button follows the group's look through this master. The owner must be a radio group, as
  // the constructor casts it without a check; CreateButton passes the group itself.
  GetLookAndFeel()->SetMaster(FGroup->GetStyle()->GetLookAndFeel());
}

TcxContainer* TcxCustomRadioGroupButton::GetControlContainer() { return FGroup; }

Boolean TcxCustomRadioGroupButton::IsInplace() { return FGroup->IsInplace(); }
Boolean TcxCustomRadioGroupButton::IsTransparent() { return FGroup->IsTransparent(); }
Boolean TcxCustomRadioGroupButton::IsNativeStyle() {
  return TcxButtonGroupViewData::IsButtonNativeStyle(FGroup->GetStyle()->GetLookAndFeel());
}
bool TcxCustomRadioGroupButton::CanFocus() { return FGroup->CanFocus(); }

Boolean TcxCustomRadioGroupButton::IsTransparentBackground() {
  TcxCustomEditViewInfo* info = FGroup->GetEditViewInfo();
  // With a custom background the button's own colour must not be filled in. The view info may not
  // exist yet, in which case only the inherited answer counts.
  return inherited::IsTransparentBackground() || (info && info->HasCustomBackground());
}

void TcxCustomRadioGroupButton::DrawBackground() {
  TcxCustomEditViewInfo* info = FGroup->GetEditViewInfo();
  if (!info || !info->HasCustomBackground()) {
    inherited::DrawBackground();
    return;
  }
  // Drawn in the group's coordinates, moved to where this button lies in it.
  TcxCanvas* canvas = GetCxCanvas();
  const TPoint origin = canvas->GetWindowOrigin();
  // For a button at (10, 20) and an origin of (0, 0), the origin becomes (10, 20), so what the
  // handler paints at that point of the group lands in the button's top left corner. The old
  // origin is put back even if the handler fails.
  canvas->SetWindowOrigin(TPoint{origin.X + GetLeft(), origin.Y + GetTop()});
  try {
    Boolean handled = false;
    info->BackgroundDrawHandler(info, canvas, handled);
  } catch (...) {
    canvas->SetWindowOrigin(origin);
    throw;
  }
  canvas->SetWindowOrigin(origin);
}

// Clicks are held back during the change because the group raises its own. Only a button that
// becomes checked reports to the group; one that is unchecked stays silent, so a move from one
// item to another is handled once. Checks made through SetCheckedInternally are not reported at
// all.
void TcxCustomRadioGroupButton::SetChecked(bool value) {
  if (value == GetChecked()) return;
  // The earlier setting is put back rather than false, because a caller further up may itself be
  // holding back clicks.
  const bool clicks = FClicksDisabled;
  FClicksDisabled = true;
  try {
    inherited::SetChecked(value);
  } catch (...) {
    FClicksDisabled = clicks;
    throw;
  }
  FClicksDisabled = clicks;
  if (value && !FInternalChecking) FGroup->ButtonChecked(this);
}

// Used when the group already has the new value. The flag keeps SetChecked from calling
// ButtonChecked, which would assign the value again. A nested call on the same button is ignored,
// and the flag is cleared on failure too.
void TcxCustomRadioGroupButton::SetCheckedInternally(Boolean value) {
  if (FInternalChecking) return;
  FInternalChecking = true;
  try {
    SetChecked(value);
  } catch (...) {
    FInternalChecking = false;
    throw;
  }
  FInternalChecking = false;
}

void TcxCustomRadioGroupButton::Click() {
  inherited::Click();
  if (!FGroup->GetComponentState().Contains(csLoading)) FGroup->Click();
}

void TcxCustomRadioGroupButton::DoEnter() {
  FGroup->RefreshStateAtCursor(false);
  // Takes the place of the inherited behaviour. Entering a button checks it only in a stand-alone
  // group that allows editing. In place, the focus may rest on an item without choosing it, and
  // during a mouse press the choice is left to the click.
  if (!GetChecked() && !FGroup->IsInplace() && !FLeftButtonDown && FGroup->DoEditing()) SetChecked(true);
}

void TcxCustomRadioGroupButton::DoExit() {
  inherited::DoExit();
  FGroup->RefreshStateAtCursor(false);
}

void TcxCustomRadioGroupButton::WndProc(TMessage& message) {
  // The group's popup-menu shortcuts come first, and a press on an item of a group dragged
  // automatically starts the group's drag, not the button's.
  if (FGroup->PreprocessInnerKeyMessage(message)) return;
  if ((message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK) && FGroup->GetDragMode() == dmAutomatic &&
      !FGroup->GetComponentState().Contains(csDesigning)) {
    FGroup->BeginDrag(false);
    return;
  }
  inherited::WndProc(message);
}

void TcxCustomRadioGroupButton::KeyPress(char& key) {
  inherited::KeyPress(key);
  // Space and Backspace are swallowed while the group cannot be modified, after the inherited
  // handler has seen them.
  if ((key == 8 || key == ' ') && !FGroup->CanModify()) key = 0;
}

void TcxCustomRadioGroupButton::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_COMMAND: {
      const WORD code = HIWORD(message.WParam);
      // Other notifications are dropped, as is a click that arrives while an earlier one is still
      // being handled, for instance from a message loop run by an event handler.
      if ((code != BN_CLICKED && code != BN_DOUBLECLICKED) || FInCommand) return;
      FInCommand = true;
      try {
        // A button already checked changes nothing, so it passes without asking. Any other must be
        // allowed by both CanModify and DoEditing before the click goes on.
        if (GetChecked() || (FGroup->CanModify() && FGroup->DoEditing())) inherited::Dispatch(message);
      } catch (...) {
        // The application decides how to report it: a silent abort shows nothing.
        Application->HandleException(this);
      }
      FInCommand = false;
      return;
    }
    case WM_GETDLGCODE:
      inherited::Dispatch(message);
      // The group moves between its buttons by the column layout, stand-alone too; the form's
      // dialog keys would only cycle through the siblings.
      message.Result |= DLGC_WANTARROWS;
      // With Ctrl held, Tab is not claimed, so Ctrl+Tab stays available for moving elsewhere.
      if (FGroup->WantsTabKey() && GetKeyState(VK_CONTROL) >= 0) message.Result |= DLGC_WANTTAB;
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      // Focus handlers run inside the inherited call and may destroy this button; after that no
      // member may be touched.
      orv::TObjectLinkGuard guard(this);
      inherited::Dispatch(message);
      if (!guard.Alive() || GetComponentState().Contains(csDestroying)) return;
      const HWND other = reinterpret_cast<HWND>(message.WParam);
      // WParam names the other window in the change: the one losing focus or the one receiving it.
      // When that is the group's own window, the focus only passes between the group and its
      // button and is not reported.
      if (!FGroup->HandleAllocated() || other != FGroup->GetHandle()) FGroup->ButtonFocusChanged();
      return;
    }
    case WM_LBUTTONDOWN: {
      // True only while the press is being handled. The focus change it causes happens within that
      // time, and DoEnter reads the flag to leave the choice to the click.
      FLeftButtonDown = true;
      try {
        inherited::Dispatch(message);
      } catch (...) {
        FLeftButtonDown = false;
        throw;
      }
      FLeftButtonDown = false;
      return;
    }
    default: break;
  }
  inherited::Dispatch(message);
}

// ==== Radio group ==============================================================================

TcxCustomRadioGroup::TcxCustomRadioGroup(TComponent* owner) : TcxCustomButtonGroup(owner) {}

TcxCustomEditPropertiesClass TcxCustomRadioGroup::GetPropertiesClass() {
  return TcxCustomRadioGroupProperties::StaticClass();
}
TcxCustomEditPropertiesClass TcxRadioGroup::GetPropertiesClass() { return TcxRadioGroupProperties::StaticClass(); }

void TcxCustomRadioGroup::Initialize() {
  inherited::Initialize();
  const Boolean parentBackground = GetControlStyle().Contains(csParentBackground);
  TControlStyle style{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable};
  if (parentBackground) style.Include(csParentBackground);
  // The style set is replaced as a whole, so the parent background flag is read beforehand and put
  // back; it would otherwise be lost.
  SetControlStyle(style);
  FStoredItemIndex = -1;
}

TWinControl* TcxCustomRadioGroup::CreateButton() { return new TcxCustomRadioGroupButton(this); }

// Goes to the checked button if there is one. Otherwise the group itself takes the focus, since
// entering an unchecked button of a stand-alone group would choose it.
void TcxCustomRadioGroup::SetFocus() {
  const Integer checked = GetCheckedButtonIndex();
  if (checked >= 0 && GetButton(checked)->CanFocus()) {
    GetButton(checked)->SetFocus();
    return;
  }
  inherited::SetFocus();
}

void TcxCustomRadioGroup::Activate(TcxCustomEditData*& editData) {
  // Activation can run event handlers that destroy the group, so it is checked to be alive before
  // its buttons are touched.
  orv::TObjectLinkGuard guard(this);
  inherited::Activate(editData);
  if (!guard.Alive() || GetButtonCount() == 0) return;
  // With no item chosen, -1 becomes 0 and the first button gets the focus. In place this does not
  // choose it, because DoEnter checks nothing there.
  const Integer index = std::max(GetItemIndex(), 0);
  if (index < GetButtonCount() && GetButton(index)->CanFocus()) GetButton(index)->SetFocus();
}

void TcxCustomRadioGroup::SetDragMode(TDragMode value) {
  inherited::SetDragMode(value);
  for (TWinControl* b : FButtons) b->SetDragMode(value);
}

void TcxCustomRadioGroup::SetDragKind(TDragKind value) {
  inherited::SetDragKind(value);
  for (TWinControl* b : FButtons) b->SetDragKind(value);
}

HDC TcxCustomRadioGroup::GetButtonDC(Integer index) {
  // Only while the button paints: asking an idle canvas for its handle would make one.
  TcxCanvas* canvas = GetRadioButton(index)->GetCxCanvas();
  return canvas->HandleAllocated() ? canvas->GetDCHandle() : nullptr;
}

// In these states the stored index, not the checked button, is what GetItemIndex reports, and
// SelectButton keeps it up to date.
Boolean TcxCustomRadioGroup::IsLoadingOrDesigning() {
  const TComponentState state = GetComponentState();
  return state.Contains(csLoading) || state.Contains(csReading) || state.Contains(csUpdating) ||
         state.Contains(csDesigning);
}

Integer TcxCustomRadioGroup::GetCheckedButtonIndex() {
  for (Integer i = 0; i < GetButtonCount(); ++i)
    if (GetRadioButton(i)->GetChecked()) return i;
  return -1;
}

Integer TcxCustomRadioGroup::GetItemIndex() {
  if (IsLoadingOrDesigning()) return FStoredItemIndex;
  return GetCheckedButtonIndex();
}

// While loading, the number is stored as it comes, since the items it refers to may not be there
// yet. Otherwise it is limited to the buttons, so with 3 of them 7 becomes 2 and -5 becomes -1,
// and the matching edit value is assigned; -1 assigns the default value.
void TcxCustomRadioGroup::SetItemIndex(Integer value) {
  const TComponentState state = GetComponentState();
  const Boolean loading = state.Contains(csLoading) || state.Contains(csReading);
  Integer index = value;
  if (!loading) {
    index = std::max(-1, std::min(index, GetButtonCount() - 1));
    AssignEditValueAndSelect(GetRadioProperties()->GetEditValueOfIndex(index), true, false);
  }
  if (loading || state.Contains(csDesigning)) FStoredItemIndex = index;
}

void TcxCustomRadioGroup::DisplayValueToEditValue(const Variant& displayValue, Variant& editValue, Boolean) {
  // The number is cut to an integer, and a display value that is not numeric becomes -1, which
  // gives the default value.
  const Integer index = IsNumericVariant(displayValue) ? Integer(displayValue.AsDouble()) : -1;
  editValue = GetRadioProperties()->GetEditValueOfIndex(index);
}

void TcxCustomRadioGroup::AssignEditValue(const Variant& value, Boolean isUserAction) {
  AssignEditValueAndSelect(value, isUserAction, false);
}

// Both directions meet here. A call from a button always selects and raises the events, since the
// button is already checked by then. A call from elsewhere does so only if the value leads to
// another item, so assigning a value that matches the checked item stores it without a click or
// change.
void TcxCustomRadioGroup::AssignEditValueAndSelect(const Variant& value, Boolean isUserAction, Boolean fromButton) {
  orv::TEditChangeEventsLock changeLock(this);
  TcxCustomEdit::AssignEditValue(value, isUserAction);
  const Integer n = GetRadioProperties()->GetItemIndexByValue(value);
  if (fromButton || n != GetCheckedButtonIndex()) {
    SelectButton(n, fromButton);
    MarkModifiedAndClick();
    DoChange();
  }
  // MarkModifiedAndClick has run by now; a change that was not made by the user must not leave the
  // edit marked as modified.
  if (!GetUserChangeInProgress()) SetModified(false);
  changeLock.Unlock();
  RefreshStateAtCursor(false);
}

// From a button only the focus has to follow. Otherwise -1 unchecks the present button, a valid
// index checks and focuses its button, and an index past the last button changes no check. The
// checks are made internally, or they would come back through ButtonChecked.
void TcxCustomRadioGroup::SelectButton(Integer index, Boolean fromButton) {
  if (fromButton) {
    FocusButton(index);
  } else if (index < 0) {
    const Integer current = GetCheckedButtonIndex();
    if (current >= 0) GetRadioButton(current)->SetCheckedInternally(false);
  } else if (index < GetButtonCount()) {
    GetRadioButton(index)->SetCheckedInternally(true);
    FocusButton(index);
  }
  if (IsLoadingOrDesigning()) FStoredItemIndex = index;
}

void TcxCustomRadioGroup::FocusButton(Integer index) {
  if (index < 0 || index >= GetButtonCount()) return;
  // Moves the focus only when the group reports it but its own window does not have it, that is,
  // from one inner part to another. Setting a value from code therefore does not take the focus
  // away from another control.
  if (Focused() && (!HandleAllocated() || GetFocus() != GetHandle())) {
    TcxCustomRadioGroupButton* button = GetRadioButton(index);
    if (!button->Focused() && button->CanFocus()) button->SetFocus();
  }
}

void TcxCustomRadioGroup::ButtonChecked(TcxCustomRadioGroupButton* button) {
  orv::TEditChangeEventsLock changeLock(this);
  // A check made while the group has the focus counts as the user's, and AssignEditValueAndSelect
  // then leaves the edit modified. The flag is cleared on failure as well, so later changes from
  // code are not taken for the user's.
  SetUserChangeInProgress(Focused());
  try {
    if (!GetComponentState().Contains(csLoading)) {
      const Integer index = Integer(std::find(FButtons.begin(), FButtons.end(), button) - FButtons.begin());
      AssignEditValueAndSelect(GetRadioProperties()->GetEditValueOfIndex(index), true, true);
    }
  } catch (...) {
    SetUserChangeInProgress(false);
    throw;
  }
  SetUserChangeInProgress(false);
  // Posts at once only for a focused group, and only when posting is possible and the value passes
  // validation. By now the new value is assigned, so the value validated is the new one.
  if (Focused() && GetRadioProperties()->GetImmediatePost() && CanPostEditValue() && ValidateEditValue(true))
    PostEditValue(false);
  changeLock.Unlock();
}

void TcxCustomRadioGroup::Dispatch(TMessage& message) {
  // The caption's accelerator enters the group through its own tab order, at the chosen item: a
  // group with no item chosen is not entered (a focused button would choose its item).
  if (message.Msg == CM_DIALOGCHAR && IsAccel(Word(message.WParam), GetCaption()) && CanFocus()) {
    SelectFirst();
    message.Result = 1;
    return;
  }
  inherited::Dispatch(message);
}

// Items run down the columns, so a step sideways is one full column of indexes. With 5 items in 3
// rows, index 4 has c = 1 and w = 1: Left goes to 1, and Down stops because the last column has
// only 5 - (4 - 1) = 2 rows. From index 2, Right would need index 5 and does nothing.
void TcxCustomRadioGroup::DoEditKeyDown(Word& key, TShiftState shift) {
  const Integer f = GetFocusedButtonIndex();
  if (f < 0) return;
  const Integer count = GetButtonCount();
  const Integer r = std::max(1, GetRadioProperties()->GetRowCount());
  const Integer c = f / r;
  const Integer w = f % r;
  const Integer rows = (f + r - w - 1 >= count) ? count - (f - w) : r;
  Integer target = -1;
  switch (key) {
    case VK_LEFT: if (c > 0) target = f - r; break;
    case VK_UP: if (w > 0) target = f - 1; break;
    case VK_RIGHT: if (f + r < count) target = f + r; break;
    case VK_DOWN: if (w < rows - 1) target = f + 1; break;
    default: break;
  }
  if (target >= 0) {
    // In a stand-alone group that allows editing, the focus also checks the button through its
    // DoEnter. Clearing the key afterwards keeps the inherited handler from acting on the same
    // arrow again.
    GetRadioButton(target)->SetFocus();
    key = 0;
  }
  inherited::DoEditKeyDown(key, shift);
}

void TcxCustomRadioGroup::GetTabOrderList(TList* list) {
  inherited::GetTabOrderList(list);
  // The group's own window leaves the list, and its enabled buttons stand in for it if an item is
  // chosen. With nothing chosen they are not added either.
  list->Remove(this);
  if ((GetTabStop() || Focused()) && GetItemIndex() != -1)
    for (Integer i = 0; i < GetButtonCount(); ++i)
      if (GetButton(i)->GetEnabled()) list->Add(GetButton(i));
}

// True only while the group reports the focus and none of its buttons has it.
Boolean TcxCustomRadioGroup::IsFocusWithin() {
  if (GetFocusedButtonIndex() >= 0) return false;
  return Focused();
}

void TcxCustomRadioGroup::UpdateButtonStyles() {
  inherited::UpdateButtonStyles();
  TcxButtonGroupViewInfo* info = GetGroupViewInfo();
  if (info->GetButtonCount() == 0) return;
  // The first item's style is taken for every button; before any item has been laid out there is
  // none to read, and the buttons keep their look.
  const TcxLookAndFeelKind kind = RadioGroupKindOfButtonStyle(info->GetItemButton(0)->ButtonStyleUsed);
  for (Integer i = 0; i < GetButtonCount(); ++i) {
    GetRadioButton(i)->GetLookAndFeel()->SetKind(kind);
    GetRadioButton(i)->SetTransparent(GetTransparent());
  }
}

void TcxCustomRadioGroup::UpdateButtons() {
  // Read before the inherited call, which brings the buttons in line with the items and may remove
  // the checked one.
  Integer index = GetItemIndex();
  // An item leaving takes its button along: the checked item below it moves up one, and when it
  // was the checked one, nothing stays checked.
  Boolean checkedDeleted = false;
  if (FButtonsReady && index >= 0) {
    TcxButtonGroupItems* items = GetRadioProperties()->GetItems();
    if (items->NotifyingItemChange && items->LastChangeOperation == bgicDeleted) {
      if (index == items->LastChangeIndex) {
        index = -1;
        checkedDeleted = true;
      } else if (index > items->LastChangeIndex) {
        // With item 3 checked and item 1 deleted, the same item is now number 2.
        --index;
      }
    }
  }
  inherited::UpdateButtons();
  if (GetComponentState().Contains(csLoading) || !FButtonsReady) return;
  // After the checked item is deleted, the index is assigned even if no button is checked any
  // more, because the edit value still names the deleted item and must go back to the default.
  if (checkedDeleted || index != GetCheckedButtonIndex()) {
    SetItemIndex(index);
  } else if (index >= 0) {
    // An item inserted or moved before the chosen one shifts the items under the buttons: the
    // chosen item (the one the unchanged value matches) keeps its check at its new place.
    TcxCustomRadioGroupProperties* properties = GetRadioProperties();
    const Variant value = GetEditValueProperty();
    const Integer chosen = properties->GetItemIndexByValue(value);
    TcxRadioGroupItem* item = properties->GetRadioItems()->GetItem(index);
    // Compares as GetItemIndexByValue does, but only with the checked item. If two items share a
    // value and the second is checked, the search finds the first; since the checked one matches
    // too, the check stays where it is.
    const Boolean checkedMatches = VarIsNull(item->GetValue()) ? item->GetCaption() == VarToStr(value)
                                                               : AreVariantsEqual(value, item->GetValue());
    if (chosen >= 0 && chosen < GetButtonCount() && !checkedMatches) {
      // Asked before the checks move. The checks are then made internally, because the edit value
      // has not changed and no event is due.
      const Boolean hadFocus = GetRadioButton(index)->Focused();
      GetRadioButton(index)->SetCheckedInternally(false);
      GetRadioButton(chosen)->SetCheckedInternally(true);
      if (IsLoadingOrDesigning()) FStoredItemIndex = chosen;
      // The focus goes along with the check, so that the arrows go on from the chosen item.
      if (hadFocus) FocusButton(chosen);
    }
  }
  TcxButtonGroupItems* items = GetRadioProperties()->GetItems();
  for (Integer i = 0; i < GetButtonCount() && i < items->GetCount(); ++i) {
    GetRadioButton(i)->SetCaption(items->GetItem(i)->GetCaption());
    GetRadioButton(i)->SetWordWrap(GetRadioProperties()->GetWordWrap());
  }
}

void TcxCustomRadioGroup::ArrangeButtons() {
  inherited::ArrangeButtons();
  TcxButtonGroupViewInfo* info = GetGroupViewInfo();
  // The lower of the two counts is used, because buttons and laid-out items may differ in number
  // while the group is being updated.
  for (Integer i = 0; i < std::min(GetButtonCount(), info->GetButtonCount()); ++i) {
    GetRadioButton(i)->Column = info->GetItemButton(i)->Column;
    GetRadioButton(i)->Row = info->GetItemButton(i)->Row;
  }
}

// Turns the index kept during loading into an edit value. The default value is assigned first, so
// it is what remains if the index matches no item. Clicks are locked throughout, as loading is not
// a user's choice, and are released on failure too.
void TcxCustomRadioGroup::ApplyStoredItemIndex() {
  orv::TEditChangeEventsLock changeLock(this, false);
  LockClick(true);
  try {
    LockEditValueChanging(false);
    TcxCustomEdit::AssignEditValue(GetRadioProperties()->GetDefaultValue(), false);
    SetItemIndex(FStoredItemIndex);
  } catch (...) {
    LockClick(false);
    throw;
  }
  LockClick(false);
  changeLock.Unlock();
  UpdateButtons();
}

void TcxCustomRadioGroup::Loaded() {
  inherited::Loaded();
  // Must follow the inherited call: as long as the group counts as loading, SetItemIndex only
  // stores the number and assigns no value.
  ApplyStoredItemIndex();
}

// ==== Published ================================================================================

ORV_PUBLISH(TcxRadioGroupItem) {
  using T = TcxRadioGroupItem;
  p.Property("Caption", &T::GetCaption, &T::SetCaption);
  p.Property("Value", [](T* x) { return x->GetValue(); }, [](T* x, Variant v) { x->SetValue(v); })
      .Stored([](T* x) { return !VarIsNull(x->GetValue()); });
  p.Property("Tag", &T::GetTag, &T::SetTag).Default(0);
}

ORV_PUBLISH(TcxRadioGroupProperties) {
  using T = TcxRadioGroupProperties;
  p.Property("AssignedValues", [](T* x) { return x->GetAssignedValues(); });
  p.Property("ClearKey", &T::GetClearKey, &T::SetClearKey).Default(TShortCut(0));
  p.Property("Columns", &T::GetColumns, &T::SetColumns).Default(1);
  p.Property("DefaultCaption", &T::GetDefaultCaption, &T::SetDefaultCaption);
  // Saved only when it is not Null, the value the constructor starts with.
  p.Property("DefaultValue", [](T* x) { return x->GetDefaultValue(); }, [](T* x, Variant v) { x->SetDefaultValue(v); })
      .Stored([](T* x) { return !VarIsNull(x->GetDefaultValue()); });
  p.Property("ImmediatePost", &T::GetImmediatePost, &T::SetImmediatePost).Default(false);
  // Has no setter: the collection belongs to the properties object and is filled in place, not
  // replaced.
  p.Property("Items", [](T* x) { return static_cast<TCollection*>(x->GetItems()); });
  p.Property("ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Stored([](T* x) { return x->IsReadOnlyStored(); });
  p.Property("WordWrap", &T::GetWordWrap, &T::SetWordWrap).Default(false);
  p.Property("OnChange", &T::GetOnChange, &T::SetOnChange);
  p.Property("OnEditValueChanged", &T::GetOnEditValueChanged, &T::SetOnEditValueChanged);
}

ORV_PUBLISH(TcxRadioGroup) {
  using T = TcxRadioGroup;
  orv::PublishLayout(p);
  orv::PublishState(p);
  orv::PublishCaption(p);
  orv::PublishDrag(p);
  orv::PublishBiDiMode(p);
  orv::PublishCtl3D(p);
  p.Property("Alignment", &T::GetAlignment, &T::SetAlignment).Default(alTopLeft);
  // Comes before Properties, so the index can be read while the items are still missing.
  // SetItemIndex therefore does not limit it during loading, and Loaded applies it.
  p.Property("ItemIndex", &T::GetItemIndex, &T::SetItemIndex).Default(-1);
  p.Property("ParentBackground", &TWinControl::GetParentBackground, &TWinControl::SetParentBackground).Default(true);
  p.Property("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(true);
  p.Property("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont).Default(true);
  p.Property("Properties", [](T* x) { return x->GetProperties(); }, [](T* x, TcxRadioGroupProperties* v) { x->SetProperties(v); });
  orv::PublishEditStyles(p);
  orv::PublishTabs(p, true);
  p.Property("Transparent", [](T* x) { return x->GetTransparent(); }, [](T* x, bool v) { x->SetTransparent(v); }).Default(false);
  orv::PublishClickEvents(p);
  orv::PublishMouseEvents(p);
  orv::PublishDockEvents(p);
  orv::PublishKeyEvents(p);
  p.Property("OnEditing", &T::GetOnEditing, &T::SetOnEditing);
}

ORV_PUBLISH(TcxRadioButton) {
  using T = TcxRadioButton;
  p.Property("LookAndFeel", [](T* x) { return x->GetLookAndFeel(); }, [](T* x, TcxLookAndFeel* v) { x->SetLookAndFeel(v); });
  p.Property("PopupMenu", &T::GetPopupMenu, &T::SetPopupMenu);
  // The default must agree with the constructor, which turns the parent background on; a value
  // equal to the default is not saved.
  p.Property("ParentBackground", &TWinControl::GetParentBackground, &TWinControl::SetParentBackground).Default(true);
  p.Property("Transparent", &T::GetTransparent, &T::SetTransparent).Default(false);
}
