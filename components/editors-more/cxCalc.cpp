/*
 * Implements a pocket calculator control and a number editor that drops it down. The display text
 * is the calculator's number: mouse and keys both end in ExecuteButton, which reads the value back
 * from the text, calculates and writes new text. In the popup that text is the editor's own, so
 * typing and calculating work on the same number, and change events are held back while a button
 * acts. Closing the popup with acceptance turns the text into the edit value. The properties hold
 * the conversions between value and text, and these must agree on precision and thousand
 * separators.
 */
#include "components/editors-more/cxCalc.h"

#include <cmath>

#include "components/data/cxVariants.h"
#include "components/editors/cxEditConsts.h"
#include "components/editors/cxTextEditPublished.h"
#include "platform/controls/ControlProperties.h"
#include "components/foundation/cxGeometry.h"
#include "platform/runtime/Math.h"
#include "components/foundation/cxGraphics.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/Graphics.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

namespace {

// Indexed by button code: LayoutButtons gives entry i to the button with code i, so the order here
// must follow TcxCalcButtonKind. The "," entry is a placeholder that LayoutButtons replaces with
// the locale's decimal separator.
const char* const kCalcCaptions[27] = {"Back", "CE", "C",  "MC", "MR", "MS", "M+", "0",    "1", "2",   "3", "4", "5", "6",
                                       "7",    "8",  "9",  "+/-", ",",  "/",  "*",  "-",    "+", "sqrt", "%", "1/x", "="};

// "%" and "=" count as operators too, because they also finish a pending calculation in
// ExecuteButton.
Boolean CalcIsOperator(TcxCalcButtonKind code) {
  return code == cbDiv || code == cbMul || code == cbSub || code == cbAdd || code == cbPercent || code == cbEqual;
}

}  // namespace

TcxCustomCalculator::TcxCustomCalculator(TComponent* owner) : TcxControl(owner) {
  SetBounds(GetLeft(), GetTop(), 198, 131);
  SetControlStyle(TControlStyle{csCaptureMouse, csOpaque});
  SetColor(clBtnFace);
  SetParentColor(false);
  SetTabStop(true);
  SetWantedKeys(TcxKeys{kAll, kArrows, kTab});
  LayoutButtons();
}

void TcxCustomCalculator::SetCalcBorderStyle(TBorderStyle value) {
  // Anything but a single border is treated as none. The border is part of the window style set in
  // CreateParams, so a change needs a new window.
  if (value != bsSingle) value = bsNone;
  if (FCalcBorderStyle == value) return;
  FCalcBorderStyle = value;
  RecreateWnd();
}

void TcxCustomCalculator::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  params.Style |= WS_CLIPCHILDREN | WS_TABSTOP;
  // Without double-click messages the second press of a fast pair arrives as an ordinary mouse
  // down, so quick clicks on a digit enter it twice.
  params.WindowClass.style &= ~UINT(CS_DBLCLKS);
  // A single border is sunken in the 3-D look, else a plain frame line.
  if (!InPopup && FCalcBorderStyle == bsSingle) {
    if (GetCtl3D())
      params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      params.Style |= WS_BORDER;
  }
}

TcxCustomLookAndFeelPainterClass TcxCustomCalculator::GetButtonPainter() {
  return TcxCustomLookAndFeelPainterClass(TcxStandardLookAndFeelPainter::StaticClass());
}

void TcxCustomCalculator::FireCloseRequest(TObject* sender, Integer reason) {
  if (FOnCloseRequest) FOnCloseRequest(sender, reason);
}

void TcxCustomCalculator::Beep() {
  if (FBeepOnError) MessageBeep(0);
}

void TcxCustomCalculator::SetAutoFontSize(Boolean value) {
  if (value == FAutoFontSize) return;
  FAutoFontSize = value;
  Resize();
}

// cbEqual as the pending operator means that nothing is pending, and csFirst means that the next
// digit starts a new number. LayoutButtons ends with this call, so a new layout also clears the
// memory and the calculation under way.
void TcxCustomCalculator::ResetState() {
  FPendingOperator = cbEqual;
  FEntryState = csFirst;
  FMemory = 0;
}

// Places the 27 buttons from the current sizes. With height 22, width 28 and gaps of 3, row 1
// spans 28 to 50, column 0 spans 41 to 69 and column 4 ends at 193. One more gap gives the panel
// width of 196 that ScaleLayout computes, so the two formulas must change together.
void TcxCustomCalculator::LayoutButtons() {
  const Integer w = FButtonWidth, h = FButtonHeight, b = FWideButtonWidth, gx = FHorzGap, gy = FVertGap;
  for (Integer i = 0; i < 27; ++i) {
    FButtons[i].Code = TcxCalcButtonKind(i);
    FButtons[i].Caption = kCalcCaptions[i];
    FButtons[i].Down = false;
    FButtons[i].Disabled = false;
  }
  FButtons[cbDecimal].Caption = AnsiString(1, FormatSettings.DecimalSeparator);
  auto rowTop = [&](Integer r) { return r * (h + gy) + gy; };
  auto rowBottom = [&](Integer r) { return (r + 1) * (h + gy); };
  const Integer x0 = w + 2 * gx + 4;
  auto colLeft = [&](Integer c) { return x0 + gx + c * (w + gx); };
  auto colRight = [&](Integer c) { return x0 + (c + 1) * (w + gx); };
  // Top row: three wide buttons ending at column 4's right edge.
  Integer right = colRight(4);
  // Runs from right to left over codes 2, 1 and 0 (C, CE, Back), so the wide buttons line up with
  // the right edge of the grid below them.
  for (Integer i = 2; i >= 0; --i) {
    FButtons[i].Bounds = TRect{right - b, gy, right, gy + h};
    right -= b + gy;
  }
  // The memory buttons fill the separate left column from the top, which relies on MC, MR, MS and
  // M+ having consecutive codes.
  for (Integer r = 1; r <= 4; ++r) FButtons[cbMC + r - 1].Bounds = TRect{gx, rowTop(r), gx + w, rowBottom(r)};
  auto place = [&](TcxCalcButtonKind code, Integer r, Integer c) {
    FButtons[code].Bounds = TRect{colLeft(c), rowTop(r), colRight(c), rowBottom(r)};
  };
  place(cbNum0, 4, 0);
  // Digits are laid out as on a telephone turned upside down, 1 to 3 at the bottom. For 7 the row
  // is 3 - 6/3 = 1 and the column 6 % 3 = 0; for 5 the row is 3 - 4/3 = 2 and the column 1.
  for (Integer digit = 1; digit <= 9; ++digit) place(TcxCalcButtonKind(cbNum0 + digit), 3 - (digit - 1) / 3, (digit - 1) % 3);
  place(cbSign, 4, 1);
  place(cbDecimal, 4, 2);
  place(cbDiv, 1, 3);
  place(cbMul, 2, 3);
  place(cbSub, 3, 3);
  place(cbAdd, 4, 3);
  place(cbSqrt, 1, 4);
  place(cbPercent, 2, 4);
  place(cbRev, 3, 4);
  place(cbEqual, 4, 4);
  ResetState();
  // Must follow the reset: the loop above has enabled the memory buttons, and the cleared memory
  // disables MC and MR again.
  UpdateMemoryButtons();
}

