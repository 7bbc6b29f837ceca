/*
 * Draws a text label with optional rotation, extrusion, relief, outline, bitmap fill and a
 * separator line, both as a control of its own and as an editor in a host's cell. Settings live in
 * the properties, whose setters report changes. From them the view data measures the caption,
 * places text and line, and writes the result into the view info, which paints from that copy.
 * Layout must therefore run before painting, and a changed layout marks the cached bitmap dirty.
 * The control keeps its caption and edit value equal in both directions, using a guard flag
 * against recursion.
 */
#include "components/editors-more/cxLabel.h"

#include <cmath>

#include "components/editors-more/cxExtEditUtils.h"
#include "components/editors/cxEditConsts.h"
#include "components/editors/cxEditPaintUtils.h"
#include "components/editors/cxFilterControlUtils.h"
#include "components/editors/cxTextEdit.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/ControlProperties.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/Menus.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Published.h"
#include "platform/runtime/SysUtils.h"

namespace {

template <class T>
using LabelOwned = std::unique_ptr<T, orv::FreeDeleter>;

inline constexpr TResStringRec scxSEditRepositoryLabelItem{"Label|Represents a Label"_a};

// "&&" becomes "&", a lone "&" vanishes before its letter and a trailing one becomes "_".
AnsiString LabelStripAccelChars(const AnsiString& text) {
  // "&Save && Exit&" comes out as "Save & Exit_": the first "&" is dropped, the pair yields one
  // "&", and the last character turns into "_".
  AnsiString result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      result += text[i];
    } else if (i + 1 == text.size()) {
      result += '_';
    } else if (text[i + 1] == '&') {
      result += '&';
      // Skips the second half of the pair, so that "A&&&B" reads as a pair followed by a lone "&"
      // and gives "A&B".
      ++i;
    }
  }
  return result;
}

// The text engine's flags for the same layout as the canvas text flags given.
Cardinal LabelTextOutFlags(Integer canvasFlags) {
  // Left and top are the starting layout; the other bits are added to them, so centred text
  // carries both the left and the centre flag.
  Cardinal flags = TextFlagLeft | TextFlagTop;
  if (canvasFlags & cxAlignRight) flags |= TextFlagRight;
  if (canvasFlags & cxAlignHCenter) flags |= TextFlagCenterHorz;
  if (canvasFlags & cxAlignBottom) flags |= TextFlagBottom;
  if (canvasFlags & cxAlignVCenter) flags |= TextFlagCenterVert;
  if (canvasFlags & cxSingleLine) flags |= TextFlagSingleLine;
  if (canvasFlags & cxWordBreak) flags |= TextFlagWordBreak;
  if (canvasFlags & cxShowEndEllipsis) flags |= TextFlagEndEllipsis;
  if (canvasFlags & cxExpandTabs) flags |= TextFlagExpandTabs;
  return flags;
}

// Font size in points of the canvas font (the font's own notion of its size).
Integer LabelFontPointSize(TcxCanvas* canvas) { return canvas->GetFont()->GetSize(); }

// Whether the font selected into the canvas is a TrueType font: only such fonts give text paths.
Boolean LabelFontIsTrueType(TcxCanvas* canvas) {
  // The record starts zeroed, so if the metrics can't be read and it stays untouched, the font
  // counts as not TrueType and the callers fall back to plain text.
  TEXTMETRIC metrics{};
  GetTextMetrics(canvas->GetDCHandle(), &metrics);
  return (metrics.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
}

// The registration runs while the program's static objects are initialised; the constant exists to
// carry the lambda and its value holds no other information.
const bool kLabelRegistered = [] {
  GetEditPropertiesRegistry()->AddClass(TcxLabelProperties::StaticClass(),
                                        GetLocalizedResourceString(&scxSEditRepositoryLabelItem));
  // A label column is filtered by typing its text.
  FilterEditsController()->AddRegistration(TcxLabelProperties::StaticClass(), TcxFilterTextEditHelper::StaticClass());
  return true;
}();

}  // namespace

// ==== Line options =============================================================================

void TcxLabelLineOptions::Assign(TPersistent* source) {
  // Copies the fields directly instead of through the setters, so the owner hears of one change
  // rather than up to four. The notification is sent even if nothing differs. A source of another
  // type is left to the base class.
  if (auto* s = dynamic_cast<TcxLabelLineOptions*>(source)) {
    FVisible = s->FVisible;
    FAlignment = s->FAlignment;
    FInnerColor = s->FInnerColor;
    FOuterColor = s->FOuterColor;
    Changed();
    return;
  }
  inherited::Assign(source);
}

// The event is wired to ChildChanged() in the constructor of the label properties, so an edit to a
// line option reaches the label like an edit to the properties themselves.
void TcxLabelLineOptions::Changed() { FireNotifyEvent(this, FOnChanged); }

void TcxLabelLineOptions::SetAlignment(TcxLabelLineAlignment value) {
  // An unchanged value returns without notifying, which spares the label a needless new layout.
  // The other setters here and in the properties below follow the same pattern, apart from
  // SetGlyph().
  if (value == FAlignment) return;
  FAlignment = value;
  Changed();
}

void TcxLabelLineOptions::SetInnerColor(TColor value) {
  if (value == FInnerColor) return;
  FInnerColor = value;
  Changed();
}

void TcxLabelLineOptions::SetOuterColor(TColor value) {
  if (value == FOuterColor) return;
  FOuterColor = value;
  Changed();
}

void TcxLabelLineOptions::SetVisible(Boolean value) {
  if (value == FVisible) return;
  FVisible = value;
  Changed();
}

// ==== Properties ===============================================================================

TcxCustomLabelProperties::TcxCustomLabelProperties(TPersistent* owner)
    : TcxCustomEditProperties(owner), FLineOptions(new TcxLabelLineOptions) {
  // Must be connected before anyone can edit the options, since they are handed out by pointer and
  // changed without going through this class.
  FLineOptions->SetOnChanged(TNotifyEvent(this, &TcxCustomLabelProperties::ChildChanged));
}

TcxCustomLabelProperties::~TcxCustomLabelProperties() {
  // Both objects belong to the properties. The glyph exists only once GetGlyph() has been called.
  orv::Free(FGlyph);
  orv::Free(FLineOptions);
}

void TcxCustomLabelProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomLabelProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  // The setters below would each report a change; the update bracket groups them. EndUpdate() has
  // to run on the exception path too, or the update count would stay raised for good.
  BeginUpdate();
  try {
    inherited::Assign(source);
    SetLabelEffect(s->FLabelEffect);
    SetLabelStyle(s->FLabelStyle);
    SetOrientation(s->FOrientation);
    SetDepth(s->FDepth);
    SetShadowedColor(s->FShadowedColor);
    SetAngle(s->FAngle);
    SetPenWidth(s->FPenWidth);
    // Reads the source's field, not its GetGlyph(), so copying doesn't create an empty bitmap in
    // the source. A null field removes the glyph here as well.
    SetGlyph(s->FGlyph);
    SetShowAccelChar(s->FShowAccelChar);
    SetWordWrap(s->FWordWrap);
    SetLineOptions(s->FLineOptions);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TcxCustomEditClass TcxCustomLabelProperties::GetEditClass() { return TcxLabel::StaticClass(); }
TcxCustomEditStyleClass TcxCustomLabelProperties::GetStyleClass() { return TcxLabelEditStyle::StaticClass(); }
// The view data casts its view info to TcxCustomLabelViewInfo without a check, so an override must
// return that class or a descendant of it.
TcxCustomEditViewInfoClass TcxCustomLabelProperties::GetViewInfoClass() {
  return TcxCustomLabelViewInfo::StaticClass();
}
TcxCustomEditViewDataClass TcxCustomLabelProperties::GetViewDataClass() {
  return TcxCustomLabelViewData::StaticClass();
}

void TcxCustomLabelProperties::EditValueToDisplayValue(const Variant& value, Variant& displayValue, Boolean) {
  // Null and unassigned values both show as an empty string instead of being passed to the
  // conversion.
  displayValue = Variant(VarIsNull(value) || VarIsEmpty(value) ? AnsiString() : VarToStr(value));
}

void TcxCustomLabelProperties::EditValueToDisplayText(const Variant& value, AnsiString& text) {
  Variant display;
  EditValueToDisplayValue(value, display, false);
  text = VarToStr(display);
}

// The room the extrusion needs beyond the text itself. With a depth of 5, cxoLeft gives 5 by 0,
// cxoTop gives 0 by 5 and a corner orientation gives 5 by 5. Without an effect the depth counts
// for nothing. Measuring adds this extent and drawing takes it off again, so both must use the
// same figure.
TSize TcxCustomLabelProperties::CalculateExtrusionExtent() {
  if (FLabelEffect == cxleNormal) return TSize{0, 0};
  switch (FOrientation) {
    case cxoLeft:
    case cxoRight: return TSize{FDepth, 0};
    case cxoTop:
    case cxoBottom: return TSize{0, FDepth};
    default: return TSize{FDepth, FDepth};
  }
}

void TcxCustomLabelProperties::SetAngle(Integer value) {
  if (value == FAngle) return;
  FAngle = value;
  Changed();
}

void TcxCustomLabelProperties::SetDepth(Word value) {
  if (value == FDepth) return;
  FDepth = value;
  Changed();
}

// Creates the bitmap on first use, so merely reading the property allocates one. Code that wants
// to know whether a glyph is there should test for it before calling this. The handler lets edits
// made directly to the bitmap reach the label.
TBitmap* TcxCustomLabelProperties::GetGlyph() {
  if (!FGlyph) {
    FGlyph = new TBitmap;
    FGlyph->SetOnChange(TNotifyEvent(this, &TcxCustomLabelProperties::ChildChanged));
  }
  return FGlyph;
}

// Copies the picture into the label's own bitmap; the caller keeps the one passed in. Null frees
// the label's bitmap. A change is reported in either case, even when there was no glyph to remove.
void TcxCustomLabelProperties::SetGlyph(TBitmap* value) {
  if (!value) {
    FreeAndNil(FGlyph);
  } else {
    GetGlyph()->Assign(value);
  }
  Changed();
}

void TcxCustomLabelProperties::SetLabelEffect(TcxLabelEffect value) {
  if (value == FLabelEffect) return;
  FLabelEffect = value;
  Changed();
}

void TcxCustomLabelProperties::SetLabelStyle(TcxLabelStyle value) {
  if (value == FLabelStyle) return;
  FLabelStyle = value;
  Changed();
}

void TcxCustomLabelProperties::SetOrientation(TcxLabelOrientation value) {
  if (value == FOrientation) return;
  FOrientation = value;
  Changed();
}

void TcxCustomLabelProperties::SetPenWidth(Integer value) {
  if (value == FPenWidth) return;
  FPenWidth = value;
  Changed();
}

void TcxCustomLabelProperties::SetShadowedColor(TColor value) {
  if (value == FShadowedColor) return;
  FShadowedColor = value;
  Changed();
}

void TcxCustomLabelProperties::SetShowAccelChar(Boolean value) {
  if (value == FShowAccelChar) return;
  FShowAccelChar = value;
  Changed();
}

void TcxCustomLabelProperties::SetShowEndEllipsis(Boolean value) {
  if (value == FShowEndEllipsis) return;
  FShowEndEllipsis = value;
  Changed();
}

void TcxCustomLabelProperties::SetWordWrap(Boolean value) {
  if (value == FWordWrap) return;
  FWordWrap = value;
  Changed();
}

// ==== Style ====================================================================================

TcxContainerBorderStyle TcxLabelEditStyle::GetDefaultBorderStyle() const {
  // A root style starts without a border, so a plain label shows bare text; other styles use the
  // inherited default.
  return IsRootStyle() ? cbsNone : inherited::GetDefaultBorderStyle();
}

// ==== View data ================================================================================

Integer TcxCustomLabelViewData::GetStyleShift(TcxCanvas* canvas) {
  const TcxLabelStyle style = LabelProperties()->GetLabelStyle();
  if (style != cxlsRaised && style != cxlsLowered) return 0;
  return LabelFontPointSize(canvas) < 12 ? 1 : 2;
}

// Places the separator line within the client area and may move the text to make room. When
// "vertical" is set, cxllaTop stands for the left edge and cxllaBottom for the right one. The line
// height is its thickness in both directions.
void TcxCustomLabelViewData::CalculateSeparatorRect(TRect& textRect, const TRect& clientRect, TRect& lineRect,
                                                    Boolean vertical, Integer lineHeight, Boolean shown,
                                                    TcxLabelLineAlignment alignment) {
  if (!shown) {
    // An empty rectangle is the sign for "no line"; OffsetRects() and DrawContent() test for it.
    lineRect = TRect{};
    return;
  }
  lineRect = clientRect;
  // The direction in which the text gives way: 1 away from a top line, -1 away from a bottom line,
  // 0 for a centred one. With upright text and a line height of 2, a top line pushes the text 2
  // pixels down.
  const Integer k = alignment == cxllaTop ? 1 : (alignment == cxllaBottom ? -1 : 0);
  if (!vertical) {
    switch (alignment) {
      case cxllaTop: lineRect.Bottom = lineRect.Top + lineHeight; break;
      case cxllaBottom: lineRect.Top = lineRect.Bottom - lineHeight; break;
      case cxllaCenter:
        // A client area 40 high with a line of 2 puts the line at (40 - 2) / 2 = 19 to 21.
        // Left-aligned text ending at 50 makes it start at 53. For centred text the line keeps its
        // full width, and DrawContent() leaves the gap around the text.
        lineRect.Top = clientRect.Top + (GetClampedRectHeight(clientRect) - lineHeight) / 2;
        lineRect.Bottom = lineRect.Top + lineHeight;
        if (HorzAlignment == taLeftJustify)
          lineRect.Left = textRect.Right + 3;
        else if (HorzAlignment == taRightJustify)
          lineRect.Right = textRect.Left - 3;
        break;
    }
    textRect.Top += k * lineHeight;
    textRect.Bottom += k * lineHeight;
  } else {
    switch (alignment) {
      case cxllaTop: lineRect.Right = lineRect.Left + lineHeight; break;
      case cxllaBottom: lineRect.Left = lineRect.Right - lineHeight; break;
      case cxllaCenter:
        lineRect.Left = clientRect.Left + (GetClampedRectWidth(clientRect) - lineHeight) / 2;
        lineRect.Right = lineRect.Left + lineHeight;
        if (VertAlignment == taTopJustify)
          lineRect.Top = textRect.Bottom - 3;
        else if (VertAlignment == taBottomJustify)
          lineRect.Bottom = textRect.Top + 3;
        break;
    }
    textRect.Left -= k * lineHeight;
    textRect.Right -= k * lineHeight;
  }
}

// Turns the measured size into a box inside the client area, according to the two alignments.
// CalculateSeparatorRect() works on this box, so it has to come first.
void TcxCustomLabelViewData::AlignTextArea(const TRect& clientRect, const TSize& textSize, TRect& textRect,
                                           Integer angle) {
  textRect = clientRect;
  // In place without a line, the text gets the whole client area and the text flags do the
  // aligning when it is drawn.
  if (IsInplace && !AreSeparatorsShown(angle)) return;
  switch (HorzAlignment) {
    // Text wider than the area is cut at the far edge here, as it is for right alignment.
    case taLeftJustify: textRect.Right = std::min(clientRect.Left + textSize.cx, clientRect.Right); break;
    case taRightJustify: textRect.Left = std::max(clientRect.Right - textSize.cx, clientRect.Left); break;
    case taCenter:
      // Centring doesn't clamp: text 120 wide in an area from 0 to 100 gets -10 to 110, so it
      // overhangs equally on both sides.
      textRect.Left = clientRect.Left + (GetClampedRectWidth(clientRect) - textSize.cx) / 2;
      textRect.Right = textRect.Left + textSize.cx;
      break;
  }
  switch (VertAlignment) {
    case taTopJustify: textRect.Bottom = std::min(textRect.Top + textSize.cy, textRect.Bottom); break;
    case taBottomJustify: textRect.Top = std::max(textRect.Bottom - textSize.cy, textRect.Top); break;
    case taVCenter:
      textRect.Top = textRect.Top + (GetClampedRectHeight(textRect) - textSize.cy) / 2;
      textRect.Bottom = textRect.Top + textSize.cy;
      break;
  }
}

// Measures the caption unrotated, works out the box of the turned text and adds relief and
// extrusion. The canvas must already hold the label's font. Layout and size calculation share this
// method, so the size asked for and the box laid out follow the same rules.
void TcxCustomLabelViewData::MeasureCaption(TcxCanvas* canvas, const TRect& rect, TSize& size,
                                            const AnsiString& caption) {
  TcxCustomLabelProperties* p = LabelProperties();
  const Integer angle = GetEffectiveFontAngle(canvas, p->GetAngle());
  AnsiString text = caption;
  // Rotated text is drawn as it stands, without "&" handling, so the markers are removed before
  // measuring to match what DrawTextAt() will output.
  if (angle != 0 && p->GetShowAccelChar()) text = LabelStripAccelChars(text);
  UINT flags = DT_CALCRECT | DT_LEFT | DT_TOP;
  // Rotated text isn't wrapped. In place, wrapping also needs a positive width, as there would
  // otherwise be nothing to wrap to.
  if (p->GetWordWrap() && angle == 0 && (!IsInplace || rect.Right > 0)) flags |= DT_WORDBREAK;
  // With the markers already stripped, or not meant as accelerators, any "&" left is a real
  // character and must count towards the width.
  if (!(p->GetShowAccelChar() && angle == 0)) flags |= DT_NOPREFIX;
  TRect r = rect;
  DrawText(canvas->GetDCHandle(), text.c_str(), Integer(text.size()), &r, flags);
  const Integer w = GetClampedRectWidth(r);
  const Integer h = GetClampedRectHeight(r);
  if (angle == 0) {
    size = TSize{w, h};
  } else {
    const double a = angle * M_PI / 180.0;
    // The upright box around the turned one, rounded to whole pixels. Text of 100 by 20 at 30
    // degrees gives 86.6 + 10 = 96.6, so 97 wide, and 50 + 17.3 = 67.3, so 67 high.
    size.cx = Integer(std::trunc(std::fabs(w * std::cos(a)) + std::fabs(h * std::sin(a)) + 0.5));
    size.cy = Integer(std::trunc(std::fabs(w * std::sin(a)) + std::fabs(h * std::cos(a)) + 0.5));
  }
  // Added after the rotation, because relief and extrusion shift whole copies of the text along
  // the screen axes and don't turn with it.
  const Integer shift = GetStyleShift(canvas);
  const TSize extrusion = p->CalculateExtrusionExtent();
  size.cx += shift + extrusion.cx;
  size.cy += shift + extrusion.cy;
}

Integer TcxCustomLabelViewData::GetTextOutFlags() {
  TcxCustomLabelProperties* p = LabelProperties();
  // Brings the angle into 0 to 359 before the test, as "%" keeps the sign of a negative number:
  // -90 becomes 270, while -360 and 720 both become 0 and still allow wrapping.
  const Boolean wordWrap = p->GetWordWrap() && ((p->GetAngle() % 360) + 360) % 360 == 0;
  return Integer(LabelTextOutFlags(MakeTextFlags(0, HorzAlignment, VertAlignment,
                                                 (PaintFlags & cxEditPaintOptionEndEllipsis) != 0, wordWrap, 0,
                                                 false, false)));
}

Integer TcxCustomLabelViewData::GetSeparatorHeight() {
  // The line's thickness comes from the current look; without a style or a look and feel it is 2
  // pixels.
  if (Style && Style->GetLookAndFeel()) return Style->GetLookAndFeel()->CurrentPainter()->LabelLineHeight();
  return 2;
}

// A line is shown beside upright text or text turned by exactly 90 degrees; at other angles, 180
// and 270 included, it is left out even when the option is on.
Boolean TcxCustomLabelViewData::AreSeparatorsShown(Integer angle) {
  return LabelProperties()->GetLineOptions()->GetVisible() && (angle == 0 || angle == 90);
}

void TcxCustomLabelViewData::EditValueToDrawText(const Variant& value, AnsiString& text) {
  Properties->EditValueToDisplayText(value, text);
}

void TcxCustomLabelViewData::SetViewInfoValue(TcxCanvas* canvas, const Variant& value,
                                              TcxCustomEditViewInfo* viewInfo) {
  AnsiString text;
  EditValueToDrawText(value, text);
  auto* info = static_cast<TcxCustomLabelViewInfo*>(viewInfo);
  info->Text = text;
  // The text editor part holds the same text, so that a host can tell when the label cuts it.
  info->ShownText = text;
}

// Copies the settings the painting needs into the view info and then lays out the text, so that
// painting doesn't have to go back to the properties for them.
void TcxCustomLabelViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                                               TcxCustomEditViewInfo* viewInfo, TShiftState shift, Integer button,
                                               const TPoint& mousePos) {
  inherited::CalculateViewInfo(canvas, bounds, isMouseEvent, viewInfo, shift, button, mousePos);
  // An in-place cell with an open right or bottom edge has no box to align text in. The label's
  // own fields then keep their earlier values.
  if (IsInplace && (bounds.Bottom == orv::kMaxInt || bounds.Right == orv::kMaxInt)) return;
  auto* info = static_cast<TcxCustomLabelViewInfo*>(viewInfo);
  TcxCustomLabelProperties* p = LabelProperties();
  // In place the host says whether it draws beneath the cell (a background bitmap, say).
  info->Transparent = IsInplace ? info->IsTransparentView : Edit && Edit->GetTransparent();
  info->LabelEffect = p->GetLabelEffect();
  info->LabelStyle = p->GetLabelStyle();
  info->Orientation = p->GetOrientation();
  info->Depth = p->GetDepth();
  info->ShadowedColor = p->GetShadowedColor();
  info->ShowAccelChar = p->GetShowAccelChar();
  info->Angle = p->GetAngle();
  info->PenWidth = p->GetPenWidth();
  info->WordWrap = p->GetWordWrap();
  info->SeparatorOuterColor = p->GetLineOptions()->GetOuterColor();
  info->SeparatorInnerColor = p->GetLineOptions()->GetInnerColor();
  info->HorzAlignment = HorzAlignment;
  info->VertAlignment = VertAlignment;
  info->ShowEndEllipsis = (PaintFlags & cxEditPaintOptionEndEllipsis) != 0;
  // GetGlyph() creates an empty bitmap if there was none, so the painting code has to test
  // GetEmpty() and not just the pointer. The bitmap still belongs to the properties.
  info->Glyph = p->GetGlyph();
  info->ExtrusionExtent = p->CalculateExtrusionExtent();
  info->TextColor = info->DefaultTextColor;
  info->LinePainter = Style->GetLookAndFeel()->CurrentPainter();
  // The label draws its text itself; the text editor part only describes it.
  info->ShownText = info->Text;
  info->TextFlags = Cardinal(GetTextOutFlags());
  // Text layout.
  canvas->PushState();
  try {
    // The font goes in first: the effective angle, the measured size and the style shift are all
    // taken from this canvas. PopState() gives the previous font back on both ways out.
    canvas->SetFont(Style->GetVisibleFont());
    const Integer angle = GetEffectiveFontAngle(canvas, p->GetAngle());
    info->EffectiveAngle = angle;
    TSize size{0, 0};
    MeasureCaption(canvas, info->ClientRect, size, info->Text);
    info->StyleShift = GetStyleShift(canvas);
    TRect textRect{};
    // The order matters from here on: the size gives the text box, the box limits the line, and a
    // line at an edge moves the box. The bounds are therefore stored after
    // CalculateSeparatorRect().
    AlignTextArea(info->ClientRect, size, textRect, angle);
    info->SeparatorVertical = angle != 0;
    CalculateSeparatorRect(textRect, info->ClientRect, info->SeparatorRect, info->SeparatorVertical,
                           GetSeparatorHeight(), AreSeparatorsShown(angle), p->GetLineOptions()->GetAlignment());
    info->LabelTextBounds = textRect;
    info->TextArea = textRect;
  } catch (...) {
    canvas->PopState();
    throw;
  }
  canvas->PopState();
  // A focus frame one pixel outside the text is set for a focused standalone view with text; in
  // the other cases it is empty.
  if (IsInplace || !IsFocusedView || info->Text.empty())
    info->FocusFrame = TRect{};
  else
    info->FocusFrame = TRect{info->LabelTextBounds.Left - 1, info->LabelTextBounds.Top - 1, info->LabelTextBounds.Right + 1, info->LabelTextBounds.Bottom + 1};
  info->TextMargins = GetTextOffsets();
  // Any setting copied above may have changed, so the stored picture can't be reused.
  info->CacheDirty = true;
}

