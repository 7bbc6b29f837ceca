// The dxBar unit, continued: screen tips, their repository and the hint view info that draws
// one; the items' ScreenTip property.

#include "components/bars/dxBarScreenTip.h"

#include "components/bars/dxBarInternal.h"

#include <algorithm>
#include <cmath>

#include "components/foundation/cxGeometry.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Published.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

namespace {

// Builds and paints multi-band hints for bar items, and keeps the texts and fonts they are made
// from. An item control that has a tip creates a view info; Calculate then gathers the non-empty
// bands, measures them and stores their bounds, and Paint draws from those stored results, so
// Calculate must have run first. Bands take their fonts from the repository of their tip, or from
// the screen's hint font without one. The view info holds plain pointers to the tip and its bands,
// which is why tips and repositories take a showing hint down before they are destroyed.
constexpr TColor kScreenTipTextColor = TColor(0x4C4C4C);  // RGB 76, 76, 76
constexpr Integer kScreenTipMargin = 6;

// A shown hint that paints `tip`, or any tip of `repository`, goes at once: its bands, fonts and
// standard footer go with them.
void HideHintShowing(TdxBarScreenTip* tip, TdxBarScreenTipRepository* repository) {
  // The cast yields null when no hint is showing or when it is of another kind, and then nothing
  // is hidden.
  auto* info = dynamic_cast<TdxBarScreenTipViewInfo*>(orv::dxbar_internal::BarHintViewInfo());
  TdxBarScreenTip* shown = info ? info->GetScreenTip() : nullptr;
  // Callers pass one of the two and null for the other. A null repository must not match here, or
  // a tip outside any repository would count as belonging to it.
  if (shown && (shown == tip || (repository && shown->GetRepository() == repository)))
    orv::dxbar_internal::HideBarHint();
}

}  // namespace

// ==== Bands ===================================================================================

TdxBarCustomScreenTipBand::TdxBarCustomScreenTipBand(TdxBarScreenTipBandType bandType) : FBandType(bandType) {
  FGlyph = new TBitmap;
  FGlyph->SetTransparent(true);
}

TdxBarCustomScreenTipBand::~TdxBarCustomScreenTipBand() { orv::Free(FGlyph); }

void TdxBarCustomScreenTipBand::SetGlyph(TBitmap* value) {
  // The picture is copied into the band's own bitmap, so the caller keeps its object. Unlike text
  // and alignment, a glyph is not compared first, so each call fires the change event.
  FGlyph->Assign(value);
  Changed();
}

void TdxBarCustomScreenTipBand::SetText(const AnsiString& value) {
  if (value == FText) return;
  FText = value;
  Changed();
}

void TdxBarCustomScreenTipBand::SetTextAlign(TdxBarScreenTipBandTextAlign value) {
  if (value == FTextAlign) return;
  FTextAlign = value;
  Changed();
}

void TdxBarCustomScreenTipBand::Changed() {
  if (FOnChange) FOnChange(this);
}

// Copies through the setters, so the band's own change event fires as needed. The band type and
// the event handler stay as they are: a header assigned from a footer remains a header and keeps
// its header font.
void TdxBarCustomScreenTipBand::Assign(TPersistent* source) {
  if (auto* band = dynamic_cast<TdxBarCustomScreenTipBand*>(source)) {
    SetText(band->GetText());
    SetTextAlign(band->GetTextAlign());
    SetGlyph(band->GetGlyph());
    return;
  }
  inherited::Assign(source);
}

TFont* TdxBarScreenTipBand::GetFont() {
  TdxBarScreenTipRepository* repository = FScreenTip ? FScreenTip->GetRepository() : nullptr;
  return repository ? repository->GetFont(GetBandType()) : Screen->GetHintFont();
}

TFont* TdxBarScreenTipFooterBand::GetFont() {
  return FRepository ? FRepository->GetFont(stbFooter) : Screen->GetHintFont();
}

// ==== Screen tips =============================================================================

TdxBarScreenTip::TdxBarScreenTip(TComponent* owner) : TcxComponentCollectionItem(owner) {
  FHeader = new TdxBarScreenTipBand(this, stbHeader);
  FDescription = new TdxBarScreenTipBand(this, stbDescription);
  FFooter = new TdxBarScreenTipBand(this, stbFooter);
}

// Runs before the destructor, while the bands and the link to the repository still exist;
// HideHintShowing needs both to recognise the tip and close its window.
void TdxBarScreenTip::BeforeDestruction() {
  HideHintShowing(this, nullptr);
  inherited::BeforeDestruction();
}