// Derives the layout sizes from one number, the button height. With automatic font size it comes
// from the space available, otherwise from the font, and the other sizes keep fixed proportions to
// it.
void TcxCustomCalculator::ScaleLayout(Integer width, Integer height) {
  Integer h = 22;
  if (FAutoFontSize) {
    // Width is first converted to the height that goes with it, in 64 bits so that the product
    // cannot overflow. The loop then raises the height from 22 while five rows and six gaps come
    // closer to that space. A usable height of 250 stops at 43, since 5*43 + 6*6 = 251 is nearer
    // than 246 for 42 or 256 for 44. Smaller spaces keep 22.
    const Integer usable = std::min(height, Integer(Int64(width) * 131 / 198));
    auto distance = [&](Integer x) { return std::abs(5 * x + 6 * MulDiv(x, 3, 22) - usable); };
    while (distance(h + 1) < distance(h)) ++h;
  } else {
    TcxScreenCanvas* canvas = GetScreenCanvas();
    canvas->SetFont(GetFont());
    // The sample has a capital and a descender, and a button is twice as high as that text.
    h = 2 * canvas->TextHeightOf("Wg");
  }
  FButtonHeight = h;
  FButtonWidth = MulDiv(h, 28, 22);
  FHorzGap = FVertGap = MulDiv(h, 3, 22);
  FWideButtonWidth = MulDiv(FButtonWidth, 17, 10);
  FButtonFontSize = MulDiv(h, 8, 22);
  FPanelHeight = 5 * h + 6 * FVertGap;
  FPanelWidth = 6 * FButtonWidth + 8 * FHorzGap + 4;
  LayoutButtons();
}

void TcxCustomCalculator::Resize() {
  inherited::Resize();
  // Setting the client size below resizes again: that inner round keeps the layout.
  if (FScaling) return;
  orv::TFlagScope scaling(FScaling, true);
  if (!GetParent() || !GetParent()->HandleAllocated()) {
    // Without a window yet the control's size stands for its client size.
    ScaleLayout(GetWidth(), GetHeight());
    return;
  }
  ScaleLayout(GetClientWidth(), GetClientHeight());
  // The layout is made of whole pixels and seldom fills the space exactly, so the client area is
  // set to the size the panel needs.
  if (GetClientWidth() != FPanelWidth || GetClientHeight() != FPanelHeight) SetClientSize(TPoint{FPanelWidth, FPanelHeight});
  Invalidate();
}

// Right and bottom edges do not belong to a button, and a point in a gap gives cbNone. Disabled
// buttons are found as well; MouseDown sorts them out.
TcxCalcButtonKind TcxCustomCalculator::ButtonAt(Integer x, Integer y) {
  for (Integer i = 0; i < 27; ++i) {
    const TRect& r = FButtons[i].Bounds;
    if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return TcxCalcButtonKind(i);
  }
  return cbNone;
}

// The number is read back from the display, so it has the digits shown and no hidden ones.
// Thousand separators are dropped unless the locale uses the same character for decimals, which
// must stay. The error state, an empty display and text that is no number all read as 0.
Double TcxCustomCalculator::GetCalcValue() {
  if (FEntryState == csError) return 0;
  AnsiString text = Trim(GetDisplayText());
  if (text.empty()) text = "0";
  AnsiString plain;
  for (char c : text)
    if (c != FormatSettings.ThousandSeparator || c == FormatSettings.DecimalSeparator) plain += c;
  double value = 0;
  return TryStrToFloat(plain, value) ? value : 0;
}

void TcxCustomCalculator::SetCalcValue(Double value) {
  // A result beyond the range of numbers (an overflowing product, sum or reciprocal) is no
  // number: shown as one it would read back as 0 and the arithmetic would go on from there.
  if (!std::isfinite(value)) {
    ShowError();
    return;
  }
  const AnsiString text = FloatToStrF(value, ffGeneral, std::max(2, FPrecision), 0);
  // Equal text ends here, so the display-change event is not fired when the number looks the same
  // as before.
  if (text == GetDisplayText()) return;
  SetCalcText(text);
  if (FOnDisplayValueChange) FOnDisplayValueChange(this);
}

void TcxCustomCalculator::ShowError() {
  // The state comes first: whoever reads the value while the error text is being set then gets 0
  // instead of an attempt to parse the message.
  FEntryState = csError;
  SetCalcText(GetLocalizedResourceString(&scxSCalcError));
  Beep();
}

void TcxCustomCalculator::ClearAll() {
  // Leaving the error state first lets the value be read from the display again. CE and C both
  // come here; the memory is kept, and the old operand no longer matters once nothing is pending.
  FEntryState = csFirst;
  SetCalcValue(0);
  SetCalcText("0");
  FPendingOperator = cbEqual;
}

// Starts a new number if the last action finished one. During an entry it does nothing, so digits
// are added to the text that is there.
void TcxCustomCalculator::BeginEntry() {
  if (FEntryState != csFirst) return;
  FEntryState = csValid;
  SetCalcText("0");
}

void TcxCustomCalculator::UpdateMemoryButtons() {
  // A stored 0 counts as no memory, so MS on a display of 0 leaves MC and MR disabled.
  const Boolean empty = FMemory == 0;
  FButtons[cbMC].Disabled = empty;
  FButtons[cbMR].Disabled = empty;
  InvalidateButton(cbMC);
  InvalidateButton(cbMR);
}

void TcxCustomCalculator::InvalidateButton(TcxCalcButtonKind code) {
  // Accepting cbNone lets callers pass an old or new hot button without checking it first.
  if (code == cbNone || !HandleAllocated()) return;
  const TRect r = FButtons[code].Bounds;
  ::InvalidateRect(GetHandle(), &r, FALSE);
}

