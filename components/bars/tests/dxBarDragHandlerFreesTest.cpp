// Drags, the toolbars menu and the bars' other own loops that call into the program's code on the
// way (a timer's work while a loop waits, the manager's OnItemLinkAdd and OnItemLinkDelete when a
// dropped link or a menu entry is added or goes, OnBarDockingStyleChange when a toolbar enters a
// dock site), whose code frees the bar manager, the form holding it or a toolbar. Each case runs in a copy of the test process with
// a deadline, so that a crash or a loop that never ends fails it by name.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCustForm.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/dxBarDragInfo.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxClasses.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/controls/tests/support/RunInAChild.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

const char* const kFreesDragForm = R"(object FFreesDrag: TForm
  Left = 40
  Top = 40
  Caption = 'Drag'
  ClientHeight = 220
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
        end
        item
          Visible = True
          ItemName = 'bOpen'
        end
        item
          Visible = True
          ItemName = 'bSave'
        end>
      Row = 0
      Visible = True
    end
    object dxBarManager1Bar2: TdxBar
      Caption = 'Tools'
      DockingStyle = dsTop
      ItemLinks = <
        item
          Visible = True
          ItemName = 'bPrint'
        end>
      Row = 1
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
    object bSave: TdxBarButton
      Caption = '&Save'
      Category = 0
    end
    object bPrint: TdxBarButton
      Caption = '&Print'
      Category = 0
    end
  end
end
)";

// The program's work for its timer below, run once when the timer fires.
std::function<void()> gFreesDragTimerWork;
void RunFreesDragTimerWork(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (auto work = std::move(gFreesDragTimerWork)) work();
}

// A form read from its description with one toolbar, customized; the customization form stands
// beside it.
class BarLinkDragFreesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::headless::Reset();
    Form.reset(new TForm(nullptr));
    Manager = ShowFormFromText(Form.get(), kFreesDragForm);
    ASSERT_NE(Manager, nullptr);
    Manager->SetCustomizingMode(true);
    orv::headless::ProcessMessages();
    TdxBarCustomCustomizationForm* customization = GetActiveCustomizationForm();
    ASSERT_NE(customization, nullptr);
    customization->SetBounds(560, 300, customization->GetWidth(), customization->GetHeight());
    orv::headless::ProcessMessages();
    Standard = Manager->GetBar(0);
    Tools = Manager->GetBar(1);
  }
  void TearDown() override {
    orv::headless::SetIdleHandler(nullptr);
    gFreesDragTimerWork = nullptr;
    if (Manager) Manager->SetCustomizingMode(false);
    Form.reset();
    orv::headless::Reset();
  }

  // The screen point at a fraction of a link's rectangle (0.5, 0.5: its centre).
  static TPoint At(TdxBarItemLink* link, double x = 0.5, double y = 0.5) {
    const TRect r = link->GetItemRect();
    POINT p{r.Left + Integer((r.Right - r.Left) * x), r.Top + Integer((r.Bottom - r.Top) * y)};
    ClientToScreen(link->GetOwnerLinks()->GetBarControl()->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }

  std::unique_ptr<TForm, orv::FreeDeleter> Form;
  TdxBarManager* Manager = nullptr;
  TdxBar* Standard = nullptr;
  TdxBar* Tools = nullptr;
};

