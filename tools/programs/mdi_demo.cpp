// A small MDI program on the desktop (SDL2 backend) to look at the bars' MDI side by hand: a
// frame with a main menu ("&File", "&Window") and two child windows, each with a main menu of
// its own ("&Edit") and a toolbar. Maximizing a child merges its menu into the frame's, shows the
// child's icon first and its minimize, restore and close buttons at the menu's end.
//
//   mdi_demo [standard|enhanced|flat|xp|office11]   (the bar look; office11 when none is given)
//
// Ctrl+F6 activates the next child, Ctrl+F4 closes the active one; "File > New window" opens
// another child.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "components/bars/dxBar.h"
#include "platform/backends/SdlBackend.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/drawing/Surface.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/AnsiString.h"
#include "platform/windowing/Backend.h"

// When no desktop bus runs (as under a virtual X server), the bus library that SDL asks for one
// keeps the failed attempt's buffer until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

TdxBarManagerStyle gStyle = bmsOffice11;
int gChildCount = 0;

}  // namespace

class TDemoChild : public TForm {
  ORV_CLASS(TDemoChild, TForm)
 public:
  explicit TDemoChild(TComponent* owner) : TForm(owner) {}
  void DoCreate() override {
    inherited::DoCreate();
    if (TdxBarManager* manager = GetBarManagerOwnedBy(this)) manager->SetStyle(gStyle);
  }
  void CloseWindowClick(TObject* sender) { Close(); }
  void FormClose(TObject* sender, TCloseAction& action) { action = caFree; }
};

class TDemoFrame : public TForm {
  ORV_CLASS(TDemoFrame, TForm)
 public:
  explicit TDemoFrame(TComponent* owner) : TForm(owner) {}
  void DoCreate() override {
    inherited::DoCreate();
    if (TdxBarManager* manager = GetBarManagerOwnedBy(this)) manager->SetStyle(gStyle);
  }
  void NewWindowClick(TObject* sender) { NewChild(); }
  void ExitClick(TObject* sender) { Close(); }
  void CascadeClick(TObject* sender) { Cascade(); }
  void TileClick(TObject* sender) { Tile(); }
  void NextClick(TObject* sender) { Next(); }
  // Each new child a little right of and below the one before, so that none hides another.
  static void NewChild() {
    auto* child = new TDemoChild(Application);
    child->AfterConstruction();
    const int step = 28 * (gChildCount % 8);
    child->SetCaption("Document " + std::to_string(++gChildCount));
    child->SetBounds(child->GetLeft() + step, child->GetTop() + step, child->GetWidth(), child->GetHeight());
    child->Show();
  }
};

ORV_PUBLISH(TDemoFrame) {
  using T = TDemoFrame;
  p.Method("NewWindowClick", &T::NewWindowClick);
  p.Method("ExitClick", &T::ExitClick);
  p.Method("CascadeClick", &T::CascadeClick);
  p.Method("TileClick", &T::TileClick);
  p.Method("NextClick", &T::NextClick);
}

ORV_PUBLISH(TDemoChild) {
  using T = TDemoChild;
  p.Method("CloseWindowClick", &T::CloseWindowClick);
  p.Method("FormClose", &T::FormClose);
}

namespace {

const char kFrameText[] = R"(object DemoFrame: TDemoFrame
  Left = 80
  Top = 60
  Width = 640
  Height = 440
  Caption = 'MDI demo'
  FormStyle = fsMDIForm
  object FrameBars: TdxBarManager
    object FrameMenu: TdxBar
      Caption = 'Main Menu'
      DockingStyle = dsTop
      IsMainMenu = True
      ItemLinks = <
        item
          Visible = True
          ItemName = 'FileMenu'
        end
        item
          Visible = True
          ItemName = 'WindowMenu'
        end>
      MultiLine = True
      OneOnRow = True
      Row = 0
      Visible = True
      WholeRow = True
    end
    object FileMenu: TdxBarSubItem
      Caption = '&File'
      Visible = ivAlways
      ItemLinks = <
        item
          Visible = True
          ItemName = 'NewWindowButton'
        end
        item
          BeginGroup = True
          Visible = True
          ItemName = 'ExitButton'
        end>
    end
    object WindowMenu: TdxBarSubItem
      Caption = '&Window'
      Visible = ivAlways
      MergeOrder = 10
      ItemLinks = <
        item
          Visible = True
          ItemName = 'CascadeButton'
        end
        item
          Visible = True
          ItemName = 'TileButton'
        end
        item
          Visible = True
          ItemName = 'NextButton'
        end>
    end
    object NewWindowButton: TdxBarButton
      Caption = '&New window'
      Visible = ivAlways
      ShortCut = 16462
      OnClick = NewWindowClick
    end
    object ExitButton: TdxBarButton
      Caption = 'E&xit'
      Visible = ivAlways
      OnClick = ExitClick
    end
    object CascadeButton: TdxBarButton
      Caption = '&Cascade'
      Visible = ivAlways
      OnClick = CascadeClick
    end
    object TileButton: TdxBarButton
      Caption = '&Tile'
      Visible = ivAlways
      OnClick = TileClick
    end
    object NextButton: TdxBarButton
      Caption = 'Ne&xt'
      Visible = ivAlways
      OnClick = NextClick
    end
  end
end
)";