// The size the label needs within the given width limit. It subtracts what surrounds the text,
// measures, and adds it back.
TSize TcxCustomLabelViewData::GetContentSize(TcxCanvas* canvas, const Variant& value,
                                             const TcxEditSizeProperties& sizeLimits) {
  TcxCustomLabelProperties* p = LabelProperties();
  TSize size{0, 0};
  canvas->PushState();
  try {
    canvas->SetFont(Style->GetVisibleFont());
    TRect r{0, 0, sizeLimits.Width, 0};
    AnsiString text;
    // With an edit present its own display text is measured, which for a label is the caption, and
    // the value passed in is ignored.
    if (Edit)
      Edit->GetDisplayText(text);
    else
      Properties->EditValueToDisplayText(value, text);
    // A blank stands in for empty text, so that an empty label keeps the height of one line.
    if (text.empty()) text = " ";
    const TSize extrusion = p->CalculateExtrusionExtent();
    const Integer shift = GetStyleShift(canvas);
    const Boolean bordered = !IsInplace && Style->GetEditBorderStyle() != ebsNone;
    // A negative limit means no limit and must stay as it is. Otherwise the wrapping width is what
    // remains: 100 with an extrusion of 5, a shift of 2 and a border leaves 100 - 7 - 2 = 91.
    // MeasureCaption() adds the 7 back itself; the border's 2 are added below.
    if (r.Right >= 0) {
      r.Right -= extrusion.cx + shift;
      if (IsInplace)
        r.Right -= GetContentExtents().cx;
      else if (bordered)
        r.Right -= 2;
    }
    MeasureCaption(canvas, r, size, text);
    if (IsInplace) {
      const TSize e = GetContentExtents();
      size.cx += e.cx;
      size.cy += e.cy;
    } else if (bordered) {
      size.cx += 2;
    }
    const Integer angle = GetEffectiveFontAngle(canvas, p->GetAngle());
    // A centred line runs level with the text and needs no room of its own; a line above or below
    // upright text adds its thickness to the height.
    if (AreSeparatorsShown(angle) && p->GetLineOptions()->GetAlignment() != cxllaCenter) {
      if (angle == 0)
        size.cy += GetSeparatorHeight();
      else
        size.cx -= GetSeparatorHeight();
    }
  } catch (...) {
    canvas->PopState();
    throw;
  }
  canvas->PopState();
  return size;
}

