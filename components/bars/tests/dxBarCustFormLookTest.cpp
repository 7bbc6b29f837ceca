// The customization form's look: the bottom bar's Close button and the usage-reset button sized
// to their captions (also translated ones), the group lines starting after their captions, the
// toolbars rows as tall as their text, the list colours under the look and feel, the commands
// list's background below its rows, and the form's painter chosen by the bar painter's own
// class.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCustForm.h"
#include "components/bars/dxBarStrs.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "components/foundation/cxLookAndFeels.h"
#include "components/foundation/dxOffice11.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/StdCtrls.h"
#include "platform/drawing/Surface.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

const char* const kLookForm = R"(object FLook: TForm
  Left = 40
  Top = 40
  Caption = 'Look'
  ClientHeight = 200
  ClientWidth = 400
  object dxBarManager1: TdxBarManager
    Categories.Strings = (
      'File')
    Categories.ItemsVisibles = (
      2)
    Categories.Visibles = (
      True)
    Style = bmsStandard
    object dxBarManager1Bar1: TdxBar
      Caption = 'Standard'
      DockingStyle = dsTop
      ItemLinks = <
        item
          Visible = True
          ItemName = 'bNew'
        end>
      Row = 0
      Visible = True
    end
    object bNew: TdxBarButton
      Caption = '&New'
      Category = 0
    end
    object bOpen: TdxBarButton
      Caption = '&Open'
      Category = 0
    end
  end
end
)";

// A look and feel whose editors have colours of their own.
class TLookTestSkin : public TcxUltraFlatLookAndFeelPainter {
  ORV_CLASS(TLookTestSkin, TcxUltraFlatLookAndFeelPainter)
 public:
  static constexpr TColor kEditor = 0x00C0F0D0;
  static constexpr TColor kEditorText = 0x00600020;
  TColor DefaultEditorBackgroundColorByState(Integer colorState) const override {
    return colorState == 0 ? kEditor : clBtnFace;
  }
  TColor DefaultEditorTextColorByState(Integer colorState) const override {
    return colorState == 0 ? kEditorText : clGrayText;
  }
};

const TLookTestSkin& LookTestSkin() {
  static const TLookTestSkin skin;
  return skin;
}

// A skin's bar painter that builds on the Office 2003 one.
class TLookTestBarPainter : public TdxBarOffice11Painter {
  ORV_CLASS(TLookTestBarPainter, TdxBarOffice11Painter)
 public:
  using TdxBarOffice11Painter::TdxBarOffice11Painter;
};

class BarCustFormLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::headless::Reset();
    Form.reset(new TForm(nullptr));
    Manager = ShowFormFromText(Form.get(), kLookForm);
    ASSERT_NE(Manager, nullptr);
  }
  void TearDown() override {
    if (Manager) Manager->SetCustomizingMode(false);
    Form.reset();
    if (FSkinned) {
      dxBarSkinPainterClass = FSavedSkinPainterClass;
      GetExtendedStylePainters()->Unregister("BarCustLookSkin");
    }
    orv::headless::Reset();
  }
  TdxBarCustomizationForm* Open() {
    Manager->SetCustomizingMode(true);
    orv::headless::ProcessMessages();
    return dynamic_cast<TdxBarCustomizationForm*>(GetActiveCustomizationForm());
  }
  void UseSkin() {
    FSavedSkinPainterClass = dxBarSkinPainterClass;
    dxBarSkinPainterClass = TLookTestBarPainter::StaticClass();
    RegisterLookAndFeelPainter(&LookTestSkin());
    GetExtendedStylePainters()->Register("BarCustLookSkin", &LookTestSkin());
    FSkinned = true;
    Manager->GetLookAndFeel()->SetSkinName("BarCustLookSkin");
  }
  // The colour a control shows at a point of its client area.
  static TColor PixelAt(TWinControl* control, Integer x, Integer y) {
    const orv::TSurface surface = orv::headless::CaptureWindow(control->GetHandle());
    return TColor(orv::PixelToColor(surface.Pixel(x, y)));
  }
  static Integer TextWidthIn(TFont* font, const AnsiString& text) {
    TBitmap bitmap;
    bitmap.SetSize(1, 1);
    bitmap.GetCanvas()->SetFont(font);
    return bitmap.GetCanvas()->TextWidth(text);
  }

  std::unique_ptr<TForm, orv::FreeDeleter> Form;
  TdxBarManager* Manager = nullptr;
  Boolean FSkinned = false;
  TdxBarPainterClass FSavedSkinPainterClass = nullptr;
};