// Runs one button. For 12 + 3 = the digits build "12"; "+" finds nothing pending, leaves the
// display and keeps 12 as the operand; "3" starts a new entry; "=" adds the operand to the 3 on
// display and shows 15. In the error state only CE and C act, and another button shows the error
// again.
void TcxCustomCalculator::ExecuteButton(TcxCalcButtonKind code) {
  if (FOnCalcButtonClick) FOnCalcButtonClick(this, code);
  if (code == cbNone) return;
  if (FEntryState == csError && code != cbCancel && code != cbClear) {
    ShowError();
    return;
  }
  const AnsiString before = GetDisplayText();
  // One press may write the text more than once: a digit after an operator writes "0" and then the
  // digit. The popup calculator passes this lock to its editor, and the release below asks for the
  // change event only if the text differs from the one before the press.
  LockDisplayChanges(true, true);
  try {
    switch (code) {
      case cbBack: {
        // After a finished result this replaces the whole number with "0", so Back does not nibble
        // at a result digit by digit.
        BeginEntry();
        AnsiString text = GetDisplayText();
        // A single digit, or a minus with one digit, becomes "0", so neither an empty text nor a
        // lone "-" is left on display.
        if (text.size() <= 1 || (text.size() == 2 && text[0] == '-'))
          text = "0";
        else
          text.pop_back();
        SetCalcText(text);
        break;
      }
      case cbCancel:
      case cbClear: ClearAll(); break;
      case cbMC:
        FMemory = 0;
        UpdateMemoryButtons();
        break;
      case cbMR:
        // Going through csFirst forces a new entry, so the recalled number replaces the display
        // and counts as typed: after 5 + the next "=" adds it to 5.
        FEntryState = csFirst;
        BeginEntry();
        SetCalcValue(FMemory);
        break;
      case cbMS:
        FEntryState = csFirst;
        FMemory = GetCalcValue();
        UpdateMemoryButtons();
        break;
      case cbMP:
        FEntryState = csFirst;
        FMemory += GetCalcValue();
        UpdateMemoryButtons();
        break;
      case cbSign: SetCalcValue(-GetCalcValue()); break;
      case cbDecimal: {
        // After a finished number this starts at "0", so the separator gives "0" followed by the
        // separator. A second separator in the same number is ignored.
        BeginEntry();
        const AnsiString text = GetDisplayText();
        if (text.find(FormatSettings.DecimalSeparator) == AnsiString::npos)
          SetCalcText(text + FormatSettings.DecimalSeparator);
        break;
      }
      case cbSqrt:
      case cbRev: {
        // With an arithmetic operator pending the result stays an entered operand, so 2 + 9 sqrt =
        // gives 2 + 3 = 5. Otherwise it is a finished result, and the next digit starts a new
        // number. ShowError below overrides this state.
        FEntryState = (FPendingOperator != cbEqual && FPendingOperator != cbPercent) ? csValid : csFirst;
        const Double v = GetCalcValue();
        if ((code == cbSqrt && v < 0) || (code == cbRev && v == 0))
          ShowError();
        else
          SetCalcValue(code == cbSqrt ? std::sqrt(v) : 1 / v);
        break;
      }
      default:
        if (code >= cbNum0 && code <= cbNum9) {
          BeginEntry();
          AnsiString text = GetDisplayText();
          if (text == "0") text.clear();
          // The limit counts characters, so a decimal separator uses up one place, while a leading
          // minus gets a place of its own. With a precision of 15 a number with a separator holds
          // 14 digits.
          const std::size_t limit = std::size_t(std::max(2, FPrecision)) + (!text.empty() && text[0] == '-' ? 1 : 0);
          if (text.size() < limit)
            SetCalcText(text + char('0' + (code - cbNum0)));
          else {
            if (text.empty()) SetCalcText("0");
            Beep();
          }
        } else if (CalcIsOperator(code)) {
          // Only an entered number completes a calculation. Two operators in a row, as in 5 + *,
          // leave the display alone and the later one replaces the earlier.
          if (FEntryState == csValid) {
            // Set before calculating, because ShowError may change the state to csError and that
            // must last.
            FEntryState = csFirst;
            Double v = GetCalcValue();
            // After * or / the percentage is a plain fraction: 200 * 10 % is 200 * 0.1 = 20. After
            // + or - it is a share of the operand: 200 + 10 % adds 200 * 10 / 100 = 20 and shows
            // 220.
            if (code == cbPercent) {
              if (FPendingOperator == cbDiv || FPendingOperator == cbMul)
                v = v / 100;
              else if (FPendingOperator == cbSub || FPendingOperator == cbAdd)
                v = FOperand * v / 100;
            }
            switch (FPendingOperator) {
              case cbDiv:
                if (v == 0) {
                  ShowError();
                  break;
                }
                SetCalcValue(FOperand / v);
                break;
              case cbMul: SetCalcValue(FOperand * v); break;
              case cbSub: SetCalcValue(FOperand - v); break;
              case cbAdd: SetCalcValue(FOperand + v); break;
              default: break;  // nothing pending: the display stays as typed
            }
          }
          // Also after an error (a division by zero): "=" and "%" still end a calculation, and
          // the error state keeps the operand at 0 until "C" or "CE".
          FPendingOperator = code;
          // The operand comes from the display, rounding included. With 15 digits 1 / 3 leaves
          // 0.333333333333333, and multiplying that by 3 shows 0.999999999999999.
          FOperand = GetCalcValue();
          if ((code == cbEqual || code == cbPercent) && FOnCalcResult) FOnCalcResult(this);
        }
        break;
    }
  } catch (...) {
    // An exception from a handler must release the lock too, or the editor's change events would
    // stay held back.
    LockDisplayChanges(false, GetDisplayText() != before);
    throw;
  }
  LockDisplayChanges(false, GetDisplayText() != before);
}

void TcxCustomCalculator::CopyDisplay() { Clipboard()->SetAsText(GetDisplayText()); }

// Replaces the display with the number on the clipboard. With "$" as currency and "," for
// thousands, "$1,234.50" becomes 1234.5, and text that is no number becomes 0.
void TcxCustomCalculator::PasteDisplay() {
  if (!Clipboard()->HasFormat(CF_TEXT)) return;
  AnsiString text = Clipboard()->GetAsText();
  const AnsiString currency = FormatSettings.CurrencyString;
  // An empty currency string would be found at position 0 again and again, and the loop would not
  // end.
  if (!currency.empty())
    for (std::size_t at; (at = text.find(currency)) != AnsiString::npos;) text.erase(at, currency.size());
  // A number copied from a display that groups thousands (the calculator editor's text) is read
  // as the display is read: without its thousand separators.
  AnsiString plain;
  for (char c : Trim(text))
    if (c != FormatSettings.ThousandSeparator || c == FormatSettings.DecimalSeparator) plain += c;
  double value = 0;
  if (!TryStrToFloat(plain, value)) value = 0;
  SetCalcValue(value);
  SetCalcText(FloatToStrF(value, ffGeneral, std::max(2, FPrecision), 0));
  // The pasted number counts as typed: a pending operator uses it as its second operand, and
  // further digits are added to it.
  FEntryState = csValid;
}

