// Editor properties, styles, repository items and the shared routines, without windows: change
// propagation and batching, buttons, alignment with a data-defaults provider, assigned values,
// the edit style values and their controller, repository listeners and names, the stored-value
// conversions and the painting utilities' pixels.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "components/editors/cxEdit.h"
#include "components/editors/cxEditPaintUtils.h"
#include "components/editors/cxEditUtils.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/drawing/Surface.h"
#include "platform/runtime/Streams.h"
#include "platform/windowing/User.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"

namespace {

using orv::test::Owned;

// Counts the change notices of a properties object.
class TChangeCounter : public TObject {
 public:
  void Changed(TObject*) { ++Count; }
  int Count = 0;
};

// Its two answers differ from what the object gives without a provider (a maximum of 0) and from
// the left alignment assigned later, so a test can tell where a value came from.
class TRightProvider : public TcxCustomEditDefaultValuesProvider {
  ORV_CLASS(TRightProvider, TcxCustomEditDefaultValuesProvider)
 public:
  explicit TRightProvider(TPersistent* owner) : TcxCustomEditDefaultValuesProvider(owner) {}
  TAlignment DefaultAlignment() override { return taRightJustify; }
  Double DefaultMaxValue() override { return 99; }
};

// The event keeps a bare pointer to the counter, so the counter must outlive the returned object.
// The tests declare the counter first, which makes it the last to be destroyed.
Owned<TcxCustomEditProperties> MakeProperties(TChangeCounter& counter) {
  Owned<TcxCustomEditProperties> p(new TcxCustomEditProperties(nullptr));
  p->SetOnPropertiesChanged(TNotifyEvent(&counter, &TChangeCounter::Changed));
  return p;
}

TEST(cxEditProperties, ChangesNotifyOnceAndBatchInsideAnUpdate) {
  TChangeCounter counter;
  auto p = MakeProperties(counter);
  // The one notice expected after both calls belongs to the first, so this relies on AutoSelect
  // starting out true.
  p->SetAutoSelect(false);
  p->SetAutoSelect(false);  // no real change
  EXPECT_EQ(counter.Count, 1);

  // Three different properties change inside the batch while the count stays at 1. EndUpdate(true)
  // then reports them together, taking it to 2 and not to 4.
  p->BeginUpdate();
  p->SetBeepOnError(true);
  p->SetImmediatePost(true);
  p->SetClearKey(ShortCut(VK_DELETE, false, true, false));
  EXPECT_EQ(counter.Count, 1);
  p->EndUpdate(true);
  EXPECT_EQ(counter.Count, 2);

  // Without notify the pending change is forgotten at the next BeginUpdate.
  p->BeginUpdate();
  // The empty update that follows is the probe: if this change were still pending, its
  // EndUpdate(true) would raise the count to 3.
  p->SetValidateOnEnter(true);
  p->EndUpdate(false);
  p->BeginUpdate();
  p->EndUpdate(true);
  EXPECT_EQ(counter.Count, 2);

  // The change lock only collects.
  p->SetChangeLock(true);
  // Under the change lock the change is recorded as pending but raises no notice, even though no
  // update is open.
  p->SetTransparent(true);
  EXPECT_EQ(counter.Count, 2);
  EXPECT_TRUE(p->IsChangePending());
  p->SetChangeLock(false);
  p->BeginUpdate();
  p->SetTransparent(false);
  p->EndUpdate(true);
  // The count grows by exactly one over the unlocking and the batch together, so they must not
  // both report.
  EXPECT_EQ(counter.Count, 3);
  // Four BeginUpdate calls were matched by four EndUpdate calls, two of them after silent batches.
  // An update that is not closed would show up here as a count above zero.
  EXPECT_EQ(p->GetNotifyLockCount(), 0);
}

TEST(cxEditProperties, ButtonsDefaultWidthAndCaption) {
  TChangeCounter counter;
  auto p = MakeProperties(counter);
  TcxEditButton* first = p->GetButtons()->Add();
  TcxEditButton* second = p->GetButtons()->Add();
  EXPECT_EQ(first->GetKind(), bkDown);
  EXPECT_TRUE(first->GetVisible());
  // At most one button of the collection is the default: setting the second one clears the flag on
  // the first, without the caller doing it.
  first->SetDefault(true);
  second->SetDefault(true);
  EXPECT_FALSE(first->GetDefault());
  EXPECT_TRUE(second->GetDefault());

  // A negative width is ignored and not clamped, so 20 survives the -5. Zero is a legal value and
  // is stored.
  second->SetWidth(20);
  second->SetWidth(-5);
  EXPECT_EQ(second->GetWidth(), 20);
  second->SetWidth(0);
  EXPECT_EQ(second->GetWidth(), 0);

  // The visible caption drops a single ampersand before a character, turns a double one into one
  // literal ampersand, and shows a lone ampersand at the end as an underscore.
  second->SetCaption("&Open && save&");
  EXPECT_EQ(second->GetVisibleCaption(), "Open & save_");
  second->SetVisible(false);
  EXPECT_EQ(p->GetButtons()->GetVisibleCount(), 1);
  // The properties object was never changed directly here, so these notices can only have come up
  // from its buttons.
  EXPECT_GT(counter.Count, 0);
  EXPECT_EQ(p->GetCapabilities(), cxEditCapabilityButtons);
}

TEST(cxEditProperties, AlignmentShowsTheProvidersDefaultUntilAssigned) {
  TChangeCounter counter;
  auto p = MakeProperties(counter);
  Owned<TRightProvider> provider(new TRightProvider(nullptr));
  p->SetDefaultValuesProvider(provider.get());
  // The provider's value is shown through the alignment object but does not count as stored; only
  // an explicit assignment makes it so, as the next block checks.
  EXPECT_EQ(p->GetAlignment()->GetHorz(), taRightJustify);
  EXPECT_FALSE(p->IsAlignmentStored());
  EXPECT_DOUBLE_EQ(p->GetMaxValue(), 99);

  // From here the object's own value wins over the provider, which would still answer
  // taRightJustify.
  p->GetAlignment()->SetHorz(taLeftJustify);
  EXPECT_TRUE(p->IsAlignmentStored());
  EXPECT_EQ(p->GetAlignment()->GetHorz(), taLeftJustify);

  // A provider that goes leaves every properties object that used it.
  provider.reset();
  // The properties object outlives its provider, so the link must be cut when the provider is
  // destroyed or the next read would go through a dangling pointer. With no maximum of its own
  // assigned, the object then falls back to 0.
  EXPECT_EQ(p->GetDefaultValuesProvider(), nullptr);
  EXPECT_DOUBLE_EQ(p->GetMaxValue(), 0);
}

TEST(cxEditProperties, AssignCopiesValuesAndClearsUnassignedLimits) {
  TChangeCounter counter;
  auto target = MakeProperties(counter);
  Owned<TcxCustomEditProperties> source(new TcxCustomEditProperties(nullptr));
  // The target gets a maximum and a read-only flag that the source never assigns. Assign has to
  // remove them and not merely copy what the source has.
  target->SetMaxValue(10);
  target->SetReadOnly(true);
  source->SetMinValue(-3);
  source->SetBeepOnError(true);
  source->GetButtons()->Add()->SetKind(bkEllipsis);
  TChangeCounter changes;
  source->SetOnChange(TNotifyEvent(&changes, &TChangeCounter::Changed));
  // The setters above have already raised the counter, so the check needs a starting point. Assign
  // must add exactly one notice, although it changes several values, a button and an event.
  const int before = counter.Count;
  target->Assign(source.get());
  EXPECT_EQ(counter.Count, before + 1);
  // An unassigned value in the source makes the target's value unassigned too. ReadOnly therefore
  // reads false again, while the assigned minimum of -3 arrives together with its assigned mark.
  EXPECT_FALSE(target->GetAssignedValues()->GetMaxValue());
  EXPECT_FALSE(target->GetAssignedValues()->GetReadOnly());
  EXPECT_FALSE(target->GetReadOnly());
  EXPECT_TRUE(target->GetAssignedValues()->GetMinValue());
  EXPECT_DOUBLE_EQ(target->GetMinValue(), -3);
  EXPECT_TRUE(target->GetBeepOnError());
  ASSERT_EQ(target->GetButtons()->GetCount(), 1);
  EXPECT_EQ(target->GetButtons()->GetItem(0)->GetKind(), bkEllipsis);
  // Events compare by object and method, so equality means that the target now calls the same
  // counter as the source.
  EXPECT_TRUE(target->GetOnChange() == source->GetOnChange());
}

TEST(cxEditProperties, ValidationFillsTheDefaultText) {
  // The override turns validation on; a plain properties object is not used because the check
  // depends on SupportsValidation.
  class TValidating : public TcxCustomEditProperties {
   public:
    TValidating() : TcxCustomEditProperties(nullptr) {}
    Boolean SupportsValidation() override { return true; }
  };
  Owned<TValidating> p(new TValidating);
  Variant value{AnsiString("x")};
  AnsiString text;
  Boolean error = false;
  // With no validation handler attached and no edit given, the call still supplies the standard
  // message, but it does not raise the error flag by itself.
  p->CheckDisplayValue(value, text, nullptr, error);
  EXPECT_EQ(text, "Invalid input value. Use escape key to abandon changes");
  EXPECT_FALSE(error);
}

// ---- Styles -------------------------------------------------------------------------------------

class EditStyleTest : public ::testing::Test {
 protected:
  void SetUp() override { Styles.reset(new TcxContainerStyles(nullptr, TcxEditStyle::StaticClass())); }
  // The cast is unchecked. It holds because SetUp passes TcxEditStyle as the class from which the
  // set creates its styles.
  TcxCustomEditStyle* Style(Integer state) {
    return static_cast<TcxCustomEditStyle*>(Styles->GetStyleByState(state));
  }
  Owned<TcxContainerStyles> Styles;
};

TEST_F(EditStyleTest, RootValuesGoToTheBaseStyleAndButtonStyleStaysOnItsState) {
  // The value is set through the focused style and read back through the normal one, which shows
  // that Gradient has a single home in the base style whichever state receives it.
  Style(csFocusedStyle)->SetGradient(true);
  EXPECT_TRUE(Style(csNormalStyle)->GetGradient());
  EXPECT_TRUE(Style(csFocusedStyle)->GetGradient());
  // Unlike Gradient, ButtonStyle is kept per state, so the normal style still reports its default.
  Style(csFocusedStyle)->SetButtonStyle(btsFlat);
  EXPECT_EQ(Style(csFocusedStyle)->GetButtonStyle(), btsFlat);
  EXPECT_EQ(Style(csNormalStyle)->GetButtonStyle(), btsDefault);
  // A state style without its own value falls back on the base style's.
  Style(csNormalStyle)->SetButtonStyle(bts3D);
  EXPECT_EQ(Style(csHotStyle)->GetButtonStyle(), bts3D);
  EXPECT_EQ(Style(csNormalStyle)->GetGradientDirection(), dirDown);
  EXPECT_TRUE(Style(csNormalStyle)->GetShowPopupCloseButton());

  AnsiString name;
  // Valid value indexes run from 0 to 15. Asking for the name of 16 returns false instead of
  // reading past the table.
  EXPECT_EQ(Style(csNormalStyle)->GetValueCount(), 16);
  EXPECT_TRUE(Style(csNormalStyle)->GetValueName(13, name));
  EXPECT_EQ(name, "GradientButtons");
  EXPECT_FALSE(Style(csNormalStyle)->GetValueName(16, name));
  // Folds the set into one number, bit i standing for value i, so a single comparison covers all
  // sixteen. 64120 is 0xFA78, which means values 3 to 6, 9 and 11 to 15 are in the set. Adding or
  // reordering values changes this number.
  Cardinal bits = 0;
  for (int i = 0; i < 16; ++i)
    if (Style(csNormalStyle)->GetUnpublishedExtendedValues().Contains(TcxContainerStyleValue(i))) bits |= 1u << i;
  EXPECT_EQ(bits, 64120u);
}

TEST_F(EditStyleTest, ControllerValuesAreAssignedValuesOfTheFollowingStyle) {
  Owned<TcxEditStyleController> controller(new TcxEditStyleController(nullptr));
  controller->GetStyle()->SetButtonTransparency(ebtAlways);
  Style(csNormalStyle)->SetStyleController(controller.get());
  EXPECT_EQ(Style(csNormalStyle)->GetButtonTransparency(), ebtAlways);
  // IsValueAssigned also counts what the controller supplies, while IsOwnValueAssigned looks at
  // the style alone. A value that neither of them sets, such as the popup border style, stays
  // unassigned.
  EXPECT_TRUE(Style(csNormalStyle)->IsValueAssigned(svButtonTransparency));
  EXPECT_FALSE(Style(csNormalStyle)->IsOwnValueAssigned(svButtonTransparency));
  EXPECT_FALSE(Style(csNormalStyle)->IsValueAssigned(svPopupBorderStyle));
  // The style's own value takes precedence over the controller's ebtAlways.
  Style(csNormalStyle)->SetButtonTransparency(ebtInactive);
  EXPECT_EQ(Style(csNormalStyle)->GetButtonTransparency(), ebtInactive);
  // The controller is local to the test and dies before the fixture's styles, so it is detached
  // while both still exist.
  Style(csNormalStyle)->SetStyleController(nullptr);
}

// ---- Repository ---------------------------------------------------------------------------------

class TEditRepositoryTestItem : public TcxEditRepositoryItem {
  ORV_CLASS(TEditRepositoryTestItem, TcxEditRepositoryItem)
 public:
  explicit TEditRepositoryTestItem(TComponent* owner) : TcxEditRepositoryItem(owner) {}
};

// Writes its id for a change and the negated id for a removal, so one log shared by several
// listeners records both the kind of call and its order. Ids must be positive, and the log has to
// outlive the listener because only a reference is held.
class TListener : public TObject, public IcxEditRepositoryItemListener {
 public:
  TListener(std::vector<int>& log, int id) : Log(log), Id(id) {}
  void ItemRemoved(TcxEditRepositoryItem*) override { Log.push_back(-Id); }
  void PropertiesChanged(TcxEditRepositoryItem*) override { Log.push_back(Id); }
  std::vector<int>& Log;
  int Id;
};

TEST(cxEditRepository, ItemsAreNamedListedAndTellTheirListenersInReverse) {
  Owned<TcxEditRepository> repository(new TcxEditRepository(nullptr));
  repository->SetName("Repository1");
  TcxEditRepositoryItem* item = repository->CreateItem(TEditRepositoryTestItem::StaticClass());
  ASSERT_EQ(repository->GetCount(), 1);
  EXPECT_EQ(repository->GetItem(0), item);
  AnsiString name;
  item->GetDefaultItemName(name);
  EXPECT_EQ(name, "Repository1");  // the class name has no repository prefix

  std::vector<int> log;
  TListener a(log, 1), b(log, 2);
  item->AddListener(&a);
  item->AddListener(&b);
  // Adding a listener that is already registered has no effect: the count stays at 2 and the first
  // listener is not called twice below.
  item->AddListener(&a);
  EXPECT_EQ(item->GetListenerCount(), 2);
  // The change travels from the properties object to its item and from there to the listeners, the
  // last one added being told first.
  item->GetProperties()->SetBeepOnError(true);
  EXPECT_EQ(log, (std::vector<int>{2, 1}));
  log.clear();
  // The item dies with its repository and reports its removal on the way. The reset must come
  // before the end of the test: the log and the listeners were declared after the repository, so
  // they would otherwise be destroyed first and the notices would reach dead objects.
  repository.reset();
  EXPECT_EQ(log, (std::vector<int>{-2, -1}));
}

TEST(cxEditRepository, OwnPropertiesReplaceCompatibleItemProperties) {
  Owned<TcxEditRepositoryItem> item(new TcxEditRepositoryItem(nullptr));
  Owned<TcxCustomEditProperties> own(new TcxCustomEditProperties(nullptr));
  // This variable is passed by reference and works both as input and as result: it holds the
  // properties in use and is redirected to the own ones when they are compatible.
  TcxCustomEditProperties* properties = item->GetProperties();
  EXPECT_TRUE(UseOwnPropertiesIfCompatible(own.get(), item.get(), properties));
  EXPECT_EQ(properties, own.get());
  properties = own.get();
  // The result tells whether the properties were switched, not whether the own ones are in use.
  // They are already in use here, so it is false, as it is with no own properties at all.
  EXPECT_FALSE(UseOwnPropertiesIfCompatible(own.get(), item.get(), properties));
  EXPECT_FALSE(UseOwnPropertiesIfCompatible(nullptr, item.get(), properties));
}

// ---- Stored-value conversions -------------------------------------------------------------------

TEST(cxEditUtils, StreamsTravelAsHexText) {
  TMemoryStream stream;
  const unsigned char bytes[] = {0x00, 0xAB, 0x10};
  stream.WriteBuffer(bytes, 3);
  AnsiString text;
  StreamToHexString(&stream, text);
  EXPECT_EQ(text, "Hex:00AB10");
  // Three bytes were written, so the position was at the end before the conversion, and it must be
  // there afterwards as well.
  EXPECT_EQ(stream.GetPosition(), 3);

  struct TCase {
    const char* Text;
    std::vector<unsigned char> Bytes;
  };
  // Digits are read in pairs and in either case. A digit left without a partner is dropped:
  // "Hex:A" gives no byte and "Hex:ABC" gives only 0xAB.
  const TCase cases[] = {{"Hex:00ab10", {0x00, 0xAB, 0x10}}, {"Hex:A", {}}, {"Hex:ABC", {0xAB}}, {"", {}}};
  for (const TCase& c : cases) {
    TMemoryStream out;
    HexStringToStream(c.Text, &out);
    ASSERT_EQ(out.GetSize(), Int64(c.Bytes.size())) << c.Text;
    // Writing has left the position at the end, so the stream must be rewound before its bytes can
    // be read back.
    out.SetPosition(0);
    std::vector<unsigned char> read(c.Bytes.size());
    if (!read.empty()) out.ReadBuffer(read.data(), Integer(read.size()));
    EXPECT_EQ(read, c.Bytes) << c.Text;
  }
  // The text still holds the result of the first conversion, so these checks also show that the
  // output is overwritten and not left alone or appended to.
  TMemoryStream empty;
  StreamToHexString(&empty, text);
  EXPECT_EQ(text, "");
  StreamToHexString(nullptr, text);
  EXPECT_EQ(text, "");
  // There is nothing to compare here; the call only has to return without touching the missing
  // stream.
  HexStringToStream("Hex:00", nullptr);
}

TEST(cxEditUtils, BooleansReadFromTheTwoWordsOnly) {
  EXPECT_TRUE(StringToBoolean("true"));
  EXPECT_TRUE(StringToBoolean("True"));
  EXPECT_TRUE(StringToBoolean("TRUE"));
  EXPECT_FALSE(StringToBoolean("false"));
  // Other text raises an exception instead of quietly counting as false, so a damaged stored value
  // cannot pass for a real one.
  EXPECT_THROW(StringToBoolean("yes"), EPropertyConvertError);
  EXPECT_THROW(StringToBoolean(""), EPropertyConvertError);
}

// ---- Painting utilities -------------------------------------------------------------------------

class PaintUtilsTest : public ::testing::Test {
 protected:
  // The bitmap is made from the screen DC and not from the memory DC, which starts with a
  // monochrome bitmap selected and would yield another monochrome one. The previous bitmap is kept
  // so that TearDown can put it back.
  void SetUp() override {
    HDC screen = orv::CreateScreenDC();
    Dc = CreateCompatibleDC(screen);
    Bitmap = CreateCompatibleBitmap(screen, 20, 20);
    DeleteDC(screen);
    Old = SelectObject(Dc, Bitmap);
    Surface().Fill(orv::ColorToPixel(0xFFFFFF));
    Canvas.reset(new TcxCanvas(Dc));
  }
  // The order matters: the canvas goes before the DC it draws on, and the old bitmap is selected
  // back because GDI does not delete a bitmap that is still selected into a DC.
  void TearDown() override {
    Canvas.reset();
    SelectObject(Dc, Old);
    DeleteDC(Dc);
    DeleteObject(Bitmap);
  }
  orv::TSurface& Surface() { return *orv::GetBitmapSurface(Bitmap); }
  ::testing::AssertionResult Art(const TRect& area, std::string_view art) {
    // Only black and white have a character here, so the tests using this helper draw in clBlack
    // on the white fill.
    const orv::TImageCheck c = orv::MatchAsciiArt(Surface(), area, art, {{'#', 0x000000}, {'.', 0xFFFFFF}});
    if (c) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << c.Message;
  }
  HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Old = nullptr;
  Owned<TcxCanvas> Canvas;
};

TEST_F(PaintUtilsTest, ArrowsAreCentredStrips) {
  // Size 3 gives three strips of 1, 3 and 5 pixels. The 5 by 3 shape is centred in 20 by 20 with
  // halves rounded down, so it starts at x = 7 and y = 8; the compared area is one pixel larger on
  // every side to catch stray pixels.
  DrawEditArrow(Canvas.get(), 3, TRect{0, 0, 20, 20}, cxEditArrowUp, false, false, clBlack);
  EXPECT_TRUE(Art(TRect{6, 7, 13, 12},
                  ".......\n"
                  "...#...\n"
                  "..###..\n"
                  ".#####.\n"
                  "......."));
  Surface().Fill(orv::ColorToPixel(0xFFFFFF));
  // The double form stacks two arrows of three rows without a gap. Six rows centred in 20 start at
  // y = 7, which is the top of the compared area.
  DrawEditArrow(Canvas.get(), 3, TRect{0, 0, 20, 20}, cxEditArrowDown, true, false, clBlack);
  EXPECT_TRUE(Art(TRect{7, 7, 12, 13},
                  "#####\n"
                  ".###.\n"
                  "..#..\n"
                  "#####\n"
                  ".###.\n"
                  "..#.."));
  // The base comes out odd and the depth is (base + 1) / 2, so 9 goes with 5 and 3 with 2; this
  // lets the strips narrow by one pixel at both ends down to a point. For a left arrow the two
  // numbers trade places.
  EXPECT_EQ(CalculateArrowSize(TSize{17, 30}, cxEditArrowUp), (TSize{9, 5}));
  EXPECT_EQ(CalculateArrowSize(TSize{17, 30}, cxEditArrowLeft), (TSize{5, 9}));
  EXPECT_EQ(CalculateArrowSize(TSize{6, 6}, cxEditArrowUp), (TSize{3, 2}));
}

TEST_F(PaintUtilsTest, SidesAreDrawnAndTheRectangleShrinks) {
  TRect r{0, 0, 10, 10};
  // The rectangle is changed in place to what remains inside the frame. Right and bottom are
  // exclusive, so the frame of a 10 by 10 rectangle lies on pixels 0 and 9, and column 10 must
  // stay white.
  DrawRectSidesAndShrink(Canvas.get(), r, cxEditSidesAll, clBlack);
  EXPECT_EQ(r, (TRect{1, 1, 9, 9}));
  EXPECT_TRUE(Art(TRect{0, 0, 11, 3},
                  "##########.\n"
                  "#........#.\n"
                  "#........#."));
  EXPECT_TRUE(Art(TRect{0, 8, 11, 11},
                  "#........#.\n"
                  "##########.\n"
                  "..........."));
}

TEST_F(PaintUtilsTest, ButtonWidthsAndTextFlags) {
  TcxEditButtonViewInfo button;
  const Integer scroll = GetSystemMetrics(SM_CYHSCROLL);
  button.RequestedWidth = 5;
  EXPECT_EQ(GetEditButtonWidth(Canvas.get(), &button), 5);
  // A requested width below the minimum is raised to 4, whereas 5 was kept as it is.
  button.RequestedWidth = 2;
  EXPECT_EQ(GetEditButtonWidth(Canvas.get(), &button), 4);
  // Zero means that no width was requested, and the kind of button decides: an ellipsis takes the
  // scroll bar metric, and a 10 pixel glyph gets 4 more pixels, making 14.
  button.RequestedWidth = 0;
  button.Kind = bkEllipsis;
  EXPECT_EQ(GetEditButtonWidth(Canvas.get(), &button), scroll);
  TBitmap glyph;
  glyph.SetWidth(10);
  glyph.SetHeight(10);
  button.Kind = bkGlyph;
  button.Glyph = &glyph;
  EXPECT_EQ(GetEditButtonWidth(Canvas.get(), &button), 14);

  EXPECT_EQ(GetEditBorderWidth(ebsFlat), 2);
  EXPECT_EQ(GetEditBorderWidth(ebsUltraFlat), 1);
  EXPECT_EQ(GetButtonVerticalInsets(Canvas.get(), bts3D, false), 4);

  EXPECT_EQ(TranslateTextFlags(4), 1);
  EXPECT_EQ(TranslateTextFlags(0x20), 0x10);
  // Neither of these two bits has a counterpart in the translated flags, so nothing is left of
  // them.
  EXPECT_EQ(TranslateTextFlags(1 | 8), 0);
  EXPECT_EQ(TranslateTextFlagsToCanvas(0x231), 0x74);
  EXPECT_TRUE(IsWhiteSpaceChar('\t'));
  // The vertical tab is not white space here, unlike in the C library's isspace, so the two are
  // not interchangeable.
  EXPECT_FALSE(IsWhiteSpaceChar('\v'));
  EXPECT_TRUE(IsDecimalDigit('7'));
  EXPECT_FALSE(IsDecimalDigit('a'));
}

}  // namespace