const char kChildText[] = R"(object DemoChild: TDemoChild
  Left = 20
  Top = 20
  Width = 360
  Height = 240
  Caption = 'Document'
  FormStyle = fsMDIChild
  OnClose = FormClose
  object ChildBars: TdxBarManager
    object ChildMenu: TdxBar
      Caption = 'Document Menu'
      DockingStyle = dsTop
      IsMainMenu = True
      ItemLinks = <
        item
          Visible = True
          ItemName = 'EditMenu'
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
          ItemName = 'CutButton'
        end
        item
          Visible = True
          ItemName = 'PasteButton'
        end>
      OneOnRow = True
      Row = 1
      Visible = True
    end
    object EditMenu: TdxBarSubItem
      Caption = '&Edit'
      Visible = ivAlways
      ItemLinks = <
        item
          Visible = True
          ItemName = 'CutButton'
        end
        item
          Visible = True
          ItemName = 'PasteButton'
        end
        item
          BeginGroup = True
          Visible = True
          ItemName = 'CloseButton'
        end>
    end
    object CutButton: TdxBarButton
      Caption = 'Cu&t'
      Visible = ivAlways
    end
    object PasteButton: TdxBarButton
      Caption = '&Paste'
      Visible = ivAlways
    end
    object CloseButton: TdxBarButton
      Caption = '&Close window'
      Visible = ivAlways
      OnClick = CloseWindowClick
    end
  end
end
)";

// The program's icon, which a child without one of its own shows too (on its caption, and first
// on the frame's menu while it is maximized): a white sheet with a folded corner and blue lines.
void SetProgramIcon() {
  auto* picture = new TBitmap;
  picture->SetPixelFormat(pf32bit);
  picture->SetSize(32, 32);
  for (int y = 0; y < 32; ++y) {
    auto* row = static_cast<orv::TPixel*>(picture->ScanLine(y));
    for (int x = 0; x < 32; ++x) {
      const bool sheet = x >= 5 && x < 27 && y >= 2 && y < 30 && !(x >= 19 && y < 10 && x - 19 > y - 2);
      const bool edge = sheet && (x == 5 || x == 26 || y == 2 || y == 29 || (x >= 19 && y < 10 && x - 19 == y - 2));
      const bool line = sheet && !edge && x >= 9 && x < 23 && y >= 13 && y < 26 && y % 3 == 1;
      row[x] = !sheet ? 0u : edge ? 0xFF404040u : line ? 0xFF2050B0u : 0xFFFFFFFFu;
    }
  }
  auto* icon = new TIcon;
  icon->GetImage()->Assign(picture);
  Application->SetIcon(icon);
  icon->Free();
  picture->Free();
}

TdxBarManagerStyle StyleByName(const char* name) {
  if (!std::strcmp(name, "standard")) return bmsStandard;
  if (!std::strcmp(name, "enhanced")) return bmsEnhanced;
  if (!std::strcmp(name, "flat")) return bmsFlat;
  if (!std::strcmp(name, "xp")) return bmsXP;
  return bmsOffice11;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) gStyle = StyleByName(argv[1]);
  std::string why;
  std::unique_ptr<orv::TSdlBackend> backend = orv::TSdlBackend::Create(&why);
  if (!backend) {
    std::fprintf(stderr, "mdi_demo: no desktop to show the window on: %s\n", why.c_str());
    return 2;
  }
  orv::SetWindowBackend(backend.get());
  orv::RegisterFormDescription("TDemoFrame", kFrameText);
  orv::RegisterFormDescription("TDemoChild", kChildText);
  Application->Initialize();
  Application->SetTitle("MDI demo");
  SetProgramIcon();
  TDemoFrame* frame = nullptr;
  Application->CreateForm(frame);
  TDemoFrame::NewChild();
  TDemoFrame::NewChild();
  Application->Run();
  if (frame) {
    while (frame->GetMDIChildCount() > 0) frame->GetMDIChildren(0)->Free();
    frame->Free();
  }
  return 0;
}
