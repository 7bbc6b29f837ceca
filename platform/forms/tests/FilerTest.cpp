// Reading and writing form descriptions with small component classes that publish every kind
// of property.
#include "platform/forms/Filer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/runtime/AnsiString.h"
#include "platform/runtime/Strings.h"

using namespace orv;

namespace {

// ---- Types of the test classes ----

enum TTestAlign { alNone, alTop, alBottom, alClient };
enum TTestAnchor { akLeft, akTop, akRight, akBottom };
using TTestAnchors = Set<TTestAnchor>;
enum TTestFontStyle { fsBold, fsItalic };
using TTestFontStyles = Set<TTestFontStyle>;

// The names stand in the order of the enumerators, so alNone goes with 0 and alClient with 3.
// Adding or moving an enumerator means changing the list in the same way.
const EnumNames<TTestAlign> kAlignNames("TTestAlign", {"alNone", "alTop", "alBottom", "alClient"});
const EnumNames<TTestAnchor> kAnchorNames("TTestAnchor", {"akLeft", "akTop", "akRight", "akBottom"});
const EnumNames<TTestFontStyle> kFontStyleNames("TTestFontStyle", {"fsBold", "fsItalic"});

// The top bit is set, so in a 32-bit Integer the value is negative: 0xFF000005 becomes -16777211.
// The explicit cast makes that conversion visible.
constexpr Integer kWindow = static_cast<Integer>(0xFF000005);
constexpr Integer kWindowText = static_cast<Integer>(0xFF000008);

// Colours are integers that forms write by name where one exists (an open, named kind).
struct ColourKind {
  // The kind's name must match the one given to Kind() where the properties are published. A
  // listed value is written by name, as 0xFFFFFF is by clWhite, and an unlisted one such as 12345
  // stays a number.
  ColourKind() {
    RegisterIntegerIdents("TTestColor", {{kWindow, "clWindow"}, {kWindowText, "clWindowText"}, {0xFFFFFF, "clWhite"}});
  }
  ~ColourKind() { UnregisterIntegerKind("TTestColor"); }
} const kColourKind;

// A value type with a converter of its own: "x,y" as a string.
struct TTestPoint {
  Integer X = 0, Y = 0;
  friend bool operator==(const TTestPoint&, const TTestPoint&) = default;
};
struct PointKind {
  // Writes X = 3, Y = -4 as '3,-4' and reads it back by splitting at the first comma, into "3" and
  // "-4".
  PointKind() {
    RegisterValueKind<TTestPoint>(
        [](const TTestPoint& p) { return FormValue::Str(std::to_string(p.X) + "," + std::to_string(p.Y)); },
        [](const FormValue& v) {
          const AnsiString s = detail::ReadString(v);
          const auto comma = s.find(',');
          // Without this check a text that has no comma would be used twice: npos + 1 wraps to 0,
          // so '12' would come out as the point 12,12.
          if (comma == AnsiString::npos) detail::BadValue(v);
          return TTestPoint{std::stoi(s.substr(0, comma)), std::stoi(s.substr(comma + 1))};
        });
  }
} const kPointKind;

// The list is created on first use and shared by all tests of the program, so a test that compares
// it has to clear it before it reads a form.
std::vector<AnsiString>& Log() {
  static std::vector<AnsiString> log;
  return log;
}

// ---- A nested persistent object ----

class TTestFont : public TPersistent {
  ORV_CLASS(TTestFont, TPersistent)
 public:
  TTestFont() = default;
  const AnsiString& GetName() const { return FName; }
  void SetName(const AnsiString& v) { FName = v; }
  Integer GetHeight() const { return FHeight; }
  void SetHeight(Integer v) { FHeight = v; }
  Integer GetColor() const { return FColor; }
  void SetColor(Integer v) { FColor = v; }
  TTestFontStyles GetStyle() const { return FStyle; }
  void SetStyle(TTestFontStyles v) { FStyle = v; }

 private:
  AnsiString FName = "MS Sans Serif";
  Integer FHeight = -11;
  Integer FColor = kWindowText;
  TTestFontStyles FStyle;
};

ORV_PUBLISH(TTestFont) {
  using T = TTestFont;
  // A value equal to its default is not written, so the defaults here must be the same as the
  // initial values of the fields. If they differed, a font left at the published default would be
  // missing from the text and come back with the field's value.
  p.Property("Color", &T::GetColor, &T::SetColor).Kind("TTestColor").Default(kWindowText);
  p.Property("Height", &T::GetHeight, &T::SetHeight).Default(-11);
  p.Property("Name", &T::GetName, &T::SetName).Default("MS Sans Serif");
  p.Property("Style", &T::GetStyle, &T::SetStyle).Default(TTestFontStyles{});
}

// ---- Collection items ----

class TTestColumn : public TCollectionItem {
  ORV_CLASS(TTestColumn, TCollectionItem)
 public:
  explicit TTestColumn(TCollection* c) : TCollectionItem(c) {}
  const AnsiString& GetCaption() const { return FCaption; }
  void SetCaption(const AnsiString& v) { FCaption = v; }
  Integer GetWidth() const { return FWidth; }
  void SetWidth(Integer v) { FWidth = v; }

