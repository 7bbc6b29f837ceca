// The page control: sheets mirrored into tabs, switching pages by tab, by ActivePage and by
// freeing the active page, OnPageChanging, page order and its error.
#include <vector>

#include "components/foundation/cxClasses.h"
#include "components/foundation/cxGeometry.h"
#include "components/pagecontrol/tests/PCFixture.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Filer.h"

using namespace pc_test;

namespace {

TcxTabSheet* AddSheet(TcxPageControl* pc, const char* caption) {
  auto* sheet = new TcxTabSheet(pc->GetOwner());
  sheet->SetCaption(caption);
  sheet->SetPageControl(pc);
  return sheet;
}

// A control of the library on a page: it tells its parent of each invalidation of its own.
class TPageChild : public TcxControl {
  ORV_CLASS(TPageChild, TcxControl)
 public:
  using TcxControl::TcxControl;
  int Invalidations = 0;
  void Dispatch(TMessage& message) override {
    if (message.Msg == CM_INVALIDATE) ++Invalidations;
    inherited::Dispatch(message);
  }
};

// An editor's exit handler that keeps the focus in its editor (a value it refuses to leave).
class TFocusKeeper : public TObject {
  ORV_CLASS(TFocusKeeper, TObject)
 public:
  TFocusKeeper() = default;
  TEdit* Edit = nullptr;
  int Exits = 0;
  void Exit(TObject* sender) {
    ++Exits;
    Edit->SetFocus();
  }
};

}  // namespace

TEST_F(PCTest, AChildInvalidatedOnAPageOfAGradientPageControlIsInvalidatedOnce) {
  auto* pc = Add<TcxPageControl>(10, 10, 300, 200);
  pc->GetLookAndFeel()->SetKind(lfOffice11);
  pc->GetLookAndFeel()->SetNativeStyle(false);
  TcxTabSheet* sheet = AddSheet(pc, "One");
  auto* child = new TPageChild(Form.get());
  child->SetParent(sheet);
  child->SetBounds(10, 10, 100, 50);
  Show();
  ASSERT_TRUE(pc->NeedsRedrawOnResize());
  ValidateRect(sheet->GetHandle(), nullptr);
  ValidateRect(child->GetHandle(), nullptr);
  child->Invalidations = 0;
  // The child reports to the sheet, which repaints itself but does not invalidate the child again.
  child->Invalidate();
  EXPECT_EQ(child->Invalidations, 1);
  RECT r;
  EXPECT_TRUE(GetUpdateRect(sheet->GetHandle(), &r, FALSE));
  // The sheet invalidated by itself still takes the child showing its background along.
  child->Invalidations = 0;
  sheet->Invalidate();
  EXPECT_EQ(child->Invalidations, 1);
}

TEST_F(PCTest, PagesMirrorTheirTabsAndSwitch) {
  auto* pc = Add<TcxPageControl>(10, 10, 300, 200);
  pc->SetStyle(8);
  TcxTabSheet* a = AddSheet(pc, "Alpha");
  TcxTabSheet* b = AddSheet(pc, "Beta");
  TcxTabSheet* c = AddSheet(pc, "Gamma");
  Show();
  EXPECT_EQ(pc->GetPageCount(), 3);
  EXPECT_EQ(pc->GetActivePage(), a);
  EXPECT_EQ(pc->GetTabIndex(), 0);
  EXPECT_EQ(pc->GetTabs()->Get(1), "Beta");
  EXPECT_TRUE(a->GetVisible());
  EXPECT_FALSE(b->GetVisible());
  // The active sheet fills the page client rect.
  EXPECT_EQ(a->GetBoundsRect(), pc->GetPageClientRect());

  TEventLog log;
  pc->SetOnChange(TNotifyEvent(&log, &TEventLog::Change));
  pc->SetOnPageChanging(TcxPageChangingEvent(&log, &TEventLog::PageChanging));
  // A click on a tab shows its page: one OnPageChanging, one OnChange.
  const TPoint p = Center(TabRect(pc, 2));
  Click(pc, p.X, p.Y);
  EXPECT_EQ(pc->GetActivePage(), c);
  EXPECT_TRUE(c->GetVisible());
  EXPECT_FALSE(a->GetVisible());
  EXPECT_EQ(log.PageChangings, 1);
  EXPECT_EQ(log.LastPage, c);
  EXPECT_EQ(log.Changes, 1);
  // A refusing handler keeps the page and the tab.
  log.Allow = false;
  pc->SetTabIndex(1);
  EXPECT_EQ(pc->GetActivePage(), c);
  EXPECT_EQ(pc->GetTabIndex(), 2);
  pc->SetActivePage(a);
  EXPECT_EQ(pc->GetActivePage(), c);
  log.Allow = true;
  // ActivePage moves the tab along without a second OnChange.
  pc->SetActivePage(b);
  EXPECT_EQ(pc->GetTabIndex(), 1);
  EXPECT_EQ(log.Changes, 2);

  // Captions and visibility follow the sheet.
  b->SetCaption("Bravo");
  EXPECT_EQ(pc->GetTabs()->Get(1), "Bravo");
  c->SetTabVisible(false);
  EXPECT_FALSE(pc->GetTabs()->GetTab(2)->GetVisible());
  EXPECT_EQ(pc->GetVisibleTabList()->GetCount(), 2);
}

