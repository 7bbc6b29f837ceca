// Key tips on the headless desktop: shown over the main menu once Alt comes up (or while it is
// held half a second), typed to open a menu whose own key tips follow and to run a command,
// Escape stepping back a level; what each kind of item does when its key tip is typed; their
// numbering when texts repeat; none without a key-tip windows manager; the wait for them ended
// by another window taking the mouse.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarAccessibility.h"
#include "components/bars/dxBarCaptionButtons.h"
#include "components/bars/dxBarEdit.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

class TKeyTipClicks : public TObject {
  ORV_CLASS(TKeyTipClicks, TObject)
 public:
  TKeyTipClicks() = default;
  void Click(TObject* sender) { Log.push_back(static_cast<TdxBarItem*>(sender)->GetCaption()); }
  std::vector<AnsiString> Log;
};

// Whether a button's control shows it pressed while the button's command runs.
class TPressedProbe : public TObject {
  ORV_CLASS(TPressedProbe, TObject)
 public:
  TPressedProbe() = default;
  void Click(TObject* sender) {
    TdxBarItemLink* link = static_cast<TdxBarItem*>(sender)->GetClickItemLink();
    Pressed.push_back(link && link->GetControl() && link->GetControl()->GetPressed());
  }
  std::vector<bool> Pressed;
};

// The ready manager, noting where each key tip was asked to stand.
class TRecordingKeyTipWindows : public TdxBarKeyTipWindowsManager {
 public:
  struct TPlace {
    AnsiString Text;
    TPoint BasePoint;
    Integer HorzAlign, VertAlign;
  };
  TdxBarKeyTipWindow* Add(const AnsiString& caption, const TPoint& basePoint, Integer horzAlign, Integer vertAlign,
                          Boolean enabled) override {
    Places.push_back(TPlace{caption, basePoint, horzAlign, vertAlign});
    return TdxBarKeyTipWindowsManager::Add(caption, basePoint, horzAlign, vertAlign, enabled);
  }
  std::vector<TPlace> Places;
};

TRecordingKeyTipWindows* gKeyTipWindows = nullptr;
IdxBarKeyTipWindowsManager* KeyTipWindowsOf(TdxBarManager*) { return gKeyTipWindows; }

class KeyTipsTest : public orv::test::HeadlessFormTest {
 protected:
  KeyTipsTest() : HeadlessFormTest({100, 100, 400, 200}) {}

  void SetUp() override {
    HeadlessFormTest::SetUp();
    BarHookServices() = TdxBarHookServices();
    gKeyTipWindows = new TRecordingKeyTipWindows();
    SetBarKeyTipWindowsManagerProvider(KeyTipWindowsOf);
    Manager = new TdxBarManager(Form.get());
    Manager->SetStyle(bmsOffice11);
    Manager->GetFont()->SetName(orv::kTestFontFace);
    TdxBar* menu = Manager->AddToolbar(true);
    FileItem = AddSubItem(menu->GetLinks(), "&File");
    for (const char* caption : {"&Open", "&Save", "E&xit"}) AddButton(FileItem->GetItemLinks(), caption);
    // "Exit" has the shortcut Ctrl+E, whose letter is its key tip before the accelerator's.
    FileItem->GetItemLinks()->GetItem(2)->GetItem()->SetShortCut(TShortCut(0x4045));
    TdxBarSubItem* help = AddSubItem(menu->GetLinks(), "&Help");
    AddButton(help->GetItemLinks(), "About")->SetKeyTip("AB");
    MenuWindow = menu->GetControl();
  }
  void TearDown() override {
    GetBarNavigationController()->HideKeyTips();
    Form.reset();
    SetBarKeyTipWindowsManagerProvider(nullptr);
    delete gKeyTipWindows;
    gKeyTipWindows = nullptr;
    BarHookServices() = TdxBarHookServices();
    HeadlessFormTest::TearDown();
  }

  TdxBarSubItem* AddSubItem(TdxBarItemLinks* links, const AnsiString& caption) {
    auto* item = new TdxBarSubItem(Form.get());
    item->SetParentComponent(Manager);
    item->SetCaption(caption);
    links->AddItem(item);
    return item;
  }
  TdxBarButton* AddButton(TdxBarItemLinks* links, const AnsiString& caption) {
    auto* button = new TdxBarButton(Form.get());
    button->SetParentComponent(Manager);
    button->SetCaption(caption);
    button->SetOnClick(TNotifyEvent(&Clicks, &TKeyTipClicks::Click));
    links->AddItem(button);
    return button;
  }
  // A drop-down button "&Drop" whose menu holds "&Copy"; the menu.
  TdxBarPopupMenu* AddDropDownButton(TdxBarItemLinks* links) {
    TdxBarButton* button = AddButton(links, "&Drop");
    button->SetButtonStyle(bsDropDown);
    auto* menu = new TdxBarPopupMenu(Form.get());
    AddButton(menu->GetLinks(), "&Copy");
    button->SetDropDownMenu(menu);
    return menu;
  }
  static void Type(Word key) {
    orv::headless::PressKey(key);
    orv::headless::ProcessMessages();
  }
  static void AltAlone() {
    orv::headless::KeyDown(VK_MENU);
    orv::headless::KeyUp(VK_MENU);
    orv::headless::ProcessMessages();
  }
  // The texts of the key-tip windows shown, in order.
  static std::vector<AnsiString> ShownTips() {
    std::vector<AnsiString> texts;
    for (Integer i = 0; i < gKeyTipWindows->GetWindowCount(); ++i)
      if (IsWindowVisible(gKeyTipWindows->GetWindow(i)->GetHandle()))
        texts.push_back(gKeyTipWindows->GetWindow(i)->GetText());
    return texts;
  }

  TdxBarManager* Manager = nullptr;
  TdxBarSubItem* FileItem = nullptr;
  TCustomdxBarControl* MenuWindow = nullptr;
  TKeyTipClicks Clicks;
};

}  // namespace