 private:
  AnsiString FCaption;
  // Must agree with the published default of 64, which is what an item without a Width line has
  // after reading.
  Integer FWidth = 64;
};

ORV_PUBLISH(TTestColumn) {
  p.Property("Caption", &TTestColumn::GetCaption, &TTestColumn::SetCaption);
  p.Property("Width", &TTestColumn::GetWidth, &TTestColumn::SetWidth).Default(64);
}

// ---- A component with every kind of property ----

using TChangeEvent = Event<void(TObject* sender, Integer value)>;

class TTestWidget : public TComponent {
  ORV_CLASS(TTestWidget, TComponent)
 public:
  // The font, the strings and the columns exist from construction on, because reading fills them
  // in place instead of creating them.
  explicit TTestWidget(TComponent* owner)
      : TComponent(owner), FFont(new TTestFont), FItems(new TStringList),
        FColumns(new TCollection(TTestColumn::StaticClass())) {}
  // Frees the objects the widget created for itself. FBuddy is just a reference to another
  // component and is left alone.
  ~TTestWidget() override {
    FFont->Free();
    FItems->Free();
    FColumns->Free();
    FImages->Free();
  }

  Integer GetWidth() const { return FWidth; }
  void SetWidth(Integer v) {
    // Keeps the component state at the moment of assignment, so a test can see that properties are
    // set while the component is still loading.
    FStateWhenSet = GetComponentState();
    FWidth = v;
  }
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool v) { FEnabled = v; }
  TTestAlign GetAlign() const { return FAlign; }
  void SetAlign(TTestAlign v) { FAlign = v; }
  TTestAnchors GetAnchors() const { return FAnchors; }
  void SetAnchors(TTestAnchors v) { FAnchors = v; }
  double GetRatio() const { return FRatio; }
  void SetRatio(double v) { FRatio = v; }
  const AnsiString& GetCaption() const { return FCaption; }
  void SetCaption(const AnsiString& v) { FCaption = v; }
  const Variant& GetValue() const { return FValue; }
  void SetValue(const Variant& v) { FValue = v; }
  Integer GetColor() const { return FColor; }
  void SetColor(Integer v) { FColor = v; }
  Byte GetSmall() const { return FSmall; }
  void SetSmall(Byte v) { FSmall = v; }
  TTestPoint GetOrigin() const { return FOrigin; }
  void SetOrigin(TTestPoint v) { FOrigin = v; }
  TTestFont* GetFont() const { return FFont; }
  // Hands the value to Assign instead of keeping the pointer, so the widget goes on owning the one
  // font that its destructor frees.
  void SetFont(TTestFont* v) { FFont->Assign(v); }
  TStringList* GetItems() const { return FItems; }
  TCollection* GetColumns() const { return FColumns; }
  TTestWidget* GetBuddy() const { return FBuddy; }
  void SetBuddy(TTestWidget* v) { FBuddy = v; }
  const TNotifyEvent& GetOnClick() const { return FOnClick; }
  void SetOnClick(const TNotifyEvent& v) { FOnClick = v; }
  const TChangeEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(const TChangeEvent& v) { FOnChange = v; }

  // Values stored through DefineProperties: raw bytes, a list of integers, a collection.
  AnsiString FBlob;
  std::vector<Integer> FNumbers;
  // Not published as a property: it reaches the text through DefineProperties, and the destructor
  // frees it.
  TCollection* FImages = new TCollection(TTestColumn::StaticClass());
  TComponentState FStateWhenSet;
  // What FBuddy held when Loaded ran; null would mean that Loaded came before the references were
  // resolved.
  TTestWidget* FBuddyWhenLoaded = nullptr;

  // The last argument of each call says whether there is anything to write, so an empty blob, list
  // or collection leaves no line in the text. The names defined here follow the published
  // properties in the output, in the order of these calls.
  void DefineProperties(TFiler* filer) override {
    inherited::DefineProperties(filer);
    filer->DefineBinaryProperty("Blob", TStreamProc(this, &TTestWidget::ReadBlob),
                                TStreamProc(this, &TTestWidget::WriteBlob), !FBlob.empty());
    filer->DefineProperty("Numbers", TReaderProc(this, &TTestWidget::ReadNumbers),
                          TWriterProc(this, &TTestWidget::WriteNumbers), !FNumbers.empty());
    filer->DefineProperty("Images", TReaderProc(this, &TTestWidget::ReadImages),
                          TWriterProc(this, &TTestWidget::WriteImages), FImages->GetCount() > 0);
  }

  // Takes its copy of FBuddy here and not in the setter, since the point is what a component can
  // rely on once it is told that it is loaded. The log entry records the order of these calls
  // across components.
  void Loaded() override {
    inherited::Loaded();
    FBuddyWhenLoaded = FBuddy;
    Log().push_back("Loaded " + GetName());
  }

 private:
  // The string is sized from the stream before the bytes are read into it. The text 00017F80FF
  // gives five bytes, the first of them zero, which the string holds like the others.
  void ReadBlob(TStream* s) {
    FBlob.resize(static_cast<std::size_t>(s->GetSize()));
    s->ReadBuffer(FBlob.data(), static_cast<Integer>(FBlob.size()));
  }
  void WriteBlob(TStream* s) { s->WriteBuffer(FBlob.data(), static_cast<Integer>(FBlob.size())); }
  // Clears first, so a second reading replaces the numbers instead of adding to them. The list
  // marks must be read around the loop, and an element that is no integer, such as 'two', ends it
  // with an error from ReadInteger.
  void ReadNumbers(TReader* r) {
    FNumbers.clear();
    r->ReadListBegin();
    while (!r->EndOfList()) FNumbers.push_back(r->ReadInteger());
    r->ReadListEnd();
  }
  // Writes the same begin mark, integers and end mark that ReadNumbers takes off again; the two
  // methods have to be changed together.
  void WriteNumbers(TWriter* w) {
    w->WriteListBegin();
    for (Integer n : FNumbers) w->WriteInteger(n);
    w->WriteListEnd();
  }
  void ReadImages(TReader* r) { r->ReadCollection(FImages); }
  void WriteImages(TWriter* w) { w->WriteCollection(FImages); }