TEST_F(PCTest, FreeingTheActivePageActivatesTheNext) {
  auto* pc = Add<TcxPageControl>(10, 10, 300, 200);
  TcxTabSheet* a = AddSheet(pc, "A");
  TcxTabSheet* b = AddSheet(pc, "B");
  TcxTabSheet* c = AddSheet(pc, "C");
  TcxTabSheet* d = AddSheet(pc, "D");
  Show();
  c->SetEnabled(false);
  pc->SetActivePage(b);
  b->Free();
  // The next page that is enabled and has a visible tab.
  EXPECT_EQ(pc->GetActivePage(), d);
  EXPECT_EQ(pc->GetTabIndex(), 2);
  EXPECT_EQ(pc->GetPageCount(), 3);
  EXPECT_EQ(pc->GetTabs()->GetCount(), 3);
  // The last one: the previous page.
  d->Free();
  EXPECT_EQ(pc->GetActivePage(), a);
  // Hiding the active page's tab activates the next visible page.
  c->SetEnabled(true);
  a->SetTabVisible(false);
  EXPECT_EQ(pc->GetActivePage(), c);
  EXPECT_EQ(pc->GetTabIndex(), 1);
}

// Hiding the active page's tab hands the page on also when the user scrolled that tab out of
// view first: the last page's tab gives way to the page before it, another to the next one.
TEST_F(PCTest, HidingTheTabOfAnActivePageScrolledOutOfViewActivatesItsNeighbour) {
  struct Case {
    Integer active;
    const char* expected;
  };
  for (const Case& k : {Case{5, "Page4"}, Case{4, "Page5"}}) {
    SCOPED_TRACE(k.active);
    auto* pc = Add<TcxPageControl>(10, 10, 160, 120);
    pc->SetStyle(1);
    std::vector<TcxTabSheet*> sheets;
    for (const char* caption : {"Page0", "Page1", "Page2", "Page3", "Page4", "Page5"})
      sheets.push_back(AddSheet(pc, caption));
    Show();
    pc->SetActivePage(sheets[std::size_t(k.active)]);
    TRect back;
    for (const auto& b : static_cast<TcxPCStandardPainter*>(pc->GetPainter())->GetButtonPositions())
      if (b.Button == nbTopLeft) back = b.Rect;
    ASSERT_FALSE(RectIsEmpty(back));
    while (pc->GetNavigatorButtonState(nbTopLeft) != nbsDisabled) Click(pc, Center(back).X, Center(back).Y);
    ASSERT_FALSE(pc->IsTabShown(k.active));
    sheets[std::size_t(k.active)]->SetTabVisible(false);
    ASSERT_NE(pc->GetActivePage(), nullptr);
    EXPECT_EQ(pc->GetActivePage()->GetCaption(), k.expected);
    EXPECT_EQ(pc->GetTabs()->Get(pc->GetTabIndex()), k.expected);
    pc->Free();
  }
}

