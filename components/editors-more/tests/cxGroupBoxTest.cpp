// The group box and the look-and-feel radio button: caption placement on every side, border and
// content extents, frames per border style, panel settings, and the main window's coordinate
// box with its two radio buttons driven by mouse and keys, with golden images.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "components/editors-more/cxGroupBox.h"
#include "components/editors-more/cxRadioGroup.h"
#include "components/editors-more/tests/EditorsMoreFixture.h"
#include "components/foundation/cxLookAndFeels.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"

using namespace edmore_test;

namespace {

class TGroupClickLog : public TObject {
 public:
  void Click(TObject* sender) { Senders.push_back(sender); }
  std::vector<TObject*> Senders;
};

class GroupBoxTest : public FormTest {
 protected:
  TcxGroupBox* AddBox(const AnsiString& caption, Integer x, Integer y, Integer w, Integer h,
                      TWinControl* parent = nullptr) {
    auto* box = new TcxGroupBox(Form.get());
    box->SetParent(parent ? parent : Form.get());
    box->SetBounds(x, y, w, h);
    box->GetStyle()->GetFont()->SetName(orv::kTestFontFace);
    box->GetStyle()->GetFont()->SetHeight(-8);
    box->SetCaption(caption);
    return box;
  }
  TcxRadioButton* AddRadio(TWinControl* parent, const AnsiString& caption, Integer x, Integer y) {
    auto* r = new TcxRadioButton(Form.get());
    r->SetParent(parent);
    r->SetBounds(x, y, 120, 17);
    r->SetCaption(caption);
    r->GetLookAndFeel()->SetKind(lfOffice11);
    r->GetLookAndFeel()->SetNativeStyle(true);
    r->SetTransparent(true);
    r->SetOnClick(TNotifyEvent(&Log, &TGroupClickLog::Click));
    return r;
  }
  static void ClickAt(TControl* c, Integer x, Integer y) {
    const TPoint p = c->ClientToScreen(TPoint{x, y});
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::MouseDown();
    orv::headless::MouseUp();
    Run();
  }
  TGroupClickLog Log;
};

}  // namespace

TEST_F(GroupBoxTest, CaptionPlacementOnEverySide) {
  // The test font: "Town" is 20 x 10.
  struct Case {
    TcxCaptionAlignment alignment;
    TRect caption;
  };
  const Case cases[] = {
      {alTopLeft, {8, 0, 28, 10}},       {alTopCenter, {40, 0, 60, 10}},    {alTopRight, {72, 0, 92, 10}},
      {alBottomLeft, {8, 70, 28, 80}},   {alBottomRight, {72, 70, 92, 80}}, {alCenterCenter, {40, 35, 60, 45}},
      {alLeftTop, {0, 8, 10, 29}},       {alLeftCenter, {0, 29, 10, 50}},   {alLeftBottom, {0, 51, 10, 72}},
      {alRightTop, {90, 8, 100, 28}},    {alRightCenter, {90, 30, 100, 50}}, {alRightBottom, {90, 52, 100, 72}},
  };
  TcxGroupBox* box = AddBox("Town", 10, 10, 100, 80);
  Show();
  auto* info = static_cast<TcxGroupBoxViewInfo*>(box->GetEditViewInfo());
  for (const Case& c : cases) {
    box->SetAlignment(c.alignment);
    Run();
    EXPECT_EQ(info->CaptionRect, c.caption) << c.alignment;
    EXPECT_EQ(GetCaptionPosition(c.alignment) == cpLeft || GetCaptionPosition(c.alignment) == cpRight,
              box->IsVerticalCaption());
  }
}

TEST_F(GroupBoxTest, TheCaptionBandIsReservedEvenWithoutCaption) {
  TcxGroupBox* box = AddBox("", 10, 10, 100, 80);
  box->GetStyle()->SetBorderStyle(cbsSingle);
  box->GetStyle()->SetTransparentBorder(false);
  auto* child = new TButton(Form.get());
  child->SetParent(box);
  child->SetAlign(alClient);
  Show();
  // Half the 10-pixel "Wg" plus one for the frame; the content band is 10 + 1 + 3.
  EXPECT_EQ(box->GetBorderExtent().Top, 6);
  EXPECT_EQ(child->GetBoundsRect(), (TRect{1, 14, 99, 79}));
  box->SetAlignment(alLeftTop);
  Run();
  EXPECT_EQ(child->GetBoundsRect(), (TRect{14, 1, 99, 79})) << "the children follow the caption's side";
  box->SetAlignment(alCenterCenter);
  Run();
  EXPECT_EQ(child->GetBoundsRect(), (TRect{1, 1, 99, 79}));
}