void TcxCustomCalculator::Paint() {
  TcxCanvas* canvas = GetCanvas();
  TcxCustomLookAndFeelPainterClass painter = GetButtonPainter();
  canvas->FillRectWithColor(TRect{0, 0, GetWidth(), GetHeight()}, GetColor());
  canvas->SetFont(GetFont());
  if (FAutoFontSize) {
    LOGFONT lf = canvas->GetFontInfo();
    // The font grows with the buttons and turns bold above size 9.
    canvas->GetFont()->SetSize(FButtonFontSize);
    if (FButtonFontSize > 9) canvas->GetFont()->SetStyle(TFontStyles{fsBold});
    (void)lf;
  }
  const Boolean focused = Focused();
  for (Integer i = 0; i < 27; ++i) {
    const TcxCalcButton& b = FButtons[i];
    if (!canvas->IsRectVisible(b.Bounds)) continue;
    TcxButtonState state = cxbsNormal;
    // The order sets the priority: disabled hides pressed, pressed hides hot, and "=" gets its
    // default look just when none of these applies.
    if (b.Disabled || !GetEnabled())
      state = cxbsDisabled;
    else if (b.Down)
      state = cxbsPressed;
    else if (i == FHotButton && i != FMouseButton)
      state = cxbsHot;
    else if (i == cbEqual && focused)
      state = cxbsDefault;
    // The button is drawn without a caption; the text follows separately, so that it can move with
    // a pressed button and take a colour of its own for its code.
    painter->DrawPushButton(canvas, b.Bounds, "", state, true, clDefault, clDefault);
    TRect text = b.Bounds;
    if (state == cxbsPressed) text = GetOffsetRect(text, painter->ButtonPressedTextShift(), painter->ButtonPressedTextShift());
    canvas->SetBrushClear(true);
    canvas->SetFontColor(painter->CalculatorButtonTextColor(i));
    canvas->DrawTextInRect(b.Caption, text, cxAlignHCenter | cxAlignVCenter | cxSingleLine, state != cxbsDisabled);
    canvas->SetBrushClear(false);
    if (i == cbEqual && focused && FDrawsFocusRect) {
      const TRect f{b.Bounds.Left + 3, b.Bounds.Top + 3, b.Bounds.Right - 3, b.Bounds.Bottom - 3};
      canvas->DrawFocusFrame(f);
    }
  }
}

void TcxCustomCalculator::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // In a popup a click leaves the focus where it is.
  if (!InPopup && !IsDesigning() && CanFocus()) SetFocus();
  inherited::MouseDown(button, shift, x, y);
  const TcxCalcButtonKind code = ButtonAt(x, y);
  if (button == mbLeft && code != cbNone && !FButtons[code].Disabled) {
    // The capture brings the release here even when the mouse has left the control; MouseMove
    // relies on it to notice a press that was broken off.
    SetCapture(GetHandle());
    FTracking = true;
    FMouseButton = code;
    FButtons[code].Down = true;
    InvalidateButton(code);
  }
}

void TcxCustomCalculator::MouseMove(TShiftState shift, Integer x, Integer y) {
  inherited::MouseMove(shift, x, y);
  // A press holds the mouse capture until its release. Without the capture the press is
  // over, with no release to end it: the popup closed under it, or Escape let the capture go.
  // The button comes up without acting, and the mouse lights the buttons again.
  if (FTracking && (!HandleAllocated() || GetCapture() != GetHandle())) {
    FTracking = false;
    const TcxCalcButtonKind held = FMouseButton;
    FMouseButton = cbNone;
    if (held != cbNone && FButtons[held].Down) {
      FButtons[held].Down = false;
      InvalidateButton(held);
    }
  }
  const TcxCalcButtonKind code = ButtonAt(x, y);
  if (FTracking) {
    // Dragging off the held button raises it and coming back presses it again, so MouseUp can tell
    // from Down whether to act.
    const Boolean down = code == FMouseButton;
    if (FButtons[FMouseButton].Down != down) {
      FButtons[FMouseButton].Down = down;
      InvalidateButton(FMouseButton);
    }
    return;
  }
  if (GetButtonPainter()->SupportsButtonHotTrack() && GetEnabled() && code != FHotButton) {
    const TcxCalcButtonKind old = FHotButton;
    FHotButton = code;
    InvalidateButton(old);
    InvalidateButton(code);
  }
}

void TcxCustomCalculator::MouseLeave(TControl* control) {
  inherited::MouseLeave(control);
  if (FHotButton == cbNone) return;
  const TcxCalcButtonKind old = FHotButton;
  FHotButton = cbNone;
  InvalidateButton(old);
}

void TcxCustomCalculator::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  inherited::MouseUp(button, shift, x, y);
  if (!FTracking) return;
  // The tracking state is cleared before the button acts, since the handlers it calls may close
  // the popup or move the focus.
  FTracking = false;
  ReleaseCapture();
  const TcxCalcButtonKind code = FMouseButton;
  FMouseButton = cbNone;
  const Boolean wasDown = FButtons[code].Down;
  FButtons[code].Down = false;
  InvalidateButton(code);
  // A release away from the button does nothing, because MouseMove has already raised it. The
  // release of another mouse button ends the press without acting as well.
  if (wasDown && button == mbLeft) ExecuteButton(code);
}

// Shows a key press as a pressed button and runs it. FKeyButton remembers the button until the key
// goes up, so the repeats of a held key are ignored, except for Back, which deletes again with
// each repeat. A different key raises the former button first.
void TcxCustomCalculator::PressKeyButton(TcxCalcButtonKind code) {
  if (code == cbNone) return;
  if (code != FKeyButton) {
    if (FKeyButton != cbNone) {
      FButtons[FKeyButton].Down = false;
      InvalidateButton(FKeyButton);
    }
    FKeyButton = code;
    FButtons[code].Down = true;
    InvalidateButton(code);
    // Paints the pressed look at once, before the action runs.
    if (HandleAllocated()) UpdateWindow(GetHandle());
    if (code != cbBack) ExecuteButton(code);
  }
  if (code == cbBack) ExecuteButton(code);
}

// Handles keys that give no character or depend on Ctrl. Digits, signs and Back are handled as
// characters in KeyPress; no key may be mapped in both, or one press would act twice.
void TcxCustomCalculator::KeyDown(Word& key, TShiftState shift) {
  inherited::KeyDown(key, shift);
  const Boolean ctrl = shift.Contains(ssCtrl);
  TcxCalcButtonKind code = cbNone;
  switch (key) {
    case VK_RETURN: code = cbEqual; break;
    // In a popup Escape dismisses the calculator (the popup closes, cancelled): clearing the
    // display first would put 0 into the editor's text.
    case VK_ESCAPE:
      if (!InPopup) code = cbClear;
      break;
    case VK_DELETE: code = cbCancel; break;
    case VK_F9: code = cbSign; break;
    case 'C': if (!ctrl) code = cbClear; break;
    case 'L': if (ctrl) code = cbMC; break;
    case 'R': code = ctrl ? cbMR : cbRev; break;
    case 'M': if (ctrl) code = cbMS; break;
    case 'P': if (ctrl) code = cbMP; break;
    default: break;
  }
  PressKeyButton(code);
}