// ==== View info ================================================================================

TcxCustomLabelViewInfo::TcxCustomLabelViewInfo() = default;
TcxCustomLabelViewInfo::~TcxCustomLabelViewInfo() = default;

// The cached bitmap isn't copied, so it is marked dirty and this object draws its own at the next
// opaque paint.
void TcxCustomLabelViewInfo::Assign(TObject* source) {
  inherited::Assign(source);
  if (auto* s = dynamic_cast<TcxCustomLabelViewInfo*>(source)) {
    Text = s->Text;
    LabelTextBounds = s->LabelTextBounds;
    SeparatorRect = s->SeparatorRect;
    CacheDirty = true;
  }
}

// Moves the label's rectangles along with the inherited ones. Empty ones stay as they are, because
// empty means "no line" or "no frame".
void TcxCustomLabelViewInfo::OffsetRects(Integer dx, Integer dy) {
  inherited::OffsetRects(dx, dy);
  LabelTextBounds = GetOffsetRect(LabelTextBounds, dx, dy);
  if (!orv::IsEmptyRect(SeparatorRect)) SeparatorRect = GetOffsetRect(SeparatorRect, dx, dy);
  if (!orv::IsEmptyRect(FocusFrame)) FocusFrame = GetOffsetRect(FocusFrame, dx, dy);
  // Something else lies beneath a transparent label once it has moved.
  if (Transparent) CacheDirty = true;
}

