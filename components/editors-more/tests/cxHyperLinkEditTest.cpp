// The hyperlink editor: links started by key, double click and single click through an injected
// opener (nothing is launched), the prefix rules and a handler that takes over.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "components/editors-more/cxHyperLinkEdit.h"
#include "components/editors-more/tests/EditorsMoreFixture.h"
#include "components/editors/cxEditConsts.h"
#include "components/foundation/cxControls.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/ShellApi.h"

using namespace edmore_test;

namespace {

struct TOpened {
  AnsiString Verb, File;
  int Show;
};

class TStartHandler : public TObject {
 public:
  void Start(TObject* sender) { ++Starts; }
  int Starts = 0;
};

class HyperLinkEditTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    Previous = orv::SetShellOpener([this](const AnsiString& verb, const AnsiString& file, int show) {
      Opened.push_back({verb, file, show});
      return true;
    });
  }
  void TearDown() override {
    orv::SetShellOpener(Previous);
    FormTest::TearDown();
  }
  TcxHyperLinkEdit* AddEdit(const char* text) {
    auto* e = new TcxHyperLinkEdit(Form.get());
    e->SetParent(Form.get());
    e->SetBounds(10, 10, 160, 21);
    e->SetText(text);
    return e;
  }
  static TPoint Centre(TcxHyperLinkEdit* e) { return e->ClientToScreen(TPoint{40, 10}); }
  std::vector<TOpened> Opened;
  orv::TShellOpener Previous;
};

}  // namespace

TEST_F(HyperLinkEditTest, StartKeyOpensThePrefixedLink) {
  TcxHyperLinkEdit* e = AddEdit("  example.org/a ");
  Show();
  e->SetFocus();
  Run();
  orv::headless::PressKey(VK_RETURN, false, true);
  Run();
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0].Verb, "OPEN");
  EXPECT_EQ(Opened[0].File, "http://example.org/a");
  EXPECT_EQ(Opened[0].Show, SW_SHOWMAXIMIZED);

  // A start key of 0 disables the key.
  e->GetProperties()->SetStartKey(0);
  orv::headless::PressKey(VK_RETURN, false, true);
  Run();
  EXPECT_EQ(Opened.size(), 1u);
}

TEST_F(HyperLinkEditTest, PrefixRules) {
  TcxHyperLinkEditProperties* p = AddEdit("")->GetProperties();
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {{"site.ru", "http://site.ru"}, {" http://site.ru ", "http://site.ru"}, {"   ", ""}};
  for (const Case& c : cases) {
    AnsiString r;
    p->AddPrefix(c.text, r);
    EXPECT_EQ(r, c.result) << c.text;
  }
}

TEST_F(HyperLinkEditTest, DoubleClickOrSingleClickStartsAndEmptyTextStartsNothing) {
  TcxHyperLinkEdit* e = AddEdit("site.ru");
  Show();
  const TPoint p = Centre(e);
  orv::headless::Click(p.X, p.Y);
  Run();
  EXPECT_TRUE(Opened.empty()) << "a single click does not start the link by default";
  orv::headless::AdvanceTime(1000);
  orv::headless::DoubleClick(p.X, p.Y);
  Run();
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0].File, "http://site.ru");

  e->GetProperties()->SetSingleClick(true);
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(p.X, p.Y);
  Run();
  EXPECT_EQ(Opened.size(), 2u);

  e->SetText("");
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(p.X, p.Y);
  Run();
  EXPECT_EQ(Opened.size(), 2u) << "an empty link starts nothing";
}

TEST_F(HyperLinkEditTest, PrefixIsStoredOnlyWithUpAlwaysAndAHandlerReplacesTheOpener) {
  TcxHyperLinkEdit* e = AddEdit("");
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(10, 60, 50, 21);
  Show();
  for (TcxHyperLinkEditUsePrefix use : {upAlways, upOnlyOnExecute}) {
    e->GetProperties()->SetUsePrefix(use);
    e->SetFocus();
    Run();
    e->SetSelection(0, 100);
    orv::headless::TypeText("site.ru");
    Run();
    other->SetFocus();
    Run();
    EXPECT_EQ(VarToStr(e->GetEditValueProperty()), use == upAlways ? "http://site.ru" : "site.ru");
  }
  e->StartLink();
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened.back().File, "http://site.ru") << "the started link has the prefix";

  TStartHandler handler;
  e->GetProperties()->SetOnStartClick(TNotifyEvent(&handler, &TStartHandler::Start));
  e->StartLink();
  EXPECT_EQ(handler.Starts, 1);
  EXPECT_EQ(Opened.size(), 1u) << "the handler takes over";
}