// Records the messages reaching a control's window procedure before handing them on.
class TGroupMessageLog : public TObject {
 public:
  void Attach(TControl* control) {
    Control = control;
    Previous = control->GetWindowProc();
    control->SetWindowProc(TWndMethod(this, &TGroupMessageLog::Record));
  }
  void Detach() { Control->SetWindowProc(Previous); }
  void Record(TMessage& message) {
    Messages.push_back(message.Msg);
    Previous(message);
  }
  Integer Count(UINT msg) const { return Integer(std::count(Messages.begin(), Messages.end(), msg)); }
  TControl* Control = nullptr;
  TWndMethod Previous;
  std::vector<UINT> Messages;
};

TEST_F(GroupBoxTest, CaptionChangesRecalculateTheFrameThroughThePostedNonClientUpdate) {
  const UINT update = RegisterWindowMessage("WM_DXUPDATENONCLIENTAREA");
  TcxGroupBox* box = AddBox("Town", 10, 10, 100, 80);
  Show();
  TGroupMessageLog log;
  log.Attach(box);
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"Alignment", [&] { box->SetAlignment(alLeftTop); }},
      {"Caption", [&] { box->SetCaption("Village"); }},
      {"PanelStyle.Active", [&] { box->GetPanelStyle()->SetActive(true); }},
      {"LookAndFeel.Kind", [&] { box->GetStyle()->GetLookAndFeel()->SetKind(lfOffice11); }},
  };
  for (const Change& c : changes) {
    log.Messages.clear();
    c.apply();
    EXPECT_EQ(log.Count(update), 0) << c.what << ": the update is posted, not sent";
    Run();
    EXPECT_GE(log.Count(update), 1) << c.what;
    EXPECT_GE(log.Count(WM_NCCALCSIZE), 1) << c.what << ": the frame is recalculated";
  }
  log.Messages.clear();
  box->SetCaption("Village");
  Run();
  EXPECT_EQ(log.Count(update), 0) << "an unchanged caption posts nothing";
  log.Detach();
}

TEST_F(GroupBoxTest, ATurnedCaptionShowsItsAcceleratorsAsText) {
  struct Case {
    const char* caption;
    TcxCaptionAlignment alignment;
    const char* shown;
  };
  const Case cases[] = {
      {"Lat && Lon", alLeftTop, "Lat & Lon"}, {"&Lat", alRightBottom, "Lat"},
      {"Lat&", alLeftCenter, "Lat_"},         {"Lat&", alTopLeft, "Lat&"},
  };
  TcxGroupBox* box = AddBox("", 10, 10, 100, 80);
  Show();
  for (const Case& c : cases) {
    box->SetAlignment(c.alignment);
    box->SetCaption(c.caption);
    Run();
    EXPECT_EQ(box->GetCaptionText(), c.shown) << c.caption;
  }
}

TEST_F(GroupBoxTest, TheShadowBeginsBesideTheFrameNotBesideTheCaption) {
  TcxGroupBox* box = AddBox("Town", 10, 10, 100, 80);
  box->GetStyle()->SetBorderStyle(cbsSingle);
  box->GetStyle()->SetShadow(true);
  Show();
  ASSERT_TRUE(box->HasShadow());
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(box->GetHandle(), region), ERROR);
  const TRect frame = box->GetEditViewInfo()->BorderRect;
  // Right of the frame, level with the caption band above the frame's top: outside the box.
  EXPECT_FALSE(PtInRegion(region, 98, frame.Top)) << "frame top " << frame.Top;
  // Beside the frame, three pixels below its top: the shadow.
  EXPECT_TRUE(PtInRegion(region, 98, frame.Top + 4));
  DeleteObject(region);
}