  Integer FWidth = 0;
  bool FEnabled = true;
  TTestAlign FAlign = alNone;
  // This and the other initial values must match the defaults published for the class, or an
  // untouched property would be written or a changed one lost.
  TTestAnchors FAnchors{akLeft, akTop};
  double FRatio = 0;
  AnsiString FCaption;
  Variant FValue;
  Integer FColor = kWindow;
  Byte FSmall = 0;
  TTestPoint FOrigin;
  TTestFont* FFont;
  TStringList* FItems;
  TCollection* FColumns;
  TTestWidget* FBuddy = nullptr;
  TNotifyEvent FOnClick;
  TChangeEvent FOnChange;
};

ORV_PUBLISH(TTestWidget) {
  using T = TTestWidget;
  // Without a default, Width is written even when it is 0. The tests use this: a fresh widget
  // gives exactly one line, "Width = 0".
  p.Property("Width", &T::GetWidth, &T::SetWidth);
  p.Property("Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
  p.Property("Align", &T::GetAlign, &T::SetAlign).Default(alNone);
  p.Property("Anchors", &T::GetAnchors, &T::SetAnchors).Default(TTestAnchors{akLeft, akTop});
  p.Property("Ratio", &T::GetRatio, &T::SetRatio);
  p.Property("Caption", &T::GetCaption, &T::SetCaption);
  p.Property("Value", &T::GetValue, &T::SetValue);
  p.Property("Color", &T::GetColor, &T::SetColor).Kind("TTestColor").Default(kWindow);
  // Uses a condition in place of a default: 0 is left out and 200 is written. Reading is not
  // affected by it, but the value must fit a Byte, so 256 is refused.
  p.Property("Small", &T::GetSmall, &T::SetSmall).Stored([](T* self) { return self->GetSmall() != 0; });
  p.Property("Origin", &T::GetOrigin, &T::SetOrigin).Default(TTestPoint{});
  p.Property("Font", &T::GetFont, &T::SetFont);
  // Items and Columns have no setter. They can still be read, because the reader fills the object
  // that the getter returns, while a plain value without a setter cannot be set at all.
  p.Property("Items", &T::GetItems);
  p.Property("Columns", &T::GetColumns);
  // The component named in the text may come later in it or belong to another root, so the value
  // is set once the reference can be resolved, and its class must be TTestWidget or derived from
  // it.
  p.Property("Buddy", &T::GetBuddy, &T::SetBuddy);
  p.Property("OnClick", &T::GetOnClick, &T::SetOnClick);
  // The signature counts when a handler is bound: WidgetChange fits this event but is refused for
  // OnClick, which passes no value.
  p.Property("OnChange", &T::GetOnChange, &T::SetOnChange);
}

// ---- Children streamed inside their parent (pages of a page control, levels of a grid) ----

class TTestBook;

class TTestPage : public TComponent {
  ORV_CLASS(TTestPage, TComponent)
 public:
  explicit TTestPage(TComponent* owner) : TComponent(owner) {}
  void BeforeDestruction() override;
  // True even while FBook is null. It keeps the page out of the form's own GetChildren, so a page
  // is written inside its book and not a second time beside it.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* value) override;
  const AnsiString& GetCaption() const { return FCaption; }
  void SetCaption(const AnsiString& v) { FCaption = v; }
  void Loaded() override {
    inherited::Loaded();
    Log().push_back("Loaded " + GetName());
  }
  TTestBook* FBook = nullptr;

 private:
  AnsiString FCaption;
};

ORV_PUBLISH(TTestPage) { p.Property("Caption", &TTestPage::GetCaption, &TTestPage::SetCaption); }

class TTestBook : public TTestWidget {
  ORV_CLASS(TTestBook, TTestWidget)
 public:
  explicit TTestBook(TComponent* owner) : TTestWidget(owner) {}
  std::vector<TTestPage*> Pages;

  // Follows the order of Pages, which therefore is the order in the written text. Pages owned by
  // something other than the given root are passed over.
  void GetChildren(TGetChildProc proc, TComponent* root) override {
    for (TTestPage* page : Pages)
      if (page->GetOwner() == root) proc(page);
  }
  // Takes the child out and puts it back at the wanted place. With Pages = P1, P2 and order 0 for
  // P2, the list becomes P1 and then P2, P1. An order past the end appends, and a child that is
  // not a page of this book is ignored.
  void SetChildOrder(TComponent* child, Integer order) override {
    auto it = std::find(Pages.begin(), Pages.end(), child);
    if (it == Pages.end()) return;
    Pages.erase(it);
    Pages.insert(Pages.begin() + std::min<std::size_t>(static_cast<std::size_t>(order), Pages.size()),
                 static_cast<TTestPage*>(child));
  }
};

// Defined after TTestBook because it needs the complete class. The page leaves its book's list
// before it is destroyed, so that Pages keeps no pointer to a freed page.
void TTestPage::BeforeDestruction() {
  Destroying();
  if (FBook) std::erase(FBook->Pages, this);
  inherited::BeforeDestruction();
}

TComponent* TTestPage::GetParentComponent() const { return FBook; }

// Leaves the old book first, so a page is never listed in two books. With null or a parent that is
// not a book, the cast gives null and the page ends up in none.
void TTestPage::SetParentComponent(TComponent* value) {
  if (FBook) std::erase(FBook->Pages, this);
  FBook = dynamic_cast<TTestBook*>(value);
  if (FBook) FBook->Pages.push_back(this);
}

// Adds no property of its own; those of TTestWidget still apply, as the Width of a book in the
// tests shows.
ORV_PUBLISH(TTestBook) {}

// A component that is not a control: its designer position is stored as Left and Top.
class TTestData : public TComponent {
  ORV_CLASS(TTestData, TComponent)
 public:
  explicit TTestData(TComponent* owner) : TComponent(owner) {}
};

// Left and Top are not published here. They are kept in the component's design info, which holds
// two 16-bit halves.
ORV_PUBLISH(TTestData) {}

// ---- A form: its components without parent are its children; it publishes handlers ----

class TTestForm : public TComponent {
  ORV_CLASS(TTestForm, TComponent)
 public:
  explicit TTestForm(TComponent* owner) : TComponent(owner) {}

  // Pages answer true to HasParent and are skipped here, even though the form owns them; their
  // book passes them on.
  void GetChildren(TGetChildProc proc, TComponent* root) override {
    for (Integer i = 0; i < GetComponentCount(); ++i)
      if (!GetComponent(i)->HasParent()) proc(GetComponent(i));
  }
  void Loaded() override {
    inherited::Loaded();
    Log().push_back("Loaded " + GetName());
  }

  void ButtonClick(TObject* sender) { Clicked = sender; }
  // Does nothing when called. It is there for its signature, which fits OnChange and does not fit
  // OnClick.
  void WidgetChange(TObject* sender, Integer value) {}

  TTestWidget* Button1 = nullptr;
  TObject* Clicked = nullptr;
};

// Handlers are looked up here by the names the text gives, so an unlisted one is reported as not
// found. A component read under the name Button1 must also fit the type of that field.
ORV_PUBLISH(TTestForm) {
  p.Method("ButtonClick", &TTestForm::ButtonClick);
  p.Method("WidgetChange", &TTestForm::WidgetChange);
  p.Field("Button1", &TTestForm::Button1);
}

using FormPtr = std::unique_ptr<TTestForm, FreeDeleter>;

// The form has no owner, so the returned pointer is what keeps it alive. An error while reading
// passes to the caller and the half-read form is freed on the way.
FormPtr ReadForm(std::string_view text) {
  FormPtr form(new TTestForm(nullptr));
  ReadComponentFromText(form.get(), text);
  return form;
}

// The cast is not checked, so the name must belong to a TTestWidget or a class derived from it;
// other components are fetched with FindComponent directly.
TTestWidget* Widget(TComponent* root, const char* name) {
  return static_cast<TTestWidget*>(root->FindComponent(name));
}

// ---- Tests ----

const char* const kForm = R"(object Form1: TTestForm
  Tag = 7
  object Button1: TTestWidget
    Width = 120
    Enabled = False
    Align = alClient
    Anchors = [akLeft, akRight]
    Ratio = 0.25
    Caption = 'Поиск'
    Value = 'текст'
    Color = clWhite
    Small = 200
    Origin = '3,-4'
    Font.Color = 255
    Font.Height = -16
    Font.Name = 'Symbol'
    Font.Style = [fsBold]
    Items.Strings = (
      '*'
      'Россия')
    Columns = <
      item
        Caption = 'Страна'
      end
      item
        Caption = 'Город'
        Width = 245
      end>
    Buddy = Other
    OnClick = ButtonClick
    OnChange = WidgetChange
    Blob = {
      00017F80FF}
    Numbers = (
      1
      -2
      2147483647)
    Images = <
      item
        Caption = 'a'
      end>
  end
  object Other: TTestWidget
    Width = 0
    Value = 1.5
    Color = 12345
  end
  object Data: TTestData
    Left = 24
    Top = -16
  end
end
)";

