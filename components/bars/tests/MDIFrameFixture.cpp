/*
 * Builds a small MDI application on the headless desktop: a frame and two children whose bars and
 * menu items come from text descriptions. A static object registers the descriptions under the
 * class names, and the publish blocks tie the handler names in the text to C++ methods. SetUp
 * makes the frame first, then the children one by one, emptying the message queue after each step.
 * The helpers then send mouse and key input, empty the queue again, and read the frame's menu bar.
 */
#include "components/bars/tests/MDIFrameFixture.h"

#include <algorithm>

#include "components/bars/dxBarMDISystemMenu.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

// The description names its handlers as plain strings, as in "OnClick = ExitClick", so a method
// renamed here must be renamed in the text too.
ORV_PUBLISH(TMDITestFrame) {
  using T = TMDITestFrame;
  p.Method("ExitClick", &T::ExitClick);
  p.Method("NextClick", &T::NextClick);
}

ORV_PUBLISH(TMDITestChild) {
  using T = TMDITestChild;
  p.Method("RunClick", &T::RunClick);
  p.Method("CopyClick", &T::CopyClick);
  p.Method("ToolClick", &T::ToolClick);
}

namespace {

// The frame: "&Window" merges after whatever a child brings (its merge order is higher).
const char kMDITestFrameText[] = R"(object MDITestFrame: TMDITestFrame
  Left = 40
  Top = 30
  Width = 520
  Height = 340
  Caption = 'Frame'
  FormStyle = fsMDIForm
  Font.Height = -11
  Font.Name = 'Orv Test'
  object FrameManager: TdxBarManager
    Font.Height = -11
    Font.Name = 'Orv Test'
    Style = bmsStandard
    object FrameMenu: TdxBar
      Caption = 'Frame Menu'
      DockingStyle = dsTop
      IsMainMenu = True
      ItemLinks = <
        item
          Visible = True
          ItemName = 'FileItem'
        end
        item
          Visible = True
          ItemName = 'WindowItem'
        end>
      MultiLine = True
      OneOnRow = True
      Row = 0
      Visible = True
      WholeRow = True
    end
    object FileItem: TdxBarSubItem
      Caption = '&File'
      Visible = ivAlways
      ItemLinks = <
        item
          Visible = True
          ItemName = 'ExitButton'
        end>
    end
    object WindowItem: TdxBarSubItem
      Caption = '&Window'
      Visible = ivAlways
      MergeOrder = 10
      ItemLinks = <
        item
          Visible = True
          ItemName = 'NextButton'
        end>
    end
    object ExitButton: TdxBarButton
      Caption = 'E&xit'
      Visible = ivAlways
      OnClick = ExitClick
    end
    object NextButton: TdxBarButton
      Caption = '&Next'
      Visible = ivAlways
      OnClick = NextClick
    end
  end
end
)";

// Both children are read from this one text. ShortCut 16466 is 16384 for Ctrl plus 82 for the
// letter R. "&Edit" sets no MergeOrder, while the frame's "&Window" sets 10.
const char kMDITestChildText[] = R"(object MDITestChild: TMDITestChild
  Left = 10
  Top = 10
  Width = 240
  Height = 160
  Caption = 'Child'
  FormStyle = fsMDIChild
  Font.Height = -11
  Font.Name = 'Orv Test'
  object ChildManager: TdxBarManager
    Font.Height = -11
    Font.Name = 'Orv Test'
    Style = bmsStandard
    object ChildMenu: TdxBar
      Caption = 'Child Menu'
      DockingStyle = dsTop
      IsMainMenu = True
      ItemLinks = <
        item
          Visible = True
          ItemName = 'EditItem'
        end>
      MultiLine = True
      OneOnRow = True
      Row = 0
      Visible = True
      WholeRow = True
    end
    object ChildTools: TdxBar
      Caption = 'Tools'
      DockingStyle = dsTop
      ItemLinks = <
        item
          Visible = True
          ItemName = 'ToolButton'
        end>
      OneOnRow = True
      Row = 1
      Visible = True
    end
    object EditItem: TdxBarSubItem
      Caption = '&Edit'
      Visible = ivAlways
      ItemLinks = <
        item
          Visible = True
          ItemName = 'RunButton'
        end
        item
          Visible = True
          ItemName = 'CopyButton'
        end>
    end
    object RunButton: TdxBarButton
      Caption = '&Run'
      Visible = ivAlways
      ShortCut = 16466
      OnClick = RunClick
    end
    object CopyButton: TdxBarButton
      Caption = 'Copy'
      Visible = ivAlways
      OnClick = CopyClick
    end
    object ToolButton: TdxBarButton
      Caption = 'Tool'
      Visible = ivAlways
      OnClick = ToolClick
    end
  end
end
)";

struct TMDITestDescriptions {
  TMDITestDescriptions() {
    orv::RegisterFormDescription("TMDITestFrame", kMDITestFrameText);
    orv::RegisterFormDescription("TMDITestChild", kMDITestChildText);
  }
};
// Nothing refers to this object; it exists for its constructor, which registers the texts during
// static initialization.
const TMDITestDescriptions kMDITestDescriptions;