TEST_F(GroupBoxTest, PanelStyleSettings) {
  TcxGroupBox* box = AddBox("Panel", 10, 10, 100, 60);
  box->GetPanelStyle()->SetCaptionIndent(0);
  EXPECT_EQ(box->GetPanelStyle()->GetCaptionIndent(), 2);
  box->GetPanelStyle()->SetBorderWidth(4);
  std::unique_ptr<TcxPanelStyle, orv::FreeDeleter> other(new TcxPanelStyle(nullptr));
  other->SetActive(true);
  other->SetCaptionIndent(7);
  other->SetBorderWidth(9);
  box->GetPanelStyle()->Assign(other.get());
  EXPECT_TRUE(box->GetPanelStyle()->GetActive());
  EXPECT_EQ(box->GetPanelStyle()->GetCaptionIndent(), 7);
  EXPECT_EQ(box->GetPanelStyle()->GetBorderWidth(), 4) << "Assign leaves BorderWidth alone";
  box->SetAlignment(alBottomRight);
  Show();
  auto* info = static_cast<TcxGroupBoxViewInfo*>(box->GetEditViewInfo());
  EXPECT_FALSE(box->IsVerticalCaption());
  // "Panel" (25 x 10) at the bottom right inside the indent.
  const Integer border = GetContainerBorderWidth(info->BorderStyle);
  EXPECT_EQ(info->TextRect.Right, info->PanelRect.Right - 7 - border);
  EXPECT_EQ(info->TextRect.Bottom, info->PanelRect.Bottom - 7 - border);
  EXPECT_EQ(info->TextRect.Width(), 25);
}

TEST_F(GroupBoxTest, UltraFlatFrameFollowsTheEnabledState) {
  TcxGroupBox* box = AddBox("Box", 10, 10, 100, 60);
  box->GetStyle()->SetBorderStyle(cbsUltraFlat);
  Show();
  // The frame lies one pixel inside the 2-pixel transparent border band.
  EXPECT_EQ(Pixel(box, 50, 58), ColorToRGB(clHighlight));
  box->SetEnabled(false);
  Run();
  EXPECT_EQ(Pixel(box, 50, 58), ColorToRGB(clBtnShadow));
}

TEST_F(GroupBoxTest, MainWindowCoordinateBoxAndItsRadioButtons) {
  Form->SetBounds(100, 100, 240, 110);
  // A transparent band without border along the top, and the " Координаты " box below it.
  TcxGroupBox* band = AddBox("", 0, 0, 240, 24);
  band->SetAlign(alTop);
  band->GetStyle()->SetBorderStyle(cbsNone);
  band->SetTransparent(true);
  TcxGroupBox* box = AddBox(" Координаты "_a, 8, 30, 220, 70);
  box->GetStyle()->GetFont()->SetName("Arial");
  box->GetStyle()->GetFont()->SetHeight(-11);
  box->GetStyle()->SetBorderStyle(cbsUltraFlat);
  box->SetTransparent(true);
  TcxRadioButton* geo = AddRadio(box, "Географические"_a, 10, 20);
  TcxRadioButton* ecl = AddRadio(box, "Эклиптические"_a, 10, 42);
  for (TcxRadioButton* r : {geo, ecl}) {
    r->GetFont()->SetName("Arial");
    r->GetFont()->SetHeight(-11);
  }
  geo->SetChecked(true);
  Log.Senders.clear();
  Show();
  ExpectGolden(Form.get(), "groupbox-coordinates");

  ClickAt(ecl, 5, 8);
  EXPECT_TRUE(ecl->GetChecked());
  EXPECT_FALSE(geo->GetChecked());
  ASSERT_EQ(Log.Senders.size(), 1u);
  EXPECT_EQ(Log.Senders[0], ecl);
  // Arrow keys move the focus, and the check with it, to the other button.
  orv::headless::PressKey(VK_UP);
  Run();
  EXPECT_TRUE(geo->GetChecked());
  EXPECT_FALSE(ecl->GetChecked());
  ASSERT_EQ(Log.Senders.size(), 2u);
  EXPECT_EQ(Log.Senders[1], geo) << "the shared handler hears each move once";
}

TEST_F(GroupBoxTest, RadioButtonTracksTheMouse) {
  TcxGroupBox* box = AddBox("", 10, 10, 200, 80);
  TcxRadioButton* r = AddRadio(box, "Hot", 10, 20);
  Show();
  EXPECT_EQ(r->GetState(), rbsNormal);
  const TPoint p = r->ClientToScreen(TPoint{5, 8});
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  EXPECT_EQ(r->GetState(), rbsHot);
  orv::headless::MouseDown();
  Run();
  EXPECT_EQ(r->GetState(), rbsPressed);
  const TPoint away = r->ClientToScreen(TPoint{5, 40});
  orv::headless::MouseMove(away.X, away.Y);
  Run();
  EXPECT_EQ(r->GetState(), rbsHot) << "dragged out while pressed: hot until release";
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(r->GetState(), rbsNormal) << "released outside";
  r->SetEnabled(false);
  Run();
  EXPECT_EQ(r->GetState(), rbsDisabled);
}