// While customizing, the user drags a toolbar's link and program code frees the form, the bar
// manager or a toolbar: a timer's work while the drag waits for the next message (the form was the
// program's only window), the manager's OnItemLinkAdd when the dropped link is added to its new
// toolbar (moved, or copied with Ctrl held), or its OnItemLinkDelete when the dragged link goes
// (dropped off the toolbars, or moved). The drag ends with the mouse free, and nothing of what
// went is touched.
TEST_F(BarLinkDragFreesTest, ALinkDragEndsCleanlyWhenProgramCodeFreesTheFormManagerOrAToolbar) {
  enum class TWhen { TimerWhileWaiting, OnItemLinkAdd, OnItemLinkDelete };
  // Where the link is dropped: off the toolbars, after the last link of its own toolbar, or onto
  // the other toolbar (with Ctrl held for a copy).
  enum class TDrop { Off, EndOfItsToolbar, OtherToolbar, OtherToolbarCopy };
  const struct {
    const char* Name;
    TWhen When;
    TDrop Drop;
    TBarFrees Frees;
    // For TBarFrees::Toolbar: the toolbar the link goes to, else the one it comes from.
    Boolean FreesTarget;
  } cases[] = {
      {"a timer frees the form, the program's only window", TWhen::TimerWhileWaiting, TDrop::Off, TBarFrees::Form,
       false},
      {"the link dropped off the toolbars: OnItemLinkDelete frees the manager", TWhen::OnItemLinkDelete, TDrop::Off,
       TBarFrees::Manager, false},
      {"the link dropped off the toolbars: OnItemLinkDelete frees the form", TWhen::OnItemLinkDelete, TDrop::Off,
       TBarFrees::Form, false},
      {"the link moved to the end of its toolbar: OnItemLinkDelete frees the manager", TWhen::OnItemLinkDelete,
       TDrop::EndOfItsToolbar, TBarFrees::Manager, false},
      {"the link moved to the end of its toolbar: OnItemLinkDelete frees the form", TWhen::OnItemLinkDelete,
       TDrop::EndOfItsToolbar, TBarFrees::Form, false},
      {"the link copied onto the other toolbar: OnItemLinkAdd frees the manager", TWhen::OnItemLinkAdd,
       TDrop::OtherToolbarCopy, TBarFrees::Manager, false},
      {"the link copied onto the other toolbar: OnItemLinkAdd frees the form", TWhen::OnItemLinkAdd,
       TDrop::OtherToolbarCopy, TBarFrees::Form, false},
      {"the link moved onto the other toolbar: OnItemLinkAdd frees the manager", TWhen::OnItemLinkAdd,
       TDrop::OtherToolbar, TBarFrees::Manager, false},
      {"the link moved onto the other toolbar: OnItemLinkAdd frees the form", TWhen::OnItemLinkAdd,
       TDrop::OtherToolbar, TBarFrees::Form, false},
      {"the link moved onto the other toolbar: OnItemLinkDelete frees the toolbar it came from",
       TWhen::OnItemLinkDelete, TDrop::OtherToolbar, TBarFrees::Toolbar, false},
      {"the link moved onto the other toolbar: OnItemLinkDelete frees the toolbar it went to",
       TWhen::OnItemLinkDelete, TDrop::OtherToolbar, TBarFrees::Toolbar, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    const orv::test::TRunEnd end = orv::test::RunInAChild(
        [&] {
          TdxBarManager* manager = Manager;
          TdxBarItemLink* dragged = Standard->GetLinks()->GetItem(0);
          orv::TObjectLinkGuard managerAlive(manager), linkAlive(dragged);
          TBarFreeOnce freeIt(c.Frees, manager, Form, c.FreesTarget ? Tools : Standard);
          const auto onLink = [&](TdxBarManager*, TdxBarItemLink*) { freeIt(); };
          if (c.When == TWhen::OnItemLinkDelete)
            manager->SetOnItemLinkDelete(TdxBarItemLinkEvent::Callable(onLink));
          else if (c.When == TWhen::OnItemLinkAdd)
            manager->SetOnItemLinkAdd(TdxBarItemLinkEvent::Callable(onLink));
          else
            gFreesDragTimerWork = [&] { freeIt(); };
          const TPoint from = At(dragged);
          const TPoint over = At(Standard->GetLinks()->GetItem(1), 0.9);
          // Off the toolbars (well below them, on the form), after the last button, or on the
          // other toolbar's button.
          const TPoint to = c.Drop == TDrop::EndOfItsToolbar ? At(Standard->GetLinks()->GetItem(2), 0.9)
                            : c.Drop == TDrop::Off           ? TPoint{over.X + 10, over.Y + 120}
                                                             : At(Tools->GetLinks()->GetItem(0), 0.9);
          const Boolean copy = c.Drop == TDrop::OtherToolbarCopy;
          std::deque<std::function<void()>> steps{[&] { orv::headless::MouseMove(over.X, over.Y); }};
          if (c.When == TWhen::TimerWhileWaiting)
            steps.push_back([] {
              SetTimer(nullptr, 0, 10, RunFreesDragTimerWork);
              orv::headless::AdvanceTime(20);
            });
          if (copy) steps.push_back([] { orv::headless::KeyDown(VK_CONTROL); });
          steps.push_back([&] { orv::headless::MouseMove(to.X, to.Y); });
          steps.push_back([] { orv::headless::MouseUp(); });
          if (copy) steps.push_back([] { orv::headless::KeyUp(VK_CONTROL); });
          // Once the steps are taken the user does nothing more: a loop that waits on waits.
          orv::headless::SetIdleHandler([&steps] {
            if (!steps.empty()) {
              const auto step = steps.front();
              steps.pop_front();
              step();
            }
            return true;
          });
          orv::headless::MouseMove(from.X, from.Y);
          orv::headless::MouseDown();
          orv::headless::MouseMove(from.X, from.Y + 5);
          orv::headless::ProcessMessages();
          orv::headless::SetIdleHandler(nullptr);
          // The user lets go after the drag ended.
          for (; !steps.empty(); steps.pop_front()) steps.front()();
          orv::headless::ProcessMessages();
          if (!freeIt.Done) ::_exit(3);
          if (managerAlive.Alive() != (c.Frees == TBarFrees::Toolbar) || linkAlive.Alive()) ::_exit(4);
          if (GetActiveBarDrag() || GetCapture()) ::_exit(5);
          if (Form) Form.reset();
        },
        std::chrono::seconds(20));
    EXPECT_EQ(end, orv::test::TRunEnd::Returned);
  }
}

// A form with a toolbar and, below it, a dock site of the program's own with nothing in it yet.
class BarDockSiteFreesTest : public BarFormTest {
 protected:
  BarDockSiteFreesTest() : BarFormTest({100, 100, 420, 300}) {}
  void TearDown() override {
    orv::headless::SetIdleHandler(nullptr);
    BarFormTest::TearDown();
  }

  // The toolbar, docked at the top or floating, and the empty site below it.
  void MakeToolbarAndSite(Boolean floating) {
    Manager->SetStyle(bmsOffice11);
    Toolbar = AddTestToolbar(Manager, Form.get(), "Tool", floating ? dsNone : dsTop, 3);
    if (floating) {
      Toolbar->SetFloatLeft(150);
      Toolbar->SetFloatTop(230);
      Toolbar->SetVisible(false);
      Toolbar->SetVisible(true);
    }
    Site = new TdxBarDockControl(Form.get());
    Site->SetParent(Form.get());
    Site->SetDockAlign(dalNone);
    Site->SetBounds(20, 120, 300, 0);
    Site->SetBarManager(Manager);
    Show();
    Manager->SetWaitForDockingTime(0);
    Run();
  }

  TdxBar* Toolbar = nullptr;
  TdxBarDockControl* Site = nullptr;
};

// A toolbar enters a dock site of the program's own, put there by the program or dragged there
// by its caption by the user, and the program's OnBarDockingStyleChange frees the bar manager,
// the form holding it, or the toolbar: that goes, any drag ends with the mouse free, and the
// program goes on.
TEST_F(BarDockSiteFreesTest, AToolbarEnteringADockSiteSurvivesADockingHandlerThatFreesItOrItsManager) {
  enum class THow { ProgramSetsTheSite, UserDragsItThere };
  const struct {
    const char* Name;
    THow How;
  } hows[] = {{"the program puts the docked toolbar into the site", THow::ProgramSetsTheSite},
              {"the user drags the floating toolbar by its caption onto the site", THow::UserDragsItThere}};
  for (const auto& how : hows)
    for (const TBarFreesCase& frees : kBarFreesCases) {
      SCOPED_TRACE(std::string(how.Name) + ", the handler frees " + frees.Name);
      TearDown();
      SetUp();
      MakeToolbarAndSite(how.How == THow::UserDragsItThere);
      const orv::test::TRunEnd end = orv::test::RunInAChild(
          [&] {
            TdxBarManager* manager = Manager;
            TdxBar* toolbar = Toolbar;
            orv::TObjectLinkGuard managerAlive(manager), toolbarAlive(toolbar);
            TBarFreeOnce freeIt(frees.Frees, manager, Form, toolbar);
            const auto onDockingStyleChange = [&](TdxBarManager*, TdxBar*) { freeIt(); };
            manager->SetOnBarDockingStyleChange(TdxBarEvent::Callable(onDockingStyleChange));
            if (how.How == THow::ProgramSetsTheSite) {
              toolbar->SetDockControl(Site);
            } else {
              auto* window = dynamic_cast<TdxBarControl*>(toolbar->GetControl());
              if (!window) ::_exit(6);
              RECT wr{};
              GetWindowRect(window->GetHandle(), &wr);
              const TRect caption = window->GetCaptionRect();
              const TPoint grab{wr.Left + caption.Left + 8, wr.Top + (caption.Top + caption.Bottom) / 2};
              POINT target{150, 0};
              ClientToScreen(Site->GetHandle(), &target);
              std::deque<std::function<void()>> steps{
                  [&] { orv::headless::MouseMove(grab.X, grab.Y - 20); },
                  [&] { orv::headless::MouseMove(target.X, target.Y); },
                  [&] { orv::headless::MouseMove(target.X + 4, target.Y); }, [] { orv::headless::MouseUp(); }};
              PressAndRunLoopSteps(grab, steps);
              // The user lets go after the drag ended.
              for (; !steps.empty(); steps.pop_front()) steps.front()();
            }
            Run();
            if (!freeIt.Done) ::_exit(3);
            if (toolbarAlive.Alive()) ::_exit(4);
            if (managerAlive.Alive() != (frees.Frees == TBarFrees::Toolbar)) ::_exit(5);
            if (GetCapture()) ::_exit(7);
            Form.reset();
            Run();
          },
          std::chrono::seconds(20));
      EXPECT_EQ(end, orv::test::TRunEnd::Returned);
    }
}

// A form with a bar manager for the bars' own modal loops: a toolbar, a popup menu, a tear-off
// menu, each made by the row that uses it.
class BarLoopFreesTest : public BarFormTest {
 protected:
  BarLoopFreesTest() : BarFormTest({100, 100, 420, 300}) {}
  void TearDown() override {
    orv::headless::SetIdleHandler(nullptr);
    gFreesDragTimerWork = nullptr;
    BarFormTest::TearDown();
  }
  static TRect WindowRect(TWinControl* window) {
    RECT r{};
    GetWindowRect(window->GetHandle(), &r);
    return TRect{r.Left, r.Top, r.Right, r.Bottom};
  }
  static TPoint Centre(const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
  // A floating toolbar away from the form's caption.
  TdxBarControl* FloatingToolbar() {
    TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tool", dsNone, 3);
    bar->SetFloatLeft(150);
    bar->SetFloatTop(230);
    bar->SetVisible(false);
    bar->SetVisible(true);
    Show();
    return dynamic_cast<TdxBarControl*>(bar->GetControl());
  }
};

// While one of the bars' own loops waits for the user (a popup menu open from a right click, a
// menu's tear-off caption dragged out, a toolbar dragged by its grip, a floating toolbar sized by
// its side, its close button held down), the program's timer frees the form, the program's only
// window: no message need ever come again, and the loop ends all the same, the mouse free.
TEST_F(BarLoopFreesTest, TheBarsOwnLoopsEndWhenATimerFreesTheFormWhileTheyWait) {
  enum class TLoop { PopupMenu, TearOffCaption, ToolbarMove, ToolbarSize, CloseButton };
  const struct {
    const char* Name;
    TLoop Loop;
  } loops[] = {{"a popup menu open from a right click", TLoop::PopupMenu},
               {"a menu's tear-off caption dragged out of it", TLoop::TearOffCaption},
               {"a docked toolbar dragged by its grip", TLoop::ToolbarMove},
               {"a floating toolbar sized by its side", TLoop::ToolbarSize},
               {"a floating toolbar's close button held down", TLoop::CloseButton}};
  for (const auto& loop : loops) {
    SCOPED_TRACE(loop.Name);
    TearDown();
    SetUp();
    Manager->SetStyle(bmsFlat);
    // Where the user presses (with the right button for the popup menu) and where the pointer
    // goes before the timer fires.
    TPoint press, then;
    Integer button = 0;
    switch (loop.Loop) {
      case TLoop::PopupMenu: {
        auto* panel = new TPanel(Form.get());
        panel->SetParent(Form.get());
        panel->SetBounds(20, 80, 200, 120);
        auto* popup = new TdxBarPopupMenu(Form.get());
        popup->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Open"));
        TdxBarPopupMenuLink* link = Manager->GetPopupMenuLinks()->Add();
        link->SetControl(panel);
        link->SetPopupMenu(popup);
        Show();
        press = then = panel->ClientToScreen(TPoint{30, 40});
        button = 1;
        break;
      }
      case TLoop::TearOffCaption: {
        Manager->BeginUpdate();
        TdxBar* main = Manager->AddToolbar(false);
        auto* file = new TdxBarSubItem(Form.get());
        file->SetParentComponent(Manager);
        file->SetCaption("File");
        file->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Open"));
        main->GetLinks()->AddItem(file);
        main->SetDockingStyle(dsTop);
        main->SetVisible(true);
        TdxBar* fileBar = Manager->AddToolbar(false);
        fileBar->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Save"));
        fileBar->SetVisible(false);
        file->SetDetachable(true);
        file->SetDetachingBar(fileBar->GetIndex());
        Manager->EndUpdate();
        Show();
        const TRect item = main->GetLinks()->GetItem(0)->GetItemRect();
        POINT p{(item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2};
        ClientToScreen(main->GetControl()->GetHandle(), &p);
        orv::headless::Click(p.X, p.Y);
        Run();
        auto* opener = dynamic_cast<TdxBarSubItemControl*>(main->GetLinks()->GetItem(0)->GetControl());
        TdxBarSubMenuControl* menu = opener ? opener->GetSubMenuControl() : nullptr;
        ASSERT_NE(menu, nullptr);
        const TRect caption = menu->GetDetachCaptionRect();
        POINT c{(caption.Left + caption.Right) / 2, (caption.Top + caption.Bottom) / 2};
        ClientToScreen(menu->GetHandle(), &c);
        orv::headless::MouseMove(c.X, c.Y);
        Run();
        ASSERT_TRUE(menu->IsDetachCaptionSelected());
        press = TPoint{c.X, c.Y};
        then = TPoint{c.X + 60, c.Y + 130};
        break;
      }
      case TLoop::ToolbarMove: {
        auto* window = dynamic_cast<TdxBarControl*>(AddTestToolbar(Manager, Form.get(), "Tool", dsTop, 3)->GetControl());
        Show();
        ASSERT_NE(window, nullptr);
        const TRect r = WindowRect(window);
        press = TPoint{r.Left + 4, (r.Top + r.Bottom) / 2};
        then = TPoint{press.X + 30, press.Y + 60};
        break;
      }
      case TLoop::ToolbarSize: {
        TdxBarControl* window = FloatingToolbar();
        ASSERT_NE(window, nullptr);
        const TRect r = WindowRect(window);
        press = TPoint{r.Right - 1, (r.Top + r.Bottom) / 2};
        then = TPoint{press.X - 10, press.Y};
        break;
      }
      case TLoop::CloseButton: {
        TdxBarControl* window = FloatingToolbar();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->HasCloseButton());
        const TRect r = WindowRect(window);
        const TRect close = window->GetCloseButtonRect();
        press = then = TPoint{r.Left + (close.Left + close.Right) / 2, r.Top + (close.Top + close.Bottom) / 2};
        break;
      }
    }
    const orv::test::TRunEnd end = orv::test::RunInAChild(
        [&] {
          TBarFreeOnce freeIt(TBarFrees::Form, Manager, Form);
          gFreesDragTimerWork = [&] { freeIt(); };
          std::deque<std::function<void()>> steps{[&] { orv::headless::MouseMove(then.X, then.Y); },
                                                  [] {
                                                    SetTimer(nullptr, 0, 10, RunFreesDragTimerWork);
                                                    orv::headless::AdvanceTime(20);
                                                  }};
          // Once the steps are taken the user does nothing more: a loop that waits on waits.
          orv::headless::SetIdleHandler([&steps] {
            if (!steps.empty()) {
              const auto step = steps.front();
              steps.pop_front();
              step();
            }
            return true;
          });
          orv::headless::MouseMove(press.X, press.Y);
          if (button == 1)
            orv::headless::Click(press.X, press.Y, 1);
          else
            orv::headless::MouseDown();
          orv::headless::ProcessMessages();
          orv::headless::SetIdleHandler(nullptr);
          if (!freeIt.Done) ::_exit(3);
          if (GetCapture()) ::_exit(5);
          if (button == 0) orv::headless::MouseUp();
          orv::headless::ProcessMessages();
        },
        std::chrono::seconds(20));
    EXPECT_EQ(end, orv::test::TRunEnd::Returned);
  }
}

// A form with two docked toolbars: "Tool" at the top, "Other" at the bottom.
class BarLinkDropFreesTest : public BarFormTest {
 protected:
  BarLinkDropFreesTest() : BarFormTest({100, 100, 420, 300}) {}
  void SetUp() override {
    BarFormTest::SetUp();
    Manager->SetStyle(bmsOffice11);
    Tool = AddTestToolbar(Manager, Form.get(), "Tool", dsTop, 3);
    Other = AddTestToolbar(Manager, Form.get(), "Other", dsBottom, 2);
    Show();
    Run();
  }
  void TearDown() override {
    orv::headless::SetIdleHandler(nullptr);
    BarFormTest::TearDown();
  }

  static TPoint At(TdxBarItemLink* link, double x) {
    const TRect r = link->GetItemRect();
    POINT p{r.Left + Integer((r.Right - r.Left) * x), (r.Top + r.Bottom) / 2};
    ClientToScreen(link->GetOwnerLinks()->GetBarControl()->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }

  TdxBar* Tool = nullptr;
  TdxBar* Other = nullptr;
};

// While customizing, the user drags the first link of one toolbar onto another (with Ctrl held:
// a copy) and the program's OnItemLinkAdd, run for the new link, or OnItemLinkDelete, run for the
// moved link as it leaves, frees the bar manager, the form, the toolbar dragged from or the one
// dropped on. The drop ends with the mouse free and the program goes on.
TEST_F(BarLinkDropFreesTest, ALinkDropSurvivesALinkHandlerThatFreesTheManagerTheFormOrAToolbar) {
  enum class THandler { LinkAdd, LinkDelete };
  const struct {
    const char* Name;
    THandler Handler;
    Boolean Copy;
  } ways[] = {{"moved, OnItemLinkAdd", THandler::LinkAdd, false},
              {"moved, OnItemLinkDelete", THandler::LinkDelete, false},
              {"copied, OnItemLinkAdd", THandler::LinkAdd, true}};
  enum class TWhat { Manager, Form, From, Onto, LinksItem };
  const struct {
    const char* Name;
    TWhat What;
  } whats[] = {{"the manager", TWhat::Manager},
               {"the form", TWhat::Form},
               {"the toolbar dragged from", TWhat::From},
               {"the toolbar dropped on", TWhat::Onto},
               {"the item of the link it is told of (a button freed with its last link)", TWhat::LinksItem}};
  for (const auto& way : ways)
    for (const auto& what : whats) {
      // A new link has no item yet when OnItemLinkAdd runs.
      if (way.Handler == THandler::LinkAdd && what.What == TWhat::LinksItem) continue;
      SCOPED_TRACE(std::string(way.Name) + " frees " + what.Name);
      TearDown();
      SetUp();
      Manager->SetCustomizingMode(true);
      Run();
      if (TdxBarCustomCustomizationForm* form = GetActiveCustomizationForm())
        form->SetBounds(560, 300, form->GetWidth(), form->GetHeight());
      Run();
      const orv::test::TRunEnd end = orv::test::RunInAChild(
          [&] {
            TdxBarManager* manager = Manager;
            orv::TObjectLinkGuard managerAlive(manager);
            Boolean done = false;
            const auto freeIt = [&](TdxBarManager*, TdxBarItemLink* link) {
              if (done) return;
              if (what.What == TWhat::LinksItem) {
                if (!link->GetItem()) return;
                done = true;
                link->GetItem()->Free();
                return;
              }
              done = true;
              switch (what.What) {
                case TWhat::Manager: manager->Free(); break;
                case TWhat::Form: Form.release()->Free(); break;
                case TWhat::From: Tool->Free(); break;
                case TWhat::Onto: Other->Free(); break;
                case TWhat::LinksItem: break;
              }
            };
            if (way.Handler == THandler::LinkAdd)
              manager->SetOnItemLinkAdd(TdxBarItemLinkEvent::Callable(freeIt));
            else
              manager->SetOnItemLinkDelete(TdxBarItemLinkEvent::Callable(freeIt));
            const TPoint from = At(Tool->GetLinks()->GetItem(0), 0.5);
            const TPoint over = At(Other->GetLinks()->GetItem(0), 0.3);
            std::deque<std::function<void()>> steps{[&] { orv::headless::MouseMove(over.X, over.Y - 1); }};
            if (way.Copy) steps.push_back([] { orv::headless::KeyDown(VK_CONTROL); });
            steps.push_back([&] { orv::headless::MouseMove(over.X, over.Y); });
            steps.push_back([] { orv::headless::MouseUp(); });
            orv::headless::SetIdleHandler(RunLoopStepsOnIdle(steps));
            orv::headless::MouseMove(from.X, from.Y);
            orv::headless::MouseDown();
            orv::headless::MouseMove(from.X, from.Y + 5);
            orv::headless::ProcessMessages();
            orv::headless::SetIdleHandler(nullptr);
            for (; !steps.empty(); steps.pop_front()) steps.front()();
            if (way.Copy) orv::headless::KeyUp(VK_CONTROL);
            Run();
            if (!done) ::_exit(3);
            if (GetActiveBarDrag() || GetCapture()) ::_exit(5);
            // The toolbar dropped on keeps the dropped button when only the toolbar it came from
            // went, and nothing of it when the button itself went.
            if (what.What == TWhat::From && Other->GetLinks()->GetCount() != 3) ::_exit(7);
            if (what.What == TWhat::LinksItem && Other->GetLinks()->GetCount() != 2) ::_exit(8);
            // A manager that lives on still shows a new toolbar.
            if (managerAlive.Alive()) {
              manager->SetOnItemLinkAdd({});
              manager->SetOnItemLinkDelete({});
              manager->SetCustomizingMode(false);
              Run();
              TdxBar* again = AddTestToolbar(manager, Form.get(), "Again", dsTop, 1);
              Run();
              if (!again->GetControl()) ::_exit(6);
            }
            Form.reset();
            Run();
          },
          std::chrono::seconds(20));
      EXPECT_EQ(end, orv::test::TRunEnd::Returned);
    }
}

// Outside customizing, the user right-clicks the free room of a dock site and picks a toolbar's
// entry in the toolbars menu; the program's OnShowToolbarsPopup, OnItemLinkAdd as the menu's
// entries are made, OnItemLinkDelete as they go, or OnBarVisibleChange for the toolbar shown or
// hidden, frees the bar manager, the form or the toolbar. The menu goes and the
// program goes on.
TEST_F(BarLinkDropFreesTest, TheToolbarsMenuSurvivesAHandlerThatFreesTheManagerTheFormOrTheToolbar) {
  enum class THandler { ShowToolbarsPopup, VisibleChange, ItemLinkAdd, ItemLinkDelete };
  const struct {
    const char* Name;
    THandler Handler;
    Boolean Hidden;
  } ways[] = {{"OnShowToolbarsPopup", THandler::ShowToolbarsPopup, false},
              {"OnItemLinkAdd, run for the menu's entries", THandler::ItemLinkAdd, false},
              {"OnItemLinkDelete, run as the menu's entries go", THandler::ItemLinkDelete, false},
              {"OnBarVisibleChange, a hidden toolbar's entry", THandler::VisibleChange, true},
              {"OnBarVisibleChange, a shown toolbar's entry", THandler::VisibleChange, false}};
  for (const auto& way : ways)
    for (const TBarFreesCase& frees : kBarFreesCases) {
      SCOPED_TRACE(std::string(way.Name) + " frees " + frees.Name);
      TearDown();
      SetUp();
      if (way.Hidden) Tool->SetVisible(false);
      Run();
      const orv::test::TRunEnd end = orv::test::RunInAChild(
          [&] {
            TdxBarManager* manager = Manager;
            orv::TObjectLinkGuard managerAlive(manager), toolAlive(Tool);
            TBarFreeOnce freeIt(frees.Frees, manager, Form, Tool);
            const auto onPopup = [&](TdxBarManager*, TdxBarItemLinks*) { freeIt(); };
            const auto onVisible = [&](TdxBarManager*, TdxBar*) { freeIt(); };
            const auto onLink = [&](TdxBarManager*, TdxBarItemLink*) { freeIt(); };
            if (way.Handler == THandler::ShowToolbarsPopup)
              manager->SetOnShowToolbarsPopup(TdxBarShowPopupEvent::Callable(onPopup));
            else if (way.Handler == THandler::ItemLinkAdd)
              manager->SetOnItemLinkAdd(TdxBarItemLinkEvent::Callable(onLink));
            else if (way.Handler == THandler::ItemLinkDelete)
              manager->SetOnItemLinkDelete(TdxBarItemLinkEvent::Callable(onLink));
            else
              manager->SetOnBarVisibleChange(TdxBarVisibleChangeEvent::Callable(onVisible));
            TdxDockControl* bottom = manager->GetBars()->GetDockControl(dsBottom);
            POINT p{bottom->GetClientWidth() - 3, 3};
            ClientToScreen(bottom->GetHandle(), &p);
            orv::headless::MouseMove(p.X, p.Y);
            orv::headless::Click(p.X, p.Y, 1);
            Run();
            if (TdxBarSubMenuControl* menu = GetBarDesignController()->GetToolbarsMenu()) {
              TdxBarItemLinks* links = menu->GetItemLinks();
              TdxBarItemLink* entry = nullptr;
              for (Integer i = 0; i < links->GetCount() && !entry; ++i)
                if (links->GetItem(i)->GetItem()->GetCaption() == "Tool") entry = links->GetItem(i);
              // A toolbar freed while the menu is made has no entry in it.
              if (entry && way.Handler == THandler::ItemLinkAdd && !toolAlive.Alive()) ::_exit(6);
              if (entry) {
                const TRect r = entry->GetItemRect();
                POINT q{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
                ClientToScreen(menu->GetHandle(), &q);
                orv::headless::MouseMove(q.X, q.Y);
                Run();
                orv::headless::Click(q.X, q.Y);
              } else {
                orv::headless::PressKey(VK_ESCAPE);
              }
              Run();
            }
            if (!freeIt.Done) ::_exit(3);
            if (toolAlive.Alive()) ::_exit(4);
            if (GetBarDesignController()->GetToolbarsMenu()) ::_exit(5);
            Form.reset();
            Run();
          },
          std::chrono::seconds(20));
      EXPECT_EQ(end, orv::test::TRunEnd::Returned);
    }
}

}  // namespace