// A program that hides every tab (pages switched by ActivePage alone) keeps a page on show: the
// active page whose tab was the last visible one stays active and shown, with no tab selected
// and no change reported; its tab shown again is selected again.
TEST_F(PCTest, HidingTheLastVisibleTabKeepsItsPageShown) {
  auto* pc = Add<TcxPageControl>(10, 10, 300, 200);
  TcxTabSheet* a = AddSheet(pc, "A");
  TcxTabSheet* b = AddSheet(pc, "B");
  TEventLog log;
  pc->SetOnChange(TNotifyEvent(&log, &TEventLog::Change));
  pc->SetOnPageChanging(TcxPageChangingEvent(&log, &TEventLog::PageChanging));
  Show();
  ASSERT_EQ(pc->GetActivePage(), a);
  // Another tab is still visible: its page takes over.
  a->SetTabVisible(false);
  ASSERT_EQ(pc->GetActivePage(), b);
  ASSERT_EQ(log.Changes, 1);
  // No visible tab is left: the page stays.
  b->SetTabVisible(false);
  Run();
  EXPECT_EQ(pc->GetActivePage(), b);
  EXPECT_TRUE(b->GetVisible());
  EXPECT_FALSE(a->GetVisible());
  EXPECT_EQ(pc->GetTabIndex(), -1);
  EXPECT_EQ(log.Changes, 1);
  EXPECT_EQ(log.PageChangings, 1);
  b->SetTabVisible(true);
  EXPECT_EQ(pc->GetActivePage(), b);
  EXPECT_EQ(pc->GetTabIndex(), 1);
  EXPECT_EQ(pc->GetMainTabVisibleIndex(), 0);
}

// Removing a page makes the page next to it active (forward, else backward), whichever page was
// active: freeing a page behind the active one moves to the freed page's neighbour, with a change
// event.
TEST_F(PCTest, APageRemovedBehindTheActivePageActivatesItsNeighbour) {
  auto* pc = Add<TcxPageControl>(10, 10, 300, 200);
  TcxTabSheet* a = AddSheet(pc, "A");
  TcxTabSheet* b = AddSheet(pc, "B");
  TcxTabSheet* c = AddSheet(pc, "C");
  TcxTabSheet* d = AddSheet(pc, "D");
  Show();
  pc->SetActivePage(b);
  TEventLog log;
  pc->SetOnChange(TNotifyEvent(&log, &TEventLog::Change));
  c->Free();
  EXPECT_EQ(pc->GetActivePage(), d);
  EXPECT_EQ(pc->GetTabIndex(), 2);
  EXPECT_TRUE(d->GetVisible());
  EXPECT_FALSE(b->GetVisible());
  EXPECT_EQ(log.Changes, 1);
  // The last page has no page after it: the one before it takes its place.
  pc->SetActivePage(a);
  d->SetPageControl(nullptr);
  EXPECT_EQ(pc->GetActivePage(), b);
  EXPECT_EQ(pc->GetTabIndex(), 1);
  EXPECT_TRUE(b->GetVisible());
  d->Free();
}

// The active page of one page control moved into another that shows a page of its own leaves
// as the shown page: it is hidden (with its OnHide) like any page that stops being active, so it
// does not show in the other control where that control shows its own page or none.
TEST_F(PCTest, AnActivePageMovedToAnotherPageControlIsHidden) {
  auto* from = Add<TcxPageControl>(10, 10, 180, 150);
  auto* to = Add<TcxPageControl>(200, 10, 180, 150);
  TcxTabSheet* moved = AddSheet(from, "Moved");
  TcxTabSheet* stays = AddSheet(from, "Stays");
  TcxTabSheet* own = AddSheet(to, "Own");
  TEventLog log;
  moved->SetOnHide(TNotifyEvent(&log, &TEventLog::Change));
  Show();
  ASSERT_EQ(from->GetActivePage(), moved);
  moved->SetPageControl(to);
  Run();
  EXPECT_EQ(from->GetActivePage(), stays);
  EXPECT_TRUE(stays->GetVisible());
  EXPECT_EQ(to->GetActivePage(), own);
  EXPECT_EQ(to->GetTabIndex(), 0);
  EXPECT_FALSE(moved->GetVisible());
  EXPECT_EQ(log.Changes, 1);
  // With no page chosen there, the page area shows no page at all.
  to->SetActivePage(nullptr);
  Run();
  const TRect page = to->GetPageClientRect();
  const TPoint middle = to->ClientToScreen(Point((page.Left + page.Right) / 2, (page.Top + page.Bottom) / 2));
  EXPECT_EQ(WindowFromPoint(middle), to->GetHandle());
  // Chosen there, it shows.
  to->SetActivePage(moved);
  Run();
  EXPECT_TRUE(moved->GetVisible());
  EXPECT_EQ(WindowFromPoint(middle), moved->GetHandle());
}