TEST_F(GroupBoxTest, GoldenCaptionsOnEachSide) {
  Form->SetBounds(100, 100, 260, 200);
  const TcxCaptionAlignment sides[] = {alTopLeft, alBottomCenter, alLeftCenter, alRightTop};
  for (int i = 0; i < 4; ++i) {
    TcxGroupBox* box = AddBox("Side", 8 + (i % 2) * 126, 8 + (i / 2) * 94, 118, 86);
    box->GetStyle()->GetFont()->SetName("Arial");
    box->GetStyle()->GetFont()->SetHeight(-11);
    box->GetStyle()->SetBorderStyle(i % 2 ? cbs3D : cbsSingle);
    box->SetAlignment(sides[i]);
  }
  Show();
  ExpectGolden(Form.get(), "groupbox-sides");
}

// A description may give a group box a Color and a Font: they are its style's, the box is drawn
// in that colour, and neither is written back (the style's own values are).
TEST_F(GroupBoxTest, ADescriptionsColorAndFontAreTheStyles) {
  const char* text =
      "object BoxForm: TForm\n"
      "  object Box1: TcxGroupBox\n"
      "    Left = 8\n"
      "    Top = 8\n"
      "    Width = 100\n"
      "    Height = 60\n"
      "    Color = clRed\n"
      "    ParentColor = False\n"
      "    Font.Name = 'Arial'\n"
      "  end\n"
      "end\n";
  Owned<TForm> form(new TForm(nullptr));
  orv::ReadComponentFromText(form.get(), text);
  auto* box = dynamic_cast<TcxGroupBox*>(form->FindComponent("Box1"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetStyle()->GetColor(), clRed);
  orv::BoundProperty font;
  ASSERT_TRUE(orv::FindProperty(orv::Instance::Of(box), "Font", font));
  EXPECT_EQ(font.Info->GetObject(font.Self), box->GetStyle()->GetVisibleFont());
  const std::string written = orv::WriteComponentToText(form.get());
  EXPECT_NE(written.find("Style.Color = clRed"), std::string::npos) << written;
  EXPECT_EQ(written.find("\n    Color ="), std::string::npos) << written;
  EXPECT_EQ(written.find("\n    Font."), std::string::npos) << written;
  box->SetParent(Form.get());
  Show();
  EXPECT_EQ(Pixel(box, 50, 30), COLORREF(ColorToRGB(clRed)));
}

namespace {

// A form whose handlers a group box's dock-site events name in a form description.
class TGroupDockHostForm : public TForm {
  ORV_CLASS(TGroupDockHostForm, TForm)
 public:
  explicit TGroupDockHostForm(TComponent* owner) : TForm(owner) {}
  void BoxDockOver(TObject*, TDragDockObject*, Integer, Integer, TDragState, bool&) { ++Overs; }
  void BoxDockDrop(TObject*, TDragDockObject*, Integer, Integer) { ++Drops; }
  void BoxGetSiteInfo(TObject*, TControl*, TRect&, TPoint, bool&) { ++SiteInfos; }
  void BoxUnDock(TObject*, TControl*, TWinControl*, bool& allow) {
    ++UnDocks;
    allow = false;
  }
  int Overs = 0, Drops = 0, SiteInfos = 0, UnDocks = 0;
};

}  // namespace

ORV_PUBLISH(TGroupDockHostForm) {
  using T = TGroupDockHostForm;
  p.Method("BoxDockOver", &T::BoxDockOver);
  p.Method("BoxDockDrop", &T::BoxDockDrop);
  p.Method("BoxGetSiteInfo", &T::BoxGetSiteInfo);
  p.Method("BoxUnDock", &T::BoxUnDock);
}

// A group box that is a dock site tells the form's handlers named in its description when a
// control docks into it, asks to leave it, or is dragged over it, and writes them back.
TEST(cxGroupBoxDocking, ADescribedGroupBoxsDockSiteEventsReachTheFormsHandlers) {
  Owned<TGroupDockHostForm> host(new TGroupDockHostForm(nullptr));
  orv::ReadComponentFromText(host.get(),
                             "object Host: TGroupDockHostForm\n"
                             "  Width = 400\n"
                             "  Height = 300\n"
                             "  object Box: TcxGroupBox\n"
                             "    Caption = 'Tools'\n"
                             "    DockSite = True\n"
                             "    OnDockDrop = BoxDockDrop\n"
                             "    OnDockOver = BoxDockOver\n"
                             "    OnGetSiteInfo = BoxGetSiteInfo\n"
                             "    OnUnDock = BoxUnDock\n"
                             "    Height = 200\n"
                             "    Width = 300\n"
                             "  end\n"
                             "end\n");
  auto* box = dynamic_cast<TcxGroupBox*>(host->FindComponent("Box"));
  ASSERT_NE(box, nullptr);
  host->SetBounds(50, 50, 400, 300);
  host->SetVisible(true);
  orv::headless::ProcessMessages();
  Owned<TForm> docked(new TForm(nullptr));
  docked->AfterConstruction();
  docked->SetVisible(true);
  ASSERT_TRUE(docked->ManualDock(box));
  EXPECT_EQ(host->Drops, 1);
  EXPECT_EQ(docked->GetHostDockSite(), box);
  EXPECT_FALSE(docked->ManualDock(nullptr)) << "the form's handler keeps the client docked";
  EXPECT_EQ(host->UnDocks, 1);
  ASSERT_TRUE(box->GetOnDockOver());
  ASSERT_TRUE(box->GetOnGetSiteInfo());
  bool accept = false;
  box->GetOnDockOver()(box, nullptr, 0, 0, dsDragMove, accept);
  TRect influence;
  bool canDock = true;
  box->GetOnGetSiteInfo()(box, docked.get(), influence, TPoint{0, 0}, canDock);
  EXPECT_EQ(host->Overs, 1);
  EXPECT_EQ(host->SiteInfos, 1);
  const std::string written = orv::WriteComponentToText(host.get());
  for (const char* line : {"OnDockDrop = BoxDockDrop", "OnDockOver = BoxDockOver", "OnGetSiteInfo = BoxGetSiteInfo",
                           "OnUnDock = BoxUnDock"})
    EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;
  box->SetOnUnDock(TUnDockEvent());
  docked->ManualDock(nullptr);
}

// A panel's border width is a margin inside it: controls aligned to its client area keep that
// many pixels from the panel on every side; outside panel mode it is ignored.
TEST_F(GroupBoxTest, APanelsBorderWidthKeepsItsChildrenInside) {
  orv::ReadComponentFromText(Form.get(), "object PanelForm: TForm\n"
                                         "  object Box1: TcxGroupBox\n"
                                         "    Left = 10\n"
                                         "    Top = 10\n"
                                         "    PanelStyle.Active = True\n"
                                         "    PanelStyle.BorderWidth = 10\n"
                                         "    Height = 120\n"
                                         "    Width = 160\n"
                                         "    object Inner1: TEdit\n"
                                         "      Align = alClient\n"
                                         "    end\n"
                                         "  end\n"
                                         "end\n");
  auto* box = dynamic_cast<TcxGroupBox*>(Form->FindComponent("Box1"));
  auto* inner = dynamic_cast<TEdit*>(Form->FindComponent("Inner1"));
  ASSERT_TRUE(box && inner);
  Show();
  const TRect plain = box->GetViewInfo()->ClientRect;
  EXPECT_EQ(inner->GetBoundsRect(), (TRect{plain.Left + 10, plain.Top + 10, plain.Right - 10, plain.Bottom - 10}));
  box->GetPanelStyle()->SetBorderWidth(4);
  Run();
  EXPECT_EQ(inner->GetBoundsRect(), (TRect{plain.Left + 4, plain.Top + 4, plain.Right - 4, plain.Bottom - 4}));
  box->GetPanelStyle()->SetActive(false);
  Run();
  EXPECT_EQ(inner->GetBoundsRect(), box->GetViewInfo()->ClientRect) << "a group box frame has no panel margin";
}

// A group box described flat (Ctl3D off) draws its 3D border as a window-frame line with a line of
// the background inside it; described or set back to 3D it draws the etched outline again. The
// depth and the reading order are read from and written to the description.
TEST_F(GroupBoxTest, AFlatBoxFromItsDescriptionDrawsAWindowFrameLine) {
  const char* text =
      "object BoxForm: TForm\n"
      "  object Box1: TcxGroupBox\n"
      "    Left = 10\n"
      "    Top = 10\n"
      "    Width = 100\n"
      "    Height = 60\n"
      "    BiDiMode = bdRightToLeft\n"
      "    Ctl3D = False\n"
      "    ParentBiDiMode = False\n"
      "    ParentCtl3D = False\n"
      "    Style.BorderStyle = ebs3D\n"
      "  end\n"
      "end\n";
  Owned<TForm> described(new TForm(nullptr));
  orv::ReadComponentFromText(described.get(), text);
  auto* box = dynamic_cast<TcxGroupBox*>(described->FindComponent("Box1"));
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->GetCtl3D());
  EXPECT_FALSE(box->GetParentCtl3D());
  EXPECT_EQ(box->GetBiDiMode(), bdRightToLeft);
  EXPECT_FALSE(box->GetParentBiDiMode());
  const std::string written = orv::WriteComponentToText(described.get());
  for (const char* line : {"BiDiMode = bdRightToLeft", "Ctl3D = False", "ParentBiDiMode = False", "ParentCtl3D = False"})
    EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;

  box->SetParent(Form.get());
  Show();
  const TColor background = box->GetStyle()->GetColor();
  EXPECT_EQ(Pixel(box, 50, 59), ColorToRGB(clWindowFrame));
  EXPECT_EQ(Pixel(box, 50, 58), ColorToRGB(background));
  EXPECT_EQ(Pixel(box, 0, 40), ColorToRGB(clWindowFrame));
  box->SetCtl3D(true);
  Run();
  EXPECT_NE(Pixel(box, 50, 59), ColorToRGB(clWindowFrame));
  EXPECT_NE(Pixel(box, 50, 58), ColorToRGB(background));
}