void TcxCustomCalculator::KeyPress(char& key) {
  inherited::KeyPress(key);
  TcxCalcButtonKind code = cbNone;
  switch (key) {
    case 8: code = cbBack; break;
    case '+': code = cbAdd; break;
    case '-': code = cbSub; break;
    case '*': code = cbMul; break;
    case '/': code = cbDiv; break;
    case '%': code = cbPercent; break;
    case '=': code = cbEqual; break;
    case '@': code = cbSqrt; break;
    // Point and comma both mean the decimal separator, whatever the locale uses.
    case '.':
    case ',': code = cbDecimal; break;
    // Ctrl+V arrives as character 22 and Ctrl+C as 3; they have no button to show as pressed.
    case 22: PasteDisplay(); return;
    case 3: CopyDisplay(); return;
    default:
      if (key >= '0' && key <= '9') code = TcxCalcButtonKind(cbNum0 + (key - '0'));
      break;
  }
  PressKeyButton(code);
}

void TcxCustomCalculator::ReleaseKeyButton() {
  if (FKeyButton == cbNone) return;
  FButtons[FKeyButton].Down = false;
  InvalidateButton(FKeyButton);
  FKeyButton = cbNone;
}

void TcxCustomCalculator::KeyUp(Word& key, TShiftState shift) {
  inherited::KeyUp(key, shift);
  ReleaseKeyButton();
}

void TcxCustomCalculator::FocusChanged() {
  inherited::FocusChanged();
  // "=" has its default look and focus frame only while the control is focused, so it is repainted
  // on each change.
  InvalidateButton(cbEqual);
}

ORV_PUBLISH(TcxCalculator) {}

// ==== Popup calculator =========================================================================

namespace {

const bool kCalcEditRegistered = [] {
  GetEditPropertiesRegistry()->AddClass(TcxCalcEditProperties::StaticClass(),
                                        GetLocalizedResourceString(&scxSEditRepositoryCalcItem));
  FilterEditsController()->AddRegistration(TcxCalcEditProperties::StaticClass(),
                                          TcxFilterCalcEditHelper::StaticClass());
  return true;
}();

// Thousand separators every three digits left of the decimal separator.
AnsiString CalcGroupThousands(const AnsiString& text) {
  const char separator = FormatSettings.DecimalSeparator;
  std::size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
  // The integral part ends at the decimal separator, else at an exponent, else at the end of the
  // text.
  std::size_t end = text.find(separator);
  if (end == AnsiString::npos) end = text.find_first_of("eE");
  if (end == AnsiString::npos) end = text.size();
  AnsiString result = text.substr(0, start);
  // A separator follows a digit when the number of digits still to come is a multiple of three and
  // not 0. In "-1234567.5" six digits follow the 1 and three follow the 4, which gives
  // "-1,234,567.5" with a comma for thousands.
  for (std::size_t i = start; i < end; ++i) {
    result += text[i];
    const std::size_t left = end - i - 1;
    if (left > 0 && left % 3 == 0) result += FormatSettings.ThousandSeparator;
  }
  return result + text.substr(end);
}

}  // namespace

TcxPopupCalculator::TcxPopupCalculator(TComponent* owner) : TcxCustomCalculator(owner) {
  InPopup = true;
  SetAutoFontSize(false);
}

TcxCustomLookAndFeelPainterClass TcxPopupCalculator::GetButtonPainter() {
  if (FOwnerEdit) {
    // The editor's skin, else the look of its popup, which follows the editor's button style
    // (ultra-flat buttons in the standard look open an ultra-flat calculator).
    if (TcxCustomEditViewInfo* viewInfo = FOwnerEdit->GetEditViewInfo())
      if (viewInfo->Painter) return viewInfo->Painter;
    if (TcxEditPopupControlLookAndFeel* lookAndFeel = FOwnerEdit->GetPopupLookAndFeel())
      return lookAndFeel->CurrentPainter();
  }
  return inherited::GetButtonPainter();
}

void TcxPopupCalculator::GetCalcText(AnsiString& text) {
  // The popup calculator has no display of its own while an editor owns it: it starts from the
  // number in the editor and goes on from what is typed there.
  if (FOwnerEdit)
    text = FOwnerEdit->GetText();
  else
    inherited::GetCalcText(text);
}

void TcxPopupCalculator::SetCalcText(const AnsiString& text) {
  if (FOwnerEdit)
    FOwnerEdit->SetCalculatorText(text);
  else
    inherited::SetCalcText(text);
}

void TcxPopupCalculator::LockDisplayChanges(Boolean lock, Boolean fire) {
  if (FOwnerEdit) FOwnerEdit->LockChangeEvents(lock, fire);
}

// The inherited handler runs first, so Enter completes the calculation before the popup closes: 2
// + 3 and Enter accepts 5. Alt+F4 is left out of the closing keys so that it keeps its system
// meaning.
void TcxPopupCalculator::KeyDown(Word& key, TShiftState shift) {
  inherited::KeyDown(key, shift);
  if (!FOwnerEdit) return;
  const Boolean alt = shift.Contains(ssAlt);
  if (key == VK_TAB)
    FOwnerEdit->DoEditKeyDown(key, shift);  // the focus moves on from the editor
  else if (key == VK_INSERT && shift.Contains(ssShift))
    PasteDisplay();
  else if (key == VK_INSERT && shift.Contains(ssCtrl))
    CopyDisplay();
  else if (key == VK_RETURN)
    FireCloseRequest(this, Integer(dcrAccept));
  else if (key == VK_ESCAPE)
    FireCloseRequest(this, Integer(dcrCancel));
  else if ((alt && (key == VK_UP || key == VK_DOWN)) || (key == VK_F4 && !alt))
    FireCloseRequest(this, Integer(dcrToggle));
}

void TcxPopupCalculator::KeyPress(char& key) {
  // Noted before the inherited call, which gets the key by reference and may change it. With
  // QuickClose the "=" calculates first and then accepts the result.
  const Boolean equal = key == '=';
  inherited::KeyPress(key);
  if (equal && FOwnerEdit && FOwnerEdit->CalcProperties()->GetQuickClose()) FireCloseRequest(this, Integer(dcrAccept));
}

// ==== Calculator editor properties =============================================================

void TcxCalcEditPropertiesValues::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCalcEditPropertiesValues*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  // The update lock joins the changes below into one notification. It must be released on an
  // exception too, or the properties would stay locked; the same pattern returns in the methods
  // below.
  Properties()->BeginUpdate();
  try {
    inherited::Assign(source);
    SetPrecision(s->FPrecision);
  } catch (...) {
    Properties()->EndUpdate();
    throw;
  }
  Properties()->EndUpdate();
}

void TcxCalcEditPropertiesValues::ResetToDefaults() {
  Properties()->BeginUpdate();
  try {
    inherited::ResetToDefaults();
    SetPrecision(false);
  } catch (...) {
    Properties()->EndUpdate();
    throw;
  }
  Properties()->EndUpdate();
}

void TcxCalcEditPropertiesValues::SetPrecision(Boolean value) {
  if (value == FPrecision) return;
  FPrecision = value;
  Changed();
}