// Does by hand what CreateForm does for the frame, including the AfterConstruction call. The child
// has no owner, so TearDown must free it. The new caption also tells the children's logs apart: "A
// run" against "B run".
TMDITestChild* NewMDITestChild(const char* caption) {
  auto* child = new TMDITestChild(nullptr);
  child->AfterConstruction();
  child->SetCaption(caption);
  child->Show();
  return child;
}

}  // namespace

void MDIFrameTest::SetUp() {
  orv::test::ResetHeadlessDesktop();
  ResetBarServices();
  // CreateForm comes before any child is made, since the children live in the main form's client
  // area.
  Application->CreateForm(Frame);
  ASSERT_NE(Frame, nullptr);
  ASSERT_EQ(Application->GetMainForm(), Frame);
  FrameManager = GetBarManagerOwnedBy(Frame);
  ASSERT_NE(FrameManager, nullptr);
  Frame->Show();
  Run();
  ChildA = NewMDITestChild("A");
  // Emptying the queue here lets the first child finish showing before the second one takes over
  // as the active child.
  Run();
  ChildB = NewMDITestChild("B");
  Run();
  // Both children are described at (10, 10) with the same size; moving the second to (60, 40)
  // keeps it from covering the first completely.
  ChildB->SetBounds(60, 40, 240, 160);
  Run();
}

// Runs even when an ASSERT stopped SetUp halfway, hence the null checks. The children go before
// the frame that hosts them.
void MDIFrameTest::TearDown() {
  if (ChildB) ChildB->Free();
  if (ChildA) ChildA->Free();
  if (Frame) Frame->Free();
  Run();
  ResetBarServices();
  orv::headless::Reset();
}

void MDIFrameTest::Run() { Application->ProcessMessages(); }

TdxBar* MDIFrameTest::FrameMenu() const { return FrameManager->GetMainMenuBarRaw(); }

// Null when the bar has no control yet, so FrameMenuPoint may be used only once the frame's menu
// bar has its window.
TdxBarControl* MDIFrameTest::FrameMenuWindow() const {
  return dynamic_cast<TdxBarControl*>(FrameMenu()->GetControl());
}

TdxBarManager* MDIFrameTest::ChildManager(TMDITestChild* child) const { return GetBarManagerOwnedBy(child); }

TdxBar* MDIFrameTest::ChildMenu(TMDITestChild* child) const { return ChildManager(child)->GetMainMenuBarRaw(); }

std::vector<std::string> MDIFrameTest::FrameMenuCaptions() const {
  std::vector<std::string> captions;
  TdxBarItemLinks* links = FrameMenu()->GetItemLinks();
  for (Integer i = 0; i < links->GetCount(); ++i) {
    TdxBarItemLink* link = links->GetItem(i);
    // Hidden links and links without an item are left out along with the system menu, so the
    // result can be compared with a plain list of captions.
    if (!link->GetVisible() || !link->GetItem() || dynamic_cast<TSystemMenuSubItem*>(link->GetItem())) continue;
    captions.push_back(link->GetCaption());
  }
  return captions;
}

// A client rectangle from 10 to 50 across and 0 to 20 down gives client point (30, 10), which is
// then moved by the window's screen origin.
TPoint MDIFrameTest::FrameMenuPoint(const TRect& clientRect) const {
  POINT p{(clientRect.Left + clientRect.Right) / 2, (clientRect.Top + clientRect.Bottom) / 2};
  ClientToScreen(FrameMenuWindow()->GetHandle(), &p);
  return TPoint{p.X, p.Y};
}

// Asks the window itself, pixel by pixel, row by row from the top and from right to left. At most
// 40 rows are tried: a window with its top at 50 is searched in rows 50 to 89, so a code found
// only lower down gives (-1, -1).
TPoint MDIFrameTest::FindHitPoint(HWND window, Integer hitCode) {
  RECT r{};
  GetWindowRect(window, &r);
  // The caption's buttons lie in the window's top rows.
  for (int y = r.Top; y < std::min(r.Bottom, r.Top + 40); ++y)
    for (int x = r.Right - 1; x >= r.Left; --x)
      if (SendMessage(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == hitCode) return TPoint{x, y};
  return TPoint{-1, -1};
}

void MDIFrameTest::MoveTo(const TPoint& p) {
  orv::headless::MouseMove(p.X, p.Y);
  Run();
}

void MDIFrameTest::Click(const TPoint& p) {
  orv::headless::Click(p.X, p.Y);
  Run();
}

void MDIFrameTest::PressKey(Word key, Boolean ctrl, Boolean shift) {
  // The headless call takes shift before ctrl, the reverse of this method: PressKey('R', true)
  // passes false, then true.
  orv::headless::PressKey(key, shift, ctrl);
  Run();
}

void MDIFrameTest::ClickMaximize(TMDITestChild* child) {
  // The first point, from the right of the caption, that answers for the maximize button.
  const TPoint p = FindHitPoint(child->GetHandle(), HTMAXBUTTON);
  // A failed ASSERT leaves only this helper; the calling test goes on unless it checks for the
  // failure itself.
  ASSERT_GE(p.X, 0) << "no maximize button on the child's caption";
  Click(p);
}