namespace {

// An editor frame and its buttons painted from a view info, on a memory DC.
class EditPaintTest : public ::testing::Test {
 protected:
  // The green fill matches none of the colours expected from the painting, so an unpainted pixel
  // is recognisable. The style settings then fix the geometry: a one-pixel frame with no hot-track
  // effect.
  void SetUp() override {
    HDC screen = orv::CreateScreenDC();
    Dc = CreateCompatibleDC(screen);
    Bitmap = CreateCompatibleBitmap(screen, 80, 24);
    DeleteDC(screen);
    Old = SelectObject(Dc, Bitmap);
    Surface().Fill(orv::ColorToPixel(0x00FF00));
    Canvas.reset(new TcxCanvas(Dc));
    Properties.reset(new TcxCustomEditProperties(nullptr));
    Style.reset(new TcxEditStyle(nullptr, false));
    Style->SetEditBorderStyle(ebsSingle);
    Style->SetTransparentBorder(false);
    Style->SetHotTrack(false);
  }
  void TearDown() override {
    ViewInfo.reset();
    Canvas.reset();
    SelectObject(Dc, Old);
    DeleteDC(Dc);
    DeleteObject(Bitmap);
  }
  // Runs the whole chain: the properties create the view data, which computes the layout into the
  // view info, which paints itself. The view data is released on return, while the view info stays
  // in the fixture so that tests can compare its rectangles with the pixels.
  void Paint(const TRect& bounds) {
    Owned<TcxCustomEditViewData> viewData(Properties->CreateViewData(Style.get(), false));
    ViewInfo.reset(new TcxCustomEditViewInfo);
    viewData->CalculateViewInfo(Canvas.get(), bounds, false, ViewInfo.get());
    ViewInfo->Paint(Canvas.get());
  }
  orv::TSurface& Surface() { return *orv::GetBitmapSurface(Bitmap); }
  // Returns a plain RGB value. Expected colours must go through ColorToRGB first, because system
  // colours such as clBtnFace are identifiers and not RGB values.
  COLORREF At(int x, int y) { return orv::PixelToColor(Surface().Pixel(x, y)); }
  // Right and bottom of the area are exclusive, like the bounds of the buttons.
  int Count(const TRect& area, TColor color) {
    int n = 0;
    for (int y = area.Top; y < area.Bottom; ++y)
      for (int x = area.Left; x < area.Right; ++x)
        if (At(x, y) == ColorToRGB(color)) ++n;
    return n;
  }
  HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Old = nullptr;
  Owned<TcxCanvas> Canvas;
  Owned<TcxCustomEditProperties> Properties;
  Owned<TcxEditStyle> Style;
  Owned<TcxCustomEditViewInfo> ViewInfo;
};

TEST_F(EditPaintTest, SingleFrameAroundTheBackgroundAndAHotFlatButton) {
  Style->SetColor(clWindow);
  Style->SetButtonStyle(btsHotFlat);
  Properties->GetButtons()->Add()->SetWidth(12);
  Paint(TRect{0, 0, 60, 20});
  ASSERT_EQ(ViewInfo->GetButtonCount(), 1);
  // The frame takes one pixel of the 60 on the right, so the inside ends at 59 and a 12 pixel
  // button starts at 47.
  EXPECT_EQ(ViewInfo->GetButton(0)->Bounds, (TRect{47, 1, 59, 19}));
  EXPECT_EQ(At(0, 10), ColorToRGB(Style->GetBorderColor()));
  EXPECT_EQ(At(59, 10), ColorToRGB(Style->GetBorderColor()));
  EXPECT_EQ(At(10, 10), ColorToRGB(clWindow));
  // The right button that is first of its group: a whole clBtnShadow frame.
  EXPECT_TRUE(ViewInfo->GetButton(0)->IsFirstInGroup);
  for (int y = 1; y < 19; ++y) {
    EXPECT_EQ(At(47, y), ColorToRGB(clBtnShadow)) << y;
    EXPECT_EQ(At(58, y), ColorToRGB(clBtnShadow)) << y;
  }
  EXPECT_EQ(At(52, 1), ColorToRGB(clBtnShadow));
  // Its arrow in the text colour.
  EXPECT_GT(Count(TRect{48, 2, 58, 18}, clBtnText), 0);
}

TEST_F(EditPaintTest, LeftButtonsNextToTheTextCloseTheirGroup) {
  Style->SetColor(clWindow);
  Style->SetButtonStyle(btsHotFlat);
  for (int i = 0; i < 2; ++i) {
    TcxEditButton* button = Properties->GetButtons()->Add();
    button->SetWidth(12);
    button->SetLeftAlignment(true);
  }
  Paint(TRect{0, 0, 60, 20});
  ASSERT_EQ(ViewInfo->GetButtonCount(), 2);
  // Placed from the last button on: the second is the outer one, at the border.
  EXPECT_EQ(ViewInfo->GetButton(1)->Bounds, (TRect{1, 1, 13, 19}));
  // The inner button begins where the outer one ends: 1 + 12 = 13 and 13 + 12 = 25.
  EXPECT_EQ(ViewInfo->GetButton(0)->Bounds, (TRect{13, 1, 25, 19}));
  EXPECT_TRUE(ViewInfo->GetButton(1)->IsFirstInGroup);
  EXPECT_TRUE(ViewInfo->GetButton(0)->IsLastInGroup);
  // The button beside the text has a whole clBtnShadow frame; the outer one leaves its inner
  // side in the face colour.
  for (int y = 2; y < 18; ++y) {
    // Right edges are exclusive, so the last columns are 24 for the inner button and 12 for the
    // outer one. The loop leaves out rows 1 and 18, where the horizontal frame lines run.
    EXPECT_EQ(At(24, y), ColorToRGB(clBtnShadow)) << y;
    EXPECT_EQ(At(13, y), ColorToRGB(clBtnShadow)) << y;
    EXPECT_EQ(At(1, y), ColorToRGB(clBtnShadow)) << y;
    EXPECT_EQ(At(12, y), ColorToRGB(clBtnFace)) << y;
  }
}

TEST_F(EditPaintTest, StretchedLeftButtonsPushTheirNeighboursAlong) {
  // Buttons only: the buttons share the whole width.
  Properties->SetButtonsViewStyle(1);
  for (int i = 0; i < 2; ++i) {
    TcxEditButton* button = Properties->GetButtons()->Add();
    button->SetWidth(10);
    button->SetLeftAlignment(true);
  }
  Paint(TRect{0, 0, 60, 20});
  ASSERT_EQ(ViewInfo->GetButtonCount(), 2);
  // The requested width of 10 no longer counts. The frame leaves 58 of the 60 pixels, 29 for each
  // button, so the outer one covers 1 to 30 and its neighbour has to move to 30 to 59.
  EXPECT_EQ(ViewInfo->GetButton(1)->Bounds, (TRect{1, 1, 30, 19}));
  EXPECT_EQ(ViewInfo->GetButton(0)->Bounds, (TRect{30, 1, 59, 19}));
}

TEST_F(EditPaintTest, DisabledEllipsisDotsAreEmbossed) {
  Style->SetButtonStyle(btsUltraFlat);
  TcxEditButton* button = Properties->GetButtons()->Add();
  button->SetKind(bkEllipsis);
  button->SetWidth(11);
  button->SetEnabled(false);
  Paint(TRect{0, 0, 60, 20});
  ASSERT_EQ(ViewInfo->GetButton(0)->State, ebsDisabled);
  // The button spans 48 to 59, so its content spans 50 to 57. The dots stand three pixels apart at
  // 50, 53 and 56; the highlight copies would be at 51, 54 and 57, and the last is outside, which
  // is why only two are counted.
  const TRect content = GetInflatedRect(ViewInfo->GetButton(0)->Bounds, -2, -2);
  // Three one-pixel dots in clBtnShadow, each with a clBtnHighlight copy one pixel right and down
  // (the last copy falls outside the content and is clipped).
  EXPECT_EQ(Count(content, clBtnShadow), 3);
  EXPECT_EQ(Count(content, clBtnHighlight), 2);
  // The content is 14 pixels high and starts at 3, so the dots are on row 3 + 13 / 2 = 9, rounded
  // down.
  const int y = content.Top + (content.Height() - 1) / 2;
  EXPECT_EQ(At(content.Left, y), ColorToRGB(clBtnShadow));
  EXPECT_EQ(At(content.Left + 1, y + 1), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(At(content.Left + 3, y), ColorToRGB(clBtnShadow));
}

// A simple-style button: a frame in the editor's background colour and the face inside it; a
// transparent view (a cell over a picture) draws no frame, and its face lines stand on the
// button's own edges, so the face covers the whole button.
TEST_F(EditPaintTest, ASimpleButtonOfATransparentViewIsFaceToItsEdges) {
  Style->SetEditBorderStyle(ebsNone);
  Style->SetColor(clWindow);
  Style->SetButtonStyle(btsSimple);
  Properties->GetButtons()->Add()->SetWidth(12);
  for (const bool transparent : {false, true}) {
    // Wipes the first pass, so that the second cannot succeed on pixels left over from it.
    Surface().Fill(orv::ColorToPixel(0x00FF00));
    // The steps of Paint are repeated here because the transparent flag has to be set between the
    // layout and the painting.
    Owned<TcxCustomEditViewData> viewData(Properties->CreateViewData(Style.get(), false));
    ViewInfo.reset(new TcxCustomEditViewInfo);
    viewData->CalculateViewInfo(Canvas.get(), TRect{0, 0, 60, 20}, false, ViewInfo.get());
    ViewInfo->IsTransparentView = transparent;
    ViewInfo->Paint(Canvas.get());
    ASSERT_EQ(ViewInfo->GetButton(0)->Bounds, (TRect{48, 0, 60, 20}));
    // Only the outermost pixels depend on the flag. The four points one pixel further in must show
    // the face colour in both passes.
    const TColor edge = transparent ? clBtnFace : clWindow;
    for (const TPoint p : {TPoint{48, 10}, TPoint{59, 10}, TPoint{52, 0}, TPoint{52, 19}})
      EXPECT_EQ(At(p.X, p.Y), ColorToRGB(edge)) << transparent << " at " << p.X << "," << p.Y;
    for (const TPoint p : {TPoint{49, 10}, TPoint{58, 10}, TPoint{50, 1}, TPoint{50, 18}})
      EXPECT_EQ(At(p.X, p.Y), ColorToRGB(clBtnFace)) << transparent << " at " << p.X << "," << p.Y;
  }
}

TEST_F(EditPaintTest, ShadowIsDrawnAroundTheFrame) {
  Style->SetShadow(true);
  Paint(TRect{0, 0, 60, 20});
  // The left and top carry only the one-pixel frame; the right and bottom carry it plus three
  // pixels of shadow. In a 60 by 20 rectangle the shadow thus fills columns 57 to 59 and rows 17
  // to 19, and the points checked below lie in the middle of those strips.
  EXPECT_EQ(ViewInfo->BorderWidths, (TRect{1, 1, 4, 4}));
  EXPECT_EQ(At(0, 5), ColorToRGB(Style->GetBorderColor()));
  EXPECT_EQ(At(58, 10), ColorToRGB(clBtnShadow));
  EXPECT_EQ(At(10, 18), ColorToRGB(clBtnShadow));
}

TEST_F(EditPaintTest, TransparentGlyphLeavesTheBackgroundUnderItsTransparentColour) {
  TBitmap glyph;
  glyph.SetWidth(4);
  glyph.SetHeight(4);
  glyph.GetCanvas()->GetBrush()->SetColor(clRed);
  glyph.GetCanvas()->FillRect(TRect{0, 0, 4, 4});
  glyph.GetCanvas()->GetBrush()->SetColor(clBlue);
  // Leaves a one-pixel red border around a 2 by 2 blue core, so the corner of the glyph tests a
  // transparent pixel and (1, 1) an opaque one.
  glyph.GetCanvas()->FillRect(TRect{1, 1, 3, 3});
  glyph.SetTransparentColor(clRed);
  glyph.SetTransparent(true);
  DrawTransparentGlyph(Canvas.get(), 10, 10, &glyph, clNone, true);
  EXPECT_EQ(At(10, 10), RGB(0, 255, 0));
  EXPECT_EQ(At(11, 11), ColorToRGB(clBlue));
  // With a real colour instead of clNone, the transparent pixels are painted in that colour rather
  // than showing what was there. The second glyph is drawn at x = 20, clear of the first, which
  // ends at 14.
  DrawTransparentGlyph(Canvas.get(), 20, 10, &glyph, clYellow, true);
  EXPECT_EQ(At(20, 10), ColorToRGB(clYellow));
}

}  // namespace