TEST_F(PCTest, PageOrderAndItsError) {
  auto* pc = Add<TcxPageControl>(10, 10, 300, 200);
  TcxTabSheet* a = AddSheet(pc, "A");
  AddSheet(pc, "B");
  TcxTabSheet* c = AddSheet(pc, "C");
  Show();
  c->SetPageIndex(0);
  EXPECT_EQ(pc->GetPage(0), c);
  EXPECT_EQ(pc->GetTabs()->Get(0), "C");
  EXPECT_EQ(a->GetPageIndex(), 1);
  EXPECT_EQ(pc->GetActivePage(), a);
  EXPECT_EQ(pc->GetTabIndex(), 1);
  try {
    a->SetPageIndex(3);
    FAIL() << "no error";
  } catch (const EListError& e) {
    EXPECT_EQ(e.GetMessage(), "3 is an invalid PageIndex value.  PageIndex must be between 0 and 2");
  }
  EXPECT_EQ(a->GetPageIndex(), 1);
}

TEST_F(PCTest, ASheetWhoseTabBecomesVisibleIsActivated) {
  auto* pc = Add<TcxPageControl>(10, 10, 300, 200);
  auto* sheet = new TcxTabSheet(Form.get());
  sheet->SetTabVisible(false);
  sheet->SetPageControl(pc);
  EXPECT_EQ(pc->GetActivePage(), nullptr);
  sheet->SetTabVisible(true);
  EXPECT_EQ(pc->GetActivePage(), sheet);
  // ActivePage to a sheet without a visible tab shows it with TabIndex -1.
  auto* hidden = new TcxTabSheet(Form.get());
  hidden->SetTabVisible(false);
  hidden->SetPageControl(pc);
  pc->SetActivePage(hidden);
  EXPECT_EQ(pc->GetActivePage(), hidden);
  EXPECT_EQ(pc->GetTabIndex(), -1);
}

TEST_F(PCTest, FreeingThePageControlTakesItsSheets) {
  auto* pc = Add<TcxPageControl>(10, 10, 300, 200);
  TcxTabSheet* a = AddSheet(pc, "A");
  AddSheet(pc, "B");
  auto* edit = new TEdit(Form.get());
  edit->SetParent(a);
  Show();
  TcxObjectLink* link = CreateObjectLink(a);
  pc->Free();
  EXPECT_EQ(link->Ref, nullptr);
  ReleaseObjectLink(link);
  Run();
}

TEST_F(PCTest, SheetsTakeOnlyAPageControlAsParent) {
  auto* pc = Add<TcxPageControl>(10, 10, 300, 200);
  TcxTabSheet* a = AddSheet(pc, "A");
  EXPECT_THROW(a->SetParent(Form.get()), EAbort);
  EXPECT_EQ(a->GetPageControl(), pc);
  a->SetParent(nullptr);
  EXPECT_EQ(pc->GetPageCount(), 0);
  EXPECT_EQ(pc->GetActivePage(), nullptr);
  a->SetParent(pc);
  EXPECT_EQ(pc->GetActivePage(), a);
}

TEST_F(PCTest, PageColoursReachTheirTabs) {
  auto* pc = Add<TcxPageControl>(10, 10, 300, 200);
  TcxTabSheet* a = AddSheet(pc, "A");
  TcxTabSheet* b = AddSheet(pc, "B");
  b->SetColor(clYellow);
  EXPECT_EQ(pc->GetTabColor(1), TColor(clDefault));
  pc->SetOptions(cxPCDefaultOptions + TcxPCOptions{pcoUsePageColorForTab});
  EXPECT_EQ(pc->GetTabColor(1), TColor(clYellow));
  EXPECT_EQ(pc->GetTabColor(0), TColor(clDefault));  // a page with its parent's colour
  // The Slanted style always uses the page colour; the client area shows the active page's.
  pc->SetOptions(cxPCDefaultOptions);
  pc->SetStyle(9);
  EXPECT_EQ(pc->GetTabColor(1), TColor(clYellow));
  pc->SetActivePage(b);
  EXPECT_EQ(pc->GetPainter()->GetClientColor(), TColor(clYellow));
  pc->SetActivePage(a);
  EXPECT_EQ(pc->GetPainter()->GetClientColor(), pc->GetColor());
}