// The values in kForm differ from the initial ones nearly throughout, so a property that was
// silently skipped would fail its check.
TEST(Filer, ReadsEveryKindOfProperty) {
  FormPtr form = ReadForm(kForm);
  EXPECT_EQ(form->GetName(), "Form1");
  EXPECT_EQ(form->GetTag(), 7);
  TTestWidget* w = form->Button1;
  // Checks the field filled by name first, since everything after it works through this pointer.
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w, Widget(form.get(), "Button1"));
  EXPECT_EQ(w->GetOwner(), form.get());
  EXPECT_EQ(w->GetWidth(), 120);
  EXPECT_FALSE(w->GetEnabled());
  EXPECT_EQ(w->GetAlign(), alClient);
  EXPECT_EQ(w->GetAnchors(), (TTestAnchors{akLeft, akRight}));
  EXPECT_EQ(w->GetRatio(), 0.25);
  EXPECT_EQ(w->GetCaption(), AnsiString("Поиск"_a));
  EXPECT_EQ(w->GetValue().AsString(), AnsiString("текст"_a));
  EXPECT_EQ(w->GetColor(), 0xFFFFFF);
  EXPECT_EQ(w->GetSmall(), 200);
  EXPECT_EQ(w->GetOrigin(), (TTestPoint{3, -4}));
  EXPECT_EQ(w->GetFont()->GetColor(), 255);
  EXPECT_EQ(w->GetFont()->GetHeight(), -16);
  EXPECT_EQ(w->GetFont()->GetName(), "Symbol");
  EXPECT_EQ(w->GetFont()->GetStyle(), TTestFontStyles{fsBold});
  // The text form of the list ends each line with CR LF, the last one included.
  EXPECT_EQ(w->GetItems()->GetText(), "*\r\n"_a + "Россия\r\n"_a);
  ASSERT_EQ(w->GetColumns()->GetCount(), 2);
  auto* col = static_cast<TTestColumn*>(w->GetColumns()->GetItem(1));
  EXPECT_EQ(col->GetCaption(), AnsiString("Город"_a));
  EXPECT_EQ(col->GetWidth(), 245);
  // The first item gives no Width and keeps the 64 it was created with.
  EXPECT_EQ(static_cast<TTestColumn*>(w->GetColumns()->GetItem(0))->GetWidth(), 64);
  EXPECT_EQ(w->GetBuddy(), Widget(form.get(), "Other"));
  ASSERT_TRUE(w->GetOnClick());
  // Calling the event shows that it is bound to this very form: ButtonClick stores the sender in
  // its Clicked.
  w->GetOnClick()(w);
  EXPECT_EQ(form->Clicked, w);
  EXPECT_EQ(w->GetOnChange(), TChangeEvent(form.get(), &TTestForm::WidgetChange));
  // The length 5 has to be given, because the data begin with a zero byte and a plain C string
  // would end there.
  EXPECT_EQ(w->FBlob, std::string("\x00\x01\x7F\x80\xFF", 5));
  EXPECT_EQ(w->FNumbers, (std::vector<Integer>{1, -2, 2147483647}));
  ASSERT_EQ(w->FImages->GetCount(), 1);
  TTestWidget* other = Widget(form.get(), "Other");
  EXPECT_EQ(other->GetValue().AsDouble(), 1.5);
  EXPECT_EQ(other->GetColor(), 12345);
  TComponent* data = form->FindComponent("Data");
  // Left is the low 16 bits of the design info and Top the high 16 bits.
  EXPECT_EQ(data->GetDesignInfo() & 0xFFFF, 24);
  // Narrowing to SmallInt brings the sign back: -16 is stored as 0xFFF0, which as a wider unsigned
  // number would be 65520.
  EXPECT_EQ(static_cast<SmallInt>(data->GetDesignInfo() >> 16), -16);
  // Once reading has returned, the root, a widget with references and a plain component must all
  // have left the loading states.
  for (TComponent* c : {static_cast<TComponent*>(form.get()), static_cast<TComponent*>(w), data})
    EXPECT_FALSE(c->GetComponentState().Intersects(TComponentState{csLoading, csReading, csFixups}))
        << c->GetName();
}

