// The system-menu item of a maximized MDI child. For a window without a system menu or icon the
// manager adds no item, and an item placed by code is a small-icon-sized patch of the bar's
// background that lists nothing, runs an entry's command on its window and only closes its bar
// window on a double click. A maximized MDI child of a frame shows its icon first on the frame's
// main menu and its system menu as bar items.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarMDISystemMenu.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxGeometry.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"
#include "platform/windowing/WinMenu.h"

namespace {

// A child window that keeps the system commands it is sent.
class TSysCommandTarget : public TCustomControl {
  ORV_CLASS(TSysCommandTarget, TCustomControl)
 public:
  explicit TSysCommandTarget(TComponent* owner) : TCustomControl(owner) {}
  std::vector<WPARAM> Commands;

 protected:
  void WndProc(TMessage& message) override {
    if (message.Msg == WM_SYSCOMMAND) {
      Commands.push_back(message.WParam);
      message.Result = 0;
      return;
    }
    inherited::WndProc(message);
  }
};

class MDISystemMenuTest : public orv::test::HeadlessFormTest {
 protected:
  MDISystemMenuTest() : HeadlessFormTest({100, 100, 360, 220}) {}

  void SetUp() override {
    HeadlessFormTest::SetUp();
    Manager = NewTestBarManager(Form.get());
    Manager->SetStyle(bmsOffice11);
    Manager->BeginUpdate();
    MainMenu = Manager->AddToolbar(true);
    auto* program = new TdxBarSubItem(Form.get());
    program->SetParentComponent(Manager);
    program->SetCaption("Program");
    MainMenu->GetLinks()->AddItem(program);
    MainMenu->SetVisible(true);
    Manager->EndUpdate();
    Child = new TSysCommandTarget(Form.get());
    Child->SetParent(Form.get());
    Child->SetBounds(0, 100, 40, 40);
  }
  void TearDown() override {
    Form.reset();
    ResetBarServices();
    HeadlessFormTest::TearDown();
  }

  // An item placed first on the main menu by hand, as the manager would for a maximized child.
  TSystemMenuSubItem* PlaceItem() {
    auto* item = new TSystemMenuSubItem(Form.get());
    item->SetParentComponent(Manager);
    item->SetWindow(Child->GetHandle());
    MainMenu->GetLinks()->AddItem(item)->SetIndex(0);
    return item;
  }

  TdxBarManager* Manager = nullptr;
  TdxBar* MainMenu = nullptr;
  TSysCommandTarget* Child = nullptr;
};

}  // namespace

// The program giving the main menu the links of another bar while a child window is maximized
// keeps the child's icon first on the main menu, before the links it gave.
TEST_F(MDISystemMenuTest, AMainMenuGivenOtherLinksKeepsTheChildsIconFirst) {
  TSystemMenuSubItem* item = PlaceItem();
  Manager->BeginUpdate();
  TdxBar* other = Manager->AddToolbar(false);
  other->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Open"));
  other->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Save"));
  Manager->EndUpdate();
  Show();
  ASSERT_EQ(MainMenu->GetLinks()->GetItem(0)->GetItem(), item);

  MainMenu->SetItemLinks(other->GetLinks());
  Run();
  ASSERT_EQ(MainMenu->GetLinks()->GetCount(), 3);
  EXPECT_EQ(MainMenu->GetLinks()->GetItem(0)->GetItem(), item);
  EXPECT_EQ(MainMenu->GetLinks()->GetItem(1)->GetItem()->GetCaption(), "Open");
  EXPECT_EQ(MainMenu->GetLinks()->GetItem(2)->GetItem()->GetCaption(), "Save");
  EXPECT_NE(MainMenu->GetLinks()->GetItem(0)->GetControl(), nullptr);
}

TEST_F(MDISystemMenuTest, AWindowWithoutASystemMenuGetsNoItem) {
  Show();
  EXPECT_EQ(AddSystemMenuItem(Manager, Child->GetHandle()), nullptr);
  EXPECT_EQ(AddSystemMenuItem(Manager, Form->GetHandle()), nullptr);
  EXPECT_EQ(MainMenu->GetLinks()->GetCount(), 1);
  EXPECT_EQ(AddSystemMenuItem(nullptr, Child->GetHandle()), nullptr);
}