// Tabs on the left run their captions down the tab, drawn once on the tab's colour and kept:
// pcoUsePageColorForTab turned on or off at run time gives the tabs their pages' colour or takes
// it away, and the captions are drawn again on the tabs' new colour, as a fresh layout draws them.
TEST_F(PCTest, PageColoursTurnedOnOrOffRedrawTheCaptionsRunningDownTheTabs) {
  auto* pc = Add<TcxPageControl>(10, 10, 250, 200);
  pc->SetStyle(1);
  pc->SetTabPosition(tpLeft);
  for (const char* caption : {"Alpha", "Be", "Gamma"}) AddSheet(pc, caption)->SetColor(clYellow);
  Show();
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "turned on" : "turned off");
    pc->SetOptions(on ? cxPCDefaultOptions + TcxPCOptions{pcoUsePageColorForTab} : cxPCDefaultOptions);
    Run();
    ASSERT_EQ(pc->GetTabColor(1), on ? TColor(clYellow) : TColor(clDefault));
    const orv::TSurface shown = orv::headless::CaptureWindow(pc->GetHandle());
    pc->RequestLayout();
    Run();
    const orv::TSurface relaid = orv::headless::CaptureWindow(pc->GetHandle());
    int differing = 0;
    for (int y = 0; y < pc->GetHeight(); ++y)
      for (int x = 0; x < pc->GetWidth(); ++x) differing += shown.Pixel(x, y) != relaid.Pixel(x, y);
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(PCTest, PageControlReadFromAFormDescription) {
  auto* pc = Add<TcxPageControl>(10, 10, 300, 200);
  TEventLog log;
  pc->SetOnChange(TNotifyEvent(&log, &TEventLog::Change));
  orv::ReadComponentFromText(pc,
                             "object PC: TcxPageControl\n"
                             "  ActivePage = Sheet2\n"
                             "  ShowFrame = True\n"
                             "  object Sheet1: TcxTabSheet\n"
                             "    Caption = 'One'\n"
                             "  end\n"
                             "  object Sheet2: TcxTabSheet\n"
                             "    Caption = 'Two'\n"
                             "    ImageIndex = 0\n"
                             "  end\n"
                             "end\n");
  ASSERT_EQ(pc->GetPageCount(), 2);
  EXPECT_EQ(pc->GetActivePage(), pc->GetPage(1));
  EXPECT_EQ(pc->GetTabIndex(), 1);
  EXPECT_EQ(pc->GetTabs()->Get(0), "One");
  EXPECT_EQ(pc->GetTabs()->Get(1), "Two");
  EXPECT_EQ(pc->GetPage(1)->GetImageIndex(), 0);
  EXPECT_EQ(log.Changes, 0);
  Show();
  EXPECT_TRUE(pc->GetPage(1)->GetVisible());
  EXPECT_FALSE(pc->GetPage(0)->GetVisible());
  const AnsiString text = orv::WriteComponentToText(pc);
  EXPECT_NE(text.find("ActivePage = Sheet2"), AnsiString::npos) << text;
  EXPECT_NE(text.find("object Sheet1: TcxTabSheet"), AnsiString::npos) << text;
  // The platform's control properties travel too, and only when they differ from the defaults.
  for (const char* name : {"Align", "Anchors", "Visible", "Enabled", "TabStop", "Color"})
    EXPECT_EQ(text.find(AnsiString("  ") + name + " ="), AnsiString::npos) << name << "\n" << text;
  orv::ReadComponentFromText(pc,
                             "object PC: TcxPageControl\n"
                             "  Align = alClient\n"
                             "  Anchors = [akLeft, akTop, akRight]\n"
                             "  TabStop = False\n"
                             "end\n");
  EXPECT_EQ(pc->GetAlign(), alClient);
  EXPECT_EQ(pc->GetAnchors(), (TAnchors{akLeft, akTop, akRight}));
  EXPECT_FALSE(pc->GetTabStop());
  const AnsiString again = orv::WriteComponentToText(pc);
  EXPECT_NE(again.find("Align = alClient"), AnsiString::npos) << again;
  EXPECT_NE(again.find("TabStop = False"), AnsiString::npos) << again;
}