// A prefix other than the default one is written to the form description and read back, an
// empty prefix (no scheme put in front of the links) too; the default prefix is not written.
TEST_F(HyperLinkEditTest, APrefixOtherThanTheDefaultTravelsThroughADescription) {
  const AnsiString defaultPrefix = GetLocalizedResourceString(&scxSHyperLinkPrefix);
  for (const AnsiString& prefix : {AnsiString(), AnsiString("mailto:"), defaultPrefix}) {
    Owned<TForm> form(new TForm(nullptr));
    auto* e = new TcxHyperLinkEdit(form.get());
    e->SetName("Link1");
    e->SetParent(form.get());
    e->GetProperties()->SetPrefix(prefix);
    const std::string text = orv::WriteComponentToText(form.get());
    EXPECT_EQ(text.find("Properties.Prefix") != std::string::npos, prefix != defaultPrefix) << text;
    Owned<TForm> read(new TForm(nullptr));
    orv::ReadComponentFromText(read.get(), text);
    auto* back = dynamic_cast<TcxHyperLinkEdit*>(read->FindComponent("Link1"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetProperties()->GetPrefix(), prefix) << text;
    back->SetText("site.ru");
    back->StartLink();
    ASSERT_FALSE(Opened.empty());
    EXPECT_EQ(Opened.back().File, prefix + "site.ru");
  }
}

namespace {

// The longest horizontal run of pixels of the colour: an underline runs under the whole text.
int LongestRun(TWinControl* c, COLORREF color) {
  const orv::TSurface s = orv::headless::CaptureWindow(c->GetHandle());
  int best = 0;
  for (int y = 0; y < s.Height(); ++y) {
    int run = 0;
    for (int x = 0; x < s.Width(); ++x) {
      const std::uint32_t p = s.Pixel(x, y);
      run = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) == color ? run + 1 : 0;
      best = std::max(best, run);
    }
  }
  return best;
}

}  // namespace

// The text is drawn as a link: underlined, in LinkColor, and a new colour shows at once.
TEST_F(HyperLinkEditTest, TheTextIsDrawnUnderlinedInTheLinkColour) {
  Form->SetBounds(100, 100, 180, 41);
  TcxHyperLinkEdit* e = AddEdit("example.org/towns");
  e->GetStyle()->GetFont()->SetName("Arial");
  e->GetStyle()->GetFont()->SetHeight(-11);
  Show();
  EXPECT_GT(LongestRun(e, RGB(0, 0, 255)), 60) << "an underline in the default link colour";
  ExpectGolden(Form.get(), "hyperlink-edit");
  e->GetProperties()->SetLinkColor(clRed);
  Run();
  EXPECT_GT(LongestRun(e, RGB(255, 0, 0)), 60);
  EXPECT_EQ(CountColor(e, RGB(0, 0, 255)), 0);
}

namespace {

// A skin whose links are green.
class TGreenLinkSkinPainter : public TcxUltraFlatLookAndFeelPainter {
  ORV_CLASS(TGreenLinkSkinPainter, TcxUltraFlatLookAndFeelPainter)
 public:
  TColor DefaultHyperlinkTextColor() const override { return TColor(RGB(0, 128, 0)); }
};

}  // namespace

// Under a skin the default link colour is the skin's; a link colour of the editor's own stays.
TEST_F(HyperLinkEditTest, ASkinnedEditorDrawsTheDefaultLinkColourOfItsSkin) {
  static const TGreenLinkSkinPainter skin;
  RegisterLookAndFeelPainter(&skin);
  GetExtendedStylePainters()->Register("GreenLinkSkin", &skin);
  struct TUnregister {
    ~TUnregister() { GetExtendedStylePainters()->Unregister("GreenLinkSkin"); }
  } unregister;
  Form->SetBounds(100, 100, 180, 41);
  TcxHyperLinkEdit* e = AddEdit("example.org/towns");
  e->GetStyle()->GetFont()->SetName("Arial");
  e->GetStyle()->GetFont()->SetHeight(-11);
  e->GetStyle()->GetLookAndFeel()->SetSkinName("GreenLinkSkin");
  Show();
  EXPECT_GT(LongestRun(e, RGB(0, 128, 0)), 60) << "an underline in the skin's link colour";
  EXPECT_EQ(CountColor(e, RGB(0, 0, 255)), 0);
  e->GetProperties()->SetLinkColor(clRed);
  Run();
  EXPECT_GT(LongestRun(e, RGB(255, 0, 0)), 60) << "the editor's own link colour";
  EXPECT_EQ(CountColor(e, RGB(0, 128, 0)), 0);
}