// As large as a small system icon whatever the glyph size, painted as the bar's background
// (the window has no icon to draw), and neither selectable nor dropped down while the bars are
// customized or an item is dragged.
TEST_F(MDISystemMenuTest, TheIconIsASmallIconSizedPatchOfTheBarsBackground) {
  Manager->SetLargeIcons(true);
  TSystemMenuSubItem* item = PlaceItem();
  Show();
  TdxBarItemLink* link = MainMenu->GetLinks()->GetItem(0);
  ASSERT_EQ(link->GetItem(), item);
  auto* control = dynamic_cast<TSystemMenuSubItemControl*>(link->GetControl());
  ASSERT_NE(control, nullptr);
  const TRect r = link->GetItemRect();
  EXPECT_EQ(r.Width(), GetSystemMetrics(SM_CXSMICON));
  EXPECT_EQ(r.Height(), GetSystemMetrics(SM_CYSMICON));
  EXPECT_FALSE(control->IsCustomizable());
  EXPECT_FALSE(control->WantsDoubleClick());
  EXPECT_TRUE(control->CanDoubleClick());

  TCustomdxBarControl* window = MainMenu->GetControl();
  ASSERT_NE(window, nullptr);
  // The control's cell, painted, equals the bar's own background painted in the same place.
  const orv::TSurface shown = orv::headless::CaptureWindow(window->GetHandle());
  const TRect inset{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(GetDC(nullptr), window->GetClientWidth(), window->GetClientHeight());
    HGDIOBJ old = SelectObject(dc, bitmap);
    window->DrawBackground(dc, TRect{0, 0, window->GetClientWidth(), window->GetClientHeight()},
                           window->GetBackgroundBrush(), clNone);
    POINT origin{0, 0};
    ClientToScreen(window->GetHandle(), &origin);
    RECT frame{};
    GetWindowRect(window->GetHandle(), &frame);
    const Integer dx = origin.X - frame.Left, dy = origin.Y - frame.Top;
    for (Integer y = inset.Top; y < inset.Bottom; ++y)
      for (Integer x = inset.Left; x < inset.Right; ++x)
        EXPECT_EQ(orv::PixelToColor(shown.Pixel(x + dx, y + dy)) & 0xFFFFFF, COLORREF(GetPixel(dc, x, y)) & 0xFFFFFF)
            << x << "," << y;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }

  EXPECT_TRUE(control->AcceptsSelection());
  Manager->SetCustomizingMode(true);
  Run();
  control = dynamic_cast<TSystemMenuSubItemControl*>(MainMenu->GetLinks()->GetItem(0)->GetControl());
  ASSERT_NE(control, nullptr);
  EXPECT_FALSE(control->AcceptsSelection());
}

// Opening lists the window's system menu as it is now: nothing; an entry's click sends the
// window its command; a double click closes the bar window and sends nothing (no default
// command).
TEST_F(MDISystemMenuTest, WithoutASystemMenuOpeningListsNothingAndAnEntrySendsItsCommand) {
  TSystemMenuSubItem* item = PlaceItem();
  // Links left from before are dropped by the rebuild.
  auto* stale = new TdxBarButton(Form.get());
  stale->SetParentComponent(Manager);
  item->GetLinks()->AddItem(stale);
  Show();
  auto* control = dynamic_cast<TSystemMenuSubItemControl*>(MainMenu->GetLinks()->GetItem(0)->GetControl());
  ASSERT_NE(control, nullptr);
  const TRect r = MainMenu->GetLinks()->GetItem(0)->GetItemRect();
  POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  ClientToScreen(MainMenu->GetControl()->GetHandle(), &p);
  orv::headless::Click(p.X, p.Y);
  Run();
  EXPECT_EQ(item->GetLinks()->GetCount(), 0);

  auto* restore = new TdxBarButton(Form.get());
  restore->SetTag(NativeInt(SC_RESTORE));
  item->ExecuteCommand(restore);
  EXPECT_EQ(Child->Commands, (std::vector<WPARAM>{SC_RESTORE}));

  // Escape out of whatever the click left open, then the double click.
  orv::headless::KeyDown(VK_ESCAPE);
  orv::headless::KeyUp(VK_ESCAPE);
  Run();
  control = dynamic_cast<TSystemMenuSubItemControl*>(MainMenu->GetLinks()->GetItem(0)->GetControl());
  ASSERT_NE(control, nullptr);
  MainMenu->GetControl()->ActivateWithItem(control);
  ASSERT_TRUE(MainMenu->GetControl()->IsActive());
  control->DoubleClick();
  Run();
  EXPECT_FALSE(MainMenu->GetControl()->IsActive());
  EXPECT_EQ(Child->Commands.size(), 1u);
}