TEST(Filer, WritesOnlyWhatDiffersFromDefaultsAndReadsItBack) {
  FormPtr form = ReadForm(kForm);
  const std::string text = WriteComponentToText(form.get());
  // Compares the whole text, so kForm has to be kept in the writer's own layout and property
  // order, and must not spell out values that equal a default.
  EXPECT_EQ(text, kForm);

  // A fresh widget writes only the properties without a default and its own values.
  FormPtr empty(new TTestForm(nullptr));
  // The widget created next is owned by the form and goes with it, so nothing here frees it.
  empty->SetName("Empty");
  (new TTestWidget(empty.get()))->SetName("W");
  EXPECT_EQ(WriteComponentToText(empty.get()),
            "object Empty: TTestForm\n  object W: TTestWidget\n    Width = 0\n  end\nend\n");

  // What was written reads back into the same description.
  FormPtr copy(new TTestForm(nullptr));
  // The text was copied into a string of its own before this, so it outlives the form it was
  // written from.
  form.reset();  // frees Form1, so the copy takes the name again
  ReadComponentFromText(copy.get(), text);
  EXPECT_EQ(copy->GetName(), "Form1");
  EXPECT_EQ(WriteComponentToText(copy.get()), text);
}

TEST(Filer, CallsLoadedInCreationOrderAfterReferencesAreResolved) {
  // Other tests write to the same log, and what they left would spoil the comparison below.
  Log().clear();
  FormPtr form = ReadForm(R"(object Form1: TTestForm
  object A: TTestWidget
    Width = 1
    Buddy = B
  end
  object Book: TTestBook
    Width = 2
    object P1: TTestPage
      Caption = 'one'
    end
    object P2: TTestPage [0]
      Caption = 'two'
    end
  end
  object B: TTestWidget
    Width = 3
  end
end)");
  // The order is that of the objects in the text, with the root first. P1 stays before P2 although
  // "[0]" puts P2 in front within the book, and B is last although A refers to it.
  EXPECT_EQ(Log(), (std::vector<AnsiString>{"Loaded Form1", "Loaded A", "Loaded Book", "Loaded P1",
                                            "Loaded P2", "Loaded B"}));
  TTestWidget* a = Widget(form.get(), "A");
  // A names B before B has been created, so a non-null buddy in Loaded proves that references are
  // settled between reading and the Loaded calls.
  EXPECT_EQ(a->FBuddyWhenLoaded, Widget(form.get(), "B"));
  // Properties are set while the component is loading and reading.
  EXPECT_TRUE(a->FStateWhenSet.ContainsAll(TComponentState{csLoading, csReading}));

  // Children read inside their parent: owned by the root, parented, ordered by "[n]".
  auto* book = static_cast<TTestBook*>(form->FindComponent("Book"));
  // Both pages must be there before they are indexed. P2 was read second and moved to place 0.
  ASSERT_EQ(book->Pages.size(), 2u);
  EXPECT_EQ(book->Pages[0]->GetName(), "P2");
  EXPECT_EQ(book->Pages[1]->GetName(), "P1");
  EXPECT_EQ(book->Pages[0]->GetOwner(), form.get());
  // The text now lists P2 first, following Pages; the "[0]" of the input is not needed any more
  // and does not appear.
  const std::string text = WriteComponentToText(form.get());
  EXPECT_NE(text.find("  object Book: TTestBook\n    Width = 2\n    object P2: TTestPage\n"
                      "      Caption = 'two'\n    end\n    object P1: TTestPage\n"),
            std::string::npos)
      << text;
}