// A box that takes its depth from its parent goes flat with a flat parent, and back; one with its
// own depth keeps it.
TEST_F(GroupBoxTest, DepthAndReadingOrderFollowTheParent) {
  TcxGroupBox* follower = AddBox("A", 10, 10, 100, 60);
  TcxGroupBox* own = AddBox("B", 120, 10, 100, 60);
  own->SetCtl3D(true);
  own->SetParentCtl3D(false);
  own->SetBiDiMode(bdLeftToRight);
  own->SetParentBiDiMode(false);
  Form->SetCtl3D(false);
  Form->SetBiDiMode(bdRightToLeft);
  EXPECT_FALSE(follower->GetCtl3D());
  EXPECT_TRUE(follower->GetParentCtl3D());
  EXPECT_EQ(follower->GetBiDiMode(), bdRightToLeft);
  EXPECT_TRUE(follower->GetParentBiDiMode());
  EXPECT_TRUE(own->GetCtl3D());
  EXPECT_EQ(own->GetBiDiMode(), bdLeftToRight);
  // A box placed on the flat form takes its depth at once.
  TcxGroupBox* late = AddBox("C", 10, 80, 100, 60);
  EXPECT_FALSE(late->GetCtl3D());
  EXPECT_EQ(late->GetBiDiMode(), bdRightToLeft);
  Form->SetCtl3D(true);
  EXPECT_TRUE(follower->GetCtl3D());
  EXPECT_TRUE(late->GetCtl3D());
}