TEST_F(PCTest, TabSheetsStoreTheirOwnPropertiesButNotTheirPlaceInThePageControl) {
  auto* pc = Add<TcxPageControl>(10, 10, 300, 200);
  orv::ReadComponentFromText(pc,
                             "object PC: TcxPageControl\n"
                             "  BiDiMode = bdRightToLeft\n"
                             "  ParentBiDiMode = False\n"
                             "  object Sheet1: TcxTabSheet\n"
                             "    Left = 50\n"
                             "    Width = 7\n"
                             "    Visible = True\n"
                             "    BorderWidth = 4\n"
                             "    Caption = 'One'\n"
                             "    Constraints.MinWidth = 20\n"
                             "    DragMode = dmAutomatic\n"
                             "    Enabled = False\n"
                             "    Font.Name = 'Orv Sheet'\n"
                             "    ParentFont = False\n"
                             "    ParentShowHint = False\n"
                             "    ShowHint = True\n"
                             "  end\n"
                             "  object Sheet2: TcxTabSheet\n"
                             "    Caption = 'Two'\n"
                             "  end\n"
                             "end\n");
  ASSERT_EQ(pc->GetPageCount(), 2);
  TcxTabSheet* sheet = pc->GetPage(0);
  EXPECT_EQ(sheet->GetBorderWidth(), 4);
  EXPECT_EQ(sheet->GetConstraints()->GetMinWidth(), 20);
  EXPECT_EQ(sheet->GetDragMode(), dmAutomatic);
  EXPECT_FALSE(sheet->GetEnabled());
  EXPECT_EQ(sheet->GetFont()->GetName(), "Orv Sheet");
  EXPECT_TRUE(sheet->GetShowHint());
  EXPECT_EQ(sheet->GetPageIndex(), 0);
  Show();
  const AnsiString text = orv::WriteComponentToText(pc);
  EXPECT_EQ(pc->GetBiDiMode(), bdRightToLeft);
  for (const char* line : {"BiDiMode = bdRightToLeft", "ParentBiDiMode = False", "BorderWidth = 4",
                           "Constraints.MinWidth = 20", "DragMode = dmAutomatic", "Enabled = False",
                           "Font.Name = 'Orv Sheet'", "ParentShowHint = False", "ShowHint = True"})
    EXPECT_NE(text.find(line), AnsiString::npos) << line << "\n" << text;
  // The page control places and shows its pages: none of that is a page's to store.
  for (const char* name : {"Left", "Top", "Width", "Height", "Visible", "PageIndex"})
    EXPECT_EQ(text.find(AnsiString("    ") + name + " ="), AnsiString::npos) << name << "\n" << text;
}

namespace {

// Keeps the messages of the errors that reach the application.
class TErrorMessages : public TObject {
  ORV_CLASS(TErrorMessages, TObject)
 public:
  TErrorMessages() = default;
  void Handle(TObject*, Exception& e) { Messages.push_back(e.GetMessage()); }
  std::vector<AnsiString> Messages;
};

}  // namespace

// The keyboard's tracking tab of a button style lies on the last tab when the close button frees
// the active page: the page goes, the next page is shown, and the arrow keys go on from a tab
// that still exists. The same for a tab control closing its current tab.
TEST_F(PCTest, ClosingATabBeforeTheTrackedOneKeepsTheKeyboardWorking) {
  auto* pc = Add<TcxPageControl>(10, 10, 300, 120);
  pc->SetStyle(2);
  pc->SetOptions(cxPCDefaultOptions + TcxPCOptions{pcoCloseButton});
  for (const char* caption : {"A", "B", "C"}) {
    auto* sheet = new TcxTabSheet(Form.get());
    sheet->SetCaption(caption);
    sheet->SetPageControl(pc);
  }
  auto* tc = Add(10, 140, 300, 60);
  tc->SetStyle(2);
  tc->SetOptions(cxPCDefaultOptions + TcxPCOptions{pcoCloseButton});
  AddTabs(tc, {"A", "B", "C"});
  Owned<TErrorMessages> errors(new TErrorMessages);
  Application->SetOnException(TExceptionEvent(errors.get(), &TErrorMessages::Handle));
  Show();
  for (TcxCustomTabControl* c : {static_cast<TcxCustomTabControl*>(pc), static_cast<TcxCustomTabControl*>(tc)}) {
    SCOPED_TRACE(c->ClassName().c_str());
    c->SetFocus();
    Run();
    orv::headless::PressKey(VK_RIGHT);
    orv::headless::PressKey(VK_RIGHT);
    Run();
    ASSERT_EQ(c->GetTrackingTabVisibleIndex(), 2);
    ASSERT_EQ(c->GetTabIndex(), 0);
    TRect close{};
    for (const auto& entry : static_cast<TcxPCStandardPainter*>(c->GetPainter())->GetButtonPositions())
      if (entry.Button == nbClose) close = entry.Rect;
    ASSERT_FALSE(RectIsEmpty(close));
    Click(c, Center(close).X, Center(close).Y);
    ASSERT_EQ(c->GetTabs()->GetCount(), 2);
    EXPECT_EQ(c->GetTabs()->Get(0), "B");
    EXPECT_EQ(c->GetTabIndex(), 0);
    orv::headless::PressKey(VK_RIGHT);
    orv::headless::PressKey(VK_RETURN);
    Run();
    EXPECT_EQ(c->GetTabIndex(), 1);
  }
  Application->SetOnException(TExceptionEvent());
  EXPECT_TRUE(errors->Messages.empty()) << errors->Messages.front();
  EXPECT_EQ(pc->GetPageCount(), 2);
  EXPECT_EQ(pc->GetActivePage(), pc->GetPage(1));
  EXPECT_EQ(pc->GetPage(1)->GetCaption(), "C");
}