void TcxCustomLabelViewInfo::DoPaint(TcxCanvas* canvas) {
  // A transparent label keeps what lies beneath it: its frame is drawn, its background is not.
  DrawEditBackgroundAndButtons(canvas, this, !Transparent || InplaceView, 0);
  DrawLabel(canvas);
}

// Fills the area behind the text. In place, the host's handler is asked first and can take over
// the whole job by setting "handled".
void TcxCustomLabelViewInfo::DrawLabelBackground(TcxCanvas* canvas, const TRect& rect) {
  if (InplaceView && BackgroundDrawHandler) {
    Boolean handled = false;
    BackgroundDrawHandler(this, canvas, handled);
    if (handled) return;
  }
  // A transparent label keeps what lies beneath it, except in place while it has the focus.
  if (Transparent && !(InplaceView && IsFocused)) {
    // A standalone transparent label has what is beneath it drawn again, except when a copy is
    // being painted. In place nothing is drawn here, as the host has already painted the cell.
    if (!InplaceView && Edit && !IsPaintingCopy) DrawTransparentBackground(Edit, canvas, rect);
    return;
  }
  canvas->FillRectWithColor(rect, BackgroundColor);
}

// Paints a transparent label directly and an opaque one through a cached bitmap that is redrawn
// when something it depends on has changed.
void TcxCustomLabelViewInfo::DrawLabel(TcxCanvas* canvas) {
  if (orv::IsEmptyRect(ClientRect)) return;
  TRect textRect = LabelTextBounds;
  if (InplaceView) textRect = TRect{textRect.Left + TextMargins.Left, textRect.Top + TextMargins.Top, textRect.Right - TextMargins.Right, textRect.Bottom - TextMargins.Bottom};
  canvas->PushState();
  try {
    if (Transparent) {
      // What lies beneath may change at any time: a transparent label is drawn afresh straight
      // over it on every paint.
      CacheDirty = true;
      DrawContent(canvas, ClientRect, textRect, SeparatorRect);
    } else {
      TRect content = ClientRect;
      // With a native theme the bitmap covers just the inside of the themed frame; copying the
      // full client area could paint over the border drawn in DoPaint(). Without a theme handle
      // the client area is used.
      if (!InplaceView && NativeStyle) {
        if (const TdxTheme theme = GetThemeHandle(totEdit))
          GetThemeBackgroundContentRect(theme, canvas->GetDCHandle(), 1, NativeState, Bounds, content);
      }
      const TPoint origin = Edit && !InplaceView ? TPoint{Edit->GetLeft(), Edit->GetTop()} : Bounds.TopLeft();
      const Integer width = GetClampedRectWidth(content);
      const Integer height = GetClampedRectHeight(content);
      if (!CacheBitmap) CacheBitmap = std::make_unique<TcxBitmap>();
      // Position, background colour and size are compared here. A change to anything else, such as
      // text, font or effect, has to set CacheDirty or the old picture keeps being shown.
      if (!(origin == CachedOrigin) || CacheDirty || CachedBackgroundColor != BackgroundColor ||
          CacheBitmap->GetWidth() != width || CacheBitmap->GetHeight() != height) {
        CachedOrigin = origin;
        CachedBackgroundColor = BackgroundColor;
        CacheBitmap->SetSize(width, height);
        // The bitmap starts at 0, 0, so the rectangles are moved by the content's corner: with
        // content at 2, text starting at 5 is drawn at 3. An empty line rectangle stays untouched
        // to keep its meaning.
        const TRect lines = orv::IsEmptyRect(SeparatorRect)
                                ? SeparatorRect
                                : GetOffsetRect(SeparatorRect, -content.Left, -content.Top);
        TcxCanvas* cache = CacheBitmap->GetcxCanvas();
        cache->PushState();
        try {
          DrawContent(cache, CacheBitmap->GetBoundsRect(), GetOffsetRect(textRect, -content.Left, -content.Top),
                      lines);
        } catch (...) {
          cache->PopState();
          throw;
        }
        cache->PopState();
        CacheDirty = false;
      }
      BitBlt(canvas->GetDCHandle(), content.Left, content.Top, width, height,
             CacheBitmap->GetCanvas()->GetDCHandle(), 0, 0, SRCCOPY);
    }
  } catch (...) {
    canvas->PopState();
    throw;
  }
  canvas->PopState();
}

// Outputs one copy of the text in the current font and colour. The meaning of "at" depends on the
// angle: for rotated text it is the start point itself, for upright text an offset added to the
// text box. DrawContent() prepares its point accordingly.
void TcxCustomLabelViewInfo::DrawTextAt(TcxCanvas* canvas, const TPoint& at, const TRect& textRect) {
  if (EffectiveAngle != 0) {
    const AnsiString text = ShowAccelChar ? LabelStripAccelChars(Text) : Text;
    ExtTextOutString(canvas->GetDCHandle(), text, at, nullptr, 0);
    return;
  }
  TRect r = textRect;
  // The box includes the room for the extrusion; a single copy is aligned in what is left without
  // it.
  r.Right -= ExtrusionExtent.cx;
  r.Bottom -= ExtrusionExtent.cy;
  r = GetOffsetRect(r, at.X, at.Y);
  // The ellipsis is applied in place only; a standalone label is drawn without it.
  Integer flags = MakeTextFlags(0, HorzAlignment, VertAlignment, ShowEndEllipsis && InplaceView,
                                WordWrap, 0, false, ShowAccelChar);
  canvas->DrawTextInRect(Text, r, flags, true);
}