// A link starts from its text area, inside the frame: a double click on the frame starts
// nothing, one just inside it starts the link.
TEST_F(HyperLinkEditTest, ADoubleClickOnTheFrameStartsNoLink) {
  TcxHyperLinkEdit* e = AddEdit("site.ru");
  e->GetStyle()->SetBorderStyle(cbs3D);
  Show();
  const TRect text = e->GetEditViewInfo()->ClientRect;
  ASSERT_GT(text.Left, 0) << "a 3-D frame stands around the text area";
  const Integer y = (text.Top + text.Bottom) / 2;
  for (Integer x = 0; x < text.Left; ++x) {
    const TPoint p = e->ClientToScreen(TPoint{x, y});
    orv::headless::AdvanceTime(1000);
    orv::headless::DoubleClick(p.X, p.Y);
    Run();
    EXPECT_TRUE(Opened.empty()) << "a double click on the frame at x = " << x;
  }
  const TPoint inside = e->ClientToScreen(TPoint{text.Left, y});
  orv::headless::AdvanceTime(1000);
  orv::headless::DoubleClick(inside.X, inside.Y);
  Run();
  ASSERT_EQ(Opened.size(), 1u) << "a double click just inside the frame";
  EXPECT_EQ(Opened[0].File, "http://site.ru");
}

// With SingleClick the mouse over the editor shows the hand, and the cursor comes back when it
// leaves; without SingleClick nothing changes.
TEST_F(HyperLinkEditTest, SingleClickShowsTheHandOverTheEditor) {
  TcxHyperLinkEdit* e = AddEdit("example.org");
  TcxHyperLinkEdit* plain = AddEdit("example.net");
  plain->SetTop(50);
  e->GetProperties()->SetSingleClick(true);
  Show();
  const TPoint over = Centre(e);
  orv::headless::MouseMove(over.X, over.Y);
  Run();
  EXPECT_EQ(e->GetCursor(), crcxHandPoint);
  EXPECT_EQ(Screen->GetCursor(), crcxHandPoint);
  const TPoint away = Form->ClientToScreen(TPoint{5, 40});
  orv::headless::MouseMove(away.X, away.Y);
  Run();
  EXPECT_EQ(e->GetCursor(), crDefault);
  EXPECT_EQ(Screen->GetCursor(), crDefault);
  const TPoint overPlain = Centre(plain);
  orv::headless::MouseMove(overPlain.X, overPlain.Y);
  Run();
  EXPECT_EQ(plain->GetCursor(), crDefault);
  EXPECT_EQ(Screen->GetCursor(), crDefault);
}

// With SingleClick the left button's release on the editor starts the link; a typed letter that
// makes the incremental search land on another item with nothing left to complete does not.
TEST_F(HyperLinkEditTest, SingleClickLinksStartOnAReleaseNotOnTyping) {
  TcxHyperLinkEdit* e = AddEdit("");
  e->GetProperties()->SetSingleClick(true);
  e->GetProperties()->GetLookupItems()->Add("town.rv");
  e->GetProperties()->GetLookupItems()->Add("town.ru");
  Show();
  e->SetFocus();
  Run();
  orv::headless::TypeText("town.r");
  Run();
  ASSERT_EQ(e->GetText(), "town.rv");
  orv::headless::TypeText("u");
  Run();
  EXPECT_EQ(e->GetText(), "town.ru");
  EXPECT_EQ(e->GetSelectionLength(), 0);
  EXPECT_TRUE(Opened.empty()) << "typing starts no link";

  const TPoint p = Centre(e);
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(p.X, p.Y);
  Run();
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0].File, "http://town.ru");
}

// With SingleClick a click on the frame, on any side, starts nothing either; one just inside it,
// on the text area around the inner edit, starts the link.
TEST_F(HyperLinkEditTest, ASingleClickOnTheFrameStartsNoLink) {
  TcxHyperLinkEdit* e = AddEdit("site.ru");
  e->GetStyle()->SetBorderStyle(cbs3D);
  e->GetProperties()->SetSingleClick(true);
  Show();
  const TRect text = e->GetEditViewInfo()->ClientRect;
  const TRect bounds = e->GetClientRect();
  ASSERT_GT(text.Left, 0) << "a 3-D frame stands around the text area";
  const Integer mx = (text.Left + text.Right) / 2, my = (text.Top + text.Bottom) / 2;
  const auto click = [&](Integer x, Integer y) {
    const TPoint p = e->ClientToScreen(TPoint{x, y});
    orv::headless::AdvanceTime(1000);
    orv::headless::Click(p.X, p.Y);
    Run();
  };
  const TPoint frame[] = {{0, my}, {bounds.Right - 1, my}, {mx, 0}, {mx, bounds.Bottom - 1}};
  for (const TPoint& p : frame) {
    click(p.X, p.Y);
    EXPECT_TRUE(Opened.empty()) << "a click on the frame at " << p.X << ", " << p.Y;
  }
  click(text.Left, text.Top);
  ASSERT_EQ(Opened.size(), 1u) << "a click just inside the frame";
  EXPECT_EQ(Opened[0].File, "http://site.ru");
}