TEST(Filer, ResolvesReferencesIntoAnotherLoadedRoot) {
  FormPtr dm = ReadForm("object DM: TTestForm\n  object tbl: TTestWidget\n    Width = 1\n  end\nend");
  // Asks for "dm" though the root is called DM: letter case makes no difference in the lookup.
  ASSERT_EQ(FindGlobalComponent("dm"), dm.get());
  FormPtr main = ReadForm(
      "object FMain: TTestForm\n  object ds: TTestWidget\n    Width = 1\n    Buddy = DM.tbl\n  end\nend");
  TTestWidget* tbl = Widget(dm.get(), "tbl");
  EXPECT_EQ(Widget(main.get(), "ds")->GetBuddy(), tbl);
  // A reference into another root is written with that root's name in front, while one within the
  // same root, like Buddy = Other, is written with the bare name.
  EXPECT_NE(WriteComponentToText(main.get()).find("Buddy = DM.tbl\n"), std::string::npos);

  // A second instance of a root gets a name of its own.
  FormPtr dm2 = ReadForm("object DM: TTestForm\nend");
  EXPECT_EQ(dm2->GetName(), "DM_1");
  // A freed root is forgotten.
  dm.reset();
  // The name DM is free again after the reset, but the second instance is not renamed and is still
  // found as DM_1.
  EXPECT_EQ(FindGlobalComponent("DM"), nullptr);
  EXPECT_EQ(FindGlobalComponent("DM_1"), dm2.get());
}

TEST(Filer, CreatesTheRootByClassWhenNoneIsGiven) {
  std::unique_ptr<TComponent, FreeDeleter> root(
      CreateComponentFromText("object Made: TTestForm\n  object W: TTestWidget\n    Width = 5\n  end\nend"));
  // Confirms the class before the root is used: no object was passed in, so the class can come
  // only from the text.
  ASSERT_TRUE(root->InheritsFrom(TTestForm::StaticClass()));
  EXPECT_EQ(Widget(root.get(), "W")->GetWidth(), 5);

  // The registration goes by class name and is global, so it applies to each TTestForm initialised
  // this way until it is taken out again.
  RegisterFormDescription("TTestForm", "object Described: TTestForm\n  Tag = 3\nend");
  FormPtr form(new TTestForm(nullptr));
  EXPECT_TRUE(InitInheritedComponent(form.get(), TComponent::StaticClass()));
  EXPECT_EQ(form->GetTag(), 3);
  // Has to happen before the next form is made, which must find no description, and it keeps the
  // entry from later tests.
  UnregisterFormDescription("TTestForm");
  FormPtr plain(new TTestForm(nullptr));
  // False says that no description was found for the class; it is a result and not an error.
  EXPECT_FALSE(InitInheritedComponent(plain.get(), TComponent::StaticClass()));
}

// Loading errors name the form, the component, the property and the line.
TEST(Filer, LoadingErrorsNameFormComponentAndProperty) {
  // ClassError tells which exception class is expected: true for EClassNotFound, false for
  // EReadError.
  struct Case {
    const char* Body;  // inside "object Form1: TTestForm ... end"
    const char* Message;
    bool ClassError = false;
  };
  const Case cases[] = {
      {"object W: TNoSuchClass\nend",
       "Error reading form TTestForm, component W (line 2): Class TNoSuchClass not found", true},
      {"object W: TTestWidget\nWidth = 1\nColour = 5\nend",
       "Error reading form TTestForm, component W, property Colour (line 4): Property Colour does not exist"},
      {"object W: TTestWidget\nAlign = alMiddle\nend",
       "Error reading form TTestForm, component W, property Align (line 3): Invalid property value alMiddle"},
      // A number of the underlying type that names no member is no value of the enumeration.
      {"object W: TTestWidget\nAlign = 40\nend",
       "Error reading form TTestForm, component W, property Align (line 3): Invalid property value 40"},
      {"object W: TTestWidget\nAlign = -1\nend",
       "Error reading form TTestForm, component W, property Align (line 3): Invalid property value -1"},
      {"object W: TTestWidget\nSmall = 256\nend",
       "Error reading form TTestForm, component W, property Small (line 3): Invalid property value 256"},
      {"object W: TTestWidget\nWidth = '1'\nend",
       "Error reading form TTestForm, component W, property Width (line 3): Invalid property value '1'"},
      {"object W: TTestWidget\nAnchors = [akLeft, akNowhere]\nend",
       "Error reading form TTestForm, component W, property Anchors (line 3): Invalid property value akNowhere"},
      {"object W: TTestWidget\nColor = clPink\nend",
       "Error reading form TTestForm, component W, property Color (line 3): Invalid property value clPink"},
      {"object W: TTestWidget\nFont.Weight = 5\nend",
       "Error reading form TTestForm, component W, property Font.Weight (line 3): Property Weight does not exist"},
      {"object W: TTestWidget\nCaption.Text = 5\nend",
       "Error reading form TTestForm, component W, property Caption.Text (line 3): Property Caption holds no object"},
      {"object W: TTestWidget\nColumns = <\nitem\nWidth = x\nend>\nend",
       "Error reading form TTestForm, component W, property Columns[0].Width (line 5): Invalid property value x"},
      {"object W: TTestWidget\nBuddy = Nobody\nend",
       "Error reading form TTestForm, component W, property Buddy (line 3): Component Nobody not found"},
      {"object W: TTestWidget\nBuddy = Data\nend\nobject Data: TTestData\nend",
       "Error reading form TTestForm, component W, property Buddy (line 3): Invalid property value Data: "
       "TTestData is not a TTestWidget"},
      {"object W: TTestWidget\nOnClick = NoHandler\nend",
       "Error reading form TTestForm, component W, property OnClick (line 3): Method NoHandler not found in TTestForm"},
      {"object W: TTestWidget\nOnClick = WidgetChange\nend",
       "Error reading form TTestForm, component W, property OnClick (line 3): Method WidgetChange does not fit "
       "the event OnClick"},
      {"object W: TTestWidget\nNumbers = (1 'two')\nend",
       "Error reading form TTestForm, component W, property Numbers (line 3): Invalid property value 'two'"},
      {"object W: TTestWidget\nBlob = 5\nend",
       "Error reading form TTestForm, component W, property Blob (line 3): Binary data expected"},
      {"object Button1: TTestForm\nend",
       "Error reading form TTestForm, component Button1 (line 2): Component Button1 of class TTestForm does not "
       "fit the field of class TTestWidget"},
      {"object Data: TTestData\nLeft = 40000\nend",
       "Error reading form TTestForm, component Data, property Left (line 3): Invalid property value 40000"},
  };
  for (const Case& c : cases) {
    // Adds the description in question to a failure message, since all cases share the same
    // checks.
    SCOPED_TRACE(c.Body);
    // Each case gets a form of its own, so components and names left by a failed load cannot
    // disturb the next one.
    FormPtr form(new TTestForm(nullptr));
    try {
      ReadComponentFromText(form.get(), std::string("object Form1: TTestForm\n") + c.Body + "\nend");
      // Reached when the description was accepted without an exception, which would otherwise pass
      // unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const EClassNotFound& e) {
      // The message is compared in full in either branch; the flag additionally makes sure that
      // the error arrived with the right class.
      EXPECT_TRUE(c.ClassError);
      EXPECT_EQ(e.GetMessage(), c.Message);
    } catch (const EReadError& e) {
      EXPECT_FALSE(c.ClassError);
      EXPECT_EQ(e.GetMessage(), c.Message);
    }
    // Nothing stays in the loading state after a failure.
    for (Integer i = 0; i < form->GetComponentCount(); ++i)
      EXPECT_FALSE(form->GetComponent(i)->GetComponentState().Contains(csLoading));
    // The root is checked on its own, as the loop covers just the components it owns.
    EXPECT_FALSE(form->GetComponentState().Contains(csLoading));
  }
}