TcxCustomCalcEditProperties::TcxCustomCalcEditProperties(TPersistent* owner) : TcxCustomPopupEditProperties(owner) {
  SetPopupSizeable(false);
  SetImmediateDropDown(false);
}

TcxCustomEditClass TcxCustomCalcEditProperties::GetEditClass() { return TcxCalcEdit::StaticClass(); }

void TcxCustomCalcEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomCalcEditProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    inherited::Assign(source);
    SetCalcBeepOnError(s->FBeepOnError);
    // Clearing the flag first lets a source without its own precision bring this object back to
    // the default; otherwise the old setting would remain.
    GetCalcAssignedValues()->SetPrecision(false);
    if (s->IsPrecisionAssigned()) SetPrecision(s->GetPrecision());
    SetQuickClose(s->FQuickClose);
    SetScientificFormat(s->FScientificFormat);
    SetUseThousandSeparator(s->FUseThousandSeparator);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// The precision set here wins, then the one the data provider suggests, then 15. Values of 16 and
// above become 15, the number of decimal digits a Double holds reliably.
Integer TcxCustomCalcEditProperties::GetPrecision() {
  Integer result = 15;
  if (IsPrecisionAssigned())
    result = FPrecision;
  else if (IcxEditDefaultValuesProvider* provider = GetDefaultValuesProvider())
    result = provider->DefaultPrecision();
  return result >= 16 ? 15 : result;
}

// 0 stands for full precision. Formatting and the calculator take their digits from here, so they
// show the same number.
Integer TcxCustomCalcEditProperties::GetDigits() {
  const Integer precision = GetPrecision();
  return precision == 0 ? 15 : precision;
}