// A program that takes the active page away (ActivePage nil) leaves no tab selected: the tab of
// the hidden page is no longer drawn as the current one, and a click on it shows its page again.
TEST_F(PCTest, NoActivePageLeavesNoTabSelected) {
  auto* pc = Add<TcxPageControl>(10, 10, 300, 200);
  TcxTabSheet* a = AddSheet(pc, "A");
  AddSheet(pc, "B");
  TEventLog log;
  pc->SetOnChange(TNotifyEvent(&log, &TEventLog::Change));
  Show();
  ASSERT_EQ(pc->GetActivePage(), a);
  pc->SetActivePage(nullptr);
  EXPECT_FALSE(a->GetVisible());
  EXPECT_EQ(pc->GetTabIndex(), -1);
  EXPECT_EQ(pc->GetMainTabVisibleIndex(), -1);
  EXPECT_EQ(log.Changes, 1);
  const TPoint p = Center(TabRect(pc, 0));
  Click(pc, p.X, p.Y);
  EXPECT_EQ(pc->GetActivePage(), a);
  EXPECT_TRUE(a->GetVisible());
  EXPECT_EQ(pc->GetTabIndex(), 0);
}

// A click on another tab while the focused editor of the current page refuses to lose the focus
// leaves the current page shown and its tab drawn as the selected one; a later click on that tab
// changes nothing, and once the editor lets go a click switches as usual.
TEST_F(PCTest, ATabClickThatTheFocusedEditorRefusesKeepsTheCurrentTabSelected) {
  auto* pc = Add<TcxPageControl>(10, 10, 300, 200);
  pc->SetStyle(1);
  TcxTabSheet* a = AddSheet(pc, "Alpha");
  TcxTabSheet* b = AddSheet(pc, "Beta");
  auto* edit = new TEdit(Form.get());
  edit->SetParent(a);
  edit->SetBounds(10, 10, 80, 24);
  TFocusKeeper keeper;
  keeper.Edit = edit;
  Show();
  edit->SetFocus();
  Run();
  edit->SetOnExit(TNotifyEvent(&keeper, &TFocusKeeper::Exit));

  const TPoint beta = Center(TabRect(pc, 1));
  Click(pc, beta.X, beta.Y);
  ASSERT_EQ(keeper.Exits, 1);
  EXPECT_EQ(GetFocus(), edit->GetHandle());
  EXPECT_EQ(pc->GetActivePage(), a);
  EXPECT_FALSE(b->GetVisible());
  EXPECT_EQ(pc->GetTabIndex(), 0);
  EXPECT_EQ(pc->GetMainTabVisibleIndex(), 0);
  EXPECT_TRUE(pc->GetTabs()->GetTab(0)->IsMainTab());
  EXPECT_FALSE(pc->GetTabs()->GetTab(1)->IsMainTab());

  edit->SetOnExit(TNotifyEvent());
  Click(pc, beta.X, beta.Y);
  EXPECT_EQ(pc->GetActivePage(), b);
  EXPECT_EQ(pc->GetTabIndex(), 1);
  EXPECT_EQ(pc->GetMainTabVisibleIndex(), 1);
}

