/*
 * Tests how visual styles are stored, resolved, shared and streamed. A style carries values with
 * flags that say which are assigned; a styles object maps indexes to styles, falls back to a style
 * sheet and then to its own defaults, and is told through StyleChanged when a style it uses
 * changes. The fixtures record those notices, so a test clears the record before the step it
 * checks. The repository tests cover ownership, font scaling by resolution and a round trip
 * through the text form. Components made with plain new get an owner that frees them, unless the
 * test frees them earlier.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/foundation/cxStyles.h"
#include "platform/controls/Graphics.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"

namespace {

using ComponentPtr = std::unique_ptr<TComponent, orv::FreeDeleter>;

// Styles of a view with fixed defaults: clWindow on clWindowText in the view's font.
class TTestStyles : public TcxStyles {
  ORV_CLASS(TTestStyles, TcxStyles)
 public:
  explicit TTestStyles(TPersistent* owner) : TcxStyles(owner) {}
  // The base fills params first, then the three fields are overwritten, so a test can tell a
  // default from a style's value. Bitmap is left as the base set it.
  void GetDefaultStyleParams(Integer index, TObject* data, TcxViewParams& params) override {
    inherited::GetDefaultStyleParams(index, data, params);
    params.Color = clWindow;
    params.TextColor = clWindowText;
    params.Font = ViewFont;
  }
  // Keeps the order and the repeats of notices, so tests can check both which indexes were
  // reported and in what sequence.
  void StyleChanged(Integer index) override { Changed.push_back(index); }
  using TcxStyles::SetValue;
  // Borrowed from the test, which has to keep the font alive as long as this object may resolve
  // parameters.
  TFont* ViewFont = nullptr;
  std::vector<Integer> Changed;
};
using StylesPtr = std::unique_ptr<TTestStyles, orv::FreeDeleter>;

class TTestStyleSheet : public TcxCustomStyleSheet {
  ORV_CLASS(TTestStyleSheet, TcxCustomStyleSheet)
 public:
  explicit TTestStyleSheet(TComponent* owner) : TcxCustomStyleSheet(owner) {}
  TcxCustomStylesClass StylesClass() const override { return TTestStyles::StaticClass(); }
  // The downcast holds because StylesClass names TTestStyles as the class of the styles object
  // inside the sheet. The two must be changed together.
  TTestStyles* Styles() const { return static_cast<TTestStyles*>(GetStylesValue()); }
};

// Counts the notices of one style. It holds no pointer to the style, so it can outlive it.
class TObserver : public TObject, public IcxStyleObserver {
  ORV_CLASS(TObserver, TObject)
 public:
  void StyleModified(TcxCustomStyle* style) override { ++Modified; }
  // Detaches during the notice, so a style has to cope with its listener list shrinking while it
  // announces its own end.
  void StyleDestroying(TcxCustomStyle* style) override {
    ++Destroying;
    style->DetachListener(this);
  }
  Integer Modified = 0, Destroying = 0;
};

TEST(TcxStyle, ValuesSetAndClearTheirFlagsAndNotify) {
  ComponentPtr form(new TComponent(nullptr));
  auto* style = new TcxStyle(form.get());
  std::unique_ptr<TObserver, orv::FreeDeleter> observer(new TObserver);
  style->AttachListener(observer.get());
  // Attaching the same listener twice leaves one entry. Otherwise each change below would be
  // counted twice.
  style->AttachListener(observer.get());
  EXPECT_EQ(style->GetListenerCount(), 1);
  style->SetColor(clRed);
  EXPECT_TRUE(style->GetAssignedValues().Contains(svColor));
  // clDefault means no colour of its own: setting it clears svColor, and since the value did
  // change it counts as the second notice after clRed.
  style->SetColor(clDefault);
  EXPECT_FALSE(style->GetAssignedValues().Contains(svColor));
  EXPECT_EQ(observer->Modified, 2);
  style->SetColor(clDefault);  // unchanged: no notice
  EXPECT_EQ(observer->Modified, 2);
  style->SetTextColor(clBlue);
  // The font is edited in place, without SetFont, and the style still has to raise svFont.
  style->GetFont()->SetHeight(-20);
  EXPECT_EQ(style->GetAssignedValues(), (TcxStyleValues{svFont, svTextColor}));
  std::unique_ptr<TBitmap, orv::FreeDeleter> bitmap(new TBitmap);
  bitmap->SetSize(4, 4);
  style->SetBitmap(bitmap.get());
  EXPECT_TRUE(style->GetAssignedValues().Contains(svBitmap));
  // A null bitmap is the way to unassign it, as clDefault is for a colour.
  style->SetBitmap(nullptr);
  EXPECT_FALSE(style->GetAssignedValues().Contains(svBitmap));
  // Assign: the source's set wins over the flags the copies raised.
  auto* copy = new TcxStyle(form.get());
  // Drops svFont from the set while the font keeps its height. The copy below therefore gets
  // height -20 with svFont unset: values are copied whether flagged or not.
  style->SetAssignedValues({svTextColor});
  copy->Assign(style);
  EXPECT_EQ(copy->GetAssignedValues(), TcxStyleValues{svTextColor});
  EXPECT_EQ(copy->GetTextColor(), clBlue);
  EXPECT_EQ(copy->GetFont()->GetHeight(), -20);
  copy->ResetValues();
  EXPECT_TRUE(copy->GetAssignedValues().Empty());
  EXPECT_EQ(copy->GetTextColor(), clDefault);
  style->Free();
  EXPECT_EQ(observer->Destroying, 1);
}

TEST(TcxStyles, ResolveMergesExplicitStyleIndexStyleAndDefaults) {
  ComponentPtr form(new TComponent(nullptr));
  std::unique_ptr<TFont, orv::FreeDeleter> viewFont(new TFont);
  // Declared after the form and the font, so it is destroyed before them and the styles and the
  // font it refers to are still alive at that point.
  StylesPtr styles(new TTestStyles(nullptr));
  styles->ViewFont = viewFont.get();
  auto* content = new TcxStyle(form.get());
  content->SetTextColor(clRed);
  styles->SetStyleValue(0, content);
  EXPECT_EQ(styles->GetStyleValue(0), content);
  EXPECT_EQ(styles->Changed, std::vector<Integer>{0});

  // Only the text colour is the style's; colour and font come from the defaults.
  TcxViewParams params;
  styles->ResolveStyleParams(0, nullptr, nullptr, params);
  EXPECT_EQ(params.TextColor, clRed);
  EXPECT_EQ(params.Color, clWindow);
  EXPECT_EQ(params.Font, viewFont.get());
  EXPECT_EQ(params.Bitmap, nullptr);
  EXPECT_EQ(styles->GetMaxDefaultViewParamsIndex(), 0);

  // An explicit style's assigned values come first.
  auto* hot = new TcxStyle(form.get());
  hot->SetColor(clYellow);
  hot->SetTextColor(clBlue);
  // Index 0 still holds content with clRed, but hot assigns both colours, so clBlue wins. Neither
  // style assigns a font, so that still comes from the defaults.
  styles->ResolveStyleParams(0, nullptr, hot, params);
  EXPECT_EQ(params.Color, clYellow);
  EXPECT_EQ(params.TextColor, clBlue);
  EXPECT_EQ(params.Font, viewFont.get());

  // A style's change reaches the element of every index that uses it.
  styles->SetStyleValue(3, content);
  // Drops the notice caused by the assignment to index 3, leaving just those of the colour change.
  styles->Changed.clear();
  content->SetColor(clGreen);
  EXPECT_EQ(styles->Changed, (std::vector<Integer>{0, 3}));
  // The view's font changes: indexes whose style leaves the font to the defaults repaint.
  styles->Changed.clear();
  styles->ControlFontChanged(nullptr, viewFont.get());
  // Index 3 uses the same style but is not expected in this list.
  EXPECT_EQ(styles->Changed, std::vector<Integer>{0});
}

TEST(TcxStyles, FreeingAStyleRemovesEveryItemThatUsesIt) {
  ComponentPtr form(new TComponent(nullptr));
  StylesPtr styles(new TTestStyles(nullptr));
  auto* style = new TcxStyle(form.get());
  // Added out of order on purpose: 5, 1, 3 has to end up stored as 1, 3, 5.
  for (Integer index : {5, 1, 3}) styles->SetStyleValue(index, style);
  ASSERT_EQ(styles->ItemCount(), 3);
  EXPECT_EQ(styles->ItemAt(0)->Index, 1);  // kept sorted by index
  EXPECT_EQ(styles->ItemAt(2)->Index, 5);
  styles->Changed.clear();
  style->Free();
  EXPECT_EQ(styles->ItemCount(), 0);
  // Removal reports from the highest index down, whereas a colour change reports upwards. The
  // exact order is part of the check.
  EXPECT_EQ(styles->Changed, (std::vector<Integer>{5, 3, 1}));
  EXPECT_EQ(styles->GetStyleValue(3), nullptr);
}

// An element given another style stops hearing of its old one, while the other elements that
// still use the old style go on hearing of its changes.
TEST(TcxStyles, AStyleReplacedAtOneIndexStillNotifiesTheOthersThatUseIt) {
  ComponentPtr form(new TComponent(nullptr));
  StylesPtr styles(new TTestStyles(nullptr));
  auto* shared = new TcxStyle(form.get());
  auto* other = new TcxStyle(form.get());
  styles->SetStyleValue(1, shared);
  styles->SetStyleValue(2, shared);
  // Index 2 still uses shared, so replacing it at index 1 must not end the listening altogether.
  styles->SetStyleValue(1, other);
  styles->Changed.clear();
  shared->SetColor(clRed);
  EXPECT_EQ(styles->Changed, (std::vector<Integer>{2}));
  styles->Changed.clear();
  other->SetColor(clBlue);
  EXPECT_EQ(styles->Changed, (std::vector<Integer>{1}));
}

TEST(TcxStyleSheet, SheetsSupplyStylesAndRefuseWrongClassesAndCycles) {
  ComponentPtr form(new TComponent(nullptr));
  auto* repository = new TcxStyleRepository(form.get());
  // CreateStyle is given the class to create, which is what makes the cast of its result valid.
  // The same goes for CreateSheet.
  auto* red = static_cast<TcxStyle*>(repository->CreateStyle(TcxStyle::StaticClass()));
  auto* blue = static_cast<TcxStyle*>(repository->CreateStyle(TcxStyle::StaticClass()));
  auto* sheetA = static_cast<TTestStyleSheet*>(repository->CreateSheet(TTestStyleSheet::StaticClass()));
  auto* sheetB = static_cast<TTestStyleSheet*>(repository->CreateSheet(TTestStyleSheet::StaticClass()));
  EXPECT_EQ(repository->GetCount(), 2);
  EXPECT_EQ(repository->GetStyleSheetCount(), 2);
  EXPECT_EQ(red->GetParentComponent(), repository);
  sheetA->Styles()->SetStyleValue(1, red);
  sheetB->Styles()->SetStyleValue(2, blue);

  StylesPtr styles(new TTestStyles(nullptr));
  styles->SetStyleSheet(sheetA);
  EXPECT_EQ(styles->GetStyleSheet(), sheetA);
  // The object has no item of its own at index 1; the lookup falls through to the sheet.
  EXPECT_EQ(styles->GetStyleValue(1), red);
  EXPECT_EQ(styles->Changed, std::vector<Integer>{1});
  // A change of the sheet's style reaches the user through the sheet.
  styles->Changed.clear();
  red->SetColor(clRed);
  EXPECT_EQ(styles->Changed, std::vector<Integer>{1});

  // Another class of styles is refused, and so is a cycle of sheets.
  std::unique_ptr<TcxStyles, orv::FreeDeleter> plain(new TcxStyles(nullptr));
  // The sheet holds TTestStyles while plain is a bare TcxStyles. The refusal is silent: no
  // exception, and the sheet stays null.
  plain->SetStyleSheet(sheetA);
  EXPECT_EQ(plain->GetStyleSheet(), nullptr);
  sheetA->Styles()->SetStyleSheet(sheetB);
  EXPECT_EQ(sheetA->Styles()->GetStyleSheet(), sheetB);
  // sheetA already leads to sheetB, so this link would make the lookup run A, B, A without end.
  sheetB->Styles()->SetStyleSheet(sheetA);
  EXPECT_EQ(sheetB->Styles()->GetStyleSheet(), nullptr);
  // A sheet may not use itself either. The refused call keeps the earlier link to sheetB instead
  // of clearing it.
  sheetA->Styles()->SetStyleSheet(sheetA);
  EXPECT_EQ(sheetA->Styles()->GetStyleSheet(), sheetB);
  EXPECT_EQ(styles->GetStyleValue(2), blue);  // through the sheet's sheet

  // Switching sheets notifies every index of the old chain and of the new one, each once (2 is
  // defined in both).
  styles->Changed.clear();
  styles->SetStyleSheet(sheetB);
  EXPECT_EQ(styles->Changed, (std::vector<Integer>{1, 2}));
  // A freed sheet lets its users go.
  sheetB->Free();
  // sheetB had two users, this object directly and the styles inside sheetA. Both links must be
  // cleared, or a later lookup would follow a freed sheet.
  EXPECT_EQ(styles->GetStyleSheet(), nullptr);
  EXPECT_EQ(sheetA->Styles()->GetStyleSheet(), nullptr);
  EXPECT_EQ(repository->GetStyleSheetCount(), 1);
}

// A view of the program: a component that publishes a styles object with one style slot.
class TProbeViewStyles : public TcxStyles {
  ORV_CLASS(TProbeViewStyles, TcxStyles)
 public:
  explicit TProbeViewStyles(TPersistent* owner) : TcxStyles(owner) {}
  // Returns the sheet's style when the view has none of its own, so a non-null result doesn't
  // prove that the view itself stores the style.
  TcxStyle* GetContent() const { return GetStyleValue(0); }
  void SetContent(TcxStyle* value) { SetStyleValue(0, value); }
};

// Needed because a styles object accepts only a sheet whose styles class suits it; a
// TTestStyleSheet holds another class.
class TProbeViewStyleSheet : public TcxCustomStyleSheet {
  ORV_CLASS(TProbeViewStyleSheet, TcxCustomStyleSheet)
 public:
  explicit TProbeViewStyleSheet(TComponent* owner) : TcxCustomStyleSheet(owner) {}
  TcxCustomStylesClass StylesClass() const override { return TProbeViewStyles::StaticClass(); }
  TProbeViewStyles* Styles() const { return static_cast<TProbeViewStyles*>(GetStylesValue()); }
};

// The form a view lies on: it writes the components it owns that have no parent of their own.
class TProbeStylesForm : public TComponent {
  ORV_CLASS(TProbeStylesForm, TComponent)
 public:
  explicit TProbeStylesForm(TComponent* owner) : TComponent(owner) {}
  void GetChildren(TGetChildProc proc, TComponent* root) override {
    for (Integer i = 0; i < GetComponentCount(); ++i)
      if (!GetComponent(i)->HasParent()) proc(GetComponent(i));
  }
};

class TProbeStylesView : public TComponent {
  ORV_CLASS(TProbeStylesView, TComponent)
 public:
  // The base is constructed before FStyles, so the styles object receives an owner whose
  // TComponent part is ready. The view owns it and frees it in the destructor.
  explicit TProbeStylesView(TComponent* owner) : TComponent(owner), FStyles(new TProbeViewStyles(this)) {}
  ~TProbeStylesView() override { FStyles->Free(); }
  TProbeViewStyles* GetStyles() const { return FStyles; }

 private:
  TProbeViewStyles* FStyles;
};

}  // namespace

ORV_PUBLISH(TProbeViewStyles) {
  using T = TProbeViewStyles;
  p.Property("Content", &T::GetContent, &T::SetContent);
}

ORV_PUBLISH(TProbeStylesView) {
  using T = TProbeStylesView;
  // Published with a getter alone: the styles object is never replaced, and its properties are
  // written under the prefix, as in "Styles.Content".
  p.Property("Styles", [](T* v) { return v->GetStyles(); });
}

namespace {

// A style that only comes from the style sheet is the sheet's: writing the component whose
// styles use the sheet leaves it out, whether the whole form is written or that component alone.
TEST(TcxStyleSheet, AStyleFromTheSheetIsNotWrittenAsTheComponentsOwn) {
  ComponentPtr form(new TProbeStylesForm(nullptr));
  form->SetName("Form1");
  auto* repository = new TcxStyleRepository(form.get());
  repository->SetName("Repository1");
  auto* red = static_cast<TcxStyle*>(repository->CreateStyle(TcxStyle::StaticClass()));
  red->SetName("Red");
  auto* sheet = static_cast<TProbeViewStyleSheet*>(repository->CreateSheet(TProbeViewStyleSheet::StaticClass()));
  sheet->SetName("Sheet1");
  sheet->Styles()->SetContent(red);
  auto* view = new TProbeStylesView(form.get());
  view->SetName("View1");
  view->GetStyles()->SetStyleSheet(sheet);
  ASSERT_EQ(view->GetStyles()->GetContent(), red);

  for (TComponent* root : {form.get(), static_cast<TComponent*>(view)}) {
    SCOPED_TRACE(root->GetName());
    const std::string text = orv::WriteComponentToText(root);
    // The search starts at the view, so text written before it, such as the repository's, can't
    // produce a match.
    const std::size_t at = text.find("object View1");
    // Must stop the test here: a search starting from npos finds nothing, and the next check would
    // then pass without testing anything.
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find("Styles.Content", at), std::string::npos) << text;
  }
  // The view's own style is written, the view alone too.
  auto* blue = static_cast<TcxStyle*>(repository->CreateStyle(TcxStyle::StaticClass()));
  blue->SetName("Blue");
  // Now the view has its own item at index 0, which takes precedence over the sheet's red style.
  view->GetStyles()->SetContent(blue);
  EXPECT_NE(orv::WriteComponentToText(view).find("Styles.Content"), std::string::npos);
  EXPECT_EQ(view->GetStyles()->GetContent(), blue);
}

TEST(TcxStyleSheet, CaptionFollowsTheNameUntilSetToSomethingElse) {
  ComponentPtr form(new TComponent(nullptr));
  auto* sheet = new TTestStyleSheet(form.get());
  sheet->SetName("Sheet1");
  EXPECT_EQ(sheet->GetCaption(), "Sheet1");
  // Differs from the name in letter case alone, so it still counts as following the name, and the
  // next rename replaces it.
  sheet->SetCaption("SHEET1");
  sheet->SetName("Sheet2");
  EXPECT_EQ(sheet->GetCaption(), "Sheet2");
  sheet->SetCaption("Мой стиль"_a);
  sheet->SetName("Sheet3");
  EXPECT_EQ(sheet->GetCaption(), "Мой стиль"_a);
}

TEST(TcxStyleRepository, ScalesFontHeightsSavedAtAnotherResolution) {
  ComponentPtr form(new TComponent(nullptr));
  auto* repository = new TcxStyleRepository(form.get());
  HDC screen = orv::CreateScreenDC();
  const Integer screenPixels = GetDeviceCaps(screen, LOGPIXELSX);
  DeleteDC(screen);
  // Pretends the heights were saved at twice the screen's resolution. Scaling multiplies by screen
  // over stored, so -22 becomes -11 once scaling is on.
  repository->SetPixelsPerInch(screenPixels * 2);
  EXPECT_EQ(repository->ScaleFontHeight(-22), -22);  // not scalable
  repository->SetScalable(true);
  EXPECT_EQ(repository->ScaleFontHeight(-22), -11);
  repository->SetPixelsPerInch(screenPixels);
  EXPECT_EQ(repository->ScaleFontHeight(-22), -22);
  // Freeing the repository frees its styles and sheets.
  repository->CreateStyle(TcxStyle::StaticClass());
  repository->CreateSheet(TTestStyleSheet::StaticClass());
  EXPECT_EQ(repository->GetCount(), 1);
  EXPECT_EQ(repository->GetStyleSheetCount(), 1);
  EXPECT_EQ(repository->GetComponentCount(), 2);  // the repository owns what it creates
  repository->Free();
  // The repository was the form's sole component, so zero shows that it also removed itself from
  // its owner's list.
  EXPECT_EQ(form->GetComponentCount(), 0);
}

}  // namespace

// Adds no properties of its own; BuiltIn still appears in the text checked below.
ORV_PUBLISH(TTestStyleSheet) {}

namespace {

Integer StylesTestScreenPixelsPerInch() {
  HDC screen = orv::CreateScreenDC();
  const Integer pixels = GetDeviceCaps(screen, LOGPIXELSX);
  DeleteDC(screen);
  return pixels;
}

// Replaces the first "PixelsPerInch = n" line's value.
std::string WithStoredPixelsPerInch(std::string text, Integer pixels) {
  const std::string key = "PixelsPerInch = ";
  const std::size_t at = text.find(key);
  // Text without the key comes back unchanged, so the caller's check of the loaded value is what
  // reveals a missing line.
  if (at == std::string::npos) return text;
  const std::size_t end = text.find('\n', at);
  // Replaces just the old digits. With "PixelsPerInch = 96" at position 0 the key takes 16
  // characters and the newline is at 18, so 2 characters go. Without a newline, end is npos and
  // replace stops at the end of the text.
  return text.replace(at + key.size(), end - at - key.size(), std::to_string(pixels));
}

TEST(TcxStyleRepository, FormDescriptionKeepsPixelsPerInchAndBuiltInAndScalesFonts) {
  const Integer screenPixels = StylesTestScreenPixelsPerInch();
  std::unique_ptr<TcxStyleRepository, orv::FreeDeleter> repository(new TcxStyleRepository(nullptr));
  repository->SetName("Repository");
  repository->SetScalable(true);
  auto* style = static_cast<TcxStyle*>(repository->CreateStyle(TcxStyle::StaticClass()));
  style->SetName("Big");
  TFont font;
  font.SetHeight(-22);
  style->SetFont(&font);
  auto* sheet = repository->CreateSheet(TTestStyleSheet::StaticClass());
  sheet->SetName("Sheet");
  sheet->SetBuiltIn(true);
  auto* plainSheet = repository->CreateSheet(TTestStyleSheet::StaticClass());
  plainSheet->SetName("Plain");

  const std::string text = orv::WriteComponentToText(repository.get());
  // The writing screen's resolution, and the flag of every sheet, false ones too.
  EXPECT_NE(text.find("PixelsPerInch = " + std::to_string(screenPixels)), std::string::npos) << text;
  EXPECT_NE(text.find("BuiltIn = True"), std::string::npos) << text;
  EXPECT_NE(text.find("BuiltIn = False"), std::string::npos) << text;

  // One load: the resolution and the scalable flag put into the text, and the font height expected
  // afterwards. The saved height is -22, so half the screen's resolution gives -44.
  struct Case {
    const char* what;
    Integer storedPixels;
    bool scalable;
    Integer height;
  } cases[] = {
      {"same resolution", screenPixels, true, -22},
      {"saved at twice the screen's", screenPixels * 2, true, -11},
      {"saved at half the screen's", screenPixels / 2, true, -44},
      {"not scalable", screenPixels * 2, false, -22},
  };
  for (const Case& c : cases) {
    std::string described = WithStoredPixelsPerInch(text, c.storedPixels);
    // 15 is the length of "Scalable = True". If that text were absent, find would return npos and
    // replace would throw std::out_of_range.
    if (!c.scalable) described.replace(described.find("Scalable = True"), 15, "Scalable = False");
    std::unique_ptr<TcxStyleRepository, orv::FreeDeleter> copy(new TcxStyleRepository(nullptr));
    orv::ReadComponentFromText(copy.get(), described);
    // Loading scales the fonts but keeps the stored resolution; it is not overwritten with the
    // screen's.
    EXPECT_EQ(copy->GetPixelsPerInch(), c.storedPixels) << c.what;
    ASSERT_EQ(copy->GetCount(), 1) << c.what << "\n" << described;
    EXPECT_EQ(static_cast<TcxStyle*>(copy->GetItem(0))->GetFont()->GetHeight(), c.height) << c.what;
    ASSERT_EQ(copy->GetStyleSheetCount(), 2) << c.what;
    // Sheets come back in the order they were created: "Sheet" with the flag set, then "Plain"
    // without it.
    EXPECT_TRUE(copy->GetStyleSheet(0)->GetBuiltIn()) << c.what;
    EXPECT_FALSE(copy->GetStyleSheet(1)->GetBuiltIn()) << c.what;
  }
}

}  // namespace