TEST(Filer, OtherErrorsKeepTheirClassAndGetTheContext) {
  FormPtr form(new TTestForm(nullptr));
  try {
    ReadComponentFromText(form.get(), "object F: TTestForm\n  object W: TTestWidget\n  end\n"
                                      "  object W: TTestWidget\n  end\nend");
    ADD_FAILURE() << "no error";
  } catch (const EComponentError& e) {
    // Searching backwards from position 0 can match only at the very start, so this compares the
    // beginning and leaves the rest of the message open.
    EXPECT_EQ(e.GetMessage().rfind("Error reading form TTestForm, component W (line 4): ", 0), 0u)
        << e.GetMessage();
  }
  try {
    ReadComponentFromText(form.get(), "object F: TTestForm\n  Tag = \nend", "TFMain");
    ADD_FAILURE() << "no error";
  } catch (const EParserError& e) {
    EXPECT_EQ(e.GetMessage(), "Error reading form TFMain: Line 3: value expected");
  }
}

// Items hold references too; a collection given twice replaces its items and their references.
class TTestLink : public TCollectionItem {
  ORV_CLASS(TTestLink, TCollectionItem)
 public:
  explicit TTestLink(TCollection* c) : TCollectionItem(c) {}
  TTestWidget* GetTarget() const { return FTarget; }
  // Keeps a plain pointer; the item neither owns nor frees the widget it refers to.
  void SetTarget(TTestWidget* v) { FTarget = v; }

 private:
  TTestWidget* FTarget = nullptr;
};

ORV_PUBLISH(TTestLink) { p.Property("Target", &TTestLink::GetTarget, &TTestLink::SetTarget); }

class TTestLinks : public TTestData {
  ORV_CLASS(TTestLinks, TTestData)
 public:
  explicit TTestLinks(TComponent* owner) : TTestData(owner) {}
  // The collection is freed here together with its items, but not the widgets they point to.
  ~TTestLinks() override { FLinks->Free(); }
  TCollection* GetLinks() const { return FLinks; }

 private:
  TCollection* FLinks = new TCollection(TTestLink::StaticClass());
};

ORV_PUBLISH(TTestLinks) { p.Property("Links", &TTestLinks::GetLinks); }

TEST(Filer, ReferencesInCollectionItemsAreResolved) {
  // No component is called Gone, and an unknown name in a reference is normally an error. The form
  // loads only if replacing the first list also drops the references still waiting for its items.
  FormPtr form = ReadForm(R"(object Form1: TTestForm
  object L: TTestLinks
    Links = <
      item
        Target = Later
      end
      item
        Target = Gone
      end>
    Links = <
      item
        Target = Later
      end>
  end
  object Later: TTestWidget
    Width = 1
  end
end)");
  TCollection* links = static_cast<TTestLinks*>(form->FindComponent("L"))->GetLinks();
  // One item means that the second list replaced the first; three would mean that it was added to
  // it.
  ASSERT_EQ(links->GetCount(), 1);
  EXPECT_EQ(static_cast<TTestLink*>(links->GetItem(0))->GetTarget(), Widget(form.get(), "Later"));
  EXPECT_NE(WriteComponentToText(form.get()).find("        Target = Later\n"), std::string::npos);
}

// Columns the program adds while it runs (those of negative width here) are its own: the
// collection says descriptions do not hold them.
class TTestRunColumns : public TCollection {
 public:
  TTestRunColumns() : TCollection(TTestColumn::StaticClass()) {}
  // The boundary is 0: a column of width 0 is stored and one of -1 is not. The cast holds because
  // the collection is created for TTestColumn items.
  bool IsItemStored(TCollectionItem* item) const override { return static_cast<TTestColumn*>(item)->GetWidth() >= 0; }
};

class TTestRunList : public TTestData {
  ORV_CLASS(TTestRunList, TTestData)
 public:
  explicit TTestRunList(TComponent* owner) : TTestData(owner) {}
  ~TTestRunList() override { FColumns->Free(); }
  TCollection* GetColumns() const { return FColumns; }
  // The column is in the collection before its width is set. Until then it has width 64 and would
  // count as stored.
  TTestColumn* AddColumn(const AnsiString& caption, Integer width) {
    auto* column = static_cast<TTestColumn*>(FColumns->Add());
    column->SetCaption(caption);
    column->SetWidth(width);
    return column;
  }