// Fills the letters with the glyph by recording the text as a path, turning the path into a
// clipping region and tiling the bitmap through it. Without a picture, or with a font that gives
// no paths, the text is drawn in the current font colour.
void TcxCustomLabelViewInfo::DrawTexturedText(TcxCanvas* canvas, const TPoint& at, const TRect& textRect) {
  if (Glyph && !Glyph->GetEmpty() && LabelFontIsTrueType(canvas)) {
    const HDC dc = canvas->GetDCHandle();
    ::BeginPath(dc);
    DrawTextAt(canvas, at, textRect);
    ::EndPath(dc);
    // The conversion uses up the path and hands over a region that has to be deleted here.
    const HRGN shape = PathToRegion(dc);
    canvas->SaveDC();
    // Intersects with the clipping already in force, so the tiles can't spill outside the area
    // being painted. RestoreDC() brings the earlier clipping back.
    if (shape) ExtSelectClipRgn(dc, shape, RGN_AND);
    canvas->FillRectOrTile(textRect, Glyph);
    canvas->RestoreDC();
    if (shape) DeleteObject(shape);
    return;
  }
  DrawTextAt(canvas, at, textRect);
}

// Paints from back to front: background, extrusion copies, relief copies, the text face and
// finally the line. It works on the cache bitmap as well as on the target canvas, so the
// coordinates must come from the parameters and not from the stored rectangles.
void TcxCustomLabelViewInfo::DrawContent(TcxCanvas* canvas, const TRect& area, const TRect& textRect,
                                         const TRect& lineRect) {
  DrawLabelBackground(canvas, area);
  canvas->SetFont(TextFont);
  if (EffectiveAngle != 0) canvas->SetFontAngle(EffectiveAngle);
  // The start point of rotated text: the rotated text's origin so that its box is centred.
  TPoint p{0, 0};
  if (EffectiveAngle != 0) {
    TRect r = textRect;
    r.Right -= ExtrusionExtent.cx;
    r.Bottom -= ExtrusionExtent.cy;
    // The text as it is measured and drawn: its "&"s go only when they mark accelerators.
    const AnsiString text = ShowAccelChar ? LabelStripAccelChars(Text) : Text;
    TRect m{0, 0, 0, 0};
    // Measured unrotated: the size the rotation turns.
    {
      // The canvas font is already turned, so an unrotated twin is made for measuring. It must be
      // deselected before it is deleted.
      LOGFONT lf = canvas->GetFontInfo();
      lf.lfEscapement = 0;
      lf.lfOrientation = 0;
      const HFONT flat = CreateFontIndirect(&lf);
      const HDC dc = canvas->GetDCHandle();
      const HGDIOBJ old = SelectObject(dc, flat);
      DrawText(dc, text.c_str(), Integer(text.size()), &m, DT_CALCRECT | DT_NOPREFIX);
      SelectObject(dc, old);
      DeleteObject(flat);
    }
    const double a = EffectiveAngle * M_PI / 180.0;
    const double w = GetClampedRectWidth(m);
    const double h = GetClampedRectHeight(m);
    // Finds the text's own top left corner after turning it about the centre of the box. For a box
    // centred at 50, 50 and text of 40 by 10 at 90 degrees, X is 50 - 5 = 45 and Y is 50 + 20 =
    // 70: the text climbs from 70 to 30.
    p.X = Integer(std::nearbyint((r.Left + r.Right) / 2.0 - (w / 2) * std::cos(a) - (h / 2) * std::sin(a)));
    p.Y = Integer(std::nearbyint((r.Top + r.Bottom) / 2.0 + (w / 2) * std::sin(a) - (h / 2) * std::cos(a)));
  }
  TSize d{0, 0};
  const Boolean extruded = LabelEffect != cxleNormal && Depth != 0;
  if (extruded) {
    d = ExtrusionExtent;
    // For right and bottom orientations the copies start at the far side and step back towards the
    // face. For left and top they start at the near side and the face ends up furthest along.
    if (Orientation == cxoRight || Orientation == cxoRightTop || Orientation == cxoRightBottom) {
      p.X += ExtrusionExtent.cx + StyleShift;
      d.cx = -d.cx;
    }
    if (Orientation == cxoBottom || Orientation == cxoLeftBottom || Orientation == cxoRightBottom) {
      p.Y += ExtrusionExtent.cy + StyleShift;
      d.cy = -d.cy;
    }
    // Fun and extrude move one pixel at a time and form a solid body; cool keeps the whole extent
    // as its step and gives one detached shadow. At a depth of 6 that makes six copies against
    // one.
    if (LabelEffect == cxleFun || LabelEffect == cxleExtrude) {
      d.cx = (d.cx > 0) - (d.cx < 0);
      d.cy = (d.cy > 0) - (d.cy < 0);
    }
  }
  // With an opaque brush the background of one copy could blot out those beneath it.
  canvas->SetBrushClear(true);
  // Guards the division below: with no step in either direction there is nothing to repeat.
  if (extruded && (d.cx != 0 || d.cy != 0)) {
    const Integer count = d.cx != 0 ? Depth / std::abs(d.cx) : Depth / std::abs(d.cy);
    const TColor shadow = ColorToRGB(ShadowedColor);
    const TColor back = ColorToRGB(BackgroundColor);
    if (LabelEffect != cxleFun) canvas->SetFontColor(ShadowedColor);
    for (Integer i = 1; i <= count; ++i) {
      if (LabelEffect == cxleFun) {
        auto channel = [&](Integer shiftBits) {
          // Blends each colour channel from background to shadow. From 200 to 80 over four copies
          // the values are 170, 140, 110 and 80, so the copy next to the face has the full shadow
          // colour.
          const Integer b = (back >> shiftBits) & 0xFF;
          const Integer s = (shadow >> shiftBits) & 0xFF;
          return Integer(std::trunc(b + double(i) * (s - b) / count)) & 0xFF;
        };
        canvas->SetFontColor(TColor(channel(0) | (channel(8) << 8) | (channel(16) << 16)));
      }
      DrawTextAt(canvas, p, textRect);
      p.X += d.cx;
      p.Y += d.cy;
    }
  }
  // Takes back the shift added before the loop. The steps have already used up the extent, so for
  // right and bottom orientations the face lands on the original point.
  if (d.cx < 0) p.X -= StyleShift;
  if (d.cy < 0) p.Y -= StyleShift;
  // The same limit of 12 points as in GetStyleShift(); the two have to change together.
  const Boolean big = LabelFontPointSize(canvas) >= 12;
  switch (LabelStyle) {
    case cxlsNormal:
      canvas->SetFontColor(TextColor);
      DrawTexturedText(canvas, p, textRect);
      break;
    // The face goes on last and one pixel in, over the highlight at the upper left and, in larger
    // fonts, the shadow at the lower right.
    case cxlsRaised:
      canvas->SetFontColor(clBtnHighlight);
      DrawTextAt(canvas, p, textRect);
      if (big) {
        canvas->SetFontColor(clBtnShadow);
        DrawTextAt(canvas, TPoint{p.X + 2, p.Y + 2}, textRect);
      }
      canvas->SetFontColor(TextColor);
      DrawTexturedText(canvas, TPoint{p.X + 1, p.Y + 1}, textRect);
      break;
    // The raised relief turned round: the highlight lies at the lower right, and the shadow at the
    // upper left is drawn for larger fonts only.
    case cxlsLowered:
      if (big) {
        canvas->SetFontColor(clBtnShadow);
        DrawTextAt(canvas, p, textRect);
      }
      canvas->SetFontColor(clBtnHighlight);
      DrawTextAt(canvas, TPoint{p.X + 2, p.Y + 2}, textRect);
      canvas->SetFontColor(TextColor);
      DrawTexturedText(canvas, TPoint{p.X + 1, p.Y + 1}, textRect);
      break;
    case cxlsOutLine: {
      canvas->SetFontColor(TextColor);
      const Boolean trueType = LabelFontIsTrueType(canvas);
      // Without a glyph a TrueType outline stays hollow, so the fill is skipped. Other fonts can't
      // be outlined and are drawn as ordinary text instead.
      if ((Glyph && !Glyph->GetEmpty()) || !trueType) DrawTexturedText(canvas, p, textRect);
      if (!trueType) break;
      const HDC dc = canvas->GetDCHandle();
      ::BeginPath(dc);
      DrawTextAt(canvas, p, textRect);
      ::EndPath(dc);
      const HPEN pen = CreatePen(PS_SOLID, PenWidth, ColorToRGB(TextColor));
      const HGDIOBJ old = SelectObject(dc, pen);
      // Draws the recorded outline with the selected pen and uses up the path. The old pen is put
      // back before the new one is deleted, since a selected pen must not be destroyed.
      StrokePath(dc);
      SelectObject(dc, old);
      DeleteObject(pen);
      break;
    }
  }
  if (!orv::IsEmptyRect(lineRect)) {
    canvas->SaveDC();
    // Clips out the text box plus 3 pixels at both ends in the line's direction, so a line
    // crossing centred text breaks off around it.
    TRect gap = textRect;
    if (SeparatorVertical) {
      gap.Top -= 3;
      gap.Bottom += 3;
    } else {
      gap.Left -= 3;
      gap.Right += 3;
    }
    canvas->ExcludeFromClip(gap);
    // The standard painter steps in when no look has been copied into the view info.
    TcxCustomLookAndFeelPainterClass painter = LinePainter ? LinePainter : TcxCustomLookAndFeelPainterClass(
                                                                               TcxStandardLookAndFeelPainter::StaticClass());
    painter->DrawLabelLine(canvas, lineRect, SeparatorOuterColor, SeparatorInnerColor, SeparatorVertical);
    canvas->RestoreDC();
  }
  canvas->SetBrushClear(false);
}