TdxBarScreenTip::~TdxBarScreenTip() {
  orv::Free(FFooter);
  orv::Free(FDescription);
  orv::Free(FHeader);
}

// Found through the collection rather than stored, so it is null for a tip that has not joined a
// collection. Callers have to allow for that.
TdxBarScreenTipRepository* TdxBarScreenTip::GetRepository() const {
  return GetCollection() ? dynamic_cast<TdxBarScreenTipRepository*>(GetCollection()->GetParentComponent()) : nullptr;
}

bool TdxBarScreenTip::HasParent() const {
  return GetComponentState().Contains(csReading) || inherited::HasParent();
}

// Only a screen tip repository can take a tip in; for another kind of parent the answer is null.
TcxComponentCollection* TdxBarScreenTip::GetParentCollection(TComponent* parent) {
  auto* repository = dynamic_cast<TdxBarScreenTipRepository*>(parent);
  return repository ? repository->GetItems() : nullptr;
}

// A width of zero means automatic. With an empty description glyph at 120 pixels per inch, 210 *
// 120 / 96 = 262.5 gives 262; with a glyph, 318 gives 397.5 and so 398. A width that was set is
// scaled in the same way.
Integer TdxBarScreenTip::GetActualWidth() {
  Integer width = FWidth;
  if (width == 0) width = FDescription->GetGlyph()->GetEmpty() ? 210 : 318;
  const Integer ppi = Screen ? Screen->GetPixelsPerInch() : 96;
  // Rounded to the nearest integer, halves to even.
  return Integer(std::nearbyint(double(width) * ppi / 96.0));
}

void TdxBarScreenTip::Assign(TPersistent* source) {
  if (auto* tip = dynamic_cast<TdxBarScreenTip*>(source)) {
    FHeader->Assign(tip->GetHeader());
    FDescription->Assign(tip->GetDescription());
    FFooter->Assign(tip->GetFooter());
    // The options and the width are copied straight into the fields. The name is left alone, since
    // it has to stay unique within its owner.
    FUseHintAsHeader = tip->GetUseHintAsHeader();
    FUseStandardFooter = tip->GetUseStandardFooter();
    FWidth = tip->GetWidth();
    return;
  }
  inherited::Assign(source);
}

void TdxBarScreenTip::SetName(const AnsiString& newName) {
  // Taken before the inherited call, which replaces the name; afterwards there would be nothing
  // left to compare the header with.
  const AnsiString oldName = GetName();
  const Boolean loading = GetComponentState().Contains(csLoading);
  auto* ownerControl = dynamic_cast<TControl*>(GetOwner());
  const Boolean ownerLoading = ownerControl && ownerControl->GetComponentState().Contains(csLoading);
  // A tip called Tip1 with the header Tip1 takes a new name into both, while a header reading Save
  // stays. A new tip starts with both empty, so its first name becomes its header too. During
  // loading the header is left to the stored value.
  const Boolean follows = !loading && !ownerLoading && FHeader->GetText() == oldName;
  inherited::SetName(newName);
  // The header follows the name while the two agree.
  if (follows) FHeader->SetText(newName);
}

AnsiString TdxBarScreenTip::GetDisplayName() {
  return Format("%s - '%s'", {GetName(), FHeader->GetText()});
}

TdxBarScreenTipCollection::TdxBarScreenTipCollection(TdxBarScreenTipRepository* repository)
    : TcxComponentCollection(repository, TdxBarScreenTip::StaticClass()) {}

void TdxBarScreenTipCollection::NameNewItem(TcxComponentCollectionItem* item) {
  TComponent* parent = GetParentComponent();
  TComponent* owner = parent ? parent->GetOwner() : nullptr;
  // Without an owner there is no set of names to be unique in, so the item stays unnamed.
  if (!owner) return;
  item->SetName(GenerateUniqueComponentName(owner, parent, item, "TdxBar"));
}

// ==== Repository ==============================================================================

TdxBarScreenTipRepository::TdxBarScreenTipRepository(TComponent* owner) : TComponent(owner) {
  FUnassignedFont = new TFont;
  for (Integer i = 0; i < 3; ++i) {
    FFonts[i] = new TFont;
    // The font is prepared before its change handler is attached. The other order would let the
    // handler run for a font nobody has set.
    InitFont(FFonts[i], TdxBarScreenTipBandType(i));
    FFonts[i]->SetOnChange(TNotifyEvent(this, &TdxBarScreenTipRepository::FontChanged));
  }
  FStandardFooter = new TdxBarScreenTipFooterBand(this);
  FItems = CreateItems();
}