// ---- A maximized MDI child's system menu on a main menu ----------------------------------------
// The item stands for a real MDI child of the program's frame; the main menu that shows it is
// another form's (the frame's own manager following its children is tested with the manager).

namespace {

using orv::test::Owned;

class TSysMenuFrame : public TForm {
  ORV_CLASS(TSysMenuFrame, TForm)
 public:
  explicit TSysMenuFrame(TComponent* owner) : TForm(owner) {
    SetFormStyle(fsMDIForm);
    SetCaption("Frame");
    SetBounds(20, 20, 480, 360);
  }
};

// A child form with its own icon that notes the system commands it hears; OnClose frees it.
class TSysMenuChild : public TForm {
  ORV_CLASS(TSysMenuChild, TForm)
 public:
  explicit TSysMenuChild(TComponent* owner) : TForm(owner) {
    SetFormStyle(fsMDIChild);
    SetCaption("Child");
    SetBounds(10, 10, 220, 150);
    SetOnClose(TCloseEvent(this, &TSysMenuChild::Closing));
  }
  std::vector<WPARAM> Commands;

 protected:
  void WndProc(TMessage& message) override {
    if (message.Msg == WM_SYSCOMMAND) Commands.push_back(message.WParam);
    inherited::WndProc(message);
  }

 private:
  void Closing(TObject*, TCloseAction& action) { action = caFree; }
};

// A 32 by 32 icon: a green square with a dark border on a transparent ground.
Owned<TIcon> MakeSysMenuChildIcon() {
  Owned<TBitmap> picture(new TBitmap);
  picture->SetPixelFormat(pf32bit);
  picture->SetSize(32, 32);
  for (int y = 0; y < 32; ++y) {
    auto* row = static_cast<orv::TPixel*>(picture->ScanLine(y));
    for (int x = 0; x < 32; ++x) {
      const bool inside = x >= 4 && x < 28 && y >= 4 && y < 28;
      const bool edge = inside && (x < 6 || x >= 26 || y < 6 || y >= 26);
      row[x] = !inside ? 0u : edge ? 0xFF004000u : 0xFF20C040u;
    }
  }
  Owned<TIcon> icon(new TIcon);
  icon->GetImage()->Assign(picture.get());
  return icon;
}

class MDIChildSystemMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::test::ResetHeadlessDesktop();
    Application->CreateForm(Frame);
    Frame->Show();
    Child = new TSysMenuChild(Application);
    Owned<TIcon> icon = MakeSysMenuChildIcon();
    Child->SetIcon(icon.get());
    Child->AfterConstruction();
    Run();
    MenuForm.reset(new TForm(nullptr));
    MenuForm->SetBorderStyle(bsNone);
    MenuForm->SetBounds(520, 40, 300, 120);
    MenuForm->AfterConstruction();
    Manager = NewTestBarManager(MenuForm.get());
    Manager->SetStyle(bmsOffice11);
    TdxBarSubItem* file = AddTestMainMenuSubItem(Manager, MenuForm.get(), "Файл"_a);
    file->GetItemLinks()->AddItem(NewTestButton(Manager, MenuForm.get(), "Выход"_a));
    MenuForm->Show();
    Run();
  }
  void TearDown() override {
    MenuForm.reset();
    if (Child && Frame->GetMDIChildCount() > 0) orv::Free(Child);
    orv::Free(Frame);
    ResetBarServices();
    orv::headless::Reset();
  }
  static void Run() { Application->ProcessMessages(); }

  TdxBar* MainMenu() const { return Manager->GetMainMenuBar(); }
  TdxBarItemLinks* MainLinks() const { return MainMenu()->GetLinks(); }
  // A link's centre on its bar window, in screen coordinates.
  static TPoint LinkPoint(TdxBarItemLink* link) {
    const TRect r = link->GetItemRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(link->GetControl()->GetParent()->GetHandle(), &p);
    return {p.X, p.Y};
  }
  static void ClickAt(TPoint p) {
    orv::headless::Click(p.X, p.Y);
    Run();
  }
  // The child maximized in its frame and its system-menu item placed first on the main menu,
  // as the frame's manager does.
  TSystemMenuSubItem* MaximizeAndPlace() {
    SendMessage(Frame->GetClientHandle(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(Child->GetHandle()), 0);
    Run();
    TSystemMenuSubItem* item = AddSystemMenuItem(Manager, Child->GetHandle());
    Run();
    return item;
  }
  // The system menu opened by a click on the icon.
  TdxBarSubMenuControl* OpenSystemMenu() {
    ClickAt(LinkPoint(MainLinks()->GetItem(0)));
    auto* icon = dynamic_cast<TdxBarSubItemControl*>(MainLinks()->GetItem(0)->GetControl());
    return icon ? icon->GetSubMenuControl() : nullptr;
  }
  static TdxBarItemLink* EntryLink(TCustomdxBarControl* menu, orv::AnsiLiteral caption) {
    TdxBarItemLinks* links = menu->GetItemLinks();
    for (Integer i = 0; i < links->GetCount(); ++i)
      if (links->GetItem(i)->GetItem()->GetCaption() == AnsiString(caption)) return links->GetItem(i);
    return nullptr;
  }

  TSysMenuFrame* Frame = nullptr;
  TSysMenuChild* Child = nullptr;
  Owned<TForm> MenuForm;
  TdxBarManager* Manager = nullptr;
};

}  // namespace