// ==== The control ==============================================================================

TcxCustomLabel::TcxCustomLabel(TComponent* owner) : TcxCustomEdit(owner) {
  // At construction, not at the first use: a caller's TabStop given in between is kept.
  TControlStyle style = GetControlStyle();
  // Pressing a mouse button on the label doesn't capture the mouse.
  style.Exclude(csCaptureMouse);
  SetControlStyle(style);
  SetTabStop(false);
  SetDefaultSize(121, 21);
  InitParentColor();
}

void TcxCustomLabel::BeforeDestruction() {
  // Clearing the link also withdraws the free notification, so the other control no longer refers
  // to this label.
  SetFocusControl(nullptr);
  inherited::BeforeDestruction();
}

// Refers to the control without owning it. The label itself is refused as a target, and the old
// control's notification is withdrawn before the new one is registered.
void TcxCustomLabel::SetFocusControl(TWinControl* value) {
  if (value == FFocusControl || value == this) return;
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = value;
  if (FFocusControl) FFocusControl->FreeNotification(this);
}

void TcxCustomLabel::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  // The linked control is going away, so the pointer is cleared before Dispatch() could use it
  // again.
  if (operation == opRemove && component == FFocusControl) FFocusControl = nullptr;
}

void TcxCustomLabel::Loaded() {
  inherited::Loaded();
}

// Left-aligned text can stay put when the width changes; other alignments have to keep a different
// point fixed. UsesAnchorY() does the same for the vertical direction.
Boolean TcxCustomLabel::UsesAnchorX() {
  return GetActiveLabelProperties()->GetAlignment()->GetHorz() != taLeftJustify;
}

Boolean TcxCustomLabel::UsesAnchorY() {
  return GetActiveLabelProperties()->GetAlignment()->GetVert() != taTopJustify;
}

// Wrapped text takes its line breaks from the width, so the width can't in turn be taken from the
// text.
Boolean TcxCustomLabel::CanAutoWidth() { return !GetActiveLabelProperties()->GetWordWrap(); }

TcxCustomEditPropertiesClass TcxCustomLabel::GetPropertiesClass() { return TcxCustomLabelProperties::StaticClass(); }
TcxCustomEditPropertiesClass TcxLabel::GetPropertiesClass() { return TcxLabelProperties::StaticClass(); }

// A standalone label refuses the focus; in place the inherited rule decides.
bool TcxCustomLabel::CanFocus() { return IsInplace() && inherited::CanFocus(); }

Boolean TcxCustomLabel::CanFocusOnClick() { return IsInplace() && inherited::CanFocusOnClick(); }

// Automatic size and separator lines exclude each other, and the last one switched on wins:
// turning on AutoSize hides the lines, and showing the lines turns AutoSize off in
// HandlePropertiesChange().
void TcxCustomLabel::SetAutoSize(bool value) {
  if (value && GetLabelProperties()->GetLineOptions()->GetVisible())
    GetLabelProperties()->GetLineOptions()->SetVisible(false);
  inherited::SetAutoSize(value);
}

void TcxCustomLabel::HandlePropertiesChange(TObject* sender) {
  // Lines beside the text need a fixed size to run in.
  if (GetActiveLabelProperties()->GetLineOptions()->GetVisible() && GetAutoSize()) inherited::SetAutoSize(false);
  inherited::HandlePropertiesChange(sender);
}

// Carries a new value into the caption. The guard marks the caption change as caused from here, so
// TextChanged() refreshes the display instead of sending the value back. If TextChanged() is
// itself the origin, the guard is already set and the caption is left alone.
void TcxCustomLabel::AssignEditValue(const Variant& value, Boolean isUserAction) {
  inherited::AssignEditValue(value, isUserAction);
  if (!FCaptionGuard) {
    FCaptionGuard = true;
    try {
      SetCaption(IsVarNullOrEmpty(value) ? AnsiString() : VarToStr(value));
    } catch (...) {
      // Left set after an exception, the guard would keep later caption changes from reaching the
      // value.
      FCaptionGuard = false;
      throw;
    }
    FCaptionGuard = false;
  }
  SetInnerDisplayValue(Variant(GetCaption()));
}

// Writes the text straight into the view info and repaints, without waiting for a new layout to
// bring it there.
void TcxCustomLabel::SetInnerDisplayValue(const Variant& value) {
  static_cast<TcxCustomLabelViewInfo*>(GetEditViewInfo())->Text = VarToStr(value);
  RefreshStateAtCursor(false);
  Invalidate();
}

// Empty because AssignEditValue() and TextChanged() set the displayed text themselves.
void TcxCustomLabel::UpdateDisplayValue() {}