// The close button reports each closed page through OnChange, the last one too: the control then
// shows no page, and a handler that follows the active page learns of it.
TEST_F(PCTest, ClosingTheLastPageIsReportedAsAChangeToo) {
  auto* pc = Add<TcxPageControl>(10, 10, 300, 200);
  pc->SetStyle(1);
  pc->SetOptions(cxPCDefaultOptions + TcxPCOptions{pcoCloseButton});
  AddSheet(pc, "A");
  TcxTabSheet* b = AddSheet(pc, "B");
  TEventLog log;
  pc->SetOnChange(TNotifyEvent(&log, &TEventLog::Change));
  Show();
  const TRect close = static_cast<TcxPCStandardPainter*>(pc->GetPainter())->GetButtonPositions()[0].Rect;
  ASSERT_EQ(static_cast<TcxPCStandardPainter*>(pc->GetPainter())->GetButtonPositions()[0].Button, nbClose);
  Click(pc, Center(close).X, Center(close).Y);
  ASSERT_EQ(pc->GetPageCount(), 1);
  EXPECT_EQ(pc->GetActivePage(), b);
  EXPECT_EQ(log.Changes, 1);
  Click(pc, Center(close).X, Center(close).Y);
  EXPECT_EQ(pc->GetPageCount(), 0);
  EXPECT_EQ(pc->GetActivePage(), nullptr);
  EXPECT_EQ(pc->GetTabIndex(), -1);
  EXPECT_EQ(log.Changes, 2);
}

// Hidden tabs take no input: their accelerators switch no page, typed alone or with Alt, while the
// tabs are hidden (a page control driven by the program); shown again they do.
TEST_F(PCTest, AcceleratorsOfHiddenTabsSwitchNoPage) {
  auto* pc = Add<TcxPageControl>(10, 10, 300, 200);
  TcxTabSheet* one = AddSheet(pc, "&One");
  TcxTabSheet* two = AddSheet(pc, "&Two");
  auto* button = new TButton(Form.get());
  button->SetParent(one);
  button->SetBounds(10, 10, 80, 24);
  pc->SetHideTabs(true);
  Show();
  button->SetFocus();
  Run();
  orv::headless::TypeText("t");
  Run();
  EXPECT_EQ(pc->GetActivePage(), one);
  orv::headless::PressKey('T', false, false, true);
  Run();
  EXPECT_EQ(pc->GetActivePage(), one);
  EXPECT_EQ(pc->GetTabIndex(), 0);

  pc->SetHideTabs(false);
  orv::headless::PressKey('T', false, false, true);
  Run();
  EXPECT_EQ(pc->GetActivePage(), two);
}

// Ctrl+Tab while the mouse holds the scroll arrow of a tab control on a page hides that page,
// and with it the held arrow: the release reaches another window, so the tab control lets go of
// the arrow when it loses the mouse. Its row does not scroll on by itself behind the other page,
// and back on its page the arrow is not drawn pressed and takes the next press.
TEST_F(PCTest, AnArrowHeldOnAPageThatCtrlTabHidesIsLetGo) {
  auto* pc = Add<TcxPageControl>(10, 10, 360, 260);
  pc->SetStyle(1);
  TcxTabSheet* first = AddSheet(pc, "First");
  TcxTabSheet* second = AddSheet(pc, "Second");
  auto* inner = new TcxTabControl(Form.get());
  inner->SetParent(first);
  inner->SetBounds(10, 10, 200, 100);
  inner->SetStyle(1);
  for (int i = 0; i < 10; ++i) inner->GetTabs()->Add("Tab" + std::to_string(i));
  Show();
  TRect arrow;
  for (const auto& position : static_cast<TcxPCStandardPainter*>(inner->GetPainter())->GetButtonPositions())
    if (position.Button == nbBottomRight) arrow = position.Rect;
  ASSERT_FALSE(RectIsEmpty(arrow));

  Press(inner, Center(arrow).X, Center(arrow).Y);
  ASSERT_EQ(inner->GetFirstShownTab(), 1);
  orv::headless::PressKey(VK_TAB, false, true);
  Run();
  ASSERT_EQ(pc->GetActivePage(), second);
  Move(pc, 300, 200);
  Release();
  orv::headless::AdvanceTime(2000);
  EXPECT_EQ(inner->GetFirstShownTab(), 1);

  orv::headless::PressKey(VK_TAB, false, true);
  Run();
  ASSERT_EQ(pc->GetActivePage(), first);
  EXPECT_EQ(inner->GetNavigatorButtonState(nbBottomRight), nbsNormal);
  Click(inner, Center(arrow).X, Center(arrow).Y);
  EXPECT_EQ(inner->GetFirstShownTab(), 2);
}