void TcxCustomCalcEditProperties::SetPrecision(Integer value) {
  // The assigned flag is part of the test: setting the value already stored still has to mark it
  // as assigned.
  if (IsPrecisionAssigned() && value == FPrecision) return;
  BeginUpdate();
  try {
    GetCalcAssignedValues()->SetPrecision(true);
    FPrecision = value;
    Changed();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TcxCustomCalcEditProperties::SetCalcBeepOnError(Boolean value) {
  if (value == FBeepOnError) return;
  FBeepOnError = value;
  Changed();
}

void TcxCustomCalcEditProperties::SetQuickClose(Boolean value) {
  if (value == FQuickClose) return;
  FQuickClose = value;
  Changed();
}

void TcxCustomCalcEditProperties::SetScientificFormat(Boolean value) {
  if (value == FScientificFormat) return;
  FScientificFormat = value;
  Changed();
}

void TcxCustomCalcEditProperties::SetUseThousandSeparator(Boolean value) {
  if (value == FUseThousandSeparator) return;
  FUseThousandSeparator = value;
  Changed();
}

// Blank text is a valid Null, while text that is no number gives Null and false, so callers that
// must tell the two apart need the result. Thousand separators are removed under the same
// condition under which EditValueToDisplayValue adds them.
Boolean TcxCustomCalcEditProperties::TextToValue(const AnsiString& text, Variant& value) {
  AnsiString plain = Trim(text);
  if (FUseThousandSeparator && !FScientificFormat) {
    AnsiString stripped;
    for (char c : plain)
      if (c != FormatSettings.ThousandSeparator) stripped += c;
    plain = stripped;
  }
  if (plain.empty()) {
    value = Null();
    return true;
  }
  double d = 0;
  if (TextToFloat(plain, d)) {
    value = Variant(d);
    return true;
  }
  value = Null();
  return false;
}

// Text is accepted if it is empty or converts to a number; other kinds that are not numeric are
// refused.
Boolean TcxCustomCalcEditProperties::AcceptsEditValueFocused(const Variant& value, Boolean focused) {
  if (VarIsNull(value) || VarIsEmpty(value) || IsNumericVariant(value)) return true;
  if (VarIsStr(value)) {
    if (VarToStr(value).empty()) return true;
    double d = 0;
    return TextToFloat(VarToStr(value), d);
  }
  return false;
}

Integer TcxCustomCalcEditProperties::GetValueExchangeMode(Boolean focused) {
  if (focused || GetTextAssignedValues()->GetDisplayFormat()) return 0;
  IcxEditDefaultValuesProvider* provider = GetDefaultValuesProvider();
  return provider && provider->HasDefaultDisplayFormat(true) ? 1 : 0;
}

// Null and empty values show as empty text, and a text value that is no number is shown unchanged.
// A display format applies just without the focus, so the user edits the number itself and not its
// formatted form.
void TcxCustomCalcEditProperties::EditValueToDisplayValue(const Variant& value, Variant& displayValue,
                                                          Boolean focused) {
  if (VarIsNull(value) || VarIsEmpty(value) || (VarIsStr(value) && VarToStr(value).empty())) {
    displayValue = Variant(AnsiString());
    return;
  }
  double d = 0;
  if (IsNumericVariant(value))
    d = value.AsDouble();
  else if (!TextToFloat(VarToStr(value), d)) {
    displayValue = Variant(VarToStr(value));
    return;
  }
  const Integer precision = GetDigits();
  if (!focused && GetTextAssignedValues()->GetDisplayFormat()) {
    displayValue = Variant(FormatFloat(GetDisplayFormat(), d));
    return;
  }
  AnsiString text = FloatToStrF(d, FScientificFormat ? ffExponent : ffGeneral, precision, 0);
  if (FScientificFormat) {
    const std::size_t e = text.find_first_of("eE");
    if (e != AnsiString::npos) {
      AnsiString mantissa = text.substr(0, e);
      // Zeros are cut only behind a decimal separator, where they carry no value: 1.50000 becomes
      // 1.5, and 2.00000 becomes 2 once its separator has gone too. A mantissa without a separator
      // keeps its zeros.
      if (mantissa.find(FormatSettings.DecimalSeparator) != AnsiString::npos) {
        while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
        if (!mantissa.empty() && mantissa.back() == FormatSettings.DecimalSeparator) mantissa.pop_back();
      }
      text = mantissa + text.substr(e);
    }
  } else if (FUseThousandSeparator) {
    text = CalcGroupThousands(text);
  }
  displayValue = Variant(text);
}

// ==== Calculator editor ========================================================================

TcxCustomEditPropertiesClass TcxCustomCalcEdit::GetPropertiesClass() {
  return TcxCustomCalcEditProperties::StaticClass();
}
TcxCustomEditPropertiesClass TcxCalcEdit::GetPropertiesClass() { return TcxCalcEditProperties::StaticClass(); }

void TcxCustomCalcEdit::Initialize() {
  inherited::Initialize();
  // The starting value 0 is set under the lock on change events, since it is no change made by the
  // user.
  orv::TEditChangeEventsLock changeLock(this, false);
  ChangeEditValue(Variant(0.0));
  changeLock.Unlock();
  // Not owned: it must go before the popup window it sits in, which the inherited destructor frees.
  FCalculator = new TcxPopupCalculator(nullptr);
  FCalculator->SetParent(GetPopupWindow());
  FCalculator->SetOwnerEdit(this);
  FCalculator->SetAutoFontSize(false);
  FCalculator->SetOnCloseRequest(TcxCalcCloseRequestEvent(this, &TcxCustomCalcEdit::CalculatorCloseRequest));
  FCalculator->SetBeepOnError(CalcProperties()->GetCalcBeepOnError());
  FCalculator->SetPrecision(CalcProperties()->GetDigits());
  CalcProperties()->SetPopupControl(FCalculator);
}

TcxCustomCalcEdit::~TcxCustomCalcEdit() {
  // Cut the link first: a calculator that still knew the editor would read and write the text of
  // an object being destroyed.
  if (FCalculator) FCalculator->SetOwnerEdit(nullptr);
  FreeAndNil(FCalculator);
}

void TcxCustomCalcEdit::CalculatorCloseRequest(TObject* sender, Integer reason) {
  ClosePopup(TcxDropDownCloseReason(reason));
}

void TcxCustomCalcEdit::CreatePopupWindow() {
  inherited::CreatePopupWindow();
  // The calculator's keys arrive through the normal message flow.
  GetPopupWindow()->SetOwnLoop(false);
}

Boolean TcxCustomCalcEdit::CanDropDown() {
  // A read-only editor does not open. One without data binding may, while a bound one needs active
  // data.
  if (CalcProperties()->GetReadOnly()) return false;
  return !GetDataBinding() || GetDataBinding()->HasActiveData();
}

void TcxCustomCalcEdit::DoInitPopup() {
  inherited::DoInitPopup();
  // A handler cannot put another control into the popup.
  CalcProperties()->SetPopupControl(FCalculator);
}

void TcxCustomCalcEdit::ApplyPopupWindowProperties() {
  inherited::ApplyPopupWindowProperties();
  // The buttons follow the editor's font: the calculator takes the size they need before the
  // popup window measures its content.
  GetPopupWindow()->HandleNeeded();
  FCalculator->HandleNeeded();
  FCalculator->GetFont()->Assign(GetStyle()->GetVisibleFont());
  FCalculator->FitToFont();
}

void TcxCustomCalcEdit::HandlePropertiesChange(TObject* sender) {
  // A locale change reaches the text through FormatChanged; the calculator's settings stay.
  if (CalcProperties()->GetInFormatChange()) return;
  inherited::HandlePropertiesChange(sender);
  // The properties can change before Initialize has created the calculator, which then takes over
  // the settings itself.
  if (!FCalculator || IsInnerEditPending()) return;
  FCalculator->SetBeepOnError(CalcProperties()->GetCalcBeepOnError());
  FCalculator->SetPrecision(CalcProperties()->GetDigits());
  CalcProperties()->SetPopupControl(FCalculator);
}

void TcxCustomCalcEdit::PopupWindowShowed(TObject* sender) {
  inherited::PopupWindowShowed(sender);
  // Enter closes the popup before its key goes up, which leaves "=" as the held key button.
  // PressKeyButton would then take the next "=" for a repeat and ignore it.
  FCalculator->ResetKeyButton();
}

// Turns the final text into the value. The error text becomes 0 whatever the close reason;
// otherwise only accepting or toggling the popup closed stores a number, and after a cancel the
// value is not touched here.
void TcxCustomCalcEdit::PopupWindowClosed(TObject* sender) {
  const AnsiString text = GetText();
  Variant value;
  if (text == GetLocalizedResourceString(&scxSCalcError)) {
    // The 0 an erroneous calculation leaves is the user's doing: Escape still returns to the
    // value before it.
    TcxValueAtEnterKeeper keeper(this);
    ChangeEditValue(Variant(0.0));
  } else if ((GetCloseReason() == dcrAccept || GetCloseReason() == dcrToggle) &&
             CalcProperties()->TextToValue(text, value)) {
    // An accepted result is the value at once, not only once the editor is left.
    SetUserChangeInProgress(true);
    try {
      ChangeEditValue(value);
    } catch (...) {
      SetUserChangeInProgress(false);
      throw;
    }
    SetUserChangeInProgress(false);
  }
  if (CalcProperties()->GetAutoSelect())
    SelectAll();
  else
    SetSelection(Integer(GetText().size()), 0);
  inherited::PopupWindowClosed(sender);
}

void TcxCustomCalcEdit::DoEnter() {
  // The focused text is the full-precision number, whatever the display format showed.
  UpdateDisplayValue();
  inherited::DoEnter();
}

void TcxCustomCalcEdit::DoExit() {
  // A handler called on leaving may destroy the editor, so the guard is asked before a member is
  // used again. The text is then rebuilt from the value, now with the display format.
  orv::TObjectLinkGuard guard(this);
  inherited::DoExit();
  if (guard.Alive() && !GetComponentState().Contains(csDestroying)) GetDataBinding()->UpdateDisplayValue();
}

void TcxCustomCalcEdit::FormatChanged() {
  // The new decimal and thousand separators: the text is rebuilt from the value.
  GetDataBinding()->UpdateDisplayValue();
}

void TcxCustomCalcEdit::PasteFromClipboard() {
  // Uses the calculator's reading of the clipboard, so currency signs and thousand separators are
  // accepted here too, provided that editing may start.
  if (DoEditing()) FCalculator->PasteDisplay();
}

// Null, empty and unreadable values all give 0, so a caller who must tell "no value" from zero has
// to look at the edit value.
Double TcxCustomCalcEdit::GetValue() {
  const Variant v = GetEditValueProperty();
  if (VarIsNull(v) || VarIsEmpty(v) || (VarIsStr(v) && VarToStr(v).empty())) return 0;
  if (IsNumericVariant(v)) return v.AsDouble();
  double d = 0;
  return TextToFloat(VarToStr(v), d) ? d : 0;
}

void TcxCustomCalcEdit::SetValue(Double value) { ChangeEditValue(Variant(value)); }

void TcxCustomCalcEdit::DisplayValueToEditValue(const Variant& displayValue, Variant& editValue, Boolean focused) {
  // The result is not needed: text that does not convert has already set the edit value to Null.
  CalcProperties()->TextToValue(VarToStr(displayValue), editValue);
}

void TcxCustomCalcEdit::GetDisplayValue(Variant& value) { CalcProperties()->TextToValue(GetText(), value); }

void TcxCustomCalcEdit::SetCalculatorText(const AnsiString& text) {
  // If editing may not start, the text stays as it was and the calculator's next read sees the old
  // number.
  if (!DoEditing()) return;
  // Marks the new text as the user's doing while it is set. The mark is removed on an exception
  // too, so that later changes by the program are not taken for the user's.
  SetUserChangeInProgress(true);
  try {
    SetInnerDisplayValue(Variant(text));
  } catch (...) {
    SetUserChangeInProgress(false);
    throw;
  }
  SetUserChangeInProgress(false);
  SetModifiedAfterEnter(true);
}

void TcxCustomCalcEdit::KeyPress(char& key) {
  // Converted and filtered before the editor's own handling, so that a program's OnKeyPress sees
  // only what goes into the number.
  if (key == '.' || key == ',') key = FormatSettings.DecimalSeparator;
  // Characters of the code page's upper half (Cyrillic letters among them) are printable too.
  if (Byte(key) >= 32 && !IsValidChar(key)) {
    if (CalcProperties()->GetCalcBeepOnError()) MessageBeep(0);
    key = 0;
    return;
  }
  inherited::KeyPress(key);
}

// Tests the text as it would be after the key, with the selection replaced: 7 typed over the
// selected 2 in "125" is judged as "175". An "e" is therefore accepted between the digits of "15",
// giving 1e5, but not at its end.
Boolean TcxCustomCalcEdit::IsValidChar(char c) {
  // Control characters such as Back and Ctrl+V put no character into the number and must get
  // through.
  if (Byte(c) < 32) return true;
  const char separator = FormatSettings.DecimalSeparator;
  if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == separator || c == 'e' || c == 'E')) return false;
  AnsiString text = GetText();
  const Integer start = GetSelectionStart();
  const Integer length = GetSelectionLength();
  if (start >= 0 && start <= Integer(text.size()))
    text = text.substr(0, std::size_t(start)) + c + text.substr(std::min(text.size(), std::size_t(start + length)));
  else
    text += c;
  // The one unfinished text allowed, since a negative number could not be typed otherwise.
  if (text == "-") return true;
  AnsiString plain;
  for (char ch : text)
    if (ch != FormatSettings.ThousandSeparator) plain += ch;
  // The text must be a number as it stands: the start of one that does not convert yet ("1e",
  // "-.") is refused too.
  double d = 0;
  if (!TextToFloat(plain, d)) return false;
  const double magnitude = std::fabs(d);
  // Zero passes by itself; other numbers must lie within the range of a Double.
  return magnitude == 0 || (magnitude >= 5.0E-324 && magnitude <= 1.7E308);
}