void TcxCustomLabel::GetDisplayText(AnsiString& text) { text = GetCaption(); }

// The way from caption to value. With the guard set, the change came from AssignEditValue() and
// the value is already right, so the display alone is refreshed.
void TcxCustomLabel::TextChanged() {
  inherited::TextChanged();
  if (FCaptionGuard) {
    SetInnerDisplayValue(Variant(GetCaption()));
    return;
  }
  FCaptionGuard = true;
  try {
    ChangeEditValue(Variant(GetCaption()));
  } catch (...) {
    FCaptionGuard = false;
    throw;
  }
  FCaptionGuard = false;
  SetInnerDisplayValue(Variant(GetCaption()));
}

// Handles the label's accelerator: Alt with the marked letter moves the focus to the linked
// control. The result of 1 tells the sender that the key is used up. If any condition fails, such
// as a target that can't take the focus, the message goes on to the base class and other controls
// can still claim it.
void TcxCustomLabel::Dispatch(TMessage& message) {
  if (message.Msg == CM_DIALOGCHAR && FFocusControl && GetEnabled() &&
      GetActiveLabelProperties()->GetShowAccelChar() && IsAccel(Word(message.WParam), GetCaption()) &&
      FFocusControl->CanFocus()) {
    FFocusControl->SetFocus();
    message.Result = 1;
    return;
  }
  inherited::Dispatch(message);
}

// ==== Published ================================================================================

const orv::EnumNames<TcxLabelEffect> kLabelEffectNames("TcxLabelEffect",
                                                       {"cxleNormal", "cxleFun", "cxleExtrude", "cxleCool"});
const orv::EnumNames<TcxLabelStyle> kLabelStyleNames("TcxLabelStyle",
                                                     {"cxlsNormal", "cxlsRaised", "cxlsLowered", "cxlsOutLine"});
const orv::EnumNames<TcxLabelOrientation> kLabelOrientationNames(
    "TcxLabelOrientation",
    {"cxoLeft", "cxoRight", "cxoTop", "cxoBottom", "cxoLeftTop", "cxoLeftBottom", "cxoRightTop", "cxoRightBottom"});
const orv::EnumNames<TcxLabelLineAlignment> kLabelLineAlignmentNames("TcxLabelLineAlignment",
                                                                     {"cxllaTop", "cxllaCenter", "cxllaBottom"});

ORV_PUBLISH(TcxLabelLineOptions) {
  using T = TcxLabelLineOptions;
  p.Property("Alignment", &T::GetAlignment, &T::SetAlignment).Default(cxllaCenter);
  p.Property("InnerColor", &T::GetInnerColor, &T::SetInnerColor).Kind("TColor").Default(clDefault);
  p.Property("OuterColor", &T::GetOuterColor, &T::SetOuterColor).Kind("TColor").Default(clDefault);
  p.Property("Visible", &T::GetVisible, &T::SetVisible).Default(false);
}

ORV_PUBLISH(TcxLabelProperties) {
  using T = TcxLabelProperties;
  // Has no setter: the alignment is changed through the object returned, as are the line options
  // below.
  p.Property("Alignment", [](T* x) { return x->GetAlignment(); }).Stored([](T* x) { return x->IsAlignmentStored(); });
  p.Property("Angle", &T::GetAngle, &T::SetAngle).Default(0);
  p.Property("Depth", &T::GetDepth, &T::SetDepth).Default(Word(0));
  // HasGlyph() is asked first, so that checking whether to store the property doesn't create an
  // empty bitmap.
  p.Property("Glyph", &T::GetGlyph, &T::SetGlyph).Stored([](T* x) { return x->HasGlyph() && !x->GetGlyph()->GetEmpty(); });
  p.Property("LabelEffect", &T::GetLabelEffect, &T::SetLabelEffect).Default(cxleNormal);
  p.Property("LabelStyle", &T::GetLabelStyle, &T::SetLabelStyle).Default(cxlsNormal);
  p.Property("LineOptions", &T::GetLineOptions);
  p.Property("Orientation", &T::GetOrientation, &T::SetOrientation).Default(cxoRightBottom);
  p.Property("PenWidth", &T::GetPenWidth, &T::SetPenWidth).Default(1);
  p.Property("ShadowedColor", &T::GetShadowedColor, &T::SetShadowedColor).Kind("TColor").Default(clGrayText);
  p.Property("ShowAccelChar", &T::GetShowAccelChar, &T::SetShowAccelChar).Default(true);
  // Can be read and set, but is never stored; the same goes for Transparent below.
  p.Property("ShowEndEllipsis", &T::GetShowEndEllipsis, &T::SetShowEndEllipsis).Stored([](T*) { return false; });
  p.Property("Transparent", &T::GetTransparent, &T::SetTransparent).Stored([](T*) { return false; });
  p.Property("WordWrap", &T::GetWordWrap, &T::SetWordWrap).Default(false);
}

ORV_PUBLISH(TcxLabelEditStyle) {}

ORV_PUBLISH(TcxLabel) {
  using T = TcxLabel;
  orv::PublishLayout(p);
  orv::PublishState(p);
  orv::PublishCaption(p);
  orv::PublishDrag(p);
  // Goes through the label's own SetAutoSize(), so setting the property also hides the separator
  // lines.
  p.Property("AutoSize", [](T* x) { return x->GetAutoSize(); }, [](T* x, bool v) { x->SetAutoSize(v); }).Default(true);
  p.Property("FocusControl", &T::GetFocusControl, &T::SetFocusControl);
  p.Property("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(true);
  p.Property("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont).Default(true);
  // Assigning copies into the style the label already has; the object passed in stays with the
  // caller.
  p.Property("Style", [](T* x) { return x->GetLabelStyle(); }, [](T* x, TcxLabelEditStyle* v) { x->GetLabelStyle()->Assign(v); });
  p.Property("StyleDisabled", [](T* x) { return x->GetEditStyleDisabled(); });
  p.Property("StyleFocused", [](T* x) { return x->GetEditStyleFocused(); });
  p.Property("StyleHot", [](T* x) { return x->GetEditStyleHot(); });
  p.Property("Properties", [](T* x) { return x->GetProperties(); }, [](T* x, TcxLabelProperties* v) { x->SetProperties(v); });
  p.Property("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder).Stored([](T*) { return false; });
  // A label never takes the focus: its TabStop is always off and never written.
  p.Property("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Stored([](T*) { return false; });
  p.Property("Transparent", [](T* x) { return x->GetTransparent(); }, [](T* x, bool v) { x->SetTransparent(v); }).Default(false);
  orv::PublishClickEvents(p);
  orv::PublishMouseEvents(p);
  p.Property("OnMouseEnter", &T::GetOnMouseEnter, &T::SetOnMouseEnter);
  p.Property("OnMouseLeave", &T::GetOnMouseLeave, &T::SetOnMouseLeave);
  orv::PublishDockEvents(p);
  orv::PublishKeyEvents(p);
}