// A box with its own depth and reading order writes both to its description even when they are the
// values a box starts with, so that a box read from it under a flat, right-to-left parent keeps them
// instead of taking the parent's.
TEST_F(GroupBoxTest, OwnDepthAndReadingOrderTravelThroughTheDescription) {
  TcxGroupBox* own = AddBox("B", 10, 10, 100, 60);
  own->SetName("Own");
  own->SetParentCtl3D(false);
  own->SetParentBiDiMode(false);
  const std::string written = orv::WriteComponentToText(own);
  for (const char* line : {"Ctl3D = True", "BiDiMode = bdLeftToRight", "ParentCtl3D = False", "ParentBiDiMode = False"})
    EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;
  own->SetName("Written");

  TcxGroupBox* outer = AddBox("Outer", 120, 10, 200, 150);
  outer->SetCtl3D(false);
  outer->SetBiDiMode(bdRightToLeft);
  TcxGroupBox* read = AddBox("", 10, 20, 100, 60, outer);
  ASSERT_FALSE(read->GetCtl3D());
  orv::ReadComponentFromText(read, written);
  EXPECT_TRUE(read->GetCtl3D());
  EXPECT_FALSE(read->GetParentCtl3D());
  EXPECT_EQ(read->GetBiDiMode(), bdLeftToRight);
  EXPECT_FALSE(read->GetParentBiDiMode());
}
