// The date editor: the kind's defaults, dates typed and confirmed with Enter (29 February of leap
// and common years, the time of day kept under a new date, unreadable texts by DateOnError), typing
// into the date-and-time mask, a two-digit-year format, the OnValidate handler, the drop-down
// calendar driven by keys and mouse, bounds, and a date round-tripping through a dataset field.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "components/data/cxDateUtils.h"
#include "components/data/cxFormats.h"
#include "components/editors-more/cxDateEdit.h"
#include "components/editors-more/cxEditDBRegisteredRepositoryItems.h"
#include "components/editors-more/cxEditRepositoryItems.h"
#include "components/editors-more/tests/EditorsMoreFixture.h"
#include "components/editors/cxButtons.h"
#include "components/editors/cxEditConsts.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/dxCore.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "components/foundation/cxLookAndFeels.h"
#include "components/foundation/cxGeometry.h"
#include "memdata/RxMemDS.h"
#include "platform/dataset/Fields.h"
#include "platform/forms/Filer.h"
#include "platform/runtime/DateTime.h"

using namespace edmore_test;

namespace {

TDateTime FixedDateEditNow() { return EncodeDate(2024, 2, 14) + 10.5 / 24; }

class DateEditTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    FSavedNow = orv::SetNowFunction(&FixedDateEditNow);
  }
  void TearDown() override {
    orv::SetNowFunction(FSavedNow);
    FormTest::TearDown();
  }
  TcxDateEdit* AddEdit(Integer y = 10) {
    auto* e = new TcxDateEdit(Form.get());
    e->SetParent(Form.get());
    e->SetBounds(10, y, 120, 21);
    return e;
  }
  // Focuses, replaces the whole text by typing and confirms with Enter.
  static void TypeAndEnter(TcxDateEdit* e, const char* text) {
    e->SetFocus();
    Run();
    e->SelectAll();
    orv::headless::PressKey(VK_DELETE);
    Run();
    e->SetSelection(0, 0);
    orv::headless::TypeText(text);
    Run();
    orv::headless::PressKey(VK_RETURN);
    Run();
  }
  static AnsiString Stamp(TDateTime d) { return d == NullDate ? AnsiString("null") : FormatDateTime("yyyy-mm-dd hh:nn", d); }
  orv::TNowFunction FSavedNow = nullptr;
};

}  // namespace

TEST_F(DateEditTest, KindDecidesInputKindAndButtonsUnlessAssigned) {
  Owned<TcxDateEditProperties> p(new TcxDateEditProperties(nullptr));
  EXPECT_EQ(p->GetKind(), ckDate);
  EXPECT_EQ(p->GetInputKind(), ikRegExpr);
  EXPECT_EQ(p->GetDateButtons(), (TDateButtons{btnClear, btnToday}));
  p->SetKind(ckDateTime);
  EXPECT_EQ(p->GetInputKind(), ikMask);
  EXPECT_EQ(p->GetDateButtons(), (TDateButtons{btnClear, btnNow}));
  p->SetInputKind(ikStandard);
  p->SetDateButtons(TDateButtons{btnToday});
  p->SetKind(ckDate);
  EXPECT_EQ(p->GetInputKind(), ikStandard) << "an assigned kind stays";
  EXPECT_EQ(p->GetDateButtons(), TDateButtons{btnToday});
  // Bounds: 0 means none; a minimum after the maximum disables both.
  EXPECT_FALSE(p->IsValueBoundsDefined());
  p->SetMinDate(EncodeDate(2024, 1, 1));
  EXPECT_TRUE(p->IsValueBoundDefined(0));
  EXPECT_FALSE(p->IsValueBoundDefined(1));
  p->SetMaxDate(EncodeDate(2023, 1, 1));
  EXPECT_FALSE(p->IsValueBoundsDefined());
  EXPECT_FALSE(p->IsValueBoundDefined(0));
}

// The assigned-value flags of a date editor's properties, read from a form description by their
// date names; a minimum date of 0 set on purpose keeps its flag through writing and reading.
TEST_F(DateEditTest, AssignedValuesReadAndWriteTheirDateNames) {
  auto* loaded = static_cast<TcxDateEdit*>(orv::CreateComponentFromText(
      "object DE: TcxDateEdit\n"
      "  Properties.AssignedValues.DateButtons = True\n"
      "  Properties.AssignedValues.InputKind = True\n"
      "  Properties.AssignedValues.MaxDate = True\n"
      "  Properties.AssignedValues.MinDate = True\n"
      "end\n",
      Form.get()));
  auto* values = loaded->GetProperties()->GetDateAssignedValues();
  EXPECT_TRUE(values->GetDateButtons());
  EXPECT_TRUE(values->GetInputKind());
  EXPECT_TRUE(values->GetMaxValue());
  EXPECT_TRUE(values->GetMinValue());

  TcxDateEdit* e = AddEdit();
  e->SetName("Since");
  e->GetProperties()->SetMinDate(0);
  e->GetProperties()->SetMaxDate(EncodeDate(2030, 1, 1));
  // The editor's own block of the form's description.
  const AnsiString form = orv::WriteComponentToText(Form.get());
  const std::size_t from = form.find("object Since");
  const std::size_t to = form.find("\n  end", from);
  ASSERT_NE(to, AnsiString::npos) << form;
  const AnsiString text = form.substr(from, to + 7 - from) + "\n";
  EXPECT_NE(text.find("Properties.AssignedValues.MinDate = True"), AnsiString::npos) << text;
  EXPECT_EQ(text.find("Properties.AssignedValues.MaxDate"), AnsiString::npos) << "the date itself is written";
  EXPECT_EQ(text.find("Properties.AssignedValues.InputKind"), AnsiString::npos) << text;
  e->Free();
  auto* back = static_cast<TcxDateEdit*>(orv::CreateComponentFromText(text, Form.get()));
  EXPECT_TRUE(back->GetProperties()->GetDateAssignedValues()->GetMinValue());
  EXPECT_EQ(back->GetProperties()->GetMaxDate(), EncodeDate(2030, 1, 1));
}

TEST_F(DateEditTest, TypedDatesAreConfirmedWithEnter) {
  TcxDateEdit* e = AddEdit();
  e->GetProperties()->SetDateOnError(deNull);
  Show();
  struct Case {
    const char* typed;
    const char* value;
  };
  const Case cases[] = {
      {"29.02.2024", "2024-02-29 00:00"},
      {"29.02.2023", "null"},  // no such day: DateOnError deNull
      {"01.03.2023", "2023-03-01 00:00"},
  };
  for (const Case& c : cases) {
    TypeAndEnter(e, c.typed);
    EXPECT_EQ(Stamp(e->GetDate()), AnsiString(c.value)) << c.typed;
  }
  e->GetProperties()->SetDateOnError(deToday);
  TypeAndEnter(e, "31.02.2024");
  EXPECT_EQ(Stamp(e->GetDate()), "2024-02-14 00:00") << "an unreadable text becomes today";
}

TEST_F(DateEditTest, DateKindKeepsTheTimeOfDayUnderANewDate) {
  TcxDateEdit* e = AddEdit();
  Show();
  e->SetEditValue(Variant::FromDate(EncodeDate(2024, 3, 5) + 10.5 / 24));
  TypeAndEnter(e, "29.02.2024");
  EXPECT_EQ(Stamp(e->GetDate()), "2024-02-29 10:30");
  e->GetProperties()->SetShowTime(false);
  Form->SetFocus();
  Run();
  EXPECT_EQ(e->GetText(), "29.02.2024");
  // Clearing the text gives the saved time alone.
  e->SetFocus();
  Run();
  e->SelectAll();
  orv::headless::PressKey(VK_DELETE);
  orv::headless::PressKey(VK_RETURN);
  Run();
  Variant v;
  e->GetEditValue(v);
  ASSERT_FALSE(VarIsNull(v));
  EXPECT_DOUBLE_EQ(v.AsDouble(), 10.5 / 24);
}