 private:
  // Has to be the derived collection, as the rule on which items are stored lives in its override.
  TCollection* FColumns = new TTestRunColumns;
};

// The writer meets the collection through its base type, so leaving items out works through the
// virtual IsItemStored and needs nothing here.
ORV_PUBLISH(TTestRunList) { p.Property("Columns", &TTestRunList::GetColumns); }

// A transient component, though its form lists it among its children, and the items a collection
// leaves out are not written; a collection left with none is not written at all.
TEST(Filer, TransientComponentsAndItemsTheCollectionLeavesOutAreNotWritten) {
  FormPtr form = ReadForm(R"(object Form1: TTestForm
  object Mixed: TTestRunList
    Columns = <
      item
        Caption = 'A'
      end
      item
        Caption = 'B'
      end>
  end
  object OnlyRunTime: TTestRunList
  end
end
)");
  auto* mixed = static_cast<TTestRunList*>(form->FindComponent("Mixed"));
  // A run-time column between A and B, and one after them.
  static_cast<TTestColumn*>(mixed->GetColumns()->Insert(1))->SetWidth(-1);
  mixed->AddColumn("C", -1);
  static_cast<TTestRunList*>(form->FindComponent("OnlyRunTime"))->AddColumn("D", -1);
  // The widget is owned by the form and has no parent, so GetChildren does pass it on; the
  // transient flag alone keeps it out of the text.
  auto* entry = new TTestWidget(form.get());
  entry->SetTransient(true);
  (new TTestWidget(form.get()))->SetName("Kept");

  // A and B keep their default width of 64 and so show just a caption. Items left out leave no
  // gap, and the object that held only such an item is still written, without a Columns line.
  EXPECT_EQ(WriteComponentToText(form.get()), R"(object Form1: TTestForm
  object Mixed: TTestRunList
    Columns = <
      item
        Caption = 'A'
      end
      item
        Caption = 'B'
      end>
  end
  object OnlyRunTime: TTestRunList
  end
  object Kept: TTestWidget
    Width = 0
  end
end
)");
}

TEST(Filer, AReadOnlyOrMissingValueKindIsReported) {
  // A scalar without a setter is never written and cannot be read.
  struct TOnlyGet : TComponent {
    explicit TOnlyGet(TComponent* o) : TComponent(o) {}
  };
  // The list is filled by hand here, so the test can look at a single property without publishing
  // a class for it.
  PropertyList list;
  Published<TOnlyGet> p(list);
  p.Property("Count", [](TOnlyGet*) { return Integer(3); });
  TOnlyGet c(nullptr);
  // Published as "Count" and found as "count".
  const PropInfo* count = list.FindProperty("count");
  ASSERT_NE(count, nullptr);
  // The getter returns 3, yet the property counts as being at its default, and that is how the
  // writer comes to pass over it.
  EXPECT_TRUE(count->IsDefault(&c));
  EXPECT_THROW(count->SetValue(&c, FormValue::Int(1)), EConvertError);
}

}  // namespace

namespace {

// A form whose class publishes nothing of its own until a test registers a publication for it.
class TLatePublishedForm : public TTestForm {
  // There is no publication next to this class as there is for the others; the test relies on
  // Depth being unknown at first.
  ORV_CLASS(TLatePublishedForm, TTestForm)
 public:
  explicit TLatePublishedForm(TComponent* owner) : TTestForm(owner) {}
  Integer GetDepth() const { return FDepth; }
  void SetDepth(Integer v) { FDepth = v; }

 private:
  Integer FDepth = 0;
};

// Has the form that PublishedRegistration takes: a function that receives the Published object and
// adds to it.
void PublishLateDepth(Published<TLatePublishedForm>& p) {
  p.Property("Depth", &TLatePublishedForm::GetDepth, &TLatePublishedForm::SetDepth);
}

// Property names are found in any letter case, each time they are read; one the class does not
// publish is refused until a publication of it is registered, and again once that is gone.
TEST(Filer, APropertyIsFoundAsTheRegistrationsStandWhenTheDescriptionIsRead) {
  // Packs both results into one number, the depth in thousands and the tag below: depth 3 with tag
  // 1 gives 3001. This works as long as the tags stay under 1000. Each call reads into a new form,
  // so nothing carries over between them.
  auto read = [](std::string_view body) {
    FormPtr form(new TLatePublishedForm(nullptr));
    ReadComponentFromText(form.get(), std::string("object F: TLatePublishedForm\n") + std::string(body) + "\nend");
    return static_cast<TLatePublishedForm*>(form.get())->GetDepth() * 1000 + form->GetTag();
  };
  EXPECT_EQ(read("Tag = 7"), 7);
  EXPECT_EQ(read("TAG = 8"), 8);
  // This failed lookup comes before the registration on purpose: a "not found" that was remembered
  // would make the same name fail in the block below.
  EXPECT_THROW(read("Depth = 3"), EReadError);
  {
    // The registration lasts as long as this object, that is to the end of the block.
    const PublishedRegistration<TLatePublishedForm> registration(&PublishLateDepth);
    EXPECT_EQ(read("depth = 3\nTag = 1"), 3001);
    EXPECT_EQ(read("Depth = 4"), 4000);
  }
  // The same text was accepted a moment ago, so a property found earlier must not be kept beyond
  // its registration.
  EXPECT_THROW(read("Depth = 3"), EReadError);
  // Tag comes from a base class and is still found after the registration has gone.
  EXPECT_EQ(read("tag = 9"), 9);
}

}  // namespace