// Close and "Reset my usage data" are as wide as their captions need (without the accelerator
// mark), Close at the bottom bar's right margin; a group's line starts where its caption ends.
// Translated captions of other lengths are followed.
TEST_F(BarCustFormLookTest, ButtonsAndGroupLinesFitTheirCaptions) {
  const AnsiString close = GetLocalizedResourceString(&dxSBAR_CLOSE);
  const AnsiString reset = GetLocalizedResourceString(&dxSBAR_RESETUSAGEDATA);
  const AnsiString other = GetLocalizedResourceString(&dxSBAR_OTHEROPTIONS);
  struct TCase {
    const char* Close;
    const char* Reset;
    const char* Other;
  } cases[] = {{"Close", "&Reset my usage data", "Other  "},
               {"Schlie&ssen und weiter", "&Nutzungsdaten", "Weitere Einstellungen  "}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Close);
    cxSetResourceString(&dxSBAR_CLOSE, c.Close);
    cxSetResourceString(&dxSBAR_RESETUSAGEDATA, c.Reset);
    cxSetResourceString(&dxSBAR_OTHEROPTIONS, c.Other);
    Manager->SetStyle(bmsEnhanced);
    TdxBarCustomizationForm* form = Open();
    ASSERT_NE(form, nullptr);
    TButton* closeButton = form->GetCloseButton();
    EXPECT_EQ(closeButton->GetWidth(), TextWidthIn(closeButton->GetFont(), GetPlainCaption(c.Close)) + 49);
    EXPECT_EQ(closeButton->GetLeft() + closeButton->GetWidth(), form->GetClientWidth() - 6);
    TButton* resetButton = form->GetResetUsageDataButton();
    EXPECT_EQ(resetButton->GetWidth(), TextWidthIn(resetButton->GetFont(), GetPlainCaption(c.Reset)) + 17);
    for (Integer group = 0; group < 3; ++group) {
      SCOPED_TRACE(group);
      TLabel* label = form->GetGroupLabel(group);
      TBevel* bevel = form->GetGroupBevel(group);
      EXPECT_EQ(label->GetWidth(), TextWidthIn(label->GetFont(), label->GetCaption()));
      EXPECT_EQ(bevel->GetLeft(), label->GetLeft() + label->GetWidth());
      EXPECT_EQ(bevel->GetParent(), label->GetParent());
      // The line ends at the group's right edge, whatever the caption's length.
      EXPECT_EQ(bevel->GetLeft() + bevel->GetWidth(), group == 0 ? 339 : 340);
      EXPECT_GT(bevel->GetTop(), label->GetTop());
      EXPECT_LT(bevel->GetTop(), label->GetTop() + label->GetHeight());
    }
    Manager->SetCustomizingMode(false);
    orv::headless::ProcessMessages();
  }
  cxSetResourceString(&dxSBAR_CLOSE, close);
  cxSetResourceString(&dxSBAR_RESETUSAGEDATA, reset);
  cxSetResourceString(&dxSBAR_OTHEROPTIONS, other);
}

// The toolbars and categories lists take the editor colours of the look and feel while the
// manager follows it, and the window's colours otherwise or when the look and feel has none; a
// toolbars row is as tall as the list's text with a pixel above and below. Under the skin the bar
// painter is the skin's, built on the Office 2003 one: the form draws its lists in the plain look,
// not in that of the painter's ancestor.
TEST_F(BarCustFormLookTest, ListsTakeTheLookAndFeelsEditorColours) {
  UseSkin();
  Manager->SetStyle(bmsUseLookAndFeel);
  ASSERT_EQ(Manager->GetPainter()->ClassType(), TLookTestBarPainter::StaticClass());
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetPainter()->ClassType(), TdxBarCustomizationFormStandardPainter::StaticClass());
  TListBox* bars = form->GetBarsListBox();
  TBitmap measure;
  measure.SetSize(1, 1);
  measure.GetCanvas()->SetFont(bars->GetFont());
  EXPECT_EQ(bars->GetItemHeight(), measure.GetCanvas()->TextHeight("Zg") + 2);
  struct TCase {
    const char* What;
    TdxBarManagerStyle Style;
    const char* Skin;
    TColor Color, TextColor;
  } cases[] = {
      {"the skin's editors", bmsUseLookAndFeel, "BarCustLookSkin", TLookTestSkin::kEditor, TLookTestSkin::kEditorText},
      {"another style", bmsOffice11, "BarCustLookSkin", clWindow, clWindowText},
      {"a look and feel without editor colours", bmsUseLookAndFeel, "", clWindow, clWindowText},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Manager->GetLookAndFeel()->SetSkinName(c.Skin);
    Manager->SetStyle(c.Style);
    for (TListBox* list : {form->GetBarsListBox(), form->GetCategoriesListBox()}) {
      EXPECT_EQ(list->GetColor(), c.Color);
      EXPECT_EQ(list->GetFont()->GetColor(), c.TextColor);
    }
    // The toolbars list shows it below its one row.
    form->SetActivePageIndex(0);
    orv::headless::ProcessMessages();
    EXPECT_EQ(PixelAt(bars, 5, bars->GetItemHeight() + 6), ColorToRGB(c.Color));
  }
  Manager->SetStyle(bmsOffice11);
  EXPECT_EQ(form->GetPainter()->ClassType(), TdxBarCustomizationFormOffice11Painter::StaticClass());
}

// Below its last row the commands list shows the background the painter gives its rows, which in
// the Office 2003 look is not the list's own colour.
TEST_F(BarCustFormLookTest, TheCommandsListBelowItsRowsShowsThePaintersBackground) {
  TdxBarCustomizationForm* form = Open();
  ASSERT_NE(form, nullptr);
  form->SetActivePageIndex(1);
  TListBox* commands = form->GetCommandsListBox();
  for (const TdxBarManagerStyle style : {bmsOffice11, bmsFlat, bmsStandard}) {
    SCOPED_TRACE(Integer(style));
    Manager->SetStyle(style);
    orv::headless::ProcessMessages();
    ASSERT_EQ(commands->GetItems()->GetCount(), 2);
    const TColor background = ColorToRGB(form->GetPainter()->GetBackgroundColor(false, nullptr));
    if (style == bmsOffice11) {
      ASSERT_EQ(background, ColorToRGB(Office11MenuBackgroundColor));
      ASSERT_NE(background, ColorToRGB(commands->GetColor()));
    }
    const Integer below = 2 * commands->GetItemHeight();
    for (const Integer y : {below, below + 10, commands->GetClientHeight() - 1})
      EXPECT_EQ(PixelAt(commands, commands->GetClientWidth() / 2, y), background) << y;
    // The rows are the items' own.
    EXPECT_EQ(PixelAt(commands, commands->GetClientWidth() - 3, 3),
              ColorToRGB(form->GetPainter()->GetBackgroundColor(commands->GetItemIndex() == 0, nullptr)));
  }
}

}  // namespace