void TdxBarScreenTipRepository::BeforeDestruction() {
  // Covers a hint for any tip of this repository, and comes before the destructor frees the fonts
  // and the standard footer such a hint draws with.
  HideHintShowing(nullptr, this);
  inherited::BeforeDestruction();
}

TdxBarScreenTipRepository::~TdxBarScreenTipRepository() {
  orv::Free(FItems);
  orv::Free(FStandardFooter);
  for (TFont*& font : FFonts) orv::Free(font);
  orv::Free(FUnassignedFont);
}

TdxBarScreenTipCollection* TdxBarScreenTipRepository::CreateItems() { return new TdxBarScreenTipCollection(this); }

// Resets a font to the hint font in the tip colour, bold for header and footer and plain for the
// description. The change handler is taken off meanwhile and put back at the end, so that this
// reset does not mark the font as assigned.
void TdxBarScreenTipRepository::InitFont(TFont* font, TdxBarScreenTipBandType bandType) {
  TNotifyEvent handler = font->GetOnChange();
  font->SetOnChange(TNotifyEvent());
  if (Screen) font->Assign(Screen->GetHintFont());
  font->SetColor(kScreenTipTextColor);
  font->SetStyle(bandType == stbDescription ? TFontStyles() : TFontStyles{fsBold});
  font->SetOnChange(handler);
}

void TdxBarScreenTipRepository::FontChanged(TObject* sender) {
  // While loading, the assigned set comes from its own stored property, so font changes must not
  // add to it.
  if (GetComponentState().Contains(csLoading)) return;
  for (Integer i = 0; i < 3; ++i)
    if (sender == FFonts[i]) FAssignedFonts += TdxScreenTipRepositoryFonts{TdxBarScreenTipBandType(i)};
}

void TdxBarScreenTipRepository::SetDescriptionFont(TFont* value) { FFonts[stbDescription]->Assign(value); }
void TdxBarScreenTipRepository::SetFooterFont(TFont* value) { FFonts[stbFooter]->Assign(value); }
void TdxBarScreenTipRepository::SetHeaderFont(TFont* value) { FFonts[stbHeader]->Assign(value); }

// All unassigned types share one font object, which is set up afresh on each call. A font returned
// for the header turns plain once the description is asked for, so callers copy it or use it up
// before the next call.
TFont* TdxBarScreenTipRepository::GetFont(TdxBarScreenTipBandType bandType) {
  if (FAssignedFonts.Contains(bandType)) return FFonts[bandType];
  // Unassigned fonts follow the system's hint font.
  InitFont(FUnassignedFont, bandType);
  return FUnassignedFont;
}

void TdxBarScreenTipRepository::Assign(TPersistent* source) {
  if (auto* repository = dynamic_cast<TdxBarScreenTipRepository*>(source)) {
    // The fonts go through setters whose change handler adds all three types to the assigned set,
    // which is why the set itself has to be copied after them.
    FItems->Assign(repository->GetItems());
    FStandardFooter->Assign(repository->GetStandardFooter());
    SetDescriptionFont(repository->GetDescriptionFont());
    SetFooterFont(repository->GetFooterFont());
    SetHeaderFont(repository->GetHeaderFont());
    // Copied last: the font copies above do not decide which fonts count as assigned.
    FAssignedFonts = repository->GetAssignedFonts();
    FShowDescription = repository->GetShowDescription();
    return;
  }
  inherited::Assign(source);
}

// Reports only tips owned by the given root, so that a tip belonging to another owner is not
// handled as one of its children.
void TdxBarScreenTipRepository::GetChildren(TGetChildProc proc, TComponent* root) {
  for (Integer i = 0; i < FItems->GetCount(); ++i)
    if (FItems->GetItem(i)->GetOwner() == root) proc(FItems->GetItem(i));
}

// ==== The screen tip view info =================================================================

TdxBarScreenTipViewInfo::TdxBarScreenTipViewInfo(TdxBarManager* manager, TdxBarScreenTip* screenTip,
                                                 const AnsiString& hint, const AnsiString& shortCut)
    : TdxBarCustomHintViewInfo(manager), FScreenTip(screenTip), FHint(hint), FShortCut(shortCut) {}

// With the hint Save and the shortcut Ctrl+S the result is "Save (Ctrl+S)". The shortcut is never
// shown alone: an empty text stays empty, and AddBand then drops the header. Without a tip the
// bare hint is returned.
AnsiString TdxBarScreenTipViewInfo::GetHeaderText() const {
  if (!FScreenTip) return FHint;
  AnsiString text = FScreenTip->GetUseHintAsHeader() || FScreenTip->GetHeader()->GetText().empty()
                        ? FHint
                        : FScreenTip->GetHeader()->GetText();
  if (!FShortCut.empty() && !text.empty()) text += " (" + FShortCut + ")";
  return text;
}