TEST_F(DateEditTest, PopupCalendarPicksADay) {
  TcxDateEdit* e = AddEdit();
  Show();
  e->SetDate(EncodeDate(2024, 2, 10));
  e->SetFocus();
  Run();
  orv::headless::PressKey(VK_DOWN, false, false, true);
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  TcxPopupCalendar* c = e->GetCalendar();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", c->GetSelectedDate()), "2024-02-10");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", c->GetDisplayMonth()), "2024-02-01");
  // Keys move the calendar's selection; Enter takes it.
  orv::headless::PressKey(VK_END, false, true);
  Run();
  orv::headless::PressKey(VK_RETURN);
  Run();
  EXPECT_FALSE(e->HasOpenPopup());
  EXPECT_EQ(Stamp(e->GetDate()), "2024-02-29 00:00");
  // The mouse: a click on a day chooses it and closes.
  orv::headless::PressKey(VK_F4);
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  const TRect cell = c->GetCellRect(2, 1);  // Wednesday of the second row: 7 February
  const TPoint p = c->ClientToScreen(TPoint{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
  orv::headless::Click(p.X, p.Y);
  Run();
  EXPECT_FALSE(e->HasOpenPopup());
  EXPECT_EQ(Stamp(e->GetDate()), "2024-02-07 00:00");
  // Escape closes without a change.
  orv::headless::PressKey(VK_F4);
  Run();
  orv::headless::PressKey(VK_LEFT);
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  EXPECT_FALSE(e->HasOpenPopup());
  EXPECT_EQ(Stamp(e->GetDate()), "2024-02-07 00:00");
  // With PostPopupValueOnTab, Tab takes the calendar's day and closes.
  e->GetProperties()->SetPostPopupValueOnTab(true);
  orv::headless::PressKey(VK_F4);
  Run();
  orv::headless::PressKey(VK_RIGHT);
  orv::headless::PressKey(VK_TAB);
  Run();
  EXPECT_FALSE(e->HasOpenPopup());
  EXPECT_EQ(Stamp(e->GetDate()), "2024-02-08 00:00");
}

// A click on a caption of the drop-down calendar, down to its lowest pixel row, leaves the
// drop-down open and the date as it was: only a click elsewhere in the calendar closes it.
TEST_F(DateEditTest, AClickOnTheCalendarsCaptionsEdgeLeavesTheDropDownOpen) {
  TcxDateEdit* e = AddEdit();
  Show();
  e->SetDate(EncodeDate(2024, 2, 10));
  e->SetFocus();
  Run();
  orv::headless::PressKey(VK_F4);
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  TcxPopupCalendar* c = e->GetCalendar();
  struct Case {
    const char* name;
    TRect caption;
  };
  const Case cases[] = {{"month caption", c->GetMonthTextRect()}, {"year caption", c->GetYearTextRect()}};
  for (const Case& k : cases) {
    if (!e->HasOpenPopup()) {
      orv::headless::PressKey(VK_F4);
      Run();
    }
    const TPoint p = c->ClientToScreen(TPoint{(k.caption.Left + k.caption.Right) / 2, k.caption.Bottom - 1});
    orv::headless::AdvanceTime(1000);  // never a double click
    orv::headless::Click(p.X, p.Y);
    Run();
    EXPECT_TRUE(e->HasOpenPopup()) << k.name;
    EXPECT_FALSE(c->GetMonthListBox()->IsVisible()) << k.name;
  }
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  EXPECT_EQ(Stamp(e->GetDate()), "2024-02-10 00:00");
}

// A date typed but not yet confirmed is the day the drop-down opens on; a drag that leaves the
// calendar gives that day back, and Enter then takes it.
TEST_F(DateEditTest, ADragLeavingTheCalendarGivesBackTheTypedDate) {
  TcxDateEdit* e = AddEdit();
  Show();
  e->SetDate(EncodeDate(2024, 2, 10));
  e->SetFocus();
  Run();
  e->SelectAll();
  orv::headless::PressKey(VK_DELETE);
  Run();
  e->SetSelection(0, 0);
  orv::headless::TypeText("05.03.2024");
  Run();
  orv::headless::PressKey(VK_F4);
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  TcxPopupCalendar* c = e->GetCalendar();
  ASSERT_EQ(FormatDateTime("yyyy-mm-dd", c->GetSelectedDate()), "2024-03-05");
  const TRect cell = c->GetCellRect(2, 1);
  const TPoint day = c->ClientToScreen(TPoint{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
  const TPoint outside = c->ClientToScreen(TPoint{c->GetWidth() + 30, 5});
  orv::headless::AdvanceTime(1000);
  orv::headless::MouseMove(day.X, day.Y);
  orv::headless::MouseDown();
  Run();
  ASSERT_EQ(FormatDateTime("yyyy-mm-dd", c->GetSelectedDate()), "2024-03-06");
  orv::headless::MouseMove(outside.X, outside.Y);
  Run();
  orv::headless::MouseUp();
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", c->GetSelectedDate()), "2024-03-05");
  orv::headless::PressKey(VK_RETURN);
  Run();
  EXPECT_FALSE(e->HasOpenPopup());
  EXPECT_EQ(Stamp(e->GetDate()), "2024-03-05 00:00");
}

// The drop-down closed by Tab while the mouse holds a month arrow ends the arrow's repeating:
// opened again, the calendar neither scrolls under a resting pointer nor takes a click on a day
// for the end of that press.
TEST_F(DateEditTest, ADropDownClosedWhileAnArrowIsHeldStopsScrollingByItself) {
  TcxDateEdit* e = AddEdit();
  AddEdit(60);
  Show();
  e->SetDate(EncodeDate(2024, 2, 10));
  e->SetFocus();
  Run();
  orv::headless::PressKey(VK_F4);
  Run();
  TcxPopupCalendar* c = e->GetCalendar();
  const TRect arrowRect = c->GetArrowRect(1);
  const TPoint arrow = c->ClientToScreen(TPoint{(arrowRect.Left + arrowRect.Right) / 2, (arrowRect.Top + arrowRect.Bottom) / 2});
  orv::headless::AdvanceTime(1000);
  orv::headless::MouseMove(arrow.X, arrow.Y);
  orv::headless::MouseDown();
  Run();
  orv::headless::PressKey(VK_TAB);
  Run();
  ASSERT_FALSE(e->HasOpenPopup());
  orv::headless::MouseUp();
  Run();
  e->SetFocus();
  Run();
  orv::headless::PressKey(VK_F4);
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  orv::headless::AdvanceTime(1000);
  Run();
  EXPECT_EQ(FormatDateTime("yyyy-mm", c->GetDisplayMonth()), "2024-02") << "scrolled under the resting pointer";
  const TRect cell = c->GetCellRect(2, 1);  // 7 February
  const TPoint day = c->ClientToScreen(TPoint{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
  orv::headless::Click(day.X, day.Y);
  Run();
  EXPECT_FALSE(e->HasOpenPopup());
  EXPECT_EQ(Stamp(e->GetDate()), "2024-02-07 00:00");
}

// An empty editor's calendar, its day given back by a drag that left it (no day selected),
// keeps no day under the paging keys: none of them jumps to the first supported year, and Enter
// leaves the editor empty.
TEST_F(DateEditTest, PagingKeysOnABlankCalendarSelectNoDayOfTheFirstYear) {
  TcxDateEdit* e = AddEdit();
  Show();
  e->SetFocus();
  Run();
  struct Case {
    Word key;
    bool ctrl;
  };
  const Case cases[] = {{VK_PRIOR, false}, {VK_NEXT, false}, {VK_HOME, true}, {VK_END, true}};
  for (const Case& k : cases) {
    orv::headless::PressKey(VK_F4);
    Run();
    ASSERT_TRUE(e->HasOpenPopup());
    TcxPopupCalendar* c = e->GetCalendar();
    // A day pressed, the mouse dragged out of the calendar and released there.
    const TRect cell = c->GetCellRect(2, 1);
    const TPoint day = c->ClientToScreen(TPoint{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
    const TPoint outside = c->ClientToScreen(TPoint{c->GetWidth() + 30, 5});
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(day.X, day.Y);
    orv::headless::MouseDown();
    Run();
    orv::headless::MouseMove(outside.X, outside.Y);
    Run();
    orv::headless::MouseUp();
    Run();
    ASSERT_TRUE(e->HasOpenPopup());
    ASSERT_EQ(c->GetSelectedDate(), NullDate) << "the empty editor's day";
    orv::headless::PressKey(k.key, false, k.ctrl);
    Run();
    EXPECT_EQ(FormatDateTime("yyyy-mm", c->GetDisplayMonth()), "2024-02") << k.key;
    orv::headless::PressKey(VK_RETURN);
    Run();
    EXPECT_FALSE(e->HasOpenPopup());
    EXPECT_EQ(Stamp(e->GetDate()), "null") << k.key;
  }
}

// A part of the date-and-time drop-down that has the keyboard and goes away while the drop-down
// stays open (the kind changed to date, or the Now button taken out of the buttons), or a button
// that stays but leaves the tab order with the date kind, leaves the keys with the calendar: the
// arrows still move the day and Enter still takes it.
TEST_F(DateEditTest, KeysReachTheCalendarWhenThePartHoldingThemIsHiddenOrLeavesTheTabOrder) {
  struct Case {
    const char* name;
    Integer tabs;  // Tab presses from the calendar to the part
    void (*change)(TcxDateEdit*);
  };
  const Case cases[] = {
      {"time editor, kind changed to date", 1, [](TcxDateEdit* e) { e->GetProperties()->SetKind(ckDate); }},
      {"Now button, taken out", 2,
       [](TcxDateEdit* e) { e->GetProperties()->SetDateButtons(TDateButtons{btnClear}); }},
      // The Clear button stays, but the date kind has no tab stops: it kept the keys, so the
      // arrows moved no day and Enter chose another date than the one selected.
      {"Clear button, kind changed to date", 3, [](TcxDateEdit* e) { e->GetProperties()->SetKind(ckDate); }},
  };
  for (const Case& k : cases) {
    TcxDateEdit* e = AddEdit();
    e->GetProperties()->SetKind(ckDateTime);
    Show();
    e->SetDate(EncodeDate(2024, 2, 10) + 0.5);
    e->SetFocus();
    Run();
    orv::headless::PressKey(VK_F4);
    Run();
    ASSERT_TRUE(e->HasOpenPopup()) << k.name;
    TcxPopupCalendar* c = e->GetCalendar();
    for (Integer i = 0; i < k.tabs; ++i) {
      orv::headless::PressKey(VK_TAB);
      Run();
    }
    ASSERT_FALSE(c->Focused()) << k.name;
    k.change(e);
    Run();
    ASSERT_TRUE(e->HasOpenPopup()) << k.name;
    orv::headless::PressKey(VK_RIGHT);
    Run();
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", c->GetSelectedDate()), "2024-02-11") << k.name;
    orv::headless::PressKey(VK_RETURN);
    Run();
    EXPECT_FALSE(e->HasOpenPopup()) << k.name;
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", e->GetDate()), "2024-02-11") << k.name;
    e->Free();
  }
}

// A look and feel given to the editor while its drop-down is open reaches the calendar at once:
// the selected day is drawn in the new look's selection colour, the header laid out for it.
TEST_F(DateEditTest, TheOpenCalendarTakesANewLookAndFeelAtOnce) {
  TcxDateEdit* e = AddEdit();
  e->GetStyle()->GetLookAndFeel()->SetKind(lfStandard);
  Show();
  e->SetDate(EncodeDate(2024, 2, 10));
  e->SetFocus();
  Run();
  orv::headless::PressKey(VK_F4);
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  TcxPopupCalendar* c = e->GetCalendar();
  const Integer standardHeader = c->GetHeaderHeight();
  e->GetStyle()->GetLookAndFeel()->SetKind(lfOffice11);
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  const TcxCustomLookAndFeelPainterClass office11(TcxOffice11LookAndFeelPainter::StaticClass());
  ASSERT_EQ(c->GetPainter(), office11);
  const TRect cell = c->GetCellRect(5, 1);  // Saturday 10 February
  EXPECT_EQ(Pixel(c, cell.Left + 1, cell.Top + 1), ColorToRGB(office11->DefaultCalendarSelectionColor()));
  EXPECT_EQ(c->GetHeaderHeight(), standardHeader - 1) << "the Office 2003 header of the date kind";
}

// The open drop-down follows the calendar when a new translation or look and feel changes the
// calendar's size: the window keeps the whole calendar, so a button moved out by a longer caption
// is still there to click (the window had kept the old size, and the Clear button lay beyond it).
TEST_F(DateEditTest, TheOpenDropDownFollowsTheCalendarsNewSize) {
  struct Case {
    const char* name;
    void (*change)(TcxDateEdit*);
  };
  // The translation the program gives while the drop-down is open, and the one it had.
  static auto translate = [](const AnsiString& today) {
    cxSetResourceString(&cxSDatePopupToday, today);
    TdxResourceStringsRepository* repository = GetResourceStringsRepository();
    for (Integer i = 0; i < repository->GetListenerCount(); ++i) repository->GetListener(i)->TranslationChanged();
  };
  const Case cases[] = {
      {"a longer Today caption", [](TcxDateEdit*) { translate("Today's date, please"); }},
      {"the Office 2003 look", [](TcxDateEdit* e) { e->GetStyle()->GetLookAndFeel()->SetKind(lfOffice11); }},
  };
  for (const Case& k : cases) {
    TcxDateEdit* e = AddEdit();
    e->GetStyle()->GetLookAndFeel()->SetKind(lfStandard);
    Show();
    e->SetDate(EncodeDate(2024, 2, 10));
    e->SetFocus();
    Run();
    orv::headless::PressKey(VK_F4);
    Run();
    ASSERT_TRUE(e->HasOpenPopup()) << k.name;
    TcxPopupCalendar* c = e->GetCalendar();
    const TSize before{c->GetWidth(), c->GetHeight()};
    k.change(e);
    Run();
    ASSERT_TRUE(e->HasOpenPopup()) << k.name;
    ASSERT_NE(TSize({c->GetWidth(), c->GetHeight()}), before) << k.name << ": the calendar keeps its size";
    const TRect content = e->GetPopupWindow()->GetPopupViewInfo()->ClientRect;
    EXPECT_EQ(c->GetBoundsRect(), content) << k.name;
    const TcxButton* clear = c->GetButton(btnClear);
    const TPoint p = c->ClientToScreen(
        TPoint{clear->GetLeft() + clear->GetWidth() / 2, clear->GetTop() + clear->GetHeight() / 2});
    orv::headless::AdvanceTime(1000);
    orv::headless::Click(p.X, p.Y);
    Run();
    EXPECT_FALSE(e->HasOpenPopup()) << k.name;
    EXPECT_EQ(Stamp(e->GetDate()), "null") << k.name;
    translate(AnsiString(cxSDatePopupToday.DefaultText));
    e->Free();
    Run();
  }
}

// A double click on a day of the date-and-time drop-down takes that day with the time shown, also
// a grey day of the month before or after: the first click's release brings that day's month into
// view, and the second click of the pair still means the day the first one pressed.
TEST_F(DateEditTest, ADoubleClickOnADayOfTheDateTimeDropDownTakesThatDay) {
  TcxDateEdit* e = AddEdit();
  e->GetProperties()->SetKind(ckDateTime);
  Show();
  struct Case {
    Integer col, row;
    const char* taken;
  };
  // February 2024 from Monday 29 January to Sunday 10 March.
  const Case cases[] = {{2, 1, "2024-02-07 12:00"}, {6, 5, "2024-03-10 12:00"}, {0, 0, "2024-01-29 12:00"}};
  for (const Case& k : cases) {
    e->SetDate(EncodeDate(2024, 2, 10) + 0.5);
    e->SetFocus();
    Run();
    orv::headless::PressKey(VK_F4);
    Run();
    ASSERT_TRUE(e->HasOpenPopup());
    TcxPopupCalendar* c = e->GetCalendar();
    const TRect cell = c->GetCellRect(k.col, k.row);
    const TPoint day = c->ClientToScreen(TPoint{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
    orv::headless::AdvanceTime(1000);
    orv::headless::DoubleClick(day.X, day.Y);
    Run();
    EXPECT_FALSE(e->HasOpenPopup()) << k.taken;
    EXPECT_EQ(Stamp(e->GetDate()), k.taken);
  }
}

// The clock of the date-and-time drop-down shows the value's time from the first opening on, as
// the time editor beside it does, also when the editor's drop-down was a date one before: the
// clock is drawn as it is once the drop-down showed another time and then this one again.
TEST_F(DateEditTest, TheClockShowsTheValuesTimeFromTheFirstDateTimeDropDownOn) {
  struct Case {
    const char* name;
    bool dateDropDownFirst;
  };
  const Case cases[] = {{"first drop-down", false}, {"date drop-down before", true}};
  for (const Case& k : cases) {
    TcxDateEdit* e = AddEdit();
    Show();
    e->SetDate(EncodeDate(2024, 2, 10) + 10.5 / 24);
    e->SetFocus();
    Run();
    if (k.dateDropDownFirst) {
      orv::headless::PressKey(VK_F4);
      Run();
      ASSERT_TRUE(e->HasOpenPopup()) << k.name;
      orv::headless::PressKey(VK_ESCAPE);
      Run();
    }
    e->GetProperties()->SetKind(ckDateTime);
    auto clockFace = [&]() {
      orv::headless::PressKey(VK_F4);
      Run();
      EXPECT_TRUE(e->HasOpenPopup()) << k.name;
      const orv::TSurface face = orv::headless::CaptureWindow(e->GetCalendar()->GetClock()->GetHandle());
      std::vector<std::uint32_t> pixels;
      for (int y = 0; y < face.Height(); ++y)
        for (int x = 0; x < face.Width(); ++x) pixels.push_back(face.Pixel(x, y));
      return pixels;
    };
    const std::vector<std::uint32_t> first = clockFace();
    EXPECT_EQ(e->GetCalendar()->GetTimeEdit()->GetText(), "10:30:00") << k.name;
    EXPECT_DOUBLE_EQ(e->GetCalendar()->GetClock()->GetTime() * 24, 10.5) << k.name;
    // Another time and back: the clock has followed the time editor to this one.
    for (TDateTime time : {15.0 / 24, 10.5 / 24}) {
      orv::headless::PressKey(VK_ESCAPE);
      Run();
      ASSERT_FALSE(e->HasOpenPopup()) << k.name;
      e->SetDate(EncodeDate(2024, 2, 10) + time);
      if (time != 10.5 / 24) {
        orv::headless::PressKey(VK_F4);
        Run();
      }
    }
    const std::vector<std::uint32_t> later = clockFace();
    EXPECT_FALSE(first.empty()) << k.name;
    EXPECT_TRUE(first == later) << k.name << ": the first clock differs from a later one";
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    e->Free();
  }
}

// A drop-down that opens under the resting mouse makes the caption beneath it hot; the caption
// cools when the mouse then leaves the calendar, for the form or for a place without a window of
// the program, as it does after the mouse came in by moving.
TEST_F(DateEditTest, ACaptionHotUnderTheMouseAtOpeningCoolsWhenTheMouseLeaves) {
  struct Case {
    const char* name;
    bool toDesktop;
  };
  const Case cases[] = {{"to the form", false}, {"to the desktop", true}};
  for (const Case& k : cases) {
    TcxDateEdit* e = AddEdit();
    Show();
    e->SetDate(EncodeDate(2024, 2, 10));
    e->SetFocus();
    Run();
    // Where the month caption of the drop-down lies.
    orv::headless::PressKey(VK_F4);
    Run();
    ASSERT_TRUE(e->HasOpenPopup()) << k.name;
    TcxPopupCalendar* c = e->GetCalendar();
    const TRect caption = c->GetMonthTextRect();
    const TPoint over = c->ClientToScreen(TPoint{(caption.Left + caption.Right) / 2, (caption.Top + caption.Bottom) / 2});
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    const COLORREF hotText = ColorToRGB(c->GetPainter()->DefaultCalendarHeaderTextColor(true));
    auto hotPixels = [&]() {
      const orv::TSurface s = orv::headless::CaptureWindow(c->GetHandle());
      auto near = [](int a, int b) { return a - b <= 0x20 && b - a <= 0x20; };
      int n = 0;
      for (int y = caption.Top; y < caption.Bottom; ++y)
        for (int x = caption.Left; x < caption.Right; ++x) {
          const std::uint32_t p = s.Pixel(x, y);
          if (near((p >> 16) & 0xFF, GetRValue(hotText)) && near((p >> 8) & 0xFF, GetGValue(hotText)) &&
              near(p & 0xFF, GetBValue(hotText)))
            ++n;
        }
      return n;
    };
    // The mouse rests there while the keyboard opens the drop-down.
    orv::headless::MouseMove(over.X, over.Y);
    Run();
    orv::headless::PressKey(VK_F4);
    Run();
    ASSERT_TRUE(e->HasOpenPopup()) << k.name;
    ASSERT_EQ(c->GetHotPart(), 1) << k.name;
    ASSERT_GT(hotPixels(), 0) << k.name;
    const Integer x = k.toDesktop ? Form->GetLeft() + Form->GetWidth() + 40 : over.X + c->GetWidth();
    ASSERT_LT(c->ClientToScreen(TPoint{c->GetWidth(), 0}).X, x) << k.name;
    orv::headless::MouseMove(x, over.Y);
    Run();
    orv::headless::AdvanceTime(100);
    Run();
    EXPECT_TRUE(e->HasOpenPopup()) << k.name;
    EXPECT_EQ(c->GetHotPart(), 0) << k.name;
    EXPECT_EQ(hotPixels(), 0) << k.name;
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    e->Free();
  }
}

// A drop-down made smaller under the mouse (a program made the editor a date one, between two
// openings while the mouse rested on the closed drop-down, or while it was open) cools its hot
// caption when the mouse leaves it for a place without a window of the program: the watch for the
// leave still followed the bounds of the earlier, wider drop-down, and the leave was never seen.
TEST_F(DateEditTest, ACaptionHotInADropDownMadeSmallerCoolsWhenTheMouseLeaves) {
  struct Case {
    const char* name;
    bool whileOpen;
  };
  const Case cases[] = {{"between openings", false}, {"while open", true}};
  for (const Case& k : cases) {
    TcxDateEdit* e = AddEdit();
    // Near the form's right edge, so that the wide drop-down reaches past the form.
    e->SetBounds(190, 10, 120, 21);
    e->GetProperties()->SetKind(ckDateTime);
    Show();
    e->SetDate(EncodeDate(2024, 2, 10) + 0.5);
    e->SetFocus();
    Run();
    orv::headless::PressKey(VK_F4);
    Run();
    ASSERT_TRUE(e->HasOpenPopup()) << k.name;
    TcxPopupCalendar* c = e->GetCalendar();
    const TPoint wideRight = c->ClientToScreen(TPoint{c->GetWidth(), 0});
    const TPoint inside = c->ClientToScreen(TPoint{c->GetWidth() - 10, c->GetHeight() / 2});
    orv::headless::MouseMove(inside.X, inside.Y);
    Run();
    if (!k.whileOpen) {
      orv::headless::PressKey(VK_ESCAPE);
      Run();
      ASSERT_FALSE(e->HasOpenPopup()) << k.name;
    }
    e->GetProperties()->SetKind(ckDate);
    Run();
    if (!k.whileOpen) {
      orv::headless::PressKey(VK_F4);
      Run();
    }
    ASSERT_TRUE(e->HasOpenPopup()) << k.name;
    const TRect caption = c->GetYearTextRect();
    const TPoint over = c->ClientToScreen(TPoint{(caption.Left + caption.Right) / 2, (caption.Top + caption.Bottom) / 2});
    orv::headless::MouseMove(over.X, over.Y);
    Run();
    ASSERT_EQ(c->GetHotPart(), 2) << k.name;
    const COLORREF hotText = ColorToRGB(c->GetPainter()->DefaultCalendarHeaderTextColor(true));
    auto hotPixels = [&]() {
      const orv::TSurface s = orv::headless::CaptureWindow(c->GetHandle());
      auto near = [](int a, int b) { return a - b <= 0x20 && b - a <= 0x20; };
      int n = 0;
      for (int y = caption.Top; y < caption.Bottom; ++y)
        for (int x = caption.Left; x < caption.Right; ++x) {
          const std::uint32_t p = s.Pixel(x, y);
          if (near((p >> 16) & 0xFF, GetRValue(hotText)) && near((p >> 8) & 0xFF, GetGValue(hotText)) &&
              near(p & 0xFF, GetBValue(hotText)))
            ++n;
        }
      return n;
    };
    ASSERT_GT(hotPixels(), 0) << k.name;
    // Straight right, past the form, to where the wide drop-down lay.
    const Integer x = c->ClientToScreen(TPoint{c->GetWidth(), 0}).X + 20;
    ASSERT_GT(x, Form->GetLeft() + Form->GetWidth()) << k.name;
    ASSERT_LT(x, wideRight.X) << k.name;
    orv::headless::MouseMove(x, over.Y);
    Run();
    orv::headless::AdvanceTime(100);
    Run();
    EXPECT_TRUE(e->HasOpenPopup()) << k.name;
    EXPECT_EQ(c->GetHotPart(), 0) << k.name;
    EXPECT_EQ(hotPixels(), 0) << k.name;
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    e->Free();
    Run();
  }
}

// A drop-down laid out anew under the resting mouse (a program changed the kind or the arrows for
// the year while it was open) draws hot the caption the mouse now rests on, and no other: the hot
// caption was the one found before the captions moved, so the year caption stayed drawn hot where
// the mouse no longer was, or the caption under the mouse was drawn plain. A drop-down above the
// editor grows upwards, so its captions move on the screen once the window has its new size too.
TEST_F(DateEditTest, ADropDownLaidOutAnewUnderTheRestingMouseDrawsHotTheCaptionUnderIt) {
  struct Case {
    const char* name;
    bool arrowsOff;  // else the kind becomes date and time
    bool above;      // the drop-down opens above the editor, at the bottom of the screen
  };
  const Case cases[] = {{"kind made date and time", false, false},
                        {"arrows for the year turned off", true, false},
                        {"kind made date and time above the editor", false, true}};
  for (const Case& k : cases) {
    if (k.above) Form->SetTop(Screen->GetHeight() - Form->GetHeight());
    TcxDateEdit* e = AddEdit(k.above ? 200 : 10);
    Show();
    e->SetDate(EncodeDate(2024, 2, 10));
    e->SetFocus();
    Run();
    orv::headless::PressKey(VK_F4);
    Run();
    ASSERT_TRUE(e->HasOpenPopup()) << k.name;
    TcxPopupCalendar* c = e->GetCalendar();
    const TPoint topBefore = c->ClientToScreen(TPoint{0, 0});
    ASSERT_EQ(topBefore.Y < e->ClientToScreen(TPoint{0, 0}).Y, k.above) << k.name;
    const TRect year = c->GetYearTextRect();
    const TPoint over = c->ClientToScreen(TPoint{(year.Left + year.Right) / 2, (year.Top + year.Bottom) / 2});
    orv::headless::MouseMove(over.X, over.Y);
    Run();
    ASSERT_EQ(c->GetHotPart(), 2) << k.name;
    if (k.arrowsOff)
      e->GetProperties()->SetArrowsForYear(false);
    else
      e->GetProperties()->SetKind(ckDateTime);
    Run();
    ASSERT_TRUE(e->HasOpenPopup()) << k.name;
    ASSERT_EQ(c->ClientToScreen(TPoint{0, 0}).Y != topBefore.Y, k.above) << k.name;
    // The caption under the mouse now: none after the kind change below the editor, the month
    // and year caption without the year arrows, the year caption again above the editor.
    const TPoint cursor = c->ScreenToClient(over);
    const Byte under = IsPointInRect(c->GetMonthTextRect(), cursor) ? 1 : IsPointInRect(c->GetYearTextRect(), cursor) ? 2 : 0;
    ASSERT_EQ(under, k.arrowsOff ? 1 : k.above ? 2 : 0) << k.name;
    EXPECT_EQ(c->GetHotPart(), under) << k.name;
    // Pixels of each caption in (or, smoothed, near) the hot text colour.
    const COLORREF hotText = ColorToRGB(c->GetPainter()->DefaultCalendarHeaderTextColor(true));
    auto hotPixels = [&](const TRect& r) {
      const orv::TSurface s = orv::headless::CaptureWindow(c->GetHandle());
      auto near = [](int a, int b) { return a - b <= 0x20 && b - a <= 0x20; };
      int n = 0;
      for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
          const std::uint32_t p = s.Pixel(x, y);
          if (near((p >> 16) & 0xFF, GetRValue(hotText)) && near((p >> 8) & 0xFF, GetGValue(hotText)) &&
              near(p & 0xFF, GetBValue(hotText)))
            ++n;
        }
      return n;
    };
    EXPECT_EQ(hotPixels(c->GetMonthTextRect()) > 0, under == 1) << k.name;
    EXPECT_EQ(hotPixels(c->GetYearTextRect()) > 0, under == 2) << k.name;
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    e->Free();
    Run();
  }
}

// Today in a date editor's drop-down takes today with the time of day the value had (SaveTime),
// also once the editor was a date-and-time one: the time its drop-down showed then adds nothing.
TEST_F(DateEditTest, TodayInADateEditorThatShowedATimeBeforeKeepsTheValuesTime) {
  TcxDateEdit* e = AddEdit();
  e->GetProperties()->SetKind(ckDateTime);
  Show();
  e->SetDate(EncodeDate(2024, 2, 10) + 0.75);
  e->SetFocus();
  Run();
  orv::headless::PressKey(VK_F4);
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  ASSERT_EQ(FormatDateTime("hh:nn", e->GetCalendar()->GetTimeEdit()->GetTime()), "18:00");
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  e->GetProperties()->SetKind(ckDate);
  e->SetDate(EncodeDate(2024, 2, 10) + 10.0 / 24);
  orv::headless::PressKey(VK_F4);
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  TcxButton* today = e->GetCalendar()->GetButton(btnToday);
  const TPoint p = today->ClientToScreen(TPoint{today->GetWidth() / 2, today->GetHeight() / 2});
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(p.X, p.Y);
  Run();
  EXPECT_FALSE(e->HasOpenPopup());
  EXPECT_EQ(Stamp(e->GetDate()), "2024-02-14 10:00");
}

// A right click on a day of the drop-down chooses nothing: the drop-down stays open on the day the
// keys selected, and the editor keeps its date; it wrote the selected day, not the one clicked.
TEST_F(DateEditTest, ARightClickOnADayOfTheDropDownChoosesNothing) {
  TcxDateEdit* e = AddEdit();
  Show();
  e->SetDate(EncodeDate(2024, 2, 10));
  e->SetFocus();
  Run();
  orv::headless::PressKey(VK_F4);
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  orv::headless::PressKey(VK_RIGHT);
  Run();
  TcxPopupCalendar* c = e->GetCalendar();
  ASSERT_EQ(FormatDateTime("yyyy-mm-dd", c->GetSelectedDate()), "2024-02-11");
  const TRect cell = c->GetCellRect(3, 3);  // Thursday 22 February
  const TPoint day = c->ClientToScreen(TPoint{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(day.X, day.Y, 1);
  Run();
  EXPECT_TRUE(e->HasOpenPopup());
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", c->GetSelectedDate()), "2024-02-11");
  EXPECT_EQ(Stamp(e->GetDate()), "2024-02-10 00:00");
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  EXPECT_FALSE(e->HasOpenPopup());
  EXPECT_EQ(Stamp(e->GetDate()), "2024-02-10 00:00");
}

// At the last supported month the calendar stays there: Page Down, the month and year arrows and
// the wheel over the year caption stop at December 9999, the month list shows no month below it
// (an empty item chooses nothing), and Enter writes a day of 9999 (the last one for Page Down),
// never 1 January 100.
TEST_F(DateEditTest, TheCalendarStopsAtTheLastSupportedMonth) {
  TcxDateEdit* e = AddEdit();
  Show();
  enum Action { PageDown, NextMonthArrow, NextYearArrow, WheelOverYear, ListItem };
  struct Case {
    const char* name;
    Word month;
    Action action;
    Integer item;  // of the month list, counted from the bottom
    const char* shown;
    const char* entered;
  };
  const Case cases[] = {
      {"Page Down", 12, PageDown, 0, "9999-12", "9999-12-31 00:00"},
      {"next month arrow", 12, NextMonthArrow, 0, "9999-12", "9999-12-15 00:00"},
      {"next year arrow", 6, NextYearArrow, 0, "9999-12", "9999-06-15 00:00"},
      {"wheel over the year", 6, WheelOverYear, 0, "9999-12", "9999-06-15 00:00"},
      // November in the middle row: December above the two empty items at the bottom.
      {"month list, empty item", 11, ListItem, 0, "9999-11", "9999-11-15 00:00"},
      {"month list, December", 11, ListItem, 2, "9999-12", "9999-11-15 00:00"},
  };
  for (const Case& k : cases) {
    e->SetDate(EncodeDate(9999, k.month, 15));
    e->SetFocus();
    Run();
    orv::headless::PressKey(VK_F4);
    Run();
    ASSERT_TRUE(e->HasOpenPopup()) << k.name;
    TcxPopupCalendar* c = e->GetCalendar();
    auto centre = [&](const TRect& r) { return c->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}); };
    orv::headless::AdvanceTime(1000);
    switch (k.action) {
      case PageDown:
        orv::headless::PressKey(VK_NEXT);
        break;
      case NextMonthArrow:
      case NextYearArrow: {
        const TPoint arrow = centre(c->GetArrowRect(k.action == NextMonthArrow ? 1 : 3));
        orv::headless::Click(arrow.X, arrow.Y);
        break;
      }
      case WheelOverYear: {
        const TPoint year = centre(c->GetYearTextRect());
        orv::headless::MouseMove(year.X, year.Y);
        orv::headless::Wheel(-WHEEL_DELTA);
        break;
      }
      case ListItem: {
        const TPoint caption = centre(c->GetMonthTextRect());
        orv::headless::MouseMove(caption.X, caption.Y);
        orv::headless::MouseDown();
        Run();
        TcxMonthListBox* list = c->GetMonthListBox();
        ASSERT_TRUE(list->IsVisible());
        // Inside the raised frame and the black one.
        const Integer h = list->GetItemHeight();
        const Integer top = list->GetHeight() - 2 - (k.item + 1) * h;
        Integer ink = 0;
        const orv::TSurface s = orv::headless::CaptureWindow(list->GetHandle());
        for (Integer y = top; y < top + h; ++y)
          for (Integer x = 2; x < list->GetWidth() - 2; ++x)
            if (s.Pixel(x, y) != s.Pixel(2, top)) ++ink;
        EXPECT_EQ(ink > 0, k.item > 0) << k.name << ": text in the item";
        const TPoint item = list->ClientToScreen(TPoint{10, top + h / 2});
        orv::headless::MouseMove(item.X, item.Y);
        orv::headless::MouseUp();
        break;
      }
    }
    Run();
    EXPECT_EQ(FormatDateTime("yyyy-mm", c->GetDisplayMonth()), k.shown) << k.name;
    orv::headless::PressKey(VK_RETURN);
    Run();
    EXPECT_FALSE(e->HasOpenPopup()) << k.name;
    EXPECT_EQ(Stamp(e->GetDate()), k.entered) << k.name;
  }
}

// The cells of the grid before 1 January 100 and after 31 December 9999 are no days: they showed
// day numbers (28 to 31 December of the year 99, 1 January 10000), and a click there wrote the
// day the keys had selected into the editor as if that one was clicked. They stay blank, a click
// on one in the date drop-down is a click beside the days, and a double click on one in the
// date-and-time drop-down does nothing.
TEST_F(DateEditTest, TheCellsBeyondTheSupportedDaysAreBlankAndChooseNothing) {
  TcxDateEdit* e = AddEdit();
  Show();
  struct Case {
    const char* name;
    TcxCalendarKind kind;
    TDateTime date;
    Integer col, row;  // a cell beyond the supported days in that month's grid
    const char* kept;
  };
  // 1 January 100 is a Friday: the week's first four cells hold days of the year 99. 31 December
  // 9999 is a Friday too: the week's last two cells and the last row lie in the year 10000.
  const Case cases[] = {
      {"date, 1 January 10000", ckDate, EncodeDate(9999, 12, 20), 5, 4, "9999-12-20 00:00"},
      {"date, 28 December 99", ckDate, EncodeDate(100, 1, 5), 0, 0, "0100-01-05 00:00"},
      {"date, last row after 9999", ckDate, EncodeDate(9999, 12, 20), 3, 5, "9999-12-20 00:00"},
      {"date and time, 1 January 10000", ckDateTime, EncodeDate(9999, 12, 20) + 0.5, 5, 4, "9999-12-20 12:00"},
  };
  for (const Case& k : cases) {
    e->GetProperties()->SetKind(k.kind);
    e->SetDate(k.date);
    e->SetFocus();
    Run();
    orv::headless::PressKey(VK_F4);
    Run();
    ASSERT_TRUE(e->HasOpenPopup()) << k.name;
    TcxPopupCalendar* c = e->GetCalendar();
    orv::headless::PressKey(VK_RIGHT);
    Run();
    ASSERT_EQ(c->GetSelectedDate(), GetDatePart(k.date) + 1) << k.name;
    const TRect cell = c->GetCellRect(k.col, k.row);
    Integer ink = 0;
    const orv::TSurface s = orv::headless::CaptureWindow(c->GetHandle());
    for (Integer y = cell.Top; y < cell.Bottom; ++y)
      for (Integer x = cell.Left; x < cell.Right; ++x)
        if (s.Pixel(x, y) != s.Pixel(cell.Left, cell.Top)) ++ink;
    EXPECT_EQ(ink, 0) << k.name << ": a day number in the cell";
    const TPoint p = c->ClientToScreen(TPoint{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
    orv::headless::AdvanceTime(1000);
    if (k.kind == ckDate)
      orv::headless::Click(p.X, p.Y);
    else
      orv::headless::DoubleClick(p.X, p.Y);
    Run();
    EXPECT_EQ(c->GetSelectedDate(), GetDatePart(k.date) + 1) << k.name;
    EXPECT_EQ(k.kind == ckDateTime, e->HasOpenPopup()) << k.name;
    EXPECT_EQ(Stamp(e->GetDate()), k.kept) << k.name;
    if (e->HasOpenPopup()) {
      orv::headless::PressKey(VK_ESCAPE);
      Run();
    }
  }
}

// The calendar takes the colour and the font of the style the editor shows while it has the
// focus (the font in the button text colour), and lays its days out for that font.
TEST_F(DateEditTest, TheCalendarTakesTheFocusedStylesColourAndFont) {
  TcxDateEdit* e = AddEdit();
  e->GetStyleFocused()->SetColor(clYellow);
  const Integer normalSize = e->GetStyle()->GetFont()->GetSize();
  e->GetStyleFocused()->GetFont()->SetSize(normalSize * 2);
  e->GetStyleFocused()->GetFont()->SetColor(clRed);
  Show();
  e->SetFocus();
  Run();
  orv::headless::PressKey(VK_F4);
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  TcxPopupCalendar* c = e->GetCalendar();
  EXPECT_EQ(c->GetColor(), clYellow);
  EXPECT_EQ(c->GetFont()->GetSize(), normalSize * 2);
  EXPECT_EQ(c->GetFont()->GetColor(), clBtnText);
  TcxCanvas* canvas = c->GetCanvasOrScreenCanvas();
  canvas->SetFont(c->GetFont());
  EXPECT_EQ(c->GetColWidth(), 3 * canvas->TextWidth("0"));
}

TEST_F(DateEditTest, ReadOnlyEditorShowsItsCalendarButKeepsItsDate) {
  TcxDateEdit* e = AddEdit();
  Show();
  e->SetDate(EncodeDate(2024, 2, 10));
  static_cast<TcxDateEditProperties*>(e->GetProperties())->SetReadOnly(true);
  e->SetFocus();
  Run();
  orv::headless::PressKey(VK_F4);
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  TcxPopupCalendar* c = e->GetCalendar();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", c->GetSelectedDate()), "2024-02-10");
  // Choosing a day closes the calendar and leaves the value as it was.
  const TRect cell = c->GetCellRect(2, 1);  // 7 February
  const TPoint p = c->ClientToScreen(TPoint{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
  orv::headless::Click(p.X, p.Y);
  Run();
  EXPECT_FALSE(e->HasOpenPopup());
  EXPECT_EQ(Stamp(e->GetDate()), "2024-02-10 00:00");
  EXPECT_EQ(e->GetText(), "10.02.2024");
}

TEST_F(DateEditTest, DateRoundTripsThroughADatasetField) {
  Owned<TComponent> root(new TComponent(nullptr));
  auto* data = new TRxMemoryData(root.get());
  data->GetFieldDefs().Add("FOUNDED", ftDate);
  data->Open();
  data->Append();
  TField* field = data->FieldByName("FOUNDED");
  field->SetValue(Variant::FromDate(EncodeDate(1147, 4, 4)));
  data->Post();
  TcxEditRepositoryItem* item = FieldTypeEditorRegistry()->ItemForField(field);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->GetProperties()->InheritsFrom(TcxDateEditProperties::StaticClass()));

  TcxDateEdit* e = AddEdit();
  Show();
  e->SetEditValue(field->GetValue());
  EXPECT_EQ(e->GetText(), "04.04.1147");
  TypeAndEnter(e, "29.02.2024");
  data->Edit();
  Variant v;
  e->GetEditValue(v);
  field->SetValue(v);
  data->Post();
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", field->GetAsDateTime()), "2024-02-29");
}

TEST_F(DateEditTest, EscapeWithTheOkButtonFocusedCancelsTheDateTimePopup) {
  TcxDateEdit* e = AddEdit();
  e->GetProperties()->SetKind(ckDateTime);
  Show();
  e->SetDate(EncodeDate(2024, 2, 10) + 0.5);
  e->SetFocus();
  Run();
  orv::headless::PressKey(VK_F4);
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  TcxPopupCalendar* c = e->GetCalendar();
  c->GetButton(btnOk)->SetFocus();
  Run();
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  EXPECT_FALSE(e->HasOpenPopup());
  EXPECT_EQ(e->GetCloseReason(), dcrCancel);
  EXPECT_EQ(Stamp(e->GetDate()), "2024-02-10 12:00");
}

// Esc in the time editor of the date-and-time drop-down cancels it, as it does on the days and the
// buttons; a time changed there is first given back by the time editor, and the next Esc cancels.
TEST_F(DateEditTest, EscapeInTheTimeEditorCancelsTheDateTimePopup) {
  struct Case {
    const char* name;
    Word change;     // key pressed in the time editor before Esc, 0 for none
    Integer escapes;  // Esc presses that leave the drop-down open
  };
  const Case cases[] = {{"time unchanged", 0, 0}, {"hour spun up", VK_UP, 1}};
  for (const Case& k : cases) {
    TcxDateEdit* e = AddEdit();
    e->GetProperties()->SetKind(ckDateTime);
    Show();
    e->SetDate(EncodeDate(2024, 2, 10) + 0.5);
    e->SetFocus();
    Run();
    orv::headless::PressKey(VK_F4);
    Run();
    ASSERT_TRUE(e->HasOpenPopup()) << k.name;
    TcxTimeEdit* time = e->GetCalendar()->GetTimeEdit();
    orv::headless::PressKey(VK_TAB);
    Run();
    ASSERT_TRUE(time->Focused()) << k.name;
    if (k.change) {
      orv::headless::PressKey(k.change);
      Run();
      ASSERT_EQ(time->GetText(), "13:00:00") << k.name;
    }
    for (Integer i = 0; i < k.escapes; ++i) {
      orv::headless::PressKey(VK_ESCAPE);
      Run();
      ASSERT_TRUE(e->HasOpenPopup()) << k.name;
    }
    EXPECT_EQ(time->GetText(), "12:00:00") << k.name;
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    EXPECT_FALSE(e->HasOpenPopup()) << k.name;
    EXPECT_EQ(e->GetCloseReason(), dcrCancel) << k.name;
    EXPECT_EQ(Stamp(e->GetDate()), "2024-02-10 12:00") << k.name;
    e->Free();
  }
}

namespace {

class TReportedErrors : public TObject {
 public:
  void Handle(TObject*, Exception& e) { Messages.push_back(e.GetMessage()); }
  std::vector<AnsiString> Messages;
};

}  // namespace

// An empty date-and-time editor's drop-down whose time was set and whose day was given back by a
// drag that left the calendar (no day selected): the calendar still paints its month, with
// today's cell shown as selected and an empty date-and-time line, and reports no error.
TEST_F(DateEditTest, ADateTimeDropDownWithATimeButNoDaySelectedPaintsItsMonth) {
  TReportedErrors errors;
  Application->SetOnException(TExceptionEvent(&errors, &TReportedErrors::Handle));
  orv::TScopeExit restore{[] { Application->SetOnException(TExceptionEvent()); }};
  TcxDateEdit* e = AddEdit();
  e->GetProperties()->SetKind(ckDateTime);
  Show();
  e->SetFocus();
  Run();
  orv::headless::PressKey(VK_F4);
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  TcxPopupCalendar* c = e->GetCalendar();
  // One hour on in the time editor.
  TcxTimeEdit* time = c->GetTimeEdit();
  const TPoint field = time->ClientToScreen(TPoint{5, time->GetHeight() / 2});
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(field.X, field.Y);
  Run();
  orv::headless::PressKey(VK_UP);
  Run();
  ASSERT_EQ(FormatDateTime("hh:nn", time->GetTime()), "01:00");
  // A day pressed, the mouse dragged out of the calendar and released there.
  const TRect cell = c->GetCellRect(2, 1);
  const TPoint day = c->ClientToScreen(TPoint{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
  const TPoint outside = c->ClientToScreen(TPoint{c->GetWidth() + 30, 5});
  orv::headless::AdvanceTime(1000);
  orv::headless::MouseMove(day.X, day.Y);
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseMove(outside.X, outside.Y);
  Run();
  orv::headless::MouseUp();
  Run();
  ASSERT_TRUE(e->HasOpenPopup());
  ASSERT_EQ(c->GetSelectedDate(), NullDate);
  c->Invalidate();
  Run();
  EXPECT_TRUE(errors.Messages.empty()) << errors.Messages.front();
  // Today (Wednesday 14 February 2024, the third row) is drawn as the selected day.
  const TRect today = c->GetCellRect(2, 2);
  EXPECT_EQ(Pixel(c, today.Left + 2, today.Top + 2),
            ColorToRGB(c->GetPainter()->DefaultCalendarSelectionColor()));
  orv::headless::PressKey(VK_RETURN);
  Run();
  EXPECT_FALSE(e->HasOpenPopup());
  EXPECT_EQ(Stamp(e->GetDate()), "null");
}

namespace {

// A short date format with a two-digit year, undone (with the format controller rebuilt) on leaving.
class TTwoDigitYearScope {
 public:
  TTwoDigitYearScope() {
    FormatSettings.ShortDateFormat = "dd.MM.yy";
    Broadcast();
  }
  ~TTwoDigitYearScope() {
    FormatSettings = FSaved;
    Broadcast();
  }

 private:
  static void Broadcast() {
    static const char kIntl[] = "intl";
    SendMessage(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(kIntl));
  }
  TFormatSettings FSaved = FormatSettings;
};

class TValidateLog : public TObject {
 public:
  void Validate(TObject*, Variant& displayValue, AnsiString& errorText, Boolean& error) {
    Seen.push_back(VarToStr(displayValue));
    SeenError.push_back(error);
    if (Replacement) displayValue = Variant(AnsiString(Replacement));
    if (Reject) {
      error = true;
      errorText = "Not a founding date";
    }
    if (Accept) error = false;
  }
  std::vector<AnsiString> Seen;
  std::vector<Boolean> SeenError;
  const char* Replacement = nullptr;
  bool Reject = false;
  bool Accept = false;
};

}  // namespace

TEST_F(DateEditTest, TwoDigitYearFormatShowsDatesThatReadBackAsTheSameDay) {
  TTwoDigitYearScope format;
  TcxDateEdit* e = AddEdit();
  e->GetProperties()->SetInputKind(ikStandard);
  Show();
  struct Case {
    TDateTime value;
    const char* chosen;  // the text a date picked in the calendar shows
    const char* kept;    // the value after focusing, retyping nothing and confirming
  };
  const Case cases[] = {
      {EncodeDate(2024, 2, 29), "29.02.24", "2024-02-29 00:00"},
      {EncodeDate(1147, 4, 4), "04.04.1147", "1147-04-04 00:00"},   // "47" would read as 2047
      {EncodeDate(1950, 12, 31), "31.12.1950", "1950-12-31 00:00"},  // "50" would read as 2050
  };
  for (const Case& c : cases) {
    EXPECT_EQ(e->GetDateDisplayText(c.value), AnsiString(c.chosen)) << c.chosen;
    e->SetDate(c.value);
    e->SetFocus();
    Run();
    // A change and its undoing mark the text as edited, so Enter reads it back.
    orv::headless::PressKey(VK_END);
    orv::headless::TypeText("1");
    orv::headless::PressKey(VK_BACK);
    orv::headless::PressKey(VK_RETURN);
    Run();
    EXPECT_EQ(Stamp(e->GetDate()), AnsiString(c.kept)) << c.chosen << " shown as " << e->GetText();
    Form->SetFocus();
    Run();
  }
}

TEST_F(DateEditTest, TwoDigitYearFormatKeepsTheWholeYearUnderTheRegularExpressionMask) {
  TTwoDigitYearScope format;
  TcxDateEdit* e = AddEdit();
  ASSERT_EQ(e->GetProperties()->GetInputKind(), ikRegExpr);
  Show();
  struct Case {
    TDateTime value;
    const char* editing;  // the focused text
    const char* kept;     // the value after confirming it unchanged
  };
  const Case cases[] = {
      {EncodeDate(2024, 2, 29), "29.02.24", "2024-02-29 00:00"},
      {EncodeDate(1950, 12, 31), "31.12.1950", "1950-12-31 00:00"},  // "50" would read as 2050
  };
  for (const Case& c : cases) {
    e->SetDate(c.value);
    e->SetFocus();
    Run();
    EXPECT_EQ(e->GetText(), AnsiString(c.editing));
    orv::headless::PressKey(VK_END);
    orv::headless::PressKey(VK_BACK);
    orv::headless::TypeText(AnsiString(1, c.editing[std::strlen(c.editing) - 1]).c_str());
    orv::headless::PressKey(VK_RETURN);
    Run();
    EXPECT_EQ(Stamp(e->GetDate()), AnsiString(c.kept)) << c.editing << " shown as " << e->GetText();
    Form->SetFocus();
    Run();
  }
  // Both a two-digit and a four-digit year can be typed.
  TypeAndEnter(e, "01.03.1877");
  EXPECT_EQ(Stamp(e->GetDate()), "1877-03-01 00:00");
  EXPECT_EQ(e->GetText(), "01.03.1877") << "the confirmed text keeps its whole year";
  orv::headless::PressKey(VK_BACK);
  orv::headless::TypeText("7");
  orv::headless::PressKey(VK_RETURN);
  Run();
  EXPECT_EQ(Stamp(e->GetDate()), "1877-03-01 00:00") << "confirmed again as shown";
  TypeAndEnter(e, "01.03.23");
  EXPECT_EQ(Stamp(e->GetDate()), "2023-03-01 00:00");
}

TEST_F(DateEditTest, TypingIntoTheDateTimeMask) {
  TcxDateEdit* e = AddEdit();
  e->GetProperties()->SetKind(ckDateTime);
  ASSERT_EQ(e->GetProperties()->GetInputKind(), ikMask);
  Show();
  struct Case {
    const char* typed;
    const char* text;
    const char* value;
  };
  const Case cases[] = {
      {"290220241430", "29.02.2024 14:30:00", "2024-02-29 14:30"},
      {"2902202491545", "29.02.2024 09:15:45", "2024-02-29 09:15"},   // 9 can only be a second digit
      {"0103202323", "01.03.2023 23:00:00", "2023-03-01 23:00"},
      {"01032023295", "01.03.2023 09:50:00", "2023-03-01 09:50"},      // 29 is no hour: 9 becomes 09
  };
  for (const Case& c : cases) {
    e->SetEditValue(Null());
    e->SetFocus();
    Run();
    EXPECT_EQ(e->GetText(), "  .  .     00:00:00") << "an empty date-and-time mask shows midnight";
    e->SetSelection(0, 0);
    orv::headless::TypeText(c.typed);
    Run();
    EXPECT_EQ(e->GetText(), AnsiString(c.text)) << c.typed;
    orv::headless::PressKey(VK_RETURN);
    Run();
    EXPECT_EQ(Stamp(e->GetDate()), AnsiString(c.value)) << c.typed;
    Form->SetFocus();
    Run();
  }
}

TEST_F(DateEditTest, OnValidateSeesTheTextAndDecides) {
  TcxDateEdit* e = AddEdit();
  TValidateLog log;
  e->GetProperties()->SetOnValidate(TcxEditValidateEvent(&log, &TValidateLog::Validate));
  Show();
  e->SetDate(EncodeDate(2024, 2, 10));
  // A readable date reaches the handler normalised and without an error.
  TypeAndEnter(e, "1.3.2024");
  ASSERT_EQ(log.Seen.size(), 1u);
  EXPECT_EQ(log.Seen[0], "01.03.2024");
  EXPECT_FALSE(log.SeenError[0]);
  EXPECT_EQ(Stamp(e->GetDate()), "2024-03-01 00:00");
  // The handler's text is taken in place of the typed one.
  log.Replacement = "04.04.1147";
  TypeAndEnter(e, "05.05.2024");
  EXPECT_EQ(Stamp(e->GetDate()), "1147-04-04 00:00");
  // An unreadable text reaches the handler as an error; the handler may accept a date of its own.
  log.Seen.clear();
  log.SeenError.clear();
  log.Replacement = "29.02.2024";
  log.Accept = true;
  TypeAndEnter(e, "31.02.2024");
  ASSERT_EQ(log.SeenError.size(), 1u);
  EXPECT_TRUE(log.SeenError[0]);
  EXPECT_EQ(Stamp(e->GetDate()), "2024-02-29 00:00");
  // A rejection raises the handler's message and keeps the value.
  log.Replacement = nullptr;
  log.Accept = false;
  log.Reject = true;
  e->SetFocus();
  Run();
  e->SelectAll();
  e->SetSelection(0, 0);
  orv::headless::PressKey(VK_DELETE);
  orv::headless::TypeText("1");
  Run();
  try {
    e->ValidateEditValue(true);
    FAIL() << "no validation error";
  } catch (const EcxEditValidationError& error) {
    EXPECT_EQ(error.GetMessage(), "Not a founding date");
  }
  EXPECT_EQ(Stamp(e->GetDate()), "2024-02-29 00:00");
}

TEST_F(DateEditTest, DateOnErrorNoChangeRefusesAnUnreadableTextAndKeepsTheDate) {
  TcxDateEdit* e = AddEdit();
  ASSERT_EQ(e->GetProperties()->GetDateOnError(), deNoChange);
  Show();
  e->SetDate(EncodeDate(2024, 2, 10));
  e->SetFocus();
  Run();
  e->SelectAll();
  orv::headless::PressKey(VK_DELETE);
  e->SetSelection(0, 0);
  orv::headless::TypeText("31.02.2024");
  Run();
  EXPECT_THROW(e->ValidateEditValue(true), EcxEditValidationError);
  EXPECT_EQ(Stamp(e->GetDate()), "2024-02-10 00:00");
  EXPECT_TRUE(e->Focused());
  // The text goes back to the date, so a second confirmation is quiet and keeps it.
  EXPECT_EQ(e->GetText(), "10.02.2024");
  EXPECT_NO_THROW(e->ValidateEditValue(true));
  EXPECT_EQ(Stamp(e->GetDate()), "2024-02-10 00:00");
}

TEST_F(DateEditTest, UnfocusedTextKeepsTheTimeUnderShowTimeWithEitherFormats) {
  TcxDateEdit* e = AddEdit();
  TcxDateEdit* other = AddEdit(40);
  Show();
  other->SetFocus();
  Run();
  ASSERT_FALSE(e->Focused());
  e->SetEditValue(Variant::FromDate(EncodeDate(2024, 3, 5) + 10.5 / 24));
  Run();
  const AnsiString localeText = e->GetText();
  EXPECT_NE(localeText.find("10:30"), AnsiString::npos) << localeText;
  GetFormatController()->SetUsePlatformFormats(true);
  e->SetEditValue(Variant::FromDate(EncodeDate(2024, 3, 6) + 10.5 / 24));
  Run();
  const AnsiString platformText = e->GetText();
  GetFormatController()->SetUsePlatformFormats(false);
  EXPECT_NE(platformText.find("10:30"), AnsiString::npos) << platformText;
  EXPECT_NE(platformText.find("06"), AnsiString::npos) << platformText;
}

// An editor read from a form description takes the input of its kind: the date-and-time mask for
// a date-and-time kind, free text for the standard input.
TEST_F(DateEditTest, AFormDescriptionsKindAndInputKindChooseTheTyping) {
  struct Case {
    const char* properties;
    const char* typed;
    const char* text;
    const char* value;
  };
  const Case cases[] = {
      {"  Properties.Kind = ckDateTime\n", "290220241430", "29.02.2024 14:30:00", "2024-02-29 14:30"},
      {"  Properties.InputKind = ikStandard\n  Properties.Kind = ckDateTime\n", "29.2.2024 14:30", "29.2.2024 14:30",
       "2024-02-29 14:30"},
  };
  for (const Case& c : cases) {
    auto* e = static_cast<TcxDateEdit*>(orv::CreateComponentFromText(
        AnsiString("object DE: TcxDateEdit\n  Left = 10\n  Top = 10\n") + c.properties + "end\n", Form.get()));
    e->SetParent(Form.get());
    Show();
    e->SetFocus();
    Run();
    e->SelectAll();
    orv::headless::PressKey(VK_DELETE);
    e->SetSelection(0, 0);
    orv::headless::TypeText(c.typed);
    Run();
    EXPECT_EQ(e->GetText(), AnsiString(c.text)) << c.properties;
    orv::headless::PressKey(VK_RETURN);
    Run();
    EXPECT_EQ(Stamp(e->GetDate()), AnsiString(c.value)) << c.properties;
    e->Free();
  }
}

// Up and Down with Alt and another modifier are no closing keys: the calendar holding the keys
// moves the day by one week, once, whichever kind the drop-down has.
TEST_F(DateEditTest, AltWithAnotherModifierMovesTheOpenCalendarsDayOneWeek) {
  struct Case {
    const char* name;
    bool shift, ctrl;
    Word key;
    const char* day;
  };
  const Case cases[] = {
      {"Ctrl+Alt+Down", false, true, VK_DOWN, "2024-02-17"},
      {"Shift+Alt+Up", true, false, VK_UP, "2024-02-03"},
  };
  for (TcxCalendarKind kind : {ckDate, ckDateTime})
    for (const Case& k : cases) {
      TcxDateEdit* e = AddEdit();
      e->GetProperties()->SetKind(kind);
      Show();
      e->SetDate(EncodeDate(2024, 2, 10));
      e->SetFocus();
      Run();
      orv::headless::PressKey(VK_F4);
      Run();
      ASSERT_TRUE(e->HasOpenPopup());
      TcxPopupCalendar* c = e->GetCalendar();
      ASSERT_TRUE(c->Focused());
      orv::headless::PressKey(k.key, k.shift, k.ctrl, true);
      Run();
      EXPECT_TRUE(e->HasOpenPopup()) << k.name << " kind " << kind;
      EXPECT_EQ(FormatDateTime("yyyy-mm-dd", c->GetSelectedDate()), k.day) << k.name << " kind " << kind;
      e->Free();
    }
}

// The kind changed back and forth while the editor has the focus, on its own properties or on
// those of the repository item it uses: the text is rebuilt from the value each time, the editor
// stays unmodified, and the drop-down opens on the value.
TEST_F(DateEditTest, KindChangedWhileFocusedShowsTheValueInTheNewMask) {
  for (const bool fromRepository : {false, true}) {
    Owned<TcxEditRepository> repository(new TcxEditRepository(nullptr));
    auto* item = static_cast<TcxEditRepositoryDateItem*>(
        repository->CreateItem(TcxEditRepositoryDateItem::StaticClass()));
    TcxDateEdit* e = AddEdit();
    if (fromRepository) e->SetRepositoryItem(item);
    TcxCustomDateEditProperties* properties =
        fromRepository ? static_cast<TcxCustomDateEditProperties*>(item->GetItemProperties()) : e->GetProperties();
    Show();
    e->SetEditValue(Variant::FromDate(EncodeDate(2024, 2, 10) + 12.0 / 24));
    e->SetFocus();
    Run();
    ASSERT_EQ(e->GetText(), "10.02.2024");
    struct Step {
      TcxCalendarKind kind;
      const char* text;
    };
    const Step steps[] = {
        {ckDateTime, "10.02.2024 12:00:00"}, {ckDate, "10.02.2024"}, {ckDateTime, "10.02.2024 12:00:00"}};
    for (const Step& s : steps) {
      properties->SetKind(s.kind);
      Run();
      EXPECT_EQ(e->GetText(), AnsiString(s.text)) << "kind " << s.kind << " repository " << fromRepository;
      EXPECT_FALSE(e->GetModifiedAfterEnter()) << "kind " << s.kind << " repository " << fromRepository;
      EXPECT_EQ(Stamp(e->GetDate()), "2024-02-10 12:00") << "kind " << s.kind << " repository " << fromRepository;
    }
    orv::headless::PressKey(VK_F4);
    Run();
    ASSERT_TRUE(e->HasOpenPopup());
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", e->GetCalendar()->GetSelectedDate()), "2024-02-10");
    EXPECT_EQ(e->GetCalendar()->GetTimeEdit()->GetText(), "12:00:00");
    // The drop-down confirmed unchanged keeps the value.
    orv::headless::PressKey(VK_RETURN);
    Run();
    EXPECT_FALSE(e->HasOpenPopup());
    EXPECT_EQ(Stamp(e->GetDate()), "2024-02-10 12:00") << "repository " << fromRepository;
    EXPECT_EQ(e->GetText(), "10.02.2024 12:00:00") << "repository " << fromRepository;
    e->SetRepositoryItem(nullptr);
    e->Free();
  }
}

// A date typed without a time after the editor became a date editor keeps the time of day the
// value has then, not the one it had when it was a date editor before, nor none.
TEST_F(DateEditTest, ADateTypedAfterTheKindBecameDateKeepsTheValuesTimeOfDay) {
  struct Case {
    const char* name;
    TcxCalendarKind first;
  };
  const Case cases[] = {{"date-and-time editor from the start", ckDateTime}, {"date editor before", ckDate}};
  for (const Case& c : cases) {
    TcxDateEdit* e = AddEdit();
    e->GetProperties()->SetKind(c.first);
    Show();
    e->SetEditValue(Variant::FromDate(EncodeDate(2024, 2, 10) + 12.0 / 24));
    e->GetProperties()->SetKind(ckDateTime);
    TypeAndEnter(e, "110220241530");
    ASSERT_EQ(Stamp(e->GetDate()), "2024-02-11 15:30") << c.name;
    e->GetProperties()->SetKind(ckDate);
    Run();
    TypeAndEnter(e, "12.02.2024");
    EXPECT_EQ(Stamp(e->GetDate()), "2024-02-12 15:30") << c.name;
    e->Free();
  }
}

// The day the drop-down opens on, taken again with Enter, changes nothing and tells nothing; another
// day is one change, told once.
TEST_F(DateEditTest, TakingTheShownDayAgainInTheDropDownChangesNothing) {
  for (TcxCalendarKind kind : {ckDate, ckDateTime}) {
    TcxDateEdit* e = AddEdit();
    e->GetProperties()->SetKind(kind);
    TRefusingClick log;
    log.Refuse = false;
    e->GetProperties()->SetOnChange(TNotifyEvent(&log, &TRefusingClick::Change));
    e->GetProperties()->SetOnEditValueChanged(TNotifyEvent(&log, &TRefusingClick::EditValueChanged));
    Show();
    e->SetEditValue(Variant::FromDate(EncodeDate(2024, 2, 10) + 12.0 / 24));
    e->SetFocus();
    Run();
    const AnsiString shown = e->GetText();
    log.Changes = log.EditValueChanges = 0;
    orv::headless::PressKey(VK_F4);
    Run();
    ASSERT_TRUE(e->HasOpenPopup()) << "kind " << kind;
    orv::headless::PressKey(VK_RETURN);
    Run();
    EXPECT_FALSE(e->HasOpenPopup()) << "kind " << kind;
    EXPECT_EQ(e->GetText(), shown) << "kind " << kind;
    EXPECT_EQ(log.Changes, 0) << "kind " << kind;
    EXPECT_EQ(log.EditValueChanges, 0) << "kind " << kind;
    EXPECT_FALSE(e->GetModifiedAfterEnter()) << "kind " << kind;
    orv::headless::PressKey(VK_F4);
    Run();
    orv::headless::PressKey(VK_RIGHT);
    orv::headless::PressKey(VK_RETURN);
    Run();
    EXPECT_EQ(Stamp(e->GetDate()), "2024-02-11 12:00") << "kind " << kind;
    EXPECT_EQ(log.Changes, 1) << "kind " << kind;
    EXPECT_EQ(log.EditValueChanges, 1) << "kind " << kind;
    EXPECT_TRUE(e->GetModifiedAfterEnter()) << "kind " << kind;
    e->Free();
  }
}

// Escape gives back the date the program set while the editor already had the focus, after a typed
// date and after a day taken in the drop-down alike; the day taken there is not made the one Escape
// returns to.
TEST_F(DateEditTest, EscapeGivesBackTheDateTheProgramSetWhileFocused) {
  struct Case {
    const char* name;
    bool typed;
  };
  for (const Case c : {Case{"typed", true}, Case{"taken in the drop-down", false}}) {
    TcxDateEdit* e = AddEdit();
    Show();
    e->SetFocus();
    Run();
    ASSERT_TRUE(e->Focused()) << c.name;
    e->SetDate(EncodeDate(2024, 2, 10));
    Run();
    if (c.typed) {
      e->SelectAll();
      orv::headless::TypeText("11.02.2024");
    } else {
      orv::headless::PressKey(VK_F4);
      Run();
      ASSERT_TRUE(e->HasOpenPopup()) << c.name;
      orv::headless::PressKey(VK_RIGHT);
      orv::headless::PressKey(VK_RETURN);
    }
    Run();
    ASSERT_EQ(e->GetText(), "11.02.2024") << c.name;
    ASSERT_TRUE(e->GetModifiedAfterEnter()) << c.name;
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    EXPECT_EQ(e->GetText(), "10.02.2024") << c.name;
    EXPECT_EQ(Stamp(e->GetDate()), "2024-02-10 00:00") << c.name;
    EXPECT_FALSE(e->GetModifiedAfterEnter()) << c.name;
    e->Free();
  }
}
