// A frame with two MDI children, read from their form descriptions: the frame (the program's
// main form) has a bar manager with a main menu ("&File", "&Window"); each child has a manager of
// its own with a main menu ("&Edit" with "&Run", Ctrl+R, and "Copy") and a toolbar ("Tools" with
// one button). The frame is made with the application's CreateForm, so it is the main form, and
// shown; the children are shown inside its client area, the second one active.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"

// The frame; its "&File" menu holds "E&xit", its "&Window" menu "&Next" (the frame's Next).
class TMDITestFrame : public TForm {
  ORV_CLASS(TMDITestFrame, TForm)
 public:
  explicit TMDITestFrame(TComponent* owner) : TForm(owner) {}
  void ExitClick(TObject* sender) { Log.push_back("frame exit"); }
  void NextClick(TObject* sender) { Next(); }
  std::vector<std::string> Log;
};

// A child; what its items ran is noted in its log with its caption.
class TMDITestChild : public TForm {
  ORV_CLASS(TMDITestChild, TForm)
 public:
  explicit TMDITestChild(TComponent* owner) : TForm(owner) {}
  void RunClick(TObject* sender) { Log.push_back(std::string(GetCaption()) + " run"); }
  void CopyClick(TObject* sender) { Log.push_back(std::string(GetCaption()) + " copy"); }
  void ToolClick(TObject* sender) { Log.push_back(std::string(GetCaption()) + " tool"); }
  std::vector<std::string> Log;
};

class MDIFrameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Handles every message waiting in the queue.
  static void Run();

  // The frame's main menu bar and its window.
  TdxBar* FrameMenu() const;
  TdxBarControl* FrameMenuWindow() const;
  TdxBarManager* ChildManager(TMDITestChild* child) const;
  TdxBar* ChildMenu(TMDITestChild* child) const;
  // The captions of the frame's main-menu links as shown, in order, the system-menu item left
  // out.
  std::vector<std::string> FrameMenuCaptions() const;
  // A screen point of the frame's main-menu window at the centre of a client rectangle.
  TPoint FrameMenuPoint(const TRect& clientRect) const;
  // A screen point of the window where WM_NCHITTEST answers `hitCode` (none: (-1, -1)).
  static TPoint FindHitPoint(HWND window, Integer hitCode);

  // Mouse and keys the way a user gives them.
  static void MoveTo(const TPoint& p);
  static void Click(const TPoint& p);
  static void PressKey(Word key, Boolean ctrl = false, Boolean shift = false);
  // Maximizes the child with its caption's maximize button.
  void ClickMaximize(TMDITestChild* child);

  TMDITestFrame* Frame = nullptr;
  TdxBarManager* FrameManager = nullptr;
  TMDITestChild* ChildA = nullptr;
  TMDITestChild* ChildB = nullptr;
};