void TdxBarScreenTipViewInfo::AddBand(TdxBarCustomScreenTipBand* band, const AnsiString& text) {
  if (text.empty()) return;
  TBand b;
  b.Band = band;
  b.Text = text;
  FBands.push_back(b);
}

void TdxBarScreenTipViewInfo::PrepareHintWindow(TdxBarHintWindow* window) {
  inherited::PrepareHintWindow(window);
  // The same colour Paint fills with, so the window does not show another one before it is
  // painted.
  window->SetColor(clWindow);
}

// Bands of 13, 26 and 13 pixels give a header at 6 to 19, a description at 27 to 53, the line at
// 65 and the footer at 70 to 83, hence a height of 89. Without a tip or any text the bounds stay
// empty.
void TdxBarScreenTipViewInfo::Calculate(TCanvas* canvas) {
  FBands.clear();
  FFooterLine = -1;
  FBounds = TRect();
  if (!FScreenTip) return;
  TdxBarScreenTipRepository* repository = FScreenTip->GetRepository();
  AddBand(FScreenTip->GetHeader(), GetHeaderText());
  if (!repository || repository->GetShowDescription())
    AddBand(FScreenTip->GetDescription(), FScreenTip->GetDescription()->GetText());
  // The index the footer will have if it gets a band. With an empty footer it equals the final
  // count and the loop never reaches it, so no line is drawn.
  const size_t beforeFooter = FBands.size();
  if (FScreenTip->GetUseStandardFooter() && repository)
    AddBand(repository->GetStandardFooter(), repository->GetStandardFooter()->GetText());
  else
    AddBand(FScreenTip->GetFooter(), FScreenTip->GetFooter()->GetText());
  if (FBands.empty()) return;
  const Integer width = FScreenTip->GetActualWidth();
  const Integer textWidth = width - 2 * kScreenTipMargin;
  Integer top = kScreenTipMargin;
  for (size_t i = 0; i < FBands.size(); ++i) {
    TBand& band = FBands[i];
    // A footer standing alone has nothing to be separated from and gets no line.
    if (i == beforeFooter && i > 0) {
      // A line above the footer.
      top += 4;
      FFooterLine = top;
      top += 5;
    }
    canvas->GetFont()->Assign(band.Band->GetFont());
    // Puts the font just assigned into the device context; DrawText works on the raw handle and
    // would otherwise measure with the previous font.
    canvas->RequiredState(TCanvasState{csHandleValid, csFontValid});
    TRect r{0, 0, textWidth, 0};
    ::DrawText(canvas->GetHandle(), band.Text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    band.Bounds = TRect{kScreenTipMargin, top, kScreenTipMargin + textWidth, top + (r.Bottom - r.Top)};
    // The gap of 8 goes between bands only; below the last one the bottom margin is enough.
    top = band.Bounds.Bottom + (i + 1 < FBands.size() ? 8 : 0);
  }
  FBounds = TRect{0, 0, width, top + kScreenTipMargin};
}

// Draws in the order background, frame, footer line, texts, as the fill would cover whatever came
// before it. The texts are wrapped by the same flags and widths as in Calculate, so they fit the
// stored bounds.
void TdxBarScreenTipViewInfo::Paint(TCanvas* canvas) {
  HDC dc = canvas->GetHandle();
  canvas->GetBrush()->SetColor(clWindow);
  canvas->FillRect(FBounds);
  canvas->GetBrush()->SetColor(clBtnShadow);
  canvas->FrameRect(FBounds);
  if (FFooterLine >= 0) {
    canvas->GetPen()->SetColor(clBtnShadow);
    canvas->MoveTo(kScreenTipMargin, FFooterLine);
    canvas->LineTo(FBounds.Right - kScreenTipMargin, FFooterLine);
  }
  // Keeps the letters from painting their own background box; the mode is set to opaque again at
  // the end.
  SetBkMode(dc, TRANSPARENT);
  for (const TBand& band : FBands) {
    canvas->GetFont()->Assign(band.Band->GetFont());
    canvas->RequiredState(TCanvasState{csHandleValid, csFontValid});
    // DrawText on the raw handle takes the text colour from the device context, so it is set there
    // for each band.
    SetTextColor(dc, ColorToRGB(band.Band->GetFont()->GetColor()));
    TRect r = band.Bounds;
    const UINT align = band.Band->GetTextAlign() == stbtaLeft ? DT_RIGHT : DT_LEFT;
    ::DrawText(dc, band.Text.c_str(), -1, &r, DT_WORDBREAK | DT_NOPREFIX | align);
  }
  SetBkMode(dc, OPAQUE);
}

// ==== Items ===================================================================================

void TdxBarItem::SetScreenTip(TdxBarScreenTip* value) {
  if (value == FScreenTip) return;
  // The old tip must be released before the pointer is replaced, or it would go on notifying this
  // item of its destruction.
  if (FScreenTip) FScreenTip->RemoveFreeNotification(this);
  FScreenTip = value;
  if (FScreenTip) FScreenTip->FreeNotification(this);
}

Boolean TdxBarItemControl::HasScreenTip() {
  TdxBarItem* item = GetItem();
  return item && item->GetScreenTip();
}

// Null tells the caller that the item has no tip, under the same condition HasScreenTip tests.
// Hint and shortcut are kept in the new object, which combines them in GetHeaderText.
TdxBarCustomHintViewInfo* TdxBarItemControl::CreateHintViewInfo(const AnsiString& hint, const AnsiString& shortCut) {
  TdxBarItem* item = GetItem();
  if (!item || !item->GetScreenTip()) return nullptr;
  return new TdxBarScreenTipViewInfo(GetBarManager(), item->GetScreenTip(), hint, shortCut);
}

// Starts at the cursor and lets the parent bar, if there is one, move the point with regard to the
// hint's height.
void TdxBarItemControl::CalculateHintPosition(const TPoint& cursor, Integer hintHeight, TPoint& position) {
  position = cursor;
  if (TCustomdxBarControl* parent = GetParent()) parent->AdjustHintPosition(position, hintHeight);
}

// ==== Published properties ====================================================================

namespace {

// The names stand in the order in which the enum declares its values.
const orv::EnumNames<TdxBarScreenTipBandType> kScreenTipBandTypeNames("TdxBarScreenTipBandType",
                                                                      {"stbHeader", "stbDescription", "stbFooter"});
const orv::EnumNames<TdxBarScreenTipBandTextAlign> kScreenTipTextAlignNames("TdxBarScreenTipBandTextAlign",
                                                                            {"stbtaLeft", "stbtaRight"});

}  // namespace

ORV_PUBLISH(TdxBarCustomScreenTipBand) {
  using T = TdxBarCustomScreenTipBand;
  p.Property("Glyph", &T::GetGlyph, &T::SetGlyph);
  p.Property("Text", &T::GetText, &T::SetText);
  // Repeats the initial value of the field; the two have to be changed together.
  p.Property("TextAlign", &T::GetTextAlign, &T::SetTextAlign).Default(stbtaRight);
}

ORV_PUBLISH(TdxBarScreenTip) {
  using T = TdxBarScreenTip;
  p.Property("Header", &T::GetHeader, &T::SetHeader);
  p.Property("Description", &T::GetDescription, &T::SetDescription);
  p.Property("Footer", &T::GetFooter, &T::SetFooter);
  p.Property("UseHintAsHeader", &T::GetUseHintAsHeader, &T::SetUseHintAsHeader).Default(false);
  p.Property("UseStandardFooter", &T::GetUseStandardFooter, &T::SetUseStandardFooter).Default(false);
  p.Property("Width", &T::GetWidth, &T::SetWidth).Default(0);
}

ORV_PUBLISH(TdxBarScreenTipRepository) {
  using T = TdxBarScreenTipRepository;
  // Kept as a property of its own because the font handler ignores changes during loading.
  p.Property("AssignedFonts", &T::GetAssignedFonts, &T::SetAssignedFonts).Default(TdxScreenTipRepositoryFonts());
  p.Property("Items", &T::GetItems, &T::SetItems);
  // A font is written only when the repository was given it; the others follow the hint font.
  p.Property("DescriptionFont", &T::GetDescriptionFont, &T::SetDescriptionFont)
      .Stored([](T* r) { return r->GetAssignedFonts().Contains(stbDescription); });
  p.Property("FooterFont", &T::GetFooterFont, &T::SetFooterFont)
      .Stored([](T* r) { return r->GetAssignedFonts().Contains(stbFooter); });
  p.Property("HeaderFont", &T::GetHeaderFont, &T::SetHeaderFont)
      .Stored([](T* r) { return r->GetAssignedFonts().Contains(stbHeader); });
  p.Property("StandardFooter", &T::GetStandardFooter, &T::SetStandardFooter);
  p.Property("ShowDescription", &T::GetShowDescription, &T::SetShowDescription).Default(true);
}