TEST_F(KeyTipsTest, AltShowsTheMainMenusKeyTipsWhichOpenAMenuAndRunACommand) {
  Show();
  AltAlone();
  TdxBarNavigationController* controller = GetBarNavigationController();
  ASSERT_TRUE(controller->IsShowingKeyTips());
  EXPECT_EQ(controller->GetKeyTipsContainer(), GetBarAccessibilityHelper(MenuWindow));
  // The accelerators of "&File" and "&Help"; each over the middle of its item.
  EXPECT_EQ(ShownTips(), (std::vector<AnsiString>{"F", "H"}));
  RECT tip{};
  GetWindowRect(gKeyTipWindows->GetWindow(0)->GetHandle(), &tip);
  TRect item;
  MenuWindow->GetItemControlRect(MenuWindow->GetViewInfoControl(0), item);
  POINT centre{(item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2};
  ClientToScreen(MenuWindow->GetHandle(), &centre);
  EXPECT_TRUE(centre.X >= tip.Left && centre.X < tip.Right && centre.Y >= tip.Top && centre.Y < tip.Bottom);

  // F opens the File menu, whose items show their key tips in turn; S runs Save.
  Type('F');
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(MenuWindow->GetChildBarControl());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(controller->GetKeyTipsContainer(), GetBarAccessibilityHelper(menu));
  EXPECT_EQ(ShownTips(), (std::vector<AnsiString>{"O", "S", "E"}));
  Type('S');
  EXPECT_EQ(Clicks.Log, (std::vector<AnsiString>{"&Save"}));
  EXPECT_FALSE(controller->IsShowingKeyTips());
  EXPECT_TRUE(ShownTips().empty());
  EXPECT_EQ(MenuWindow->GetChildBarControl(), nullptr);
}

// In a menu each key tip stands by its item's row, its right and bottom edges at a point past the
// right end of the items by half the glyph column, halfway down the row.
TEST_F(KeyTipsTest, AMenusKeyTipsStandAtTheRightOfTheirItems) {
  Show();
  AltAlone();
  Type('F');
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(MenuWindow->GetChildBarControl());
  ASSERT_NE(menu, nullptr);
  RECT window{};
  GetWindowRect(menu->GetHandle(), &window);
  const Integer x = window.Left + menu->GetItemsRect().Right + menu->GetPainter()->GetMenuGlyphColumnWidth(menu) / 2;
  // "Exit" shows the letter of its shortcut Ctrl+E.
  const struct {
    const char* Tip;
    Integer Index;
  } tips[] = {{"O", 0}, {"S", 1}, {"E", 2}};
  for (const auto& t : tips) {
    SCOPED_TRACE(t.Tip);
    const TRecordingKeyTipWindows::TPlace* place = nullptr;
    for (const auto& p : gKeyTipWindows->Places)
      if (p.Text == t.Tip) place = &p;
    ASSERT_NE(place, nullptr);
    TdxBarItemControl* control = menu->GetViewInfoControl(t.Index);
    const TRect item = control->GetItemRect();
    POINT middle{0, (item.Top + item.Bottom) / 2};
    ClientToScreen(menu->GetHandle(), &middle);
    EXPECT_EQ(place->BasePoint.X, x);
    EXPECT_EQ(place->BasePoint.Y, middle.Y);
    EXPECT_EQ(place->HorzAlign, 1);
    EXPECT_EQ(place->VertAlign, 1);
  }
}

TEST_F(KeyTipsTest, TypedLettersNarrowTheTipsAndEscapeStepsBackALevel) {
  Show();
  AltAlone();
  TdxBarNavigationController* controller = GetBarNavigationController();
  Type('H');
  ASSERT_NE(MenuWindow->GetChildBarControl(), nullptr);
  EXPECT_EQ(ShownTips(), (std::vector<AnsiString>{"AB"}));
  // The first letter of a two-letter tip only narrows; a letter of no tip changes nothing.
  Type('A');
  EXPECT_EQ(controller->GetTypedKeyTip(), "A");
  EXPECT_TRUE(Clicks.Log.empty());
  Type('Q');
  EXPECT_EQ(controller->GetTypedKeyTip(), "A");
  // Escape closes the menu and shows the main menu's key tips again; once more ends them.
  Type(VK_ESCAPE);
  EXPECT_EQ(MenuWindow->GetChildBarControl(), nullptr);
  EXPECT_EQ(controller->GetKeyTipsContainer(), GetBarAccessibilityHelper(MenuWindow));
  EXPECT_EQ(ShownTips(), (std::vector<AnsiString>{"F", "H"}));
  Type(VK_ESCAPE);
  EXPECT_FALSE(controller->IsShowingKeyTips());
  EXPECT_TRUE(ShownTips().empty());
  EXPECT_TRUE(Clicks.Log.empty());
}

TEST_F(KeyTipsTest, HoldingAltHalfASecondShowsTheKeyTipsAndAnotherKeyCancelsTheWait) {
  Show();
  TdxBarNavigationController* controller = GetBarNavigationController();
  orv::headless::KeyDown(VK_MENU);
  orv::headless::ProcessMessages();
  EXPECT_TRUE(controller->IsWaitingForKeyTips());
  orv::headless::AdvanceTime(499);
  EXPECT_FALSE(controller->IsShowingKeyTips());
  orv::headless::AdvanceTime(1);
  EXPECT_TRUE(controller->IsShowingKeyTips());
  orv::headless::KeyUp(VK_MENU);
  orv::headless::ProcessMessages();
  Type(VK_ESCAPE);
  EXPECT_FALSE(controller->IsShowingKeyTips());

  // Alt and a letter together are the item's accelerator: the wait ends without key tips.
  orv::headless::KeyDown(VK_MENU);
  orv::headless::ProcessMessages();
  orv::headless::PressKey('X');
  orv::headless::KeyUp(VK_MENU);
  orv::headless::AdvanceTime(600);
  EXPECT_FALSE(controller->IsWaitingForKeyTips());
  EXPECT_FALSE(controller->IsShowingKeyTips());
}

// Alt held down while another window takes the mouse is no longer a bare Alt: releasing it
// afterwards leaves the main menu alone, with and without key tips to wait for.
TEST_F(KeyTipsTest, AltReleasedAfterAnotherWindowTookTheMouseDoesNotSelectTheMainMenu) {
  Show();
  for (const Boolean keyTips : {true, false}) {
    SCOPED_TRACE(keyTips ? "with key tips" : "without key tips");
    SetBarKeyTipWindowsManagerProvider(keyTips ? KeyTipWindowsOf : nullptr);
    orv::headless::KeyDown(VK_MENU);
    orv::headless::ProcessMessages();
    ASSERT_EQ(GetBarNavigationController()->IsWaitingForKeyTips(), keyTips);
    SendMessage(Form->GetHandle(), WM_CANCELMODE, 0, 0);
    orv::headless::KeyUp(VK_MENU);
    orv::headless::ProcessMessages();
    EXPECT_FALSE(MenuWindow->IsActive());
    EXPECT_FALSE(GetBarNavigationController()->IsShowingKeyTips());
    // The next bare Alt selects the main menu again.
    Type(VK_MENU);
    EXPECT_TRUE(MenuWindow->IsActive());
    Type(VK_ESCAPE);
    Type(VK_ESCAPE);
    ASSERT_FALSE(MenuWindow->IsActive());
  }
}

// Another window takes the mouse (the form gets WM_CANCELMODE): Alt held down no longer waits
// for its key tips, and an open menu closes; a main menu without open menu keeps its keyboard
// selection (a dialog disabling the form cancels the form's modes).
TEST_F(KeyTipsTest, CancelModeEndsTheKeyTipWaitAndClosesOnlyAnOpenMenu) {
  Show();
  TdxBarNavigationController* controller = GetBarNavigationController();
  orv::headless::KeyDown(VK_MENU);
  orv::headless::ProcessMessages();
  ASSERT_TRUE(controller->IsWaitingForKeyTips());
  SendMessage(Form->GetHandle(), WM_CANCELMODE, 0, 0);
  EXPECT_FALSE(controller->IsWaitingForKeyTips());
  orv::headless::AdvanceTime(600);
  orv::headless::ProcessMessages();
  EXPECT_FALSE(controller->IsShowingKeyTips());
  orv::headless::PressKey('X');
  orv::headless::KeyUp(VK_MENU);
  orv::headless::ProcessMessages();

  const auto disableForm = [this] {
    EnableWindow(Form->GetHandle(), FALSE);
    EnableWindow(Form->GetHandle(), TRUE);
    orv::headless::ProcessMessages();
  };
  Type(VK_F10);
  ASSERT_TRUE(MenuWindow->IsActive());
  disableForm();
  EXPECT_TRUE(MenuWindow->IsActive()) << "the main menu is no popup: it keeps its selection";
  Type(VK_DOWN);
  ASSERT_NE(MenuWindow->GetChildBarControl(), nullptr);
  disableForm();
  EXPECT_EQ(MenuWindow->GetChildBarControl(), nullptr) << "the open menu closed";
  EXPECT_FALSE(MenuWindow->IsActive()) << "and with it the chain it belongs to";
}

// Each kind of item does its own thing when its key tip is typed (its accessibility helper's
// kind): a button, large or not, runs its command; a sub item and a drop-down button open their
// menus; an edit takes the keyboard into its window. A label cannot be selected and shows no key
// tip. Each item's helper is made once. (Without the program's key-tip windows no key tips show:
// NoKeyTipsWithoutAKeyTipWindowsManager.)
TEST_F(KeyTipsTest, EachKindOfItemDoesItsOwnThingWhenItsKeyTipIsTyped) {
  TdxBarItemLinks* links = Manager->GetMainMenuBarRaw()->GetLinks();
  auto add = [&](TdxBarItem* item, const char* caption) {
    item->SetParentComponent(Manager);
    item->SetCaption(caption);
    links->AddItem(item);
    return item;
  };
  auto* large = static_cast<TdxBarLargeButton*>(add(new TdxBarLargeButton(Form.get()), "&Large"));
  large->SetOnClick(TNotifyEvent(&Clicks, &TKeyTipClicks::Click));
  auto* edit = static_cast<TdxBarEdit*>(add(new TdxBarEdit(Form.get()), "&Text"));
  edit->SetKeyTip("T");
  add(new TdxBarLabel(Form.get()), "&Quiet");
  TdxBarPopupMenu* dropMenu = AddDropDownButton(links);
  Show();
  MenuWindow = Manager->GetMainMenuBarRaw()->GetControl();
  ASSERT_NE(MenuWindow, nullptr);
  std::vector<TdxBarAccessibilityHelper*> helpers;
  for (Integer i = 0; i < links->GetCount(); ++i) {
    ASSERT_NE(links->GetItem(i)->GetControl(), nullptr) << i;
    helpers.push_back(GetBarAccessibilityHelper(links->GetItem(i)->GetControl()));
  }

  AltAlone();
  TdxBarNavigationController* controller = GetBarNavigationController();
  ASSERT_TRUE(controller->IsShowingKeyTips());
  EXPECT_EQ(ShownTips(), (std::vector<AnsiString>{"F", "H", "L", "T", "D"})) << "no key tip for the label";
  Type('L');
  EXPECT_EQ(Clicks.Log, (std::vector<AnsiString>{"&Large"}));
  EXPECT_EQ(MenuWindow->GetChildBarControl(), nullptr);

  AltAlone();
  Type('F');
  EXPECT_NE(MenuWindow->GetChildBarControl(), nullptr) << "the sub item's menu opened";
  EXPECT_EQ(Clicks.Log.size(), 1u);
  Type(VK_ESCAPE);
  Type(VK_ESCAPE);
  Type(VK_ESCAPE);

  AltAlone();
  Type('T');
  auto* editControl = dynamic_cast<TdxBarWinControl*>(links->GetItem(3)->GetControl());
  ASSERT_NE(editControl, nullptr);
  EXPECT_TRUE(editControl->GetFocused());
  EXPECT_EQ(GetFocus(), editControl->GetWindowHandle());
  Type(VK_ESCAPE);
  Type(VK_ESCAPE);

  // A drop-down button opens its menu instead of running its command.
  AltAlone();
  Type('D');
  EXPECT_NE(dropMenu->GetSubMenuControl(), nullptr);
  EXPECT_EQ(Clicks.Log.size(), 1u);
  Type(VK_ESCAPE);
  Type(VK_ESCAPE);

  for (Integer i = 0; i < links->GetCount(); ++i)
    EXPECT_EQ(GetBarAccessibilityHelper(links->GetItem(i)->GetControl()), helpers[size_t(i)]) << "made once " << i;
}

// A button run by its key tip is not shown pressed while its command runs (a click shows it
// so), and keeps its UnclickAfterDoing. A drop-down button's key tip gives the keyboard's
// selection to the button before its menu opens: Escape out of the menu leaves the keyboard on it.
TEST_F(KeyTipsTest, AKeyTipRunsAButtonWithoutPressingItAndSelectsADropDownButtonFirst) {
  TdxBarItemLinks* links = Manager->GetMainMenuBarRaw()->GetLinks();
  TPressedProbe probe;
  auto* run = AddButton(links, "&Run");
  run->SetOnClick(TNotifyEvent(&probe, &TPressedProbe::Click));
  TdxBarPopupMenu* dropMenu = AddDropDownButton(links);
  Show();
  MenuWindow = Manager->GetMainMenuBarRaw()->GetControl();
  ASSERT_NE(MenuWindow, nullptr);

  // The mouse shows the button pressed while it runs.
  TdxBarItemControl* runControl = links->GetItem(2)->GetControl();
  ASSERT_NE(runControl, nullptr);
  const TRect r = runControl->GetItemRect();
  POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  ClientToScreen(MenuWindow->GetHandle(), &p);
  orv::headless::Click(p.X, p.Y);
  orv::headless::ProcessMessages();
  ASSERT_EQ(probe.Pressed, (std::vector<bool>{true}));

  AltAlone();
  Type('R');
  EXPECT_EQ(probe.Pressed, (std::vector<bool>{true, false}));
  EXPECT_TRUE(run->GetUnclickAfterDoing());
  EXPECT_FALSE(GetBarNavigationController()->IsShowingKeyTips());

  AltAlone();
  Type('D');
  ASSERT_NE(dropMenu->GetSubMenuControl(), nullptr);
  TdxBarItemControl* dropControl = links->GetItem(3)->GetControl();
  EXPECT_EQ(GetBarNavigationController()->GetSelectedObject(), GetBarAccessibilityHelper(dropControl));
  Type(VK_ESCAPE);
  EXPECT_EQ(dropMenu->GetSubMenuControl(), nullptr);
  EXPECT_TRUE(MenuWindow->IsActive());
  EXPECT_EQ(MenuWindow->GetSelectedItemControl(), dropControl);
  Type(VK_ESCAPE);
  Type(VK_ESCAPE);
}

TEST_F(KeyTipsTest, NoKeyTipsWithoutAKeyTipWindowsManager) {
  SetBarKeyTipWindowsManagerProvider(nullptr);
  Show();
  AltAlone();
  EXPECT_FALSE(GetBarNavigationController()->IsShowingKeyTips());
  EXPECT_TRUE(ShownTips().empty());
  // The keyboard navigation of the main menu still starts.
  EXPECT_TRUE(MenuWindow->IsActive());
  Type(VK_ESCAPE);
}

// The bar's caption buttons carry key tips too, after the items' (the last button first): a
// button's own KeyTip, else "Y". Each stands over the middle of its button; typing one clicks
// the button and ends the keyboard's work on the bars.
TEST_F(KeyTipsTest, CaptionButtonsShowKeyTipsAndTypingOneClicksIt) {
  struct TButtonClicks {
    std::vector<AnsiString> Log;
    void Click(TObject* sender) { Log.push_back(static_cast<TdxBarCaptionButton*>(sender)->GetHint()); }
  } buttonClicks;
  TdxBar* bar = static_cast<TdxBarControl*>(MenuWindow)->GetBar();
  TdxBarCaptionButton* pin = bar->GetCaptionButtons()->Add();
  pin->SetHint("Pin");
  pin->SetOnClick(TNotifyEvent(&buttonClicks, &TButtonClicks::Click));
  TdxBarCaptionButton* close = bar->GetCaptionButtons()->Add();
  close->SetHint("Close");
  close->SetKeyTip("CL");
  close->SetOnClick(TNotifyEvent(&buttonClicks, &TButtonClicks::Click));
  Show();
  RECT window{};
  GetWindowRect(MenuWindow->GetHandle(), &window);
  const Integer width = window.Right - window.Left;
  pin->SetRect(TRect{width - 60, 2, width - 46, 16});
  close->SetRect(TRect{width - 40, 2, width - 26, 16});

  AltAlone();
  TdxBarNavigationController* controller = GetBarNavigationController();
  ASSERT_TRUE(controller->IsShowingKeyTips());
  EXPECT_EQ(ShownTips(), (std::vector<AnsiString>{"F", "H", "CL", "Y"}));
  RECT tip{};
  GetWindowRect(gKeyTipWindows->GetWindow(3)->GetHandle(), &tip);
  const Integer middle = window.Left + width - 53;
  EXPECT_TRUE(middle >= tip.Left && middle < tip.Right) << tip.Left << ".." << tip.Right << " " << middle;

  Type('Y');
  EXPECT_EQ(buttonClicks.Log, (std::vector<AnsiString>{"Pin"}));
  EXPECT_FALSE(controller->IsShowingKeyTips());
  EXPECT_TRUE(ShownTips().empty());
  EXPECT_FALSE(MenuWindow->IsActive());
  EXPECT_TRUE(Clicks.Log.empty());
}

// With the key tips shown the arrows still move the keyboard's selection; the key tips go.
TEST_F(KeyTipsTest, AnArrowWhileKeyTipsShowHidesThemAndMovesTheSelection) {
  Show();
  AltAlone();
  TdxBarNavigationController* controller = GetBarNavigationController();
  ASSERT_TRUE(controller->IsShowingKeyTips());
  ASSERT_EQ(MenuWindow->GetSelectedItemControl(), MenuWindow->GetViewInfoControl(0));
  Type(VK_RIGHT);
  EXPECT_FALSE(controller->IsShowingKeyTips());
  EXPECT_TRUE(ShownTips().empty());
  EXPECT_EQ(MenuWindow->GetSelectedItemControl(), MenuWindow->GetViewInfoControl(1));
  Type(VK_ESCAPE);
}

// Every key that types a character types into the key tips: a tip of punctuation is typed with
// its own key, and a printable key of no tip (";") only beeps, the tips staying as they are.
TEST_F(KeyTipsTest, APunctuationKeyTypesItsKeyTipAndOneOfNoTipOnlyBeeps) {
  AddButton(FileItem->GetItemLinks(), "Minus")->SetKeyTip("-");
  Show();
  Integer beeps = 0;
  orv::SetSoundSink([&beeps](const orv::TSoundEvent& e) { beeps += e.Beep ? 1 : 0; });
  struct TSinkReset {
    ~TSinkReset() { orv::SetSoundSink(nullptr); }
  } sinkReset;
  AltAlone();
  TdxBarNavigationController* controller = GetBarNavigationController();
  ASSERT_TRUE(controller->IsShowingKeyTips());
  Type(VK_OEM_1);
  EXPECT_EQ(beeps, 1);
  EXPECT_TRUE(controller->IsShowingKeyTips());
  EXPECT_EQ(ShownTips(), (std::vector<AnsiString>{"F", "H"}));
  EXPECT_EQ(controller->GetTypedKeyTip(), "");
  Type('F');
  ASSERT_NE(MenuWindow->GetChildBarControl(), nullptr);
  Type(VK_OEM_MINUS);
  EXPECT_EQ(Clicks.Log, (std::vector<AnsiString>{"Minus"}));
  EXPECT_EQ(beeps, 1);
}

TEST(KeyTipTextsTest, RepeatedTextsAreNumberedAndPrefixesGetAOne) {
  const struct {
    std::vector<AnsiString> In, Out;
  } cases[] = {
      {{"F", "F", "F"}, {"F1", "F2", "F3"}},
      {std::vector<AnsiString>(12, "A"),
       {"A01", "A02", "A03", "A04", "A05", "A06", "A07", "A08", "A09", "A10", "A11", "A12"}},
      {{"S", "SA"}, {"S1", "SA"}},
      {{"O", "S", "E"}, {"O", "S", "E"}},
  };
  for (const auto& c : cases) {
    std::vector<AnsiString> texts = c.In;
    TdxBarNavigationController::MakeKeyTipsUnique(texts);
    EXPECT_EQ(texts, c.Out);
  }
}

// A click while Alt is held ends the keyboard's part: Alt coming up afterwards is no bare Alt, so
// it neither activates the main menu nor shows key tips.
TEST_F(KeyTipsTest, AClickWhileAltIsHeldLeavesTheMainMenuAloneWhenAltComesUp) {
  Show();
  TdxBarNavigationController* controller = GetBarNavigationController();
  orv::headless::KeyDown(VK_MENU);
  orv::headless::ProcessMessages();
  ASSERT_TRUE(controller->IsWaitingForKeyTips());
  RECT client{};
  GetClientRect(Form->GetHandle(), &client);
  POINT point{client.Right / 2, client.Bottom - 5};
  ClientToScreen(Form->GetHandle(), &point);
  orv::headless::Click(point.X, point.Y);
  orv::headless::ProcessMessages();
  EXPECT_FALSE(controller->IsWaitingForKeyTips());
  orv::headless::KeyUp(VK_MENU);
  orv::headless::ProcessMessages();
  EXPECT_FALSE(MenuWindow->IsActive());
  EXPECT_EQ(MenuWindow->GetSelectedItemControl(), nullptr);
  EXPECT_FALSE(controller->IsNavigationMode());
  EXPECT_FALSE(controller->IsShowingKeyTips());
  EXPECT_TRUE(ShownTips().empty());
  // The next bare Alt still works.
  AltAlone();
  EXPECT_TRUE(MenuWindow->IsActive());
  EXPECT_EQ(MenuWindow->GetSelectedItemControl(), MenuWindow->GetViewInfoControl(0));
  Type(VK_ESCAPE);
  Type(VK_ESCAPE);
}

// A press of the mouse ends the keyboard mode but leaves a menu that the keyboard opened open
// for the press: a click on one of its items runs that item, and nothing stays selected for the
// keyboard afterwards.
TEST_F(KeyTipsTest, AClickInAMenuOpenedByTheKeyboardRunsTheItemClicked) {
  Show();
  TdxBarNavigationController* controller = GetBarNavigationController();
  AltAlone();
  Type('F');
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(MenuWindow->GetChildBarControl());
  ASSERT_NE(menu, nullptr);
  Type(VK_DOWN);
  ASSERT_NE(menu->GetSelectedItemControl(), nullptr);
  ASSERT_NE(controller->GetSelectedObject(), nullptr);
  TRect item;
  menu->GetItemControlRect(FileItem->GetItemLinks()->GetItem(1)->GetControl(), item);
  POINT p{(item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2};
  ClientToScreen(menu->GetHandle(), &p);
  orv::headless::Click(p.X, p.Y);
  orv::headless::ProcessMessages();
  EXPECT_EQ(Clicks.Log, (std::vector<AnsiString>{"&Save"}));
  EXPECT_EQ(MenuWindow->GetChildBarControl(), nullptr);
  EXPECT_FALSE(MenuWindow->IsActive());
  EXPECT_FALSE(controller->IsNavigationMode());
  EXPECT_EQ(controller->GetSelectedObject(), nullptr);
}

// A press on the main menu's empty stretch after a bare Alt ends the keyboard mode: the main
// menu that the keyboard activated lets go of its lit item instead of staying active for keys
// that no longer drive it.
TEST_F(KeyTipsTest, APressOnTheMainMenusEmptyStretchEndsTheKeyboardActivation) {
  Show();
  TdxBarNavigationController* controller = GetBarNavigationController();
  AltAlone();
  ASSERT_TRUE(MenuWindow->IsActive());
  ASSERT_NE(MenuWindow->GetSelectedItemControl(), nullptr);
  RECT client{};
  GetClientRect(MenuWindow->GetHandle(), &client);
  POINT point{client.Right - 3, client.Bottom / 2};
  ClientToScreen(MenuWindow->GetHandle(), &point);
  ASSERT_EQ(MenuWindow->GetItemControlAtPos(TPoint{client.Right - 3, client.Bottom / 2}), nullptr);
  orv::headless::Click(point.X, point.Y);
  orv::headless::ProcessMessages();
  EXPECT_FALSE(controller->IsNavigationMode());
  EXPECT_EQ(controller->GetSelectedObject(), nullptr);
  EXPECT_FALSE(MenuWindow->IsActive());
  EXPECT_EQ(MenuWindow->GetSelectedItemControl(), nullptr);
  EXPECT_EQ(Manager->GetFocusedBarControl(), nullptr);
}

// Key tips stand over their items, and a click there is a click on the item: after a bare Alt, a
// click in the middle of "&Help", where its key tip stands, opens the Help menu.
TEST_F(KeyTipsTest, AClickOnAnItemUnderItsKeyTipOpensItsMenu) {
  Show();
  AltAlone();
  ASSERT_TRUE(MenuWindow->IsActive());
  ASSERT_EQ(ShownTips(), (std::vector<AnsiString>{"F", "H"}));
  TdxBarItemControl* help = MenuWindow->GetViewInfoControl(1);
  const TRect r = help->GetItemRect();
  POINT point{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  ClientToScreen(MenuWindow->GetHandle(), &point);
  orv::headless::MouseMove(point.X, point.Y);
  orv::headless::ProcessMessages();
  orv::headless::Click(point.X, point.Y);
  orv::headless::ProcessMessages();
  EXPECT_TRUE(ShownTips().empty());
  EXPECT_TRUE(MenuWindow->IsActive());
  EXPECT_EQ(MenuWindow->GetSelectedItemControl(), help);
  ASSERT_NE(MenuWindow->GetChildBarControl(), nullptr);
  EXPECT_TRUE(IsWindowVisible(MenuWindow->GetChildBarControl()->GetHandle()));
}

// The menu key pressed again while the keyboard drives the main menu (its key tips shown, or a
// menu of it open) leaves the bars: the menu goes inactive, the key tips go, and a letter typed
// next belongs to the form.
TEST_F(KeyTipsTest, AltOrF10AgainLeavesTheMenuAndItsKeyTips) {
  Show();
  TdxBarNavigationController* controller = GetBarNavigationController();
  const struct {
    const char* Name;
    Word Key;
    Boolean OpenMenu;
  } cases[] = {{"Alt", VK_MENU, false}, {"F10", VK_F10, false}, {"Alt in a menu", VK_MENU, true},
               {"F10 in a menu", VK_F10, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Type(c.Key);
    ASSERT_TRUE(MenuWindow->IsActive());
    ASSERT_TRUE(controller->IsShowingKeyTips());
    if (c.OpenMenu) {
      Type(VK_DOWN);
      ASSERT_NE(MenuWindow->GetChildBarControl(), nullptr);
    }
    Type(c.Key);
    EXPECT_FALSE(MenuWindow->IsActive());
    EXPECT_EQ(MenuWindow->GetChildBarControl(), nullptr);
    EXPECT_FALSE(controller->IsShowingKeyTips());
    EXPECT_TRUE(ShownTips().empty());
    Type('H');
    EXPECT_FALSE(MenuWindow->IsActive());
    EXPECT_EQ(MenuWindow->GetChildBarControl(), nullptr);
    EXPECT_TRUE(Clicks.Log.empty());
    // Whatever was left open is put away before the next case.
    controller->EndKeyboardNavigation();
    if (MenuWindow->IsActive()) MenuWindow->Close();
    orv::headless::ProcessMessages();
  }
}

// The program changes a window while its key tips show: its items are made anew, and the key tips
// shown are those of the items now there, each still running its own item.
TEST_F(KeyTipsTest, KeyTipsShownWhileTheProgramChangesTheirWindowRunTheItemsNowThere) {
  Show();
  TdxBarNavigationController* controller = GetBarNavigationController();
  AltAlone();
  ASSERT_EQ(ShownTips(), (std::vector<AnsiString>{"F", "H"}));
  AddSubItem(MenuWindow->GetItemLinks(), "&Window");
  orv::headless::ProcessMessages();
  EXPECT_EQ(ShownTips(), (std::vector<AnsiString>{"F", "H", "W"}));
  Type('F');
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(MenuWindow->GetChildBarControl());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(controller->GetKeyTipsContainer(), GetBarAccessibilityHelper(menu));
  ASSERT_EQ(ShownTips(), (std::vector<AnsiString>{"O", "S", "E"}));
  // A caption changed in the open menu.
  FileItem->GetItemLinks()->GetItem(0)->GetItem()->SetCaption("&Open...");
  orv::headless::ProcessMessages();
  EXPECT_EQ(ShownTips(), (std::vector<AnsiString>{"O", "S", "E"}));
  Type('S');
  EXPECT_EQ(Clicks.Log, (std::vector<AnsiString>{"&Save"}));
  EXPECT_FALSE(controller->IsShowingKeyTips());
}

// The form's bars go while Alt is held: the wait for their key tips ends with them, and the bars
// made next show theirs once Alt comes up.
TEST_F(KeyTipsTest, BarsFreedWhileAltIsHeldEndTheWaitForTheirKeyTips) {
  Show();
  TdxBarNavigationController* controller = GetBarNavigationController();
  orv::headless::KeyDown(VK_MENU);
  orv::headless::ProcessMessages();
  ASSERT_TRUE(controller->IsWaitingForKeyTips());
  Manager->Free();
  Manager = nullptr;
  EXPECT_FALSE(controller->IsWaitingForKeyTips());
  orv::headless::AdvanceTime(600);
  EXPECT_FALSE(controller->IsShowingKeyTips());
  orv::headless::KeyUp(VK_MENU);
  orv::headless::ProcessMessages();

  Manager = new TdxBarManager(Form.get());
  Manager->GetFont()->SetName(orv::kTestFontFace);
  TdxBar* menu = Manager->AddToolbar(true);
  AddSubItem(menu->GetLinks(), "&View");
  MenuWindow = menu->GetControl();
  orv::headless::ProcessMessages();
  AltAlone();
  EXPECT_TRUE(MenuWindow->IsActive());
  EXPECT_EQ(ShownTips(), (std::vector<AnsiString>{"V"}));
}

// A sub item inside a menu shows a key tip like any other item: typing it opens that sub item's
// own menu, whose key tips follow, and Escape from there comes back to the menu it was opened
// from with the sub item selected.
TEST_F(KeyTipsTest, TheKeyTipOfASubItemInAMenuOpensItsOwnMenu) {
  TdxBarSubItem* recent = AddSubItem(FileItem->GetItemLinks(), "&Recent");
  for (const char* caption : {"&One", "&Two"}) AddButton(recent->GetItemLinks(), caption);
  Show();
  TdxBarNavigationController* controller = GetBarNavigationController();
  AltAlone();
  Type('F');
  auto* fileMenu = dynamic_cast<TdxBarSubMenuControl*>(MenuWindow->GetChildBarControl());
  ASSERT_NE(fileMenu, nullptr);
  ASSERT_EQ(ShownTips(), (std::vector<AnsiString>{"O", "S", "E", "R"}));
  Type('R');
  ASSERT_EQ(MenuWindow->GetChildBarControl(), fileMenu) << "the File menu stays open";
  auto* recentMenu = dynamic_cast<TdxBarSubMenuControl*>(fileMenu->GetChildBarControl());
  ASSERT_NE(recentMenu, nullptr) << "the Recent menu opened";
  EXPECT_EQ(controller->GetKeyTipsContainer(), GetBarAccessibilityHelper(recentMenu));
  EXPECT_EQ(ShownTips(), (std::vector<AnsiString>{"O", "T"}));
  Type(VK_ESCAPE);
  EXPECT_EQ(fileMenu->GetChildBarControl(), nullptr);
  EXPECT_EQ(controller->GetKeyTipsContainer(), GetBarAccessibilityHelper(fileMenu));
  EXPECT_EQ(fileMenu->GetSelectedItemControl(), FileItem->GetItemLinks()->GetItem(3)->GetControl());
  Type('R');
  Type('T');
  EXPECT_EQ(Clicks.Log, (std::vector<AnsiString>{"&Two"}));
  EXPECT_FALSE(controller->IsShowingKeyTips());
  EXPECT_EQ(MenuWindow->GetChildBarControl(), nullptr);
}

// The program adds an item to a menu whose key tips show while the user has typed the first
// letter of a two-letter tip: the tips left are those of the menu's items now, the new one's
// included, and the next letter runs the item it completes.
TEST_F(KeyTipsTest, AnItemAddedToAnOpenMenuJoinsItsKeyTipsAndTheTypedLetterStays) {
  Show();
  TdxBarNavigationController* controller = GetBarNavigationController();
  AltAlone();
  Type('H');
  Type('A');
  ASSERT_EQ(ShownTips(), (std::vector<AnsiString>{"AB"}));
  TdxBarSubItem* help = static_cast<TdxBarSubItem*>(Manager->GetMainMenuBarRaw()->GetLinks()->GetItem(1)->GetItem());
  AddButton(help->GetItemLinks(), "&Another");
  orv::headless::ProcessMessages();
  EXPECT_EQ(controller->GetTypedKeyTip(), "A");
  EXPECT_EQ(ShownTips(), (std::vector<AnsiString>{"AB", "A1"}));
  Type('B');
  EXPECT_EQ(Clicks.Log, (std::vector<AnsiString>{"About"}));
  EXPECT_FALSE(controller->IsShowingKeyTips());
}

// Ctrl+Tab takes the keyboard from the main menu to the next toolbar: the main menu's key tips go
// with it, and a letter typed next is the toolbar's accelerator, not a key tip of the menu left.
TEST_F(KeyTipsTest, CtrlTabToTheNextToolbarTakesTheMainMenusKeyTipsAway) {
  TdxBar* toolbar = Manager->AddToolbar(false);
  for (const char* caption : {"&Go", "&Stop"}) AddButton(toolbar->GetLinks(), caption);
  Show();
  TdxBarNavigationController* controller = GetBarNavigationController();
  AltAlone();
  ASSERT_EQ(ShownTips(), (std::vector<AnsiString>{"F", "H"}));
  orv::headless::PressKey(VK_TAB, false, true);
  orv::headless::ProcessMessages();
  ASSERT_TRUE(toolbar->GetControl()->IsActive());
  EXPECT_FALSE(MenuWindow->IsActive());
  EXPECT_FALSE(controller->IsShowingKeyTips());
  EXPECT_TRUE(ShownTips().empty());
  Type('H');
  EXPECT_EQ(MenuWindow->GetChildBarControl(), nullptr) << "H opened the Help menu of the main menu left";
  Type('S');
  EXPECT_EQ(Clicks.Log, (std::vector<AnsiString>{"&Stop"}));
}

// F10 held down waits for the key tips as Alt does, but a letter typed meanwhile is no
// accelerator: it types a key tip of the main menu at once, though none is shown yet. A letter of
// no key tip only beeps and the wait goes on.
TEST_F(KeyTipsTest, ALetterTypedWhileF10IsHeldTypesAKeyTipOfTheMainMenu) {
  Show();
  Integer beeps = 0;
  orv::SetSoundSink([&beeps](const orv::TSoundEvent& e) { beeps += e.Beep ? 1 : 0; });
  struct TSinkReset {
    ~TSinkReset() { orv::SetSoundSink(nullptr); }
  } sinkReset;
  TdxBarNavigationController* controller = GetBarNavigationController();
  orv::headless::KeyDown(VK_F10);
  orv::headless::ProcessMessages();
  ASSERT_TRUE(controller->IsWaitingForKeyTips());
  Type('Q');
  EXPECT_EQ(beeps, 1);
  EXPECT_TRUE(controller->IsWaitingForKeyTips());
  EXPECT_FALSE(controller->IsShowingKeyTips());
  Type('F');
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(MenuWindow->GetChildBarControl());
  ASSERT_NE(menu, nullptr) << "F opened the File menu";
  EXPECT_FALSE(controller->IsWaitingForKeyTips());
  EXPECT_EQ(controller->GetKeyTipsContainer(), GetBarAccessibilityHelper(menu));
  EXPECT_EQ(ShownTips(), (std::vector<AnsiString>{"O", "S", "E"}));
  orv::headless::KeyUp(VK_F10);
  orv::headless::ProcessMessages();
  EXPECT_EQ(MenuWindow->GetChildBarControl(), menu) << "F10 coming up leaves the menu open";
  Type('S');
  EXPECT_EQ(Clicks.Log, (std::vector<AnsiString>{"&Save"}));
  EXPECT_EQ(beeps, 1);
}

// Alt held half a second shows the key tips without giving the main menu the keyboard: the key
// tip of a button on the main menu typed once Alt is up runs the button all the same, as it does
// when F10 is still held.
TEST_F(KeyTipsTest, AButtonsKeyTipRunsItWhenTheMainMenuHasNotTheKeyboard) {
  AddButton(Manager->GetMainMenuBarRaw()->GetLinks(), "&Run");
  Show();
  TdxBarNavigationController* controller = GetBarNavigationController();
  orv::headless::KeyDown(VK_MENU);
  orv::headless::ProcessMessages();
  orv::headless::AdvanceTime(500);
  orv::headless::KeyUp(VK_MENU);
  orv::headless::ProcessMessages();
  ASSERT_EQ(ShownTips(), (std::vector<AnsiString>{"F", "H", "R"}));
  ASSERT_FALSE(MenuWindow->IsActive());
  Type('R');
  EXPECT_EQ(Clicks.Log, (std::vector<AnsiString>{"&Run"}));
  EXPECT_FALSE(controller->IsShowingKeyTips());
  EXPECT_FALSE(MenuWindow->IsActive());
  EXPECT_EQ(MenuWindow->GetSelectedItemControl(), nullptr);

  orv::headless::KeyDown(VK_F10);
  orv::headless::ProcessMessages();
  Type('R');
  EXPECT_EQ(Clicks.Log, (std::vector<AnsiString>{"&Run", "&Run"}));
  EXPECT_FALSE(MenuWindow->IsActive());
  orv::headless::KeyUp(VK_F10);
  orv::headless::ProcessMessages();
}

// A letter of no key tip typed while F10 is held leaves F10 no longer alone: half a second later
// the key tips do not come up under the held key, but F10 coming up still selects the main menu
// and shows them.
TEST_F(KeyTipsTest, AfterALetterOfNoKeyTipTheKeyTipsWaitForF10ToComeUp) {
  Show();
  orv::SetSoundSink([](const orv::TSoundEvent&) {});
  struct TSinkReset {
    ~TSinkReset() { orv::SetSoundSink(nullptr); }
  } sinkReset;
  TdxBarNavigationController* controller = GetBarNavigationController();
  orv::headless::KeyDown(VK_F10);
  orv::headless::ProcessMessages();
  Type('Q');
  orv::headless::AdvanceTime(600);
  orv::headless::ProcessMessages();
  EXPECT_FALSE(controller->IsShowingKeyTips());
  EXPECT_FALSE(MenuWindow->IsActive());
  orv::headless::KeyUp(VK_F10);
  orv::headless::ProcessMessages();
  EXPECT_TRUE(MenuWindow->IsActive());
  EXPECT_EQ(ShownTips(), (std::vector<AnsiString>{"F", "H"}));
}

// Alt held half a second shows the key tips but leaves the keyboard with the form: a key the bars
// do not take (an arrow moving the form's selection) ends the key tips, and the letters typed
// next are the form's, not key tips of the menu.
TEST_F(KeyTipsTest, AKeyTheFormTakesEndsTheKeyTipsShownWhileAltWasHeld) {
  Show();
  TdxBarNavigationController* controller = GetBarNavigationController();
  orv::headless::KeyDown(VK_MENU);
  orv::headless::ProcessMessages();
  orv::headless::AdvanceTime(500);
  orv::headless::KeyUp(VK_MENU);
  orv::headless::ProcessMessages();
  ASSERT_EQ(ShownTips(), (std::vector<AnsiString>{"F", "H"}));
  ASSERT_FALSE(MenuWindow->IsActive());
  Type(VK_DOWN);
  EXPECT_FALSE(controller->IsShowingKeyTips());
  EXPECT_TRUE(ShownTips().empty());
  Type('H');
  EXPECT_EQ(MenuWindow->GetChildBarControl(), nullptr) << "H opened the Help menu";
  EXPECT_FALSE(MenuWindow->IsActive());
}

// F10 that does not give the main menu the keyboard (F10 while UseF10ForMenu is False, Shift+F10)
// is the form's key like any other: it ends the key tips that holding Alt brought up, and the
// letter typed next belongs to the form. F10 that is the menu key keeps them.
TEST_F(KeyTipsTest, AnF10ThatIsNoMenuKeyEndsTheKeyTipsShownWhileAltWasHeld) {
  Show();
  TdxBarNavigationController* controller = GetBarNavigationController();
  const struct {
    const char* Name;
    Boolean UseF10ForMenu;
    Boolean Shift;
  } cases[] = {{"F10 with UseF10ForMenu False", false, false}, {"Shift+F10", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Manager->SetUseF10ForMenu(c.UseF10ForMenu);
    orv::headless::KeyDown(VK_MENU);
    orv::headless::ProcessMessages();
    orv::headless::AdvanceTime(500);
    orv::headless::KeyUp(VK_MENU);
    orv::headless::ProcessMessages();
    ASSERT_EQ(ShownTips(), (std::vector<AnsiString>{"F", "H"}));
    orv::headless::PressKey(VK_F10, c.Shift);
    orv::headless::ProcessMessages();
    EXPECT_FALSE(controller->IsShowingKeyTips());
    EXPECT_TRUE(ShownTips().empty());
    Type('H');
    EXPECT_EQ(MenuWindow->GetChildBarControl(), nullptr) << "H opened the Help menu";
    EXPECT_FALSE(MenuWindow->IsActive());
    controller->EndKeyboardNavigation();
    if (MenuWindow->IsActive()) MenuWindow->Close();
    orv::headless::ProcessMessages();
  }
  // F10 alone where it is the menu key keeps the tips and gives the main menu the keyboard.
  Manager->SetUseF10ForMenu(true);
  orv::headless::KeyDown(VK_MENU);
  orv::headless::ProcessMessages();
  orv::headless::AdvanceTime(500);
  orv::headless::KeyUp(VK_MENU);
  orv::headless::ProcessMessages();
  Type(VK_F10);
  EXPECT_TRUE(MenuWindow->IsActive());
  EXPECT_EQ(ShownTips(), (std::vector<AnsiString>{"F", "H"}));
}

namespace {

class TFormKeyPresses : public TObject {
  ORV_CLASS(TFormKeyPresses, TObject)
 public:
  TFormKeyPresses() = default;
  void Press(TObject*, char& key) { Typed += key; }
  std::string Typed;
};

}  // namespace

// A main menu that shows no item (the program hid them all) has no key tip to type: Alt, tapped
// or held, shows none and takes no letter, so what is typed next reaches the form, without beeps.
TEST_F(KeyTipsTest, AMainMenuShowingNoItemTakesNoLettersAfterAlt) {
  Show();
  TdxBarNavigationController* controller = GetBarNavigationController();
  Integer beeps = 0;
  orv::SetSoundSink([&beeps](const orv::TSoundEvent& e) { beeps += e.Beep ? 1 : 0; });
  struct TSinkReset {
    ~TSinkReset() { orv::SetSoundSink(nullptr); }
  } sinkReset;
  TFormKeyPresses presses;
  Form->SetKeyPreview(true);
  Form->SetOnKeyPress(TKeyPressEvent(&presses, &TFormKeyPresses::Press));
  TdxBarItemLinks* links = Manager->GetMainMenuBarRaw()->GetLinks();
  for (Integer i = 0; i < links->GetCount(); ++i) links->GetItem(i)->GetItem()->SetVisible(ivNever);
  orv::headless::ProcessMessages();
  ASSERT_EQ(MenuWindow->GetViewInfoCount(), 0);
  for (const Boolean held : {false, true}) {
    SCOPED_TRACE(held ? "Alt held" : "Alt tapped");
    presses.Typed.clear();
    orv::headless::KeyDown(VK_MENU);
    orv::headless::ProcessMessages();
    if (held) orv::headless::AdvanceTime(500);
    orv::headless::KeyUp(VK_MENU);
    orv::headless::ProcessMessages();
    EXPECT_FALSE(controller->IsShowingKeyTips());
    Type('A');
    Type('B');
    EXPECT_EQ(presses.Typed, "ab");
    EXPECT_EQ(beeps, 0);
  }
}

// The program hides every item of the main menu while the key tips that holding Alt brought up
// show over it: the tips go with the items, and the letters typed next reach the form.
TEST_F(KeyTipsTest, KeyTipsOverAMainMenuWhoseItemsAllGoLeaveTheLettersToTheForm) {
  Show();
  TdxBarNavigationController* controller = GetBarNavigationController();
  Integer beeps = 0;
  orv::SetSoundSink([&beeps](const orv::TSoundEvent& e) { beeps += e.Beep ? 1 : 0; });
  struct TSinkReset {
    ~TSinkReset() { orv::SetSoundSink(nullptr); }
  } sinkReset;
  TFormKeyPresses presses;
  Form->SetKeyPreview(true);
  Form->SetOnKeyPress(TKeyPressEvent(&presses, &TFormKeyPresses::Press));
  orv::headless::KeyDown(VK_MENU);
  orv::headless::ProcessMessages();
  orv::headless::AdvanceTime(500);
  orv::headless::KeyUp(VK_MENU);
  orv::headless::ProcessMessages();
  ASSERT_EQ(ShownTips(), (std::vector<AnsiString>{"F", "H"}));
  TdxBarItemLinks* links = Manager->GetMainMenuBarRaw()->GetLinks();
  for (Integer i = 0; i < links->GetCount(); ++i) links->GetItem(i)->GetItem()->SetVisible(ivNever);
  orv::headless::ProcessMessages();
  EXPECT_FALSE(controller->IsShowingKeyTips());
  Type('A');
  EXPECT_EQ(presses.Typed, "a");
  EXPECT_EQ(beeps, 0);
}