// The maximized child's item leads the main menu: a small icon in size, showing the child's
// icon, and none of the manager's commands.
TEST_F(MDIChildSystemMenuTest, TheItemShowsTheChildsIconFirstOnTheMainMenu) {
  TSystemMenuSubItem* item = MaximizeAndPlace();
  ASSERT_TRUE(IsZoomed(Child->GetHandle()));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(MainLinks()->GetItem(0)->GetItem(), item);
  EXPECT_EQ(item->GetWindow(), Child->GetHandle());
  EXPECT_EQ(Manager->GetItemList()->IndexOf(item), -1);
  const TRect r = MainLinks()->GetItem(0)->GetItemRect();
  EXPECT_EQ(r.Width(), GetSystemMetrics(SM_CXSMICON));
  EXPECT_EQ(r.Height(), GetSystemMetrics(SM_CYSMICON));
  EXPECT_TRUE(MatchBarGolden(orv::headless::CaptureWindow(MainMenu()->GetControl()->GetHandle()),
                             "mdi-system-menu-icon.png"));
}

// The icon opens the child's system menu as bar items: captions and shortcuts from the entries'
// texts, enabled as the maximized child allows, the close, restore, maximize and minimize glyphs.
TEST_F(MDIChildSystemMenuTest, TheIconOpensTheChildsSystemMenuAsBarItems) {
  MaximizeAndPlace();
  TdxBarSubMenuControl* menu = OpenSystemMenu();
  ASSERT_NE(menu, nullptr);
  struct TExpected {
    orv::AnsiLiteral Caption;
    TShortCut ShortCut;
    bool Enabled;
    bool Glyph;
    bool BeginGroup;
  };
  const TExpected expected[] = {
      {"&Восстановить"_a, 0, true, true, false},
      {"&Переместить"_a, 0, false, false, false},
      {"&Размер"_a, 0, false, false, false},
      {"&Свернуть"_a, 0, true, true, false},
      {"Р&азвернуть"_a, 0, false, true, false},
      {"&Закрыть"_a, TShortCut(scCtrl | VK_F4), true, true, true},
      {"С&ледующее"_a, TShortCut(scCtrl | VK_F6), true, false, true},
  };
  TdxBarItemLinks* links = dynamic_cast<TSystemMenuSubItem*>(MainLinks()->GetItem(0)->GetItem())->GetLinks();
  ASSERT_EQ(links->GetCount(), Integer(std::size(expected)));
  for (Integer i = 0; i < links->GetCount(); ++i) {
    const TExpected& e = expected[i];
    SCOPED_TRACE(std::string(e.Caption.View()));
    TdxBarItem* entry = links->GetItem(i)->GetItem();
    EXPECT_EQ(entry->GetCaption(), AnsiString(e.Caption));
    EXPECT_EQ(entry->GetShortCut(), e.ShortCut);
    EXPECT_EQ(entry->GetEnabled(), e.Enabled);
    EXPECT_EQ(!entry->GetGlyph()->GetEmpty(), e.Glyph);
    EXPECT_EQ(links->GetItem(i)->GetBeginGroup(), e.BeginGroup);
    // A temporary item, never among the manager's commands.
    EXPECT_EQ(Manager->GetItemList()->IndexOf(entry), -1);
  }
  EXPECT_TRUE(MatchBarGolden(orv::headless::CaptureWindow(menu->GetHandle()), "mdi-system-menu-open.png"));
}