// ==== Filter helper ============================================================================

TcxCustomEditClass TcxFilterCalcEditHelper::GetFilterEditorClass() const { return TcxCalcEdit::StaticClass(); }

void TcxFilterCalcEditHelper::GetSupportedOperators(TcxCustomEditProperties* properties,
                                                    TcxValueTypeClass valueTypeClass,
                                                    TcxFilterControlOperators& operators, Boolean extended) const {
  operators = TcxFilterControlOperators{1, 2, 3, 4, 5, 6, 9, 10};
  if (extended)
    for (Integer i = 11; i <= 14; ++i) operators.Include(i);
}

void TcxFilterCalcEditHelper::InitFilterProperties(TcxCustomEditProperties* properties,
                                                   TcxCustomEditProperties* sourceProperties,
                                                   Boolean keepButtons) const {
  inherited::InitFilterProperties(properties, sourceProperties, keepButtons);
  // In a filter "=" closes the calculator at once with its result as the value to compare with.
  if (auto* calc = dynamic_cast<TcxCustomCalcEditProperties*>(properties)) calc->SetQuickClose(true);
}

// ==== Published ================================================================================

ORV_PUBLISH(TcxCalcEditPropertiesValues) {
  using T = TcxCalcEditPropertiesValues;
  // The flag need not be stored: reading a stored Precision goes through SetPrecision, which sets
  // it again.
  p.Property("Precision", &T::GetPrecision, &T::SetPrecision).Stored([](T*) { return false; });
}

ORV_PUBLISH(TcxCalcEditProperties) {
  using T = TcxCalcEditProperties;
  p.Property("Alignment", &T::GetAlignment).Stored([](T* x) { return x->IsAlignmentStored(); });
  p.Property("AssignedValues", [](T* x) { return x->GetCalcAssignedValues(); });
  p.Property("AutoSelect", &T::GetAutoSelect, &T::SetAutoSelect).Default(true);
  p.Property("BeepOnError", &T::GetCalcBeepOnError, &T::SetCalcBeepOnError).Default(true);
  p.Property("ButtonGlyph", &T::GetButtonGlyph, &T::SetButtonGlyph)
      .Stored([](T* x) { return !x->GetButtonGlyph()->GetEmpty(); });
  p.Property("ClearKey", &T::GetClearKey, &T::SetClearKey).Default(TShortCut(0));
  p.Property("DisplayFormat", &T::GetDisplayFormat, &T::SetDisplayFormat)
      .Stored([](T* x) { return x->IsDisplayFormatStored(); });
  orv::PublishEditPropertiesRun(p, {"ImeMode", "ImeName"});
  p.Property("ImmediatePost", &T::GetImmediatePost, &T::SetImmediatePost).Default(false);
  p.Property("Precision", &T::GetPrecision, &T::SetPrecision).Stored([](T* x) { return x->IsPrecisionAssigned(); });
  p.Property("QuickClose", &T::GetQuickClose, &T::SetQuickClose).Default(false);
  p.Property("ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Stored([](T* x) { return x->IsReadOnlyStored(); });
  p.Property("ScientificFormat", &T::GetScientificFormat, &T::SetScientificFormat).Default(false);
  p.Property("UseLeftAlignmentOnEditing", &T::GetUseLeftAlignmentOnEditing, &T::SetUseLeftAlignmentOnEditing)
      .Stored([](T* x) { return x->IsUseLeftAlignmentOnEditingStored(); });
  p.Property("UseThousandSeparator", &T::GetUseThousandSeparator, &T::SetUseThousandSeparator).Default(false);
  p.Property("ValidateOnEnter", &T::GetValidateOnEnter, &T::SetValidateOnEnter).Default(true);
  p.Property("OnChange", &T::GetOnChange, &T::SetOnChange);
  p.Property("OnCloseUp", &T::GetOnCloseUp, &T::SetOnCloseUp);
  p.Property("OnEditValueChanged", &T::GetOnEditValueChanged, &T::SetOnEditValueChanged);
  p.Property("OnInitPopup", &T::GetOnInitPopup, &T::SetOnInitPopup);
  p.Property("OnPopup", &T::GetOnPopup, &T::SetOnPopup);
  p.Property("OnValidate", &T::GetOnValidate, &T::SetOnValidate);
}

ORV_PUBLISH(TcxCalcEdit) {
  using T = TcxCalcEdit;
  orv::PublishTextEditorSet(p);
  orv::PublishBiDiMode(p);
  p.Property("EditValue", [](T* x) { return x->GetEditValueProperty(); }, [](T* x, Variant v) { x->SetEditValueProperty(v); })
      .Stored([](T* x) { return !VarIsNull(x->GetEditValueProperty()); });
  p.Property("Properties", [](T* x) { return x->GetProperties(); }, [](T* x, TcxCalcEditProperties* v) { x->SetProperties(v); });
  // The value travels as EditValue.
  p.Property("Value", &T::GetValue, &T::SetValue).Stored([](T*) { return false; });
}