// In the flat looks a menu opened from a bar's item joins that item, sharing its frame; the
// system menu opens apart from the icon, framed all round (the open menu's golden shows it in
// the fixture's look, this test in the plain flat one).
TEST_F(MDIChildSystemMenuTest, TheSystemMenuOpensApartFromTheIconInTheFlatLook) {
  Manager->SetStyle(bmsFlat);
  MaximizeAndPlace();
  ASSERT_TRUE(MainMenu()->GetControl()->UsesFlatLook());
  TdxBarSubMenuControl* menu = OpenSystemMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->HandleAllocated());
  EXPECT_TRUE(RectIsEmpty(menu->GetOwnerBounds())) << "the menu is joined to the icon";
}

// Restore chosen from the menu restores the child; Close chosen from it closes the child, as its
// OnClose says.
TEST_F(MDIChildSystemMenuTest, RestoreAndCloseChosenFromTheMenuRunOnTheChild) {
  MaximizeAndPlace();
  TdxBarSubMenuControl* menu = OpenSystemMenu();
  ASSERT_NE(menu, nullptr);
  TdxBarItemLink* restore = EntryLink(menu, "&Восстановить"_a);
  ASSERT_NE(restore, nullptr);
  ClickAt(LinkPoint(restore));
  EXPECT_EQ(Child->Commands, std::vector<WPARAM>{SC_RESTORE});
  EXPECT_FALSE(IsZoomed(Child->GetHandle()));

  menu = OpenSystemMenu();
  ASSERT_NE(menu, nullptr);
  // Restored, the child may be maximized and sized again, not restored.
  TdxBarItemLink* close = EntryLink(menu, "&Закрыть"_a);
  ASSERT_NE(close, nullptr);
  EXPECT_FALSE(EntryLink(menu, "&Восстановить"_a)->GetItem()->GetEnabled());
  EXPECT_TRUE(EntryLink(menu, "Р&азвернуть"_a)->GetItem()->GetEnabled());
  ClickAt(LinkPoint(close));
  EXPECT_EQ(Frame->GetMDIChildCount(), 0);
  Child = nullptr;
}

// A double click on the icon closes the bar's menus and runs the default entry: Close.
TEST_F(MDIChildSystemMenuTest, ADoubleClickOnTheIconClosesTheChild) {
  MaximizeAndPlace();
  const TPoint p = LinkPoint(MainLinks()->GetItem(0));
  orv::headless::DoubleClick(p.X, p.Y);
  Run();
  EXPECT_EQ(Frame->GetMDIChildCount(), 0);
  Child = nullptr;
  EXPECT_FALSE(MainMenu()->GetControl()->IsActive());
}

// A program that took the default entry off the child's system menu: a double click on the icon
// closes the bar's menus and sends the child no command, there being none to run.
TEST_F(MDIChildSystemMenuTest, ADoubleClickWithoutADefaultEntrySendsTheChildNothing) {
  ASSERT_TRUE(SetMenuDefaultItem(GetSystemMenu(Child->GetHandle(), FALSE), UINT(-1), FALSE));
  MaximizeAndPlace();
  const std::vector<WPARAM> before = Child->Commands;
  const TPoint p = LinkPoint(MainLinks()->GetItem(0));
  orv::headless::DoubleClick(p.X, p.Y);
  Run();
  EXPECT_EQ(Frame->GetMDIChildCount(), 1);
  EXPECT_TRUE(IsZoomed(Child->GetHandle()));
  EXPECT_EQ(Child->Commands, before);
  EXPECT_FALSE(MainMenu()->GetControl()->IsActive());
}

// An entry the program added to the child's system menu shows among the others, and its
// command reaches the child.
TEST_F(MDIChildSystemMenuTest, AProgramsOwnEntryShowsAndReachesTheChild) {
  constexpr UINT kDetails = 0x0200;
  HMENU system = GetSystemMenu(Child->GetHandle(), FALSE);
  AppendMenu(system, MF_SEPARATOR, 0, nullptr);
  const AnsiString text = "Сведения\tCtrl+I"_a;
  AppendMenu(system, MF_STRING, kDetails, text.c_str());
  MaximizeAndPlace();
  TdxBarSubMenuControl* menu = OpenSystemMenu();
  ASSERT_NE(menu, nullptr);
  TdxBarItemLink* details = EntryLink(menu, "Сведения"_a);
  ASSERT_NE(details, nullptr);
  EXPECT_TRUE(details->GetBeginGroup());
  EXPECT_EQ(details->GetItem()->GetShortCut(), TShortCut(scCtrl | 'I'));
  ClickAt(LinkPoint(details));
  EXPECT_EQ(Child->Commands, std::vector<WPARAM>{kDetails});
  EXPECT_TRUE(IsZoomed(Child->GetHandle()));
}
