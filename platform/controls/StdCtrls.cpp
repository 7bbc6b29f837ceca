/*
 * Implements the standard controls: some wrap a window class of the platform (BUTTON, EDIT,
 * LISTBOX, SCROLLBAR), while the label, group box and combo box paint themselves. A wrapped
 * control keeps its settings in fields, turns them into styles in CreateParams, sends the rest in
 * CreateWnd and asks the window for live state while there is one. Setters of creation-time styles
 * go through RecreateWnd, so DestroyWnd saves what has to survive. Notifications come back as CN_
 * messages to Dispatch, which calls the handlers. The last part publishes properties with names
 * and defaults for form descriptions.
 */
#include "platform/controls/StdCtrls.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/controls/ControlProperties.h"
#include "platform/controls/EditLines.h"
#include "platform/controls/Forms.h"
#include "platform/controls/UserControls.h"
#include "platform/forms/StoredStrings.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

namespace {

// Tests the bits one by one because they combine: ODS_SELECTED | ODS_FOCUS (0x0011) gives both
// odSelected and odFocused. Bits without a line here are dropped.
TOwnerDrawState OwnerDrawStateOf(UINT state) {
  TOwnerDrawState s;
  if (state & ODS_SELECTED) s.Include(odSelected);
  if (state & ODS_GRAYED) s.Include(odGrayed);
  if (state & ODS_DISABLED) s.Include(odDisabled);
  if (state & ODS_CHECKED) s.Include(odChecked);
  if (state & ODS_FOCUS) s.Include(odFocused);
  if (state & ODS_DEFAULT) s.Include(odDefault);
  if (state & ODS_HOTLIGHT) s.Include(odHotLight);
  if (state & ODS_NOACCEL) s.Include(odNoAccel);
  if (state & ODS_NOFOCUSRECT) s.Include(odNoFocusRect);
  return s;
}

// The text lines of a multi-line edit as it shows them; the text itself while it has no window.
class TMemoStrings : public TStrings, public IStoredStrings {
  ORV_CLASS(TMemoStrings, TStrings)
 public:
  // Keeps a plain pointer to the edit and no text of its own, so the edit has to outlive the list.
  explicit TMemoStrings(TCustomEdit* edit) : FMemo(edit) {}

  // The index counts displayed lines while the window exists and hard lines otherwise. A text of
  // one hard line that the window wraps once has the indexes 0 and 1 with a window, but only 0
  // without.
  AnsiString Get(Integer index) const override {
    if (!FMemo->HandleAllocated()) return Hard().at(std::size_t(CheckedIndex(index, Hard().size())));
    HWND h = FMemo->GetHandle();
    CheckedIndex(index, std::size_t(GetCount()));
    const LRESULT start = SendMessage(h, EM_LINEINDEX, WPARAM(index), 0);
    // EM_LINELENGTH takes a character position, not a line number, which is why the line's start
    // is looked up first.
    const LRESULT length = SendMessage(h, EM_LINELENGTH, WPARAM(start), 0);
    // The line message gives at most 65535 characters (its size is 16 bits): a longer line is
    // read from the text.
    if (length > 0xFFFF) return FMemo->GetText().substr(std::size_t(start), std::size_t(length));
    // EM_GETLINE reads the buffer's capacity from its first two bytes, so even an empty line needs
    // room for a WORD: length 0 gives 3 bytes, length 5 gives 6.
    std::vector<char> buffer(std::size_t(std::max<LRESULT>(length, 2)) + 1, 0);
    const WORD size = WORD(std::min<LRESULT>(length, 0xFFFF));
    std::memcpy(buffer.data(), &size, sizeof size);
    const LRESULT n = SendMessage(h, EM_GETLINE, WPARAM(index), reinterpret_cast<LPARAM>(buffer.data()));
    // The window does not end the copied line with a zero, so the returned count sets the length
    // of the string.
    return AnsiString(buffer.data(), std::size_t(std::max<LRESULT>(0, n)));
  }
  // The window reports one line even for an empty text, and one more after a final break. Leaving
  // out an empty last line makes "" count 0 and "a" followed by CR LF count 1, the same as
  // HardRanges finds without a window.
  Integer GetCount() const override {
    if (!FMemo->HandleAllocated()) return Integer(Hard().size());
    HWND h = FMemo->GetHandle();
    Integer n = Integer(SendMessage(h, EM_GETLINECOUNT, 0, 0));
    // The empty line after a final line break is no line of the list.
    if (n > 0 && SendMessage(h, EM_LINELENGTH, WPARAM(SendMessage(h, EM_LINEINDEX, WPARAM(n - 1), 0)), 0) == 0) --n;
    return n;
  }
  // Writing a line edits the text where the line stands: a wrapped line stays one line of the
  // text (only a line's own break is written or taken away).
  void Put(Integer index, const AnsiString& s) override {
    // LineRange throws for a bad index before anything is changed. It covers the line without its
    // break, so the break after it stays.
    const TRange line = LineRange(index);
    AnsiString text = FMemo->GetText();
    text.replace(line.Start, line.Length, s);
    // Each edit in this class changes a copy of the whole text and writes it back, after which
    // ranges taken earlier no longer hold.
    FMemo->SetText(text);
  }
  void Insert(Integer index, const AnsiString& s) override {
    const Integer count = GetCount();
    // Unlike the other methods, Insert accepts an index equal to the count, which means appending.
    if (index < 0 || index > count) throw EStringListError("List index out of bounds");
    AnsiString text = FMemo->GetText();
    if (index < count) {
      text.insert(LineRange(index).Start, s + "\r\n");
    } else {
      // After the last line, which may still want its break.
      if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
      // Appending "b" to the text "a" first closes the open line and then adds the new one with
      // its own break, giving two finished lines.
      text += s + "\r\n";
    }
    FMemo->SetText(text);
  }
  // Removes the line and the break right behind it, if there is one. A line that ends only because
  // the window wrapped it has no break, so the rest of its hard line closes up.
  void Delete(Integer index) override {
    const TRange line = LineRange(index);
    AnsiString text = FMemo->GetText();
    std::size_t end = line.Start + line.Length;
    // The two tests together take CR LF, a lone CR or a lone LF, and never more than one break of
    // the CR LF form.
    if (end < text.size() && text[end] == '\r') ++end;
    if (end < text.size() && text[end] == '\n') ++end;
    text.erase(line.Start, end - line.Start);
    FMemo->SetText(text);
  }
  // Both lines are taken where they stand before either is written: writing one line of a wrapped
  // text rewraps it, and the other index would then name another line (or none).
  void Exchange(Integer index1, Integer index2) override {
    // Both ranges are taken before the equality test, so a bad index throws even when the two are
    // the same.
    const TRange a = LineRange(index1), b = LineRange(index2);
    if (index1 == index2) return;
    const TRange& first = a.Start < b.Start ? a : b;
    const TRange& second = a.Start < b.Start ? b : a;
    // The pieces come from this untouched copy, since the first replacement already overwrites one
    // of them in text.
    const AnsiString original = FMemo->GetText();
    AnsiString text = original;
    // The later line is replaced first, so the earlier line's position stays valid even if the
    // lengths differ. With "ab" at 0 and "cde" at 4, position 4 is rewritten and then position 0.
    text.replace(second.Start, second.Length, original.substr(first.Start, first.Length));
    text.replace(first.Start, first.Length, original.substr(second.Start, second.Length));
    FMemo->SetText(text);
  }
  // The line goes before the line that followed the target as the lines stood (or to the end),
  // as taking it out and putting it back would in a list whose lines do not rewrap.
  void Move(Integer curIndex, Integer newIndex) override {
    const Integer count = GetCount();
    const TRange line = LineRange(curIndex);
    if (newIndex < 0 || newIndex >= count) throw EStringListError("List index out of bounds");
    if (curIndex == newIndex) return;
    AnsiString text = FMemo->GetText();
    const AnsiString moved = text.substr(line.Start, line.Length);
    std::size_t end = line.Start + line.Length;
    if (end < text.size() && text[end] == '\r') ++end;
    if (end < text.size() && text[end] == '\n') ++end;
    const Integer before = newIndex > curIndex ? newIndex + 1 : newIndex;
    // Looked up before the text is changed, because LineRange works on the text as the edit still
    // holds it.
    std::size_t at = before < count ? LineRange(before).Start : AnsiString::npos;
    text.erase(line.Start, end - line.Start);
    if (at == AnsiString::npos) {
      if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
      text += moved + "\r\n";
    } else {
      // Taking the line out shifts what stood behind it. In the A, B, C example the target at 6
      // becomes 3, as A and its CR LF took three characters.
      if (at > line.Start) at -= end - line.Start;
      text.insert(at, moved + "\r\n");
    }
    FMemo->SetText(text);
  }
  // The strings of another multi-line edit are the lines of its text, not where its window
  // wraps them; they join the text at its end in one go.
  void AddStrings(TStrings* strings) override {
    // A list that offers stored strings hands over its hard lines; another kind of list takes the
    // inherited way.
    const auto* stored = dynamic_cast<const IStoredStrings*>(strings);
    if (!stored) {
      inherited::AddStrings(strings);
      return;
    }
    // A copy of the lines, so the memo's own list can be added to itself without changing while it
    // is read.
    const std::vector<AnsiString> lines = stored->GetStoredStrings();
    if (lines.empty()) return;
    AnsiString text = FMemo->GetText();
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
    for (const AnsiString& line : lines) text += line + "\r\n";
    FMemo->SetText(text);
  }
  void Clear() override { FMemo->SetText(AnsiString()); }
  AnsiString GetText() const override { return FMemo->GetText(); }
  void SetText(const AnsiString& text) override { FMemo->SetText(text); }
  // A description keeps the lines of the text, not where the window happens to wrap them.
  std::vector<AnsiString> GetStoredStrings() const override { return Hard(); }

 private:
  struct TRange {
    std::size_t Start;
    std::size_t Length;
  };
  // Returns the index so that the check can stand inside an expression. The comparison is made as
  // std::size_t only after negative values are ruled out.
  static Integer CheckedIndex(Integer index, std::size_t size) {
    if (index < 0 || std::size_t(index) >= size) throw EStringListError("List index out of bounds");
    return index;
  }
  // Where line `index` of the list stands in the text.
  TRange LineRange(Integer index) const {
    // Uses the same two ways of counting as Get and GetCount, so an index valid for them names the
    // same line here.
    if (!FMemo->HandleAllocated()) {
      const std::vector<TRange> lines = HardRanges(FMemo->GetText());
      return lines.at(std::size_t(CheckedIndex(index, lines.size())));
    }
    HWND h = FMemo->GetHandle();
    CheckedIndex(index, std::size_t(GetCount()));
    const LRESULT start = SendMessage(h, EM_LINEINDEX, WPARAM(index), 0);
    const LRESULT length = SendMessage(h, EM_LINELENGTH, WPARAM(start), 0);
    // A negative answer of the window is raised to 0 first, since it would become a huge number as
    // std::size_t.
    return TRange{std::size_t(std::max<LRESULT>(start, 0)), std::size_t(std::max<LRESULT>(length, 0))};
  }
  // The hard lines of the text (CR LF, CR or LF end a line).
  static std::vector<TRange> HardRanges(const AnsiString& text) {
    // For "a", CR LF, LF, "b" the ranges are {0, 1}, {3, 0} and {4, 1}: the lone LF makes an empty
    // line. An empty text gives no range, and a final break adds none.
    std::vector<TRange> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find_first_of("\r\n", start);
      if (end == AnsiString::npos) {
        lines.push_back(TRange{start, text.size() - start});
        break;
      }
      lines.push_back(TRange{start, end - start});
      // Steps over CR LF as one break of two characters, otherwise over the single CR or LF.
      start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
  }
  std::vector<AnsiString> Hard() const {
    const AnsiString text = FMemo->GetText();
    std::vector<AnsiString> lines;
    for (const TRange& r : HardRanges(text)) lines.push_back(text.substr(r.Start, r.Length));
    return lines;
  }
  TCustomEdit* FMemo;
};

// A button control pressed with the mouse while another control holds the focus takes the
// focus first. When the control being left keeps it (an editor whose text does not validate
// takes it back), the press goes no further: the button is neither pressed nor clicked, and
// the user stays where the refusal put them. True when the message is thereby done with.
// Notifications that the focus change itself brings (a radio button reached) click nothing.
bool PressWithoutFocus(TWinControl* control, bool& clicksDisabled, TMessage& message) {
  // While the flag is set a command notification is reported as done with, which keeps the caller
  // from clicking.
  if (message.Msg == CN_COMMAND) return clicksDisabled;
  if (message.Msg != WM_LBUTTONDOWN && message.Msg != WM_LBUTTONDBLCLK) return false;
  if (control->GetComponentState().Contains(csDesigning) || control->Focused()) return false;
  // The flag covers just the focus change, during which the window may send its own command
  // notifications back into the caller's Dispatch.
  clicksDisabled = true;
  ::SetFocus(control->GetHandle());
  clicksDisabled = false;
  // The focus arrived, so the mouse message goes on and the button is pressed in the normal way.
  if (control->Focused()) return false;
  TControlState state = control->GetControlState();
  // The press is dropped, so the control must not go on believing that the left button is held
  // down on it.
  state.Exclude(csLButtonDown);
  control->SetControlState(state);
  return true;
}

}  // namespace

// Gives other units the line list a memo uses, for an edit of their own. The result is a new
// object, and nothing here keeps a pointer to it.
TStrings* NewEditLines(TCustomEdit* edit) { return new TMemoStrings(edit); }

// The items of a list box: its window's items, or a plain list while it has none.
class TListBoxStrings : public TStrings {
  ORV_CLASS(TListBoxStrings, TStrings)
 public:
  // The list has three sources, asked in this order: the box's data events when it is virtual, the
  // window when it is live, and FSaveItems otherwise.
  explicit TListBoxStrings(TCustomListBox* box) : FBox(box) {}

  AnsiString Get(Integer index) const override {
    if (FBox->IsVirtual()) return FBox->DoGetData(index);
    if (!Live()) return FBox->FSaveItems->Get(index);
    const LRESULT len = SendMessage(Handle(), LB_GETTEXTLEN, WPARAM(index), 0);
    // The window answers LB_ERR for a row it does not have, which doubles as the range check.
    if (len == LB_ERR) throw EStringListError("List index out of bounds");
    // One byte more than the length, for the zero that LB_GETTEXT writes at the end.
    std::vector<char> buffer(std::size_t(len) + 1, 0);
    SendMessage(Handle(), LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer.data()));
    return AnsiString(buffer.data(), std::size_t(len));
  }
  Integer GetCount() const override {
    if (FBox->IsVirtual()) return FBox->FVirtualCount;
    return Live() ? Integer(SendMessage(Handle(), LB_GETCOUNT, 0, 0)) : FBox->FSaveItems->GetCount();
  }
  TObject* GetObject(Integer index) const override {
    if (FBox->IsVirtual()) return FBox->DoGetDataObject(index);
    if (!Live()) return FBox->FSaveItems->GetObject(index);
    const LRESULT data = SendMessage(Handle(), LB_GETITEMDATA, WPARAM(index), 0);
    // LB_ERR is -1, which could also be the value stored with the item, so the index decides
    // whether it is an error.
    if (data == LB_ERR && (index < 0 || index >= GetCount())) throw EStringListError("List index out of bounds");
    return reinterpret_cast<TObject*>(data);
  }
  void PutObject(Integer index, TObject* obj) override {
    if (!Live()) {
      FBox->FSaveItems->PutObject(index, obj);
      return;
    }
    SendMessage(Handle(), LB_SETITEMDATA, WPARAM(index), reinterpret_cast<LPARAM>(obj));
  }
  // A list box window cannot change the text of a row, so the row is deleted and inserted again.
  // Its object is read before the deletion, and the selection is put back if it was on this row.
  void Put(Integer index, const AnsiString& s) override {
    const Integer selected = FBox->GetItemIndex();
    TObject* obj = GetObject(index);
    Delete(index);
    InsertObject(index, s, obj);
    if (selected == index) FBox->SetItemIndex(index);
  }
  Integer Add(const AnsiString& s) override {
    NotVirtual();
    if (!Live()) {
      if (!FBox->FSorted) return FBox->FSaveItems->Add(s);
      // Without a window the sorted place is searched by hand. Equal texts go behind those already
      // there: adding "Apple" to "apple", "pear" gives row 1.
      Integer i = 0;
      while (i < FBox->FSaveItems->GetCount() && AnsiCompareText(FBox->FSaveItems->Get(i), s) <= 0) ++i;
      FBox->FSaveItems->Insert(i, s);
      return i;
    }
    const LRESULT r = SendMessage(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    // Negative covers both failure answers, LB_ERR and LB_ERRSPACE. Otherwise the answer is the
    // row, which a sorting window chooses itself.
    if (r < 0) throw EOutOfMemory("Out of memory");
    return Integer(r);
  }
  // Puts the text exactly at the index, with no sorting in either branch: LB_INSERTSTRING ignores
  // the sort style. Put relies on this to keep a row in its place.
  void Insert(Integer index, const AnsiString& s) override {
    NotVirtual();
    if (!Live()) {
      FBox->FSaveItems->Insert(index, s);
      return;
    }
    if (SendMessage(Handle(), LB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(s.c_str())) < 0)
      throw EStringListError("List index out of bounds");
  }
  void Delete(Integer index) override {
    if (!Live()) {
      FBox->FSaveItems->Delete(index);
      return;
    }
    if (SendMessage(Handle(), LB_DELETESTRING, WPARAM(index), 0) == LB_ERR)
      throw EStringListError("List index out of bounds");
  }
  void Clear() override {
    if (!Live()) {
      FBox->FSaveItems->Clear();
      return;
    }
    SendMessage(Handle(), LB_RESETCONTENT, 0, 0);
  }
  Integer IndexOf(const AnsiString& s) const override {
    if (FBox->IsVirtual()) return FBox->DoFindData(s);
    if (!Live()) return FBox->FSaveItems->IndexOf(s);
    // A start of -1 searches the whole list. The match is on the full text and ignores case.
    const LRESULT r = SendMessage(Handle(), LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(s.c_str()));
    return r == LB_ERR ? -1 : Integer(r);
  }

 protected:
  // Switches off the window's painting for the length of a batch of changes. What changed
  // meanwhile was never drawn, so the whole window is invalidated when painting comes back.
  void SetUpdateState(bool updating) override {
    if (!Live()) return;
    SendMessage(Handle(), WM_SETREDRAW, updating ? 0 : 1, 0);
    if (!updating) InvalidateRect(Handle(), nullptr, TRUE);
  }

 private:
  // Called before the box is asked to store a string, since a virtual box has only a count and
  // gets its texts from events.
  void NotVirtual() const {
    if (FBox->IsVirtual()) throw EListError("Operation not supported on virtual list box");
  }
  // The second case covers the moments in CreateWnd and DestroyWnd when FSaveItems is null but no
  // handle is set. A box with a parent then counts as live, and the null list is not touched.
  bool Live() const { return FBox->HandleAllocated() || (FBox->GetParent() && !FBox->FSaveItems); }
  HWND Handle() const { return FBox->GetHandle(); }
  TCustomListBox* FBox;
};

// ---- TCustomLabel -----------------------------------------------------------------------------

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  // csOpaque is where the label keeps its Transparent setting, so it starts out opaque.
  FControlStyle += TControlStyle{csOpaque, csReplicatable};
  SetBounds(0, 0, 65, 17);
  // Calls the base setter on purpose: the label's own SetAutoSize would go on to AdjustBounds.
  TControl::SetAutoSize(true);
}

void TCustomLabel::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_TEXTCHANGED:
      Invalidate();
      AdjustBounds();
      return;
    case CM_FONTCHANGED:
      // The inherited handling comes first, so that the measuring afterwards works with the font
      // change already dealt with.
      inherited::Dispatch(message);
      AdjustBounds();
      return;
    case CM_DIALOGCHAR:
      // A label cannot take the focus itself, so its accelerator sends the focus to the linked
      // control. If a condition fails, the message goes on to the inherited handler and the key
      // stays free for others.
      if (FFocusControl && GetEnabled() && FShowAccelChar && IsAccel(Word(message.WParam), GetCaption()) &&
          FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        message.Result = 1;
        return;
      }
      break;
    case CM_HITTEST:
      // The whole rectangle counts as hit, also where the label is transparent or has no text.
      message.Result = HTCLIENT;
      return;
    default: break;
  }
  inherited::Dispatch(message);
}

void TCustomLabel::DoDrawText(TRect& rect, UINT flags) {
  AnsiString text = GetCaption();
  // Only when measuring: an empty caption, or a lone "&" that would vanish as a mark, gets a space
  // so the label keeps the height of one line.
  if ((flags & DT_CALCRECT) && (text.empty() || (FShowAccelChar && text.size() == 1 && text[0] == '&'))) text += ' ';
  if (!FShowAccelChar) flags |= DT_NOPREFIX;
  TCanvas* canvas = GetCanvas();
  canvas->SetFont(GetFont());
  HDC dc = canvas->GetHandle();
  RECT r = rect;
  if (!GetEnabled()) {
    // The disabled look: highlight one pixel down and right, grey text above.
    RECT shadow{r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawText(dc, text.c_str(), int(text.size()), &shadow, flags);
    SetTextColor(dc, ColorToRGB(clBtnShadow));
  }
  DrawText(dc, text.c_str(), int(text.size()), &r, flags);
  // Hands the rectangle back because DT_CALCRECT makes DrawText write the measured size into it.
  // AdjustBounds and Paint read it from there.
  rect = r;
}

void TCustomLabel::Paint() {
  TCanvas* canvas = GetCanvas();
  TRect rect = GetClientRect();
  if (!GetTransparent()) {
    canvas->GetBrush()->SetColor(GetColor());
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->FillRect(rect);
  }
  // Text is drawn with a clear brush so that it does not paint a box over the background.
  canvas->GetBrush()->SetStyle(bsClear);
  // Indexed by TAlignment, so the entries must keep the order left, right, centre. AdjustBounds
  // has the same table.
  static constexpr UINT kAlignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  UINT flags = DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0) | kAlignments[FAlignment];
  // DrawText can place only a single line vertically, so the text is measured and the top moved.
  // In a label 40 high with a text of 16, the offset is 24 at the bottom and 12 in the centre.
  if (FLayout != tlTop) {
    TRect calc = rect;
    DoDrawText(calc, flags | DT_CALCRECT);
    const Integer h = calc.Height();
    const Integer offset = FLayout == tlBottom ? rect.Height() - h : (rect.Height() - h) / 2;
    rect.Top += offset;
  }
  DoDrawText(rect, flags);
}

void TCustomLabel::AdjustBounds() {
  // While loading, the caption, font and size may still change; Loaded makes up for the skipped
  // call.
  if (GetComponentState().Contains(csLoading) || !GetAutoSize() || !GetParent()) return;
  // The present width goes into the measurement, so with word wrap the text is broken at that
  // width and the height follows.
  TRect rect = GetClientRect();
  // Measured on a screen DC: the parent may have no window yet.
  HDC screen = GetDC(nullptr);
  TCanvas* canvas = GetCanvas();
  const bool had = canvas->HandleAllocated();
  // The canvas borrows the screen DC only if it has no handle of its own, and gives it up before
  // the DC is released.
  if (!had) canvas->SetHandle(screen);
  static constexpr UINT kAlignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  DoDrawText(rect, DT_EXPANDTABS | DT_CALCRECT | (FWordWrap ? DT_WORDBREAK : 0) | kAlignments[FAlignment]);
  if (!had) canvas->SetHandle(nullptr);
  ReleaseDC(nullptr, screen);
  Integer x = GetLeft();
  // Keeps the right edge where it was: a label at 100 with width 50 whose text now needs 70 moves
  // to 80, and its edge stays at 150. Centred text moves by half the difference, to 90.
  if (FAlignment == taRightJustify) x += GetWidth() - rect.Width();
  if (FAlignment == taCenter) x += (GetWidth() - rect.Width()) / 2;
  SetBounds(x, GetTop(), rect.Width(), rect.Height());
}

void TCustomLabel::SetAutoSize(bool value) {
  if (value == GetAutoSize()) return;
  TControl::SetAutoSize(value);
  AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout value) {
  if (value == FLayout) return;
  FLayout = value;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool value) {
  if (value == FWordWrap) return;
  FWordWrap = value;
  // The size may stay the same although the lines break differently, so a repaint is asked for in
  // either case.
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value) {
  if (value == FShowAccelChar) return;
  FShowAccelChar = value;
  Invalidate();
}

void TCustomLabel::SetTransparent(bool value) {
  if (value == GetTransparent()) return;
  if (value)
    FControlStyle.Exclude(csOpaque);
  else
    FControlStyle.Include(csOpaque);
  Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* value) {
  if (value == FFocusControl) return;
  // The free notification is moved along with the pointer, so the label hears when the linked
  // control is destroyed and Notification can clear the pointer.
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = value;
  if (value) value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::Loaded() {
  // The inherited call goes first because AdjustBounds does nothing while csLoading is still set.
  inherited::Loaded();
  AdjustBounds();
}

// ---- TButtonControl ---------------------------------------------------------------------------

void TButtonControl::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  // The style is read when the window is created, which is why SetWordWrap has to make the window
  // anew.
  if (FWordWrap) params.Style |= BS_MULTILINE;
}

void TButtonControl::SetWordWrap(bool value) {
  if (value == FWordWrap) return;
  FWordWrap = value;
  RecreateWnd();
}

// The button follows its action only as long as both have the same checked state. Once the button
// is set differently by itself, it no longer takes changes of the action.
bool TButtonActionLink::IsCheckedLinked() {
  auto* button = dynamic_cast<TButtonControl*>(FClient);
  return inherited::IsCheckedLinked() && button && button->GetChecked() == CustomAction()->GetChecked();
}

void TButtonActionLink::SetChecked(bool value) {
  if (!IsCheckedLinked()) return;
  // IsCheckedLinked has just succeeded in a dynamic cast of the client, so the static cast is
  // valid here.
  auto* button = static_cast<TButtonControl*>(FClient);
  button->SetChecked(value);
}

TControlActionLinkClass TButtonControl::GetActionLinkClass() { return TButtonActionLink::StaticClass(); }

void TButtonControl::ActionChange(TObject* sender, bool checkDefaults) {
  inherited::ActionChange(sender, checkDefaults);
  if (auto* a = dynamic_cast<TCustomAction*>(sender))
    if (!checkDefaults || !GetChecked()) {
      FClicksDisabled = true;
      SetChecked(a->GetChecked());
      FClicksDisabled = false;
    }
}

// ---- TButton ----------------------------------------------------------------------------------

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
  FControlStyle = {csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
  // Tab stop, parent colour and colour match the defaults in the TButton publication further down;
  // change both places together.
  SetParentColor(false);
  SetColor(clBtnFace);
}

void TButton::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  // The standard classes are registered before CreateSubClass asks for one of them by name.
  orv::RegisterStandardControls();
  CreateSubClass(params, "BUTTON");
  params.Style |= (FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  // Without these class styles a change of size does not repaint the whole window.
  params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TButton::CreateWnd() {
  inherited::CreateWnd();
  // Until the first focus message arrives, the default button is the one that answers Enter.
  FActive = FDefault;
}

void TButton::SetButtonStyle(bool isDefault) {
  if (!HandleAllocated()) return;
  const DWORD style = isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  // Only the type bits are compared. An owner-drawn button is left alone, since BM_SETSTYLE would
  // replace its type, and an unchanged style sends nothing.
  const DWORD current = DWORD(GetWindowLongPtr(FHandle, GWL_STYLE)) & BS_TYPEMASK;
  if (current != style && current != BS_OWNERDRAW) SendMessage(FHandle, BM_SETSTYLE, style, 1);
}

void TButton::SetDefault(bool value) {
  FDefault = value;
  if (HandleAllocated()) {
    TCustomForm* form = GetParentForm(this);
    // Replays the last focus change for this button alone, so that FActive and the frame are
    // worked out again at once.
    if (form && form->GetActiveControl()) Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(form->GetActiveControl()));
  }
}

void TButton::Click() {
  if (TCustomForm* form = GetParentForm(this))
    if (FModalResult != mrNone) form->SetModalResult(FModalResult);
  inherited::Click();
}

void TButton::Dispatch(TMessage& message) {
  // Comes before the switch, as it both refuses a press whose focus change failed and swallows
  // commands that the focus change brings.
  if (PressWithoutFocus(this, FClicksDisabled, message)) return;
  switch (message.Msg) {
    case CN_COMMAND:
      if (HIWORD(message.WParam) == BN_CLICKED) Click();
      return;
    case CM_DIALOGKEY:
      // Enter clicks the active button and Escape the one marked Cancel, in both cases without a
      // modifier key: Ctrl+Enter passes on.
      if (((message.WParam == WPARAM(VK_RETURN) && FActive) || (message.WParam == WPARAM(VK_ESCAPE) && FCancel)) &&
          KeyDataToShiftState(message.LParam).Empty() && CanFocus()) {
        Click();
        message.Result = 1;
        return;
      }
      break;
    case CM_DIALOGCHAR:
      if (IsAccel(Word(message.WParam), GetCaption()) && CanFocus()) {
        Click();
        message.Result = 1;
        return;
      }
      break;
    case CM_FOCUSCHANGED: {
      auto* sender = reinterpret_cast<TWinControl*>(message.LParam);
      // A focused button takes over the active role from the default one, and other controls give
      // it back. With OK as default, moving to another button lets Enter click that one; moving on
      // to an edit makes OK active again.
      FActive = dynamic_cast<TButton*>(sender) ? sender == this : FDefault;
      SetButtonStyle(FActive);
      // Leaves the switch instead of returning, so the message still reaches the inherited
      // handler.
      break;
    }
    default: break;
  }
  inherited::Dispatch(message);
}

// ---- TCustomCheckBox --------------------------------------------------------------------------

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) {
  FControlStyle = {csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 97, 17);
  SetTabStop(true);
}

void TCustomCheckBox::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  orv::RegisterStandardControls();
  CreateSubClass(params, "BUTTON");
  // A window of this style never changes its own check mark. Toggle picks the next state and
  // SetState sends it, which keeps FState and the window in step.
  params.Style |= BS_3STATE;
  if (FAlignment == taLeftJustify) params.Style |= BS_LEFTTEXT;
  params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomCheckBox::CreateWnd() {
  inherited::CreateWnd();
  // A new window starts unchecked, so the state is sent after each creation. The values agree with
  // the window's: 0 unchecked, 1 checked, 2 grayed.
  SendMessage(FHandle, BM_SETCHECK, WPARAM(FState), 0);
}

// The state is stored before the window hears of it and before Click, so a handler reads the new
// value. Assigning from code clicks too, unless clicks are disabled; an unchanged value does
// nothing.
void TCustomCheckBox::SetState(TCheckBoxState value) {
  if (value == FState) return;
  FState = value;
  if (HandleAllocated()) SendMessage(FHandle, BM_SETCHECK, WPARAM(value), 0);
  if (!FClicksDisabled) Click();
}

void TCustomCheckBox::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  RecreateWnd();
}

// With AllowGrayed the cycle is unchecked, grayed, checked, unchecked. Without it grayed is left
// out, but a box already set to grayed still goes on to checked.
void TCustomCheckBox::Toggle() {
  switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::Dispatch(TMessage& message) {
  if (PressWithoutFocus(this, FClicksDisabled, message)) return;
  switch (message.Msg) {
    case CN_COMMAND:
      if (HIWORD(message.WParam) == BN_CLICKED) Toggle();
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(Word(message.WParam), GetCaption()) && CanFocus()) {
        SetFocus();
        // The control being left may keep the focus, and then the state does not change. The key
        // counts as used all the same.
        if (Focused()) Toggle();
        message.Result = 1;
        return;
      }
      break;
    default: break;
  }
  inherited::Dispatch(message);
}

// ---- TRadioButton -----------------------------------------------------------------------------

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
  FControlStyle = {csSetCaption, csDoubleClicks};
  // No tab stop is set here: for a radio button it follows Checked, and both start false as the
  // publication says.
  SetBounds(0, 0, 113, 17);
}

void TRadioButton::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  orv::RegisterStandardControls();
  CreateSubClass(params, "BUTTON");
  // The style without automatic behaviour: the window neither checks itself nor clears its
  // neighbours, so SetChecked and TurnSiblingsOff do both.
  params.Style |= BS_RADIOBUTTON;
  if (FAlignment == taLeftJustify) params.Style |= BS_LEFTTEXT;
  params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TRadioButton::CreateWnd() {
  inherited::CreateWnd();
  SendMessage(FHandle, BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The group is formed by the radio buttons directly on the same parent, so two independent groups
// need two parents. Unchecking a sibling does not come back here, because SetChecked clears
// siblings only for true.
void TRadioButton::TurnSiblingsOff() {
  if (!GetParent()) return;
  for (Integer i = 0; i < GetParent()->GetControlCount(); ++i)
    if (auto* sibling = dynamic_cast<TRadioButton*>(GetParent()->GetControl(i)))
      if (sibling != this) {
        // The sibling's flag is put back to its earlier value and not simply to false, as it may
        // be set for a reason of its own.
        const bool clicks = sibling->FClicksDisabled;
        sibling->FClicksDisabled = true;
        sibling->SetChecked(false);
        sibling->FClicksDisabled = clicks;
      }
}

void TRadioButton::SetChecked(bool value) {
  if (value == FChecked) return;
  FChecked = value;
  // The Tab key then stops at the checked button of a group only.
  SetTabStop(value);
  if (HandleAllocated()) SendMessage(FHandle, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
  if (value) {
    // The siblings go off before Changed and Click, so a handler finds just this button checked.
    // Unchecking runs neither of the two.
    TurnSiblingsOff();
    Changed();
    if (!FClicksDisabled) Click();
  }
}

void TRadioButton::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  RecreateWnd();
}

void TRadioButton::Dispatch(TMessage& message) {
  if (PressWithoutFocus(this, FClicksDisabled, message)) return;
  switch (message.Msg) {
    case CN_COMMAND:
      switch (HIWORD(message.WParam)) {
        // Clicking a button that is already checked ends at the first line of SetChecked, with no
        // second Click.
        case BN_CLICKED: SetChecked(true); break;
        case BN_DOUBLECLICKED: DblClick(); break;
        default: break;
      }
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(Word(message.WParam), GetCaption()) && CanFocus()) {
        // Only the focus is moved. The check comes from the notification that reaching a radio
        // button brings, which arrives above as BN_CLICKED.
        SetFocus();
        message.Result = 1;
        return;
      }
      break;
    default: break;
  }
  inherited::Dispatch(message);
}

// ---- TCustomEdit ------------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
  SetBounds(0, 0, 121, 25);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  // The base setter skips the height calculation, which then runs once at the end, when the other
  // settings are in place.
  TControl::SetAutoSize(true);
  AdjustHeight();
}

void TCustomEdit::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  orv::RegisterStandardControls();
  CreateSubClass(params, "EDIT");
  // Both tables are indexed by enum value: left, right, centre for the alignment, and normal,
  // upper, lower for the case.
  static constexpr DWORD kAlignments[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
  static constexpr DWORD kCases[] = {0, ES_UPPERCASE, ES_LOWERCASE};
  params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL | kAlignments[FAlignment] | kCases[FCharCase];
  if (FPasswordChar) params.Style |= ES_PASSWORD;
  if (FReadOnly) params.Style |= ES_READONLY;
  // The property and the style have opposite senses: the style keeps the selection visible without
  // the focus.
  if (!FHideSelection) params.Style |= ES_NOHIDESEL;
  if (FOEMConvert) params.Style |= ES_OEMCONVERT;
  if (FBorderStyle == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
  params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomEdit::CreateWnd() {
  // Marks the time in which the window receives its first text. The EN_CHANGE this may cause is no
  // edit, and Dispatch ignores it while the flag is set; it is cleared on an exception too.
  FCreating = true;
  try {
    inherited::CreateWnd();
  } catch (...) {
    FCreating = false;
    throw;
  }
  FCreating = false;
  SendMessage(FHandle, EM_LIMITTEXT, WPARAM(FMaxLength), 0);
  // Gives the new window the state that DestroyWnd saved from the old one, or that SetModified
  // stored while there was none.
  SendMessage(FHandle, EM_SETMODIFY, FModified ? 1 : 0, 0);
  if (FPasswordChar) SendMessage(FHandle, EM_SETPASSWORDCHAR, Byte(FPasswordChar), 0);
  AdjustHeight();
}

void TCustomEdit::DestroyWnd() {
  // Has to come before the inherited call, as the flag lives in the window and is lost with it.
  FModified = GetModified();
  inherited::DestroyWnd();
}

// Fits the height to the font of a bordered single-line edit. A font 13 pixels high and a border
// of 1 give 13 + 8 = 21. With AutoSize off or no border the height is free, and csFixedHeight is
// removed.
void TCustomEdit::AdjustHeight() {
  if (!GetAutoSize() || FBorderStyle != bsSingle) {
    FControlStyle.Exclude(csFixedHeight);
    return;
  }
  FControlStyle.Include(csFixedHeight);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetFont()->GetHandle());
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  // The DC gets its old font back before it is released, so that the edit's font is not left
  // selected in it.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  SetHeight(tm.tmHeight + GetSystemMetrics(SM_CYBORDER) * 8);
}

void TCustomEdit::SetAutoSize(bool value) {
  if (value == GetAutoSize()) return;
  TControl::SetAutoSize(value);
  AdjustHeight();
}

void TCustomEdit::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_COMMAND:
      // Other notifications are ignored, and the command does not go to the inherited handler.
      if (HIWORD(message.WParam) == EN_CHANGE && !FCreating) Change();
      return;
    case CM_FONTCHANGED:
      inherited::Dispatch(message);
      AdjustHeight();
      return;
    default: break;
  }
  inherited::Dispatch(message);
}

void TCustomEdit::DoEnter() {
  // Selects the text when the focus comes by keyboard or from code. A mouse press places the caret
  // itself, and in a multi-line edit the caret should stay where it is. The selection is made
  // before the inherited call, which can therefore still change it.
  if (FAutoSelect && !FControlState.Contains(csLButtonDown) && HandleAllocated() &&
      !(GetWindowLongPtr(FHandle, GWL_STYLE) & ES_MULTILINE))
    SelectAll();
  inherited::DoEnter();
}

void TCustomEdit::Change() {
  inherited::Changed();
  if (FOnChange) FOnChange(this);
}

void TCustomEdit::ClearSelection() { SendMessage(GetHandle(), WM_CLEAR, 0, 0); }
void TCustomEdit::CopyToClipboard() { SendMessage(GetHandle(), WM_COPY, 0, 0); }
void TCustomEdit::CutToClipboard() { SendMessage(GetHandle(), WM_CUT, 0, 0); }
void TCustomEdit::PasteFromClipboard() { SendMessage(GetHandle(), WM_PASTE, 0, 0); }
void TCustomEdit::Undo() { SendMessage(GetHandle(), WM_UNDO, 0, 0); }
void TCustomEdit::ClearUndo() { SendMessage(GetHandle(), EM_EMPTYUNDOBUFFER, 0, 0); }
// Answers false without a window, so that merely asking does not need one; the edit commands above
// go through GetHandle.
bool TCustomEdit::GetCanUndo() { return HandleAllocated() && SendMessage(FHandle, EM_CANUNDO, 0, 0) != 0; }
// The range 0 to -1 stands for the whole text.
void TCustomEdit::SelectAll() { SendMessage(GetHandle(), EM_SETSEL, 0, -1); }

Integer TCustomEdit::GetSelStart() {
  DWORD start = 0;
  SendMessage(GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  return Integer(start);
}

// Start and end are the same, so setting the start also drops the selection and places the caret
// there.
void TCustomEdit::SetSelStart(Integer value) { SendMessage(GetHandle(), EM_SETSEL, WPARAM(value), value); }

Integer TCustomEdit::GetSelLength() {
  DWORD start = 0, end = 0;
  SendMessage(GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return Integer(end - start);
}

// Keeps the start and moves the end: a start of 3 and a length of 4 select 3 to 7. The caret is
// then scrolled into view.
void TCustomEdit::SetSelLength(Integer value) {
  DWORD start = 0;
  SendMessage(GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  SendMessage(FHandle, EM_SETSEL, start, LPARAM(start) + value);
  SendMessage(FHandle, EM_SCROLLCARET, 0, 0);
}

AnsiString TCustomEdit::GetSelText() {
  const Integer start = GetSelStart(), length = GetSelLength();
  return GetText().substr(std::size_t(start), std::size_t(length));
}

void TCustomEdit::SetSelText(const AnsiString& value) {
  // Without a selection the text goes in at the caret. The 0 means that the replacement cannot be
  // undone.
  SendMessage(GetHandle(), EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(value.c_str()));
}

// While there is a window its flag is the true one, and FModified may be out of date until
// DestroyWnd reads it back.
bool TCustomEdit::GetModified() {
  if (!HandleAllocated()) return FModified;
  return SendMessage(FHandle, EM_GETMODIFY, 0, 0) != 0;
}

void TCustomEdit::SetModified(bool value) {
  if (HandleAllocated())
    SendMessage(FHandle, EM_SETMODIFY, value ? 1 : 0, 0);
  else
    FModified = value;
}

void TCustomEdit::SetBorderStyle(TBorderStyle value) {
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  // The border decides whether the height is fixed, so it is worked out before the window is made
  // anew.
  AdjustHeight();
  RecreateWnd();
}

void TCustomEdit::SetCharCase(TEditCharCase value) {
  if (value == FCharCase) return;
  FCharCase = value;
  RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool value) {
  if (value == FHideSelection) return;
  FHideSelection = value;
  RecreateWnd();
}

void TCustomEdit::SetMaxLength(Integer value) {
  if (value == FMaxLength) return;
  FMaxLength = value;
  // The limit can be changed on a living window, so nothing is recreated here, unlike for the
  // settings that are creation styles.
  if (HandleAllocated()) SendMessage(FHandle, EM_LIMITTEXT, WPARAM(value), 0);
}

void TCustomEdit::SetOEMConvert(bool value) {
  if (value == FOEMConvert) return;
  FOEMConvert = value;
  RecreateWnd();
}

void TCustomEdit::SetPasswordChar(char value) {
  if (value == FPasswordChar) return;
  FPasswordChar = value;
  if (HandleAllocated()) {
    SendMessage(FHandle, EM_SETPASSWORDCHAR, Byte(value), 0);
    // The text is written again so that the window shows it with the new character, or in clear
    // when the character is 0.
    SetTextBuf(GetText().c_str());
  }
}

void TCustomEdit::SetReadOnly(bool value) {
  if (value == FReadOnly) return;
  FReadOnly = value;
  if (HandleAllocated()) SendMessage(FHandle, EM_SETREADONLY, value ? 1 : 0, 0);
}

void TCustomEdit::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  RecreateWnd();
}

// ---- TCustomMemo ------------------------------------------------------------------------------

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), FLines(new TMemoStrings(this)) {
  SetBounds(0, 0, 185, 89);
  // Undoes what the TCustomEdit constructor set up for a single line: a memo's height is not tied
  // to its font.
  TControl::SetAutoSize(false);
  FControlStyle.Exclude(csFixedHeight);
}

TCustomMemo::~TCustomMemo() { FLines->Free(); }

void TCustomMemo::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  static constexpr DWORD kScrollBars[] = {0, WS_HSCROLL, WS_VSCROLL, WS_HSCROLL | WS_VSCROLL};
  params.Style |= ES_MULTILINE | kScrollBars[FScrollBars];
  // The inherited call has put ES_AUTOHSCROLL in. A multi-line edit wraps its lines only without
  // it.
  if (FWordWrap) params.Style &= ~ES_AUTOHSCROLL;
}

void TCustomMemo::Dispatch(TMessage& message) {
  if (message.Msg == WM_GETDLGCODE) {
    inherited::Dispatch(message);
    // The window's own answer is corrected in both directions, so Tab stays in the memo or moves
    // on purely by WantTabs.
    if (FWantTabs)
      message.Result |= DLGC_WANTTAB;
    else
      message.Result &= ~DLGC_WANTTAB;
    // Without this flag in the answer the Enter key is free for the form, for example for its
    // default button.
    if (!FWantReturns) message.Result &= ~DLGC_WANTALLKEYS;
    return;
  }
  inherited::Dispatch(message);
}

void TCustomMemo::KeyPress(char& key) {
  // The inherited call comes first, so a key handler still sees Enter and Tab before they are
  // swallowed.
  inherited::KeyPress(key);
  if (key == '\r' && !FWantReturns) key = 0;
  if (key == '\t' && !FWantTabs) key = 0;
}

TPoint TCustomMemo::GetCaretPos() {
  DWORD start = 0;
  SendMessage(GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  const LRESULT line = SendMessage(FHandle, EM_LINEFROMCHAR, start, 0);
  const LRESULT index = SendMessage(FHandle, EM_LINEINDEX, WPARAM(line), 0);
  return {Integer(start - DWORD(index)), Integer(line)};
}

// Reverses GetCaretPos: the line's first character plus the column, set as an empty selection.
void TCustomMemo::SetCaretPos(TPoint value) {
  const LRESULT index = SendMessage(GetHandle(), EM_LINEINDEX, WPARAM(value.Y), 0);
  SendMessage(FHandle, EM_SETSEL, WPARAM(index + value.X), index + value.X);
}

void TCustomMemo::SetScrollBars(TScrollStyle value) {
  if (value == FScrollBars) return;
  FScrollBars = value;
  RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool value) {
  if (value == FWordWrap) return;
  FWordWrap = value;
  RecreateWnd();
}

// ---- TCustomListBox ---------------------------------------------------------------------------

TCustomListBox::TCustomListBox(TComponent* owner)
    : TWinControl(owner), FItems(new TListBoxStrings(this)), FCanvas(new TControlCanvas) {
  FControlStyle = {csDoubleClicks};
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  static_cast<TControlCanvas*>(FCanvas)->SetControl(this);
  // There is no window yet, so items added now are collected here until CreateWnd hands them over.
  FSaveItems = new TStringList;
}

TCustomListBox::~TCustomListBox() {
  FCanvas->Free();
  orv::Free(FSaveItems);
  FItems->Free();
}

void TCustomListBox::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  orv::RegisterStandardControls();
  CreateSubClass(params, "LISTBOX");
  // The bars show only while there is something to scroll: the vertical one for items that do not
  // fit, the horizontal one for a ScrollWidth wider than the list.
  params.Style |= WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_HASSTRINGS;
  if (FSorted) params.Style |= LBS_SORT;
  // MultiSelect decides whether several rows can be selected at all; ExtendedSelect only picks the
  // way, with Shift and Ctrl or by plain clicks.
  if (FMultiSelect) params.Style |= FExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
  if (!FIntegralHeight) params.Style |= LBS_NOINTEGRALHEIGHT;
  if (FStyle == lbOwnerDrawFixed) params.Style |= LBS_OWNERDRAWFIXED;
  if (FStyle == lbOwnerDrawVariable) params.Style |= LBS_OWNERDRAWVARIABLE;
  // Comes after the style lines above because it overrides them: a list without data cannot hold
  // strings, and it has to be owner-drawn with a fixed height.
  if (IsVirtual()) params.Style = (params.Style & ~LBS_HASSTRINGS) | LBS_NODATA | LBS_OWNERDRAWFIXED;
  // Several columns run sideways, so this kind of list scrolls horizontally.
  if (FColumns > 0) params.Style |= LBS_MULTICOLUMN | WS_HSCROLL;
  if (FTabWidth > 0) params.Style |= LBS_USETABSTOPS;
  if (FBorderStyle == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
  params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomListBox::CreateWnd() {
  TStringList* saved = FSaveItems;
  // Cleared before the window is created, so that from here on the item list works with the window
  // and not with the saved copy.
  FSaveItems = nullptr;
  inherited::CreateWnd();
  // A standard list with the preset height of 16 keeps the height the window takes from its font.
  if (FStyle != lbStandard || FItemHeight != 16)
    SendMessage(FHandle, LB_SETITEMHEIGHT, 0, FItemHeight);
  if (saved) {
    // A no-data list has only its count: items kept from a window with data are dropped.
    for (Integer i = 0; !IsVirtual() && i < saved->GetCount(); ++i) {
      const LRESULT at = SendMessage(FHandle, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(saved->Get(i).c_str()));
      // A sorted window puts the string where it belongs, so the object goes to the returned row
      // and not to row i.
      SendMessage(FHandle, LB_SETITEMDATA, WPARAM(at), reinterpret_cast<LPARAM>(saved->GetObject(i)));
    }
    saved->Free();
  }
  if (FScrollWidth) SendMessage(FHandle, LB_SETHORIZONTALEXTENT, WPARAM(FScrollWidth), 0);
  // A single tab stop is repeated by the window at every multiple of that distance.
  if (FTabWidth > 0) SendMessage(FHandle, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&FTabWidth));
  if (IsVirtual()) SendMessage(FHandle, LB_SETCOUNT, WPARAM(FVirtualCount), 0);
  SetColumnWidth();
  // Selection and top row can be set only when the rows exist. The top row comes last, since
  // selecting a row may scroll the list.
  if (FSaveItemIndex >= 0) SetItemIndex(FSaveItemIndex);
  if (FSaveTopIndex > 0) SendMessage(FHandle, LB_SETTOPINDEX, WPARAM(FSaveTopIndex), 0);
}

void TCustomListBox::DestroyWnd() {
  auto* saved = new TStringList;
  // The window's own style says whether it holds items: the list's style may already have changed
  // to or from a no-data one (whose rows, only a count, stay in FVirtualCount).
  if (!IsVirtual() && !(GetWindowLongPtr(FHandle, GWL_STYLE) & LBS_NODATA))
    for (Integer i = 0; i < FItems->GetCount(); ++i) saved->AddObject(FItems->Get(i), FItems->GetObject(i));
  // These values, like the items above, can be read only while the window is there.
  FSaveItemIndex = GetItemIndex();
  FSaveTopIndex = GetTopIndex();
  inherited::DestroyWnd();
  // Set only after the window is gone. From then on the item list reads the saved copy, until
  // CreateWnd takes it over again.
  FSaveItems = saved;
}

Integer TCustomListBox::GetCount() const { return FItems->GetCount(); }

Integer TCustomListBox::GetItemIndex() {
  // With neither a window nor a saved list the box is in the middle of being created or destroyed,
  // and no row is reported.
  if (!HandleAllocated()) return FSaveItems ? FSaveItemIndex : -1;
  // With multiple selection there is no single selected row, so the row with the caret stands in
  // for it. SetItemIndex moves the same caret.
  if (FMultiSelect) return Integer(SendMessage(FHandle, LB_GETCARETINDEX, 0, 0));
  return Integer(SendMessage(FHandle, LB_GETCURSEL, 0, 0));
}

void TCustomListBox::SetItemIndex(Integer value) {
  if (!HandleAllocated() && FSaveItems) {
    // Remembered for CreateWnd, which applies it once the rows are in the window. No range check
    // is made here.
    FSaveItemIndex = value;
    return;
  }
  // An unchanged row sends nothing in a single-selection list; with multiple selection the caret
  // message is sent regardless.
  if (GetItemIndex() == value && !FMultiSelect) return;
  if (FMultiSelect)
    SendMessage(GetHandle(), LB_SETCARETINDEX, WPARAM(value), 0);
  else
    SendMessage(GetHandle(), LB_SETCURSEL, WPARAM(value), 0);
}

Integer TCustomListBox::GetTopIndex() {
  if (!HandleAllocated()) return FSaveTopIndex;
  return Integer(SendMessage(FHandle, LB_GETTOPINDEX, 0, 0));
}

void TCustomListBox::SetTopIndex(Integer value) {
  if (!HandleAllocated() && FSaveItems) {
    FSaveTopIndex = value;
    return;
  }
  SendMessage(GetHandle(), LB_SETTOPINDEX, WPARAM(value), 0);
}

bool TCustomListBox::GetSelected(Integer index) {
  const LRESULT r = SendMessage(GetHandle(), LB_GETSEL, WPARAM(index), 0);
  if (r == LB_ERR) throw EListError("List index out of bounds");
  return r != 0;
}

// With single selection, true moves the selection to the row, and false clears it only if this row
// has it. Unselecting another row changes nothing.
void TCustomListBox::SetSelected(Integer index, bool value) {
  if (FMultiSelect) {
    if (SendMessage(GetHandle(), LB_SETSEL, value ? 1 : 0, index) == LB_ERR) throw EListError("List index out of bounds");
  } else if (value) {
    SetItemIndex(index);
  } else if (GetItemIndex() == index) {
    SetItemIndex(-1);
  }
}

Integer TCustomListBox::GetSelCount() {
  if (!FMultiSelect) return GetItemIndex() >= 0 ? 1 : 0;
  return Integer(SendMessage(GetHandle(), LB_GETSELCOUNT, 0, 0));
}

void TCustomListBox::ClearSelection() {
  if (FMultiSelect)
    SendMessage(GetHandle(), LB_SETSEL, 0, -1);
  else
    SetItemIndex(-1);
}

void TCustomListBox::SelectAll() {
  if (FMultiSelect) SendMessage(GetHandle(), LB_SETSEL, 1, -1);
}

void TCustomListBox::DeleteSelected() {
  if (FMultiSelect) {
    // Runs from the last row to the first, because a deletion moves up the rows behind it. With
    // rows 1 and 2 selected, deleting 2 first leaves row 1 where it was.
    for (Integer i = GetCount() - 1; i >= 0; --i)
      if (GetSelected(i)) FItems->Delete(i);
  } else if (GetItemIndex() >= 0) {
    FItems->Delete(GetItemIndex());
  }
}

// With existing set, a point outside the rows gives -1. Otherwise it gives a place to insert at:
// with three rows of 16 pixels, a point at y = 60 is below the last bottom of 48 and gives 3.
Integer TCustomListBox::ItemAtPos(TPoint pos, bool existing) {
  const LRESULT r = SendMessage(GetHandle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(pos.X, pos.Y));
  // The window packs two answers in one: the nearest row in the low word and, in the high word,
  // whether the point lies outside the rows.
  const Integer index = LOWORD(std::uintptr_t(r));
  if (GetCount() == 0) return existing ? -1 : 0;
  if (HIWORD(std::uintptr_t(r)) != 0) {
    // Outside the items: below the last one counts as "after the end".
    if (existing) return -1;
    const TRect last = ItemRect(GetCount() - 1);
    return pos.Y >= last.Bottom ? GetCount() : index;
  }
  return index;
}

TRect TCustomListBox::ItemRect(Integer index) {
  RECT r{};
  SendMessage(GetHandle(), LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
  return r;
}

Integer TCustomListBox::GetItemHeight() {
  // A standard list takes its row height from the window; the owner-drawn styles use the property.
  if (HandleAllocated() && FStyle == lbStandard) return Integer(SendMessage(FHandle, LB_GETITEMHEIGHT, 0, 0));
  return FItemHeight;
}

void TCustomListBox::SetItemHeight(Integer value) {
  if (value <= 0 || value == FItemHeight) return;
  FItemHeight = value;
  RecreateWnd();
}

// The selection mode is a creation style, as are the settings changed by the setters below that
// call RecreateWnd. DestroyWnd and CreateWnd carry the items, their objects, the current row and
// the top row across.
void TCustomListBox::SetMultiSelect(bool value) {
  if (value == FMultiSelect) return;
  FMultiSelect = value;
  RecreateWnd();
}

void TCustomListBox::SetExtendedSelect(bool value) {
  if (value == FExtendedSelect) return;
  FExtendedSelect = value;
  RecreateWnd();
}

void TCustomListBox::SetSorted(bool value) {
  if (value == FSorted) return;
  // Sorting happens as CreateWnd adds the items to the new window. Switching it off leaves them in
  // the order they have by then.
  FSorted = value;
  RecreateWnd();
}

void TCustomListBox::SetStyle(TListBoxStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  RecreateWnd();
}

void TCustomListBox::SetOwnerDrawNoData(bool value) {
  if (value == FOwnerDrawNoData) return;
  const bool wasVirtual = IsVirtual();
  FOwnerDrawNoData = value;
  // The window is made anew only if the setting changes what IsVirtual answers; otherwise the
  // styles would come out the same.
  if (IsVirtual() != wasVirtual) RecreateWnd();
}

void TCustomListBox::SetIntegralHeight(bool value) {
  if (value == FIntegralHeight) return;
  FIntegralHeight = value;
  RecreateWnd();
}

void TCustomListBox::SetBorderStyle(TBorderStyle value) {
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  RecreateWnd();
}

Integer TCustomListBox::GetScrollWidth() {
  if (!HandleAllocated()) return FScrollWidth;
  return Integer(SendMessage(FHandle, LB_GETHORIZONTALEXTENT, 0, 0));
}

void TCustomListBox::SetScrollWidth(Integer value) {
  FScrollWidth = value;
  if (HandleAllocated()) SendMessage(FHandle, LB_SETHORIZONTALEXTENT, WPARAM(value), 0);
}

// A virtual list holds no rows, only this number. It is kept in FVirtualCount, so CreateWnd can
// give it to a new window; a negative value becomes 0.
void TCustomListBox::SetCount(Integer value) {
  if (!IsVirtual()) throw EListError("Operation only allowed on virtual list box");
  FVirtualCount = std::max(0, value);
  if (HandleAllocated()) SendMessage(FHandle, LB_SETCOUNT, WPARAM(FVirtualCount), 0);
}

void TCustomListBox::SetColumns(Integer value) {
  if (value == FColumns) return;
  // Going from none to some columns, or back, changes a creation style. Going from 2 to 3 only
  // needs a new column width.
  if ((FColumns == 0) != (value == 0)) {
    FColumns = value;
    RecreateWnd();
  } else {
    FColumns = value;
    SetColumnWidth();
  }
}

void TCustomListBox::SetColumnWidth() {
  if (FColumns > 0 && HandleAllocated())
    SendMessage(FHandle, LB_SETCOLUMNWIDTH, WPARAM((GetWidth() + FColumns - 3) / FColumns), 0);
}

void TCustomListBox::SetTabWidth(Integer value) {
  if (value < 0 || value == FTabWidth) return;
  FTabWidth = value;
  RecreateWnd();
}

// Asks the event for the text of a virtual row; without a handler the row is empty.
AnsiString TCustomListBox::DoGetData(Integer index) {
  AnsiString data;
  if (FOnData) FOnData(this, index, data);
  return data;
}

TObject* TCustomListBox::DoGetDataObject(Integer index) {
  TObject* object = nullptr;
  if (FOnDataObject) FOnDataObject(this, index, object);
  return object;
}

Integer TCustomListBox::DoFindData(const AnsiString& data) {
  // Without a handler nothing is ever found, and IndexOf and the type-ahead search see -1.
  return FOnDataFind ? FOnDataFind(this, data) : -1;
}

// Collects typed characters into FFilter and goes to the first item that begins with them: "b" and
// then "e" typed quickly look for "b" and then for "be". Characters that match nothing stay in the
// filter until a pause or a Backspace.
void TCustomListBox::KeyPress(char& key) {
  inherited::KeyPress(key);
  if (!FAutoComplete || key == 0) return;
  const DWORD now = GetTickCount();
  // A pause of at least FAutoCompleteDelay starts a new search word.
  if (now - FLastTime >= FAutoCompleteDelay) FFilter.clear();
  FLastTime = now;
  if (key == '\b') {
    if (!FFilter.empty()) FFilter.pop_back();
  } else if (Byte(key) >= 0x20) {
    FFilter += key;
  } else {
    // Other control characters, such as Enter, are left in key for the window.
    return;
  }
  if (!FFilter.empty()) {
    const Integer found = IsVirtual() ? DoFindData(FFilter)
                                      : Integer(SendMessage(GetHandle(), LB_FINDSTRING, WPARAM(-1),
                                                            reinterpret_cast<LPARAM>(FFilter.c_str())));
    if (found >= 0) {
      if (FMultiSelect) {
        // SetItemIndex moves only the caret in a multiple-selection list, so the found row is
        // selected here by itself.
        ClearSelection();
        SendMessage(GetHandle(), LB_SELITEMRANGE, 1, MAKELPARAM(found, found));
      }
      SetItemIndex(found);
      // The window sends no selection notice for changes made by messages, so the click is raised
      // here.
      Click();
    }
  } else {
    // Backspace has emptied the search word, and the selection returns to the first row.
    SetItemIndex(0);
    Click();
  }
  // The window's own one-letter search stays out of it.
  key = 0;
}

// A handler replaces the whole drawing of the row. The default uses the brush and font colours
// that CN_DRAWITEM has prepared for a normal or selected row.
void TCustomListBox::DrawItem(Integer index, TRect rect, TOwnerDrawState state) {
  if (FOnDrawItem) {
    FOnDrawItem(this, index, rect, state);
    return;
  }
  FCanvas->FillRect(rect);
  if (index < GetCount()) {
    rect.Left += 2;
    const AnsiString text = FItems->Get(index);
    RECT r = rect;
    DrawText(FCanvas->GetHandle(), text.c_str(), int(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
}

void TCustomListBox::MeasureItem(Integer index, Integer& height) {
  if (FOnMeasureItem) FOnMeasureItem(this, index, height);
}

void TCustomListBox::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_SIZE:
      inherited::Dispatch(message);
      // The column width depends on the width of the control, so it is set again after the
      // inherited handling.
      SetColumnWidth();
      return;
    case CN_COMMAND:
      switch (HIWORD(message.WParam)) {
        case LBN_SELCHANGE:
          Changed();
          Click();
          break;
        case LBN_DBLCLK: DblClick(); break;
        default: break;
      }
      return;
    case CN_DRAWITEM: {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
      const TOwnerDrawState state = OwnerDrawStateOf(di->itemState);
      // The DC belongs to the list box window and is only lent. Its state is saved, the canvas
      // works on it, and it is let go before the state is restored.
      const int saved = SaveDC(di->hDC);
      FCanvas->SetHandle(di->hDC);
      FCanvas->SetFont(GetFont());
      FCanvas->SetBrush(GetBrush());
      // The item number is -1 when an empty list is asked to show its focus. There is no row then,
      // so only the background and the focus frame are drawn.
      if (int(di->itemID) >= 0 && state.Contains(odSelected)) {
        FCanvas->GetBrush()->SetColor(clHighlight);
        FCanvas->GetFont()->SetColor(clHighlightText);
      }
      if (int(di->itemID) >= 0)
        DrawItem(Integer(di->itemID), di->rcItem, state);
      else
        FCanvas->FillRect(di->rcItem);
      if (state.Contains(odFocused)) DrawFocusRect(di->hDC, &di->rcItem);
      FCanvas->SetHandle(nullptr);
      RestoreDC(di->hDC, saved);
      message.Result = 1;
      return;
    }
    case CN_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
      Integer height = FItemHeight;
      if (FStyle == lbOwnerDrawVariable) MeasureItem(Integer(mi->itemID), height);
      // The height may come from a handler, and a row is kept at least one pixel high.
      mi->itemHeight = UINT(std::max(1, height));
      message.Result = 1;
      return;
    }
    default: break;
  }
  inherited::Dispatch(message);
}

// ---- TCustomComboBox --------------------------------------------------------------------------

TCustomComboBox::TCustomComboBox(TComponent* owner) : TCustomControl(owner), FItems(new TStringList) {
  // Changes to the items made from outside have to reach the control, as it paints the current
  // text itself.
  FItems->SetOnChange(TNotifyEvent(this, &TCustomComboBox::ItemsChanged));
  SetBounds(0, 0, 145, 21);
  SetTabStop(true);
  SetColor(clWindow);
}

TCustomComboBox::~TCustomComboBox() {
  // The open list's form has events that point to this object, so it has to go before the rest is
  // taken down.
  SetDroppedDown(false);
  delete FItems;
}

// An index outside the items means no selection. No event is raised here; only choices that go
// through Choose run Click and OnChange.
void TCustomComboBox::SetItemIndex(Integer value) {
  if (value < -1 || value >= FItems->GetCount()) value = -1;
  if (value == FItemIndex) return;
  FItemIndex = value;
  Invalidate();
}

AnsiString TCustomComboBox::GetText() const {
  return FItemIndex >= 0 && FItemIndex < FItems->GetCount() ? FItems->Get(FItemIndex) : AnsiString();
}

void TCustomComboBox::ItemsChanged(TObject* sender) {
  // Keeps the index valid when items are removed. An index still in range stays the same number,
  // whatever text is there now.
  if (FItemIndex >= FItems->GetCount()) FItemIndex = -1;
  Invalidate();
}

void TCustomComboBox::Select() {
  Click();
  Change();
}

void TCustomComboBox::Change() {
  if (FOnChange) FOnChange(this);
}

// The common end of the keyboard, wheel and list choices. A row of -1, as ItemAtPos gives for a
// miss, or the current row changes nothing and raises no event.
void TCustomComboBox::Choose(Integer index) {
  if (index < 0 || index >= FItems->GetCount() || index == FItemIndex) return;
  SetItemIndex(index);
  Select();
}

void TCustomComboBox::Paint() {
  TCanvas* canvas = GetCanvas();
  RECT r = GetClientRect();
  // BF_ADJUST shrinks r to the inside of the sunken edge, and the rest is laid out within it.
  DrawEdge(canvas->GetHandle(), &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  canvas->GetBrush()->SetColor(GetColor());
  canvas->FillRect(r);
  RECT button = r;
  // The button is as wide as a vertical scroll bar: with r from 2 to 143 and a width of 17 it
  // starts at 126. In a very narrow control it stops at the left edge.
  button.Left = std::max(r.Left, r.Right - GetSystemMetrics(SM_CXVSCROLL));
  DrawFrameControl(canvas->GetHandle(), &button, DFC_SCROLL,
                   DFCS_SCROLLCOMBOBOX | (GetDroppedDown() ? DFCS_PUSHED : 0) | (GetEnabled() ? 0 : DFCS_INACTIVE));
  TRect text{r.Left + 1, r.Top + 1, button.Left - 1, r.Bottom - 1};
  canvas->SetFont(GetFont());
  // The highlight is left out while the list is open, since the list shows the current row then.
  const bool focused = Focused() && !GetDroppedDown();
  if (focused) {
    canvas->GetBrush()->SetColor(clHighlight);
    canvas->FillRect(text);
    canvas->GetFont()->SetColor(clHighlightText);
  } else if (!GetEnabled()) {
    canvas->GetFont()->SetColor(clGrayText);
  }
  const AnsiString caption = GetText();
  RECT textRect{text.Left + 2, text.Top, text.Right, text.Bottom};
  SetBkMode(canvas->GetHandle(), TRANSPARENT);
  // The text goes through DrawText on the raw handle, so the colour chosen above is set on the
  // handle as well.
  SetTextColor(canvas->GetHandle(), ColorToRGB(canvas->GetFont()->GetColor()));
  DrawText(canvas->GetHandle(), caption.c_str(), int(caption.size()), &textRect,
           DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (focused) DrawFocusRect(canvas->GetHandle(), &text);
}

void TCustomComboBox::Dispatch(TMessage& message) {
  if (message.Msg == WM_GETDLGCODE) {
    // Claims the arrow keys for the control; they would otherwise move the focus to another
    // control.
    message.Result = DLGC_WANTARROWS;
    return;
  }
  inherited::Dispatch(message);
}

void TCustomComboBox::KeyDown(Word& key, TShiftState shift) {
  inherited::KeyDown(key, shift);
  if (GetDroppedDown()) {
    // While the list is open, keys that still arrive here are treated as if the list had received
    // them.
    DropDownKeyDown(this, key, shift);
    return;
  }
  if (key == VK_F4 || (key == VK_DOWN && shift.Contains(ssAlt))) {
    SetDroppedDown(true);
    key = 0;
    return;
  }
  const Integer count = FItems->GetCount();
  if (count == 0) return;
  switch (key) {
    // From no selection (-1) both directions lead to the first row: max(0, -2) is 0 going up, and
    // min(count - 1, 0) is 0 going down.
    case VK_UP: case VK_LEFT: Choose(std::max(0, FItemIndex - 1)); break;
    case VK_DOWN: case VK_RIGHT: Choose(std::min(count - 1, FItemIndex + 1)); break;
    case VK_HOME: Choose(0); break;
    case VK_END: Choose(count - 1); break;
    // Other keys leave here without being marked as used.
    default: return;
  }
  key = 0;
}

bool TCustomComboBox::DoMouseWheel(TShiftState shift, Integer wheelDelta, TPoint mousePos) {
  if (inherited::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
  if (GetDroppedDown() || FItems->GetCount() == 0) return false;
  // Turning the wheel away from the user gives a positive value and goes one row up. At either end
  // the row stays, but the wheel still counts as handled.
  Choose(wheelDelta > 0 ? std::max(0, FItemIndex - 1) : std::min(FItems->GetCount() - 1, FItemIndex + 1));
  return true;
}

void TCustomComboBox::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  inherited::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  // The focus is taken before the list opens, so leaving the previous control is over by then.
  if (CanFocus() && !Focused()) SetFocus();
  SetDroppedDown(!GetDroppedDown());
}

void TCustomComboBox::DoEnter() {
  inherited::DoEnter();
  // The text is highlighted only with the focus, so entering and leaving both need a repaint.
  Invalidate();
}

void TCustomComboBox::DoExit() {
  inherited::DoExit();
  Invalidate();
}

void TCustomComboBox::SetDroppedDown(bool value) {
  if (value == GetDroppedDown()) return;
  if (!value) {
    TForm* dropDown = FDropDown;
    // Both pointers are cleared before the form is freed. Handlers that run during the freeing
    // then find no list and do nothing.
    FDropDown = nullptr;
    FDropDownList = nullptr;
    dropDown->Free();
    if (HandleAllocated()) Invalidate();
    return;
  }
  // Without a window there is no place on the screen to open at, and an empty list is not opened
  // at all.
  if (!HandleAllocated() || FItems->GetCount() == 0) return;
  auto* dropDown = new TForm(nullptr);
  dropDown->AfterConstruction();
  dropDown->SetBorderStyle(bsNone);
  dropDown->SetFormStyle(fsStayOnTop);
  // The form owns the list, so freeing the form on closing takes both away.
  auto* list = new TListBox(dropDown);
  list->SetParent(dropDown);
  list->SetAlign(alClient);
  list->SetFont(GetFont());
  // The open list works on its own copy of the items and starts on the current row.
  list->GetItems()->Assign(FItems);
  list->SetItemIndex(FItemIndex);
  list->SetOnMouseUp(TMouseEvent(this, &TCustomComboBox::DropDownMouseUp));
  list->SetOnKeyDown(TKeyEvent(this, &TCustomComboBox::DropDownKeyDown));
  // Shows as many rows as there are items, up to DropDownCount: 20 items with a limit of 8 and
  // rows of 16 give a height of 8 * 16 + 4 = 132.
  const Integer rows = std::max(1, std::min(FDropDownCount, FItems->GetCount()));
  // The lower left corner of the control in screen coordinates, so that the list hangs directly
  // below it.
  const TPoint corner = ClientToScreen(TPoint{0, GetHeight()});
  dropDown->SetBounds(corner.X, corner.Y, GetWidth(), rows * list->GetItemHeight() + 4);
  dropDown->SetOnDeactivate(TNotifyEvent(this, &TCustomComboBox::DropDownDeactivate));
  // Stored before Show, so that events raised by showing the form already find the open list.
  FDropDown = dropDown;
  FDropDownList = list;
  dropDown->Show();
  Invalidate();
}

void TCustomComboBox::DropDownMouseUp(TObject* sender, TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (button != mbLeft || !FDropDownList) return;
  // The row is read first because closing frees the list. Choose comes after closing, so its
  // handlers run with the list gone.
  const Integer row = FDropDownList->ItemAtPos(TPoint{x, y}, true);
  SetDroppedDown(false);
  Choose(row);
}

// The open list has the keyboard: Enter chooses its row, Escape and F4 close it.
void TCustomComboBox::DropDownKeyDown(TObject* sender, Word& key, TShiftState shift) {
  if (!FDropDownList) return;
  if (key == VK_RETURN) {
    const Integer row = FDropDownList->GetItemIndex();
    // The key is marked as used before the list that sent it is closed.
    key = 0;
    SetDroppedDown(false);
    Choose(row);
  } else if (key == VK_ESCAPE || key == VK_F4) {
    key = 0;
    SetDroppedDown(false);
  }
}

// The list closes when another window becomes active, for example after a click elsewhere.
void TCustomComboBox::DropDownDeactivate(TObject* sender) { SetDroppedDown(false); }

// ---- TScrollBar -------------------------------------------------------------------------------

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 121, GetSystemMetrics(SM_CYHSCROLL));
  SetTabStop(true);
  FControlStyle = {csFramed, csDoubleClicks, csOpaque};
}

void TScrollBar::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  orv::RegisterStandardControls();
  CreateSubClass(params, "SCROLLBAR");
  params.Style |= FKind == sbVertical ? SBS_VERT : SBS_HORZ;
}

void TScrollBar::CreateWnd() {
  inherited::CreateWnd();
  SCROLLINFO si;
  // A new window knows nothing of the fields, so range, page and position are sent together.
  si.fMask = SIF_ALL;
  si.nMin = FMin;
  si.nMax = FMax;
  si.nPage = UINT(FPageSize);
  si.nPos = FPosition;
  SendMessage(FHandle, SBM_SETSCROLLINFO, 1, reinterpret_cast<LPARAM>(&si));
}

void TScrollBar::SetKind(TScrollBarKind value) {
  if (value == FKind) return;
  FKind = value;
  // Width and height change places, 121 x 17 becoming 17 x 121. While loading this is left out,
  // because the description gives the bounds itself.
  if (!GetComponentState().Contains(csLoading)) SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
  RecreateWnd();
}

void TScrollBar::SetParams(Integer position, Integer min, Integer max) {
  // An impossible range is refused before a field changes. A position outside a valid range is
  // moved to its nearest end instead: 150 in 0 to 100 becomes 100.
  if (max < min || max < FPageSize) throw EInvalidOperation("Scroll bar property out of range");
  position = std::clamp(position, min, max);
  if (position == FPosition && min == FMin && max == FMax) return;
  const bool moved = position != FPosition;
  FMin = min;
  FMax = max;
  FPosition = position;
  if (HandleAllocated()) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_POS;
    si.nMin = min;
    si.nMax = max;
    si.nPos = position;
    SendMessage(FHandle, SBM_SETSCROLLINFO, 1, reinterpret_cast<LPARAM>(&si));
  }
  // Comes last, so a handler sees fields and window agreeing. A change of the range alone raises
  // no event.
  if (moved) Change();
}

void TScrollBar::SetPageSize(Integer value) {
  // A page can be at most as large as the number of positions, 101 for 0 to 100. Larger values are
  // ignored.
  if (value == FPageSize || value > FMax - FMin + 1) return;
  FPageSize = value;
  if (HandleAllocated()) {
    SCROLLINFO si;
    si.fMask = SIF_PAGE;
    si.nPage = UINT(value);
    SendMessage(FHandle, SBM_SETSCROLLINFO, 1, reinterpret_cast<LPARAM>(&si));
  }
}

void TScrollBar::Change() {
  inherited::Changed();
  if (FOnChange) FOnChange(this);
}

void TScrollBar::Scroll(TScrollCode scrollCode, Integer& scrollPos) {
  if (FOnScroll) FOnScroll(this, scrollCode, scrollPos);
}

void TScrollBar::DoScroll(TMessage& message) {
  // Indexed by the window's scroll code from 0 (line up) to 8 (end of scrolling), which is why
  // larger codes are turned away below.
  static constexpr TScrollCode kCodes[] = {scLineUp, scLineDown, scPageUp, scPageDown, scPosition,
                                           scTrack, scTop, scBottom, scEndScroll};
  const WORD code = LOWORD(message.WParam);
  if (code > SB_ENDSCROLL) return;
  Integer pos = FPosition;
  // The thumb covers a whole page, so its start cannot reach the maximum: with a maximum of 100
  // and a page of 10 the last position is 91.
  const Integer maxPos = FPageSize > 0 ? FMax - FPageSize + 1 : FMax;
  switch (code) {
    case SB_LINEUP: pos -= FSmallChange; break;
    case SB_LINEDOWN: pos += FSmallChange; break;
    case SB_PAGEUP: pos -= FLargeChange; break;
    case SB_PAGEDOWN: pos += FLargeChange; break;
    case SB_THUMBPOSITION:
    // The message carries the thumb position in 16 bits; the signed cast keeps negative positions
    // negative.
    case SB_THUMBTRACK: pos = SHORT(HIWORD(message.WParam)); break;
    case SB_TOP: pos = FMin; break;
    case SB_BOTTOM: pos = maxPos; break;
    default: break;
  }
  // The upper limit is raised to FMin if the page leaves no room, because std::clamp needs its
  // limits in order.
  pos = std::clamp(pos, FMin, std::max(FMin, maxPos));
  // The handler gets the position before it is applied and may change it.
  Scroll(kCodes[code], pos);
  SetPosition(pos);
}

void TScrollBar::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_HSCROLL:
    case CN_VSCROLL: DoScroll(message); return;
    default: break;
  }
  inherited::Dispatch(message);
}

// ---- TCustomGroupBox --------------------------------------------------------------------------

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks,
                   csReplicatable, csParentBackground};
  SetBounds(0, 0, 185, 105);
}

// Leaves room for the caption: the controls inside start one text line down and one pixel in from
// the other sides. The font is measured on a screen DC, so no window is needed.
void TCustomGroupBox::AdjustClientRect(TRect& rect) {
  inherited::AdjustClientRect(rect);
  GetCanvas()->SetFont(GetFont());
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetFont()->GetHandle());
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  rect.Top += tm.tmHeight;
  rect.Left += 1;
  rect.Right -= 1;
  rect.Bottom -= 1;
}

void TCustomGroupBox::Paint() {
  TCanvas* canvas = GetCanvas();
  canvas->SetFont(GetFont());
  const Integer th = canvas->TextHeight("0");
  // The frame starts at half the text height, so that its top line runs through the middle of the
  // caption.
  RECT frame{0, th / 2, GetWidth(), GetHeight()};
  canvas->GetBrush()->SetColor(GetColor());
  canvas->FillRect(GetClientRect());
  DrawEdge(canvas->GetHandle(), &frame, EDGE_ETCHED, BF_RECT);
  const AnsiString text = GetText();
  if (text.empty()) return;
  RECT r{8, 0, 0, th};
  // Only measures, and fills in the right edge that was given as 0.
  DrawText(canvas->GetHandle(), text.c_str(), int(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
  canvas->GetBrush()->SetColor(GetColor());
  // Covers the frame line behind the caption and two pixels on either side, so the line breaks off
  // around the text.
  RECT back{r.Left - 2, r.Top, r.Right + 2, r.Bottom};
  FillRect(canvas->GetHandle(), &back, canvas->GetBrush()->GetHandle());
  SetBkMode(canvas->GetHandle(), TRANSPARENT);
  if (!GetEnabled()) SetTextColor(canvas->GetHandle(), ColorToRGB(clGrayText));
  DrawText(canvas->GetHandle(), text.c_str(), int(text.size()), &r, DT_SINGLELINE);
}

void TCustomGroupBox::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      inherited::Dispatch(message);
      // A new font changes the height of the caption line and with it the area AdjustClientRect
      // leaves for the controls inside.
      Realign();
      Invalidate();
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(Word(message.WParam), GetCaption()) && CanFocus()) {
        // The box passes the focus on to a control inside it.
        SelectFirst();
        message.Result = 1;
        return;
      }
      break;
    default: break;
  }
  inherited::Dispatch(message);
}

// ---- Form descriptions ------------------------------------------------------------------------

namespace {

// The names in these tables stand in the order of the enum values, so a value added to an enum
// needs its name at the same place here.
const orv::EnumNames<TTextLayout> kTextLayoutNames("TTextLayout", {"tlTop", "tlCenter", "tlBottom"});
const orv::EnumNames<TEditCharCase> kCharCaseNames("TEditCharCase", {"ecNormal", "ecUpperCase", "ecLowerCase"});
const orv::EnumNames<TCheckBoxState> kCheckBoxStateNames("TCheckBoxState", {"cbUnchecked", "cbChecked", "cbGrayed"});
const orv::EnumNames<TListBoxStyle> kListBoxStyleNames(
    "TListBoxStyle", {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual", "lbVirtualOwnerDraw"});
const orv::EnumNames<TScrollBarKind> kScrollBarKindNames("TScrollBarKind", {"sbHorizontal", "sbVertical"});
const orv::EnumNames<TScrollCode> kScrollCodeNames("TScrollCode", {"scLineUp", "scLineDown", "scPageUp",
                                                                   "scPageDown", "scPosition", "scTrack", "scTop",
                                                                   "scBottom", "scEndScroll"});

// The common set of a windowed standard control.
template <class T>
void PublishWindowed(orv::Published<T>& p, TColor color, bool tabStop, bool parentColor = true) {
  orv::PublishLayout(p);
  orv::PublishState(p);
  orv::PublishColor(p, color, parentColor);
  orv::PublishFont(p);
  orv::PublishDrag(p);
  orv::PublishTabs(p, tabStop);
  orv::PublishClickEvents(p);
  orv::PublishMouseEvents(p);
  orv::PublishKeyEvents(p);
}

}  // namespace

// The custom classes publish nothing themselves; the final class such as TLabel lists what a
// description may contain.
ORV_PUBLISH(TCustomLabel) {}

ORV_PUBLISH(TLabel) {
  using T = TLabel;
  orv::PublishLayout(p);
  orv::PublishState(p);
  orv::PublishCaption(p);
  orv::PublishColor(p, clBtnFace);
  orv::PublishFont(p);
  orv::PublishDrag(p);
  p.Property("Alignment", &T::GetAlignment, &T::SetAlignment).Default(taLeftJustify);
  p.Property("AutoSize", &T::GetAutoSize, &T::SetAutoSize).Default(true);
  p.Property("FocusControl", &T::GetFocusControl, &T::SetFocusControl);
  p.Property("Layout", &T::GetLayout, &T::SetLayout).Default(tlTop);
  p.Property("ShowAccelChar", &T::GetShowAccelChar, &T::SetShowAccelChar).Default(true);
  p.Property("Transparent", &T::GetTransparent, &T::SetTransparent).Default(false);
  p.Property("WordWrap", &T::GetWordWrap, &T::SetWordWrap).Default(false);
  orv::PublishClickEvents(p);
  orv::PublishMouseEvents(p);
  p.Property("OnMouseEnter", &T::GetOnMouseEnter, &T::SetOnMouseEnter);
  p.Property("OnMouseLeave", &T::GetOnMouseLeave, &T::SetOnMouseLeave);
}

ORV_PUBLISH(TButtonControl) {}

ORV_PUBLISH(TButton) {
  using T = TButton;
  PublishWindowed(p, clBtnFace, true, false);
  orv::PublishCaption(p);
  p.Property("Cancel", &T::GetCancel, &T::SetCancel).Default(false);
  p.Property("Default", &T::GetDefault, &T::SetDefault).Default(false);
  p.Property("ModalResult", &T::GetModalResult, &T::SetModalResult).Default(mrNone);
  p.Property("WordWrap", &T::GetWordWrap, &T::SetWordWrap).Default(false);
}

ORV_PUBLISH(TCustomCheckBox) {}

ORV_PUBLISH(TCheckBox) {
  using T = TCheckBox;
  PublishWindowed(p, clBtnFace, true);
  orv::PublishCaption(p);
  p.Property("Alignment", &T::GetAlignment, &T::SetAlignment).Default(taRightJustify);
  p.Property("AllowGrayed", &T::GetAllowGrayed, &T::SetAllowGrayed).Default(false);
  p.Property("Checked", &T::GetChecked, &T::SetChecked).Default(false);
  p.Property("State", &T::GetState, &T::SetState).Default(cbUnchecked);
  p.Property("WordWrap", &T::GetWordWrap, &T::SetWordWrap).Default(false);
}

ORV_PUBLISH(TRadioButton) {
  using T = TRadioButton;
  // The tab stop defaults to false here, because it follows Checked and a new radio button is
  // unchecked.
  PublishWindowed(p, clBtnFace, false);
  orv::PublishCaption(p);
  p.Property("Alignment", &T::GetAlignment, &T::SetAlignment).Default(taRightJustify);
  p.Property("Checked", &T::GetChecked, &T::SetChecked).Default(false);
  p.Property("WordWrap", &T::GetWordWrap, &T::SetWordWrap).Default(false);
}

ORV_PUBLISH(TCustomEdit) {}

namespace {

// The edits' common set; the password character is written as a one-character string.
template <class T>
void PublishEdit(orv::Published<T>& p) {
  PublishWindowed(p, clWindow, true, false);
  p.Property("Alignment", &T::GetAlignment, &T::SetAlignment).Default(taLeftJustify);
  p.Property("BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle).Default(bsSingle);
  p.Property("CharCase", &T::GetCharCase, &T::SetCharCase).Default(ecNormal);
  p.Property("HideSelection", &T::GetHideSelection, &T::SetHideSelection).Default(true);
  p.Property("MaxLength", &T::GetMaxLength, &T::SetMaxLength).Default(0);
  p.Property("OEMConvert", &T::GetOEMConvert, &T::SetOEMConvert).Default(false);
  p.Property("ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Default(false);
  p.Property("OnChange", &T::GetOnChange, &T::SetOnChange);
}

}  // namespace

ORV_PUBLISH(TEdit) {
  using T = TEdit;
  PublishEdit(p);
  p.Property("AutoSelect", &T::GetAutoSelect, &T::SetAutoSelect).Default(true);
  p.Property("AutoSize", &T::GetAutoSize, &T::SetAutoSize).Default(true);
  p.Property(
      "PasswordChar", [](T* e) { return e->GetPasswordChar() ? AnsiString(1, e->GetPasswordChar()) : AnsiString(); },
      [](T* e, AnsiString value) {
        // No character is written as an empty string, and an empty string sets the character back
        // to 0. A longer string is refused and not cut.
        if (value.size() > 1) throw EConvertError("Invalid property value '" + value + "'");
        e->SetPasswordChar(value.empty() ? char(0) : value[0]);
      });
  p.Property("Text", [](T* e) { return e->GetText(); }, [](T* e, AnsiString value) { e->SetText(value); });
}

ORV_PUBLISH(TCustomMemo) {}

ORV_PUBLISH(TMemo) {
  using T = TMemo;
  PublishEdit(p);
  // Has no setter: the list object belongs to the memo, and a description fills it in place.
  p.Property("Lines", &T::GetLines);
  p.Property("ScrollBars", &T::GetScrollBars, &T::SetScrollBars).Default(ssNone);
  p.Property("WantReturns", &T::GetWantReturns, &T::SetWantReturns).Default(true);
  p.Property("WantTabs", &T::GetWantTabs, &T::SetWantTabs).Default(false);
  p.Property("WordWrap", &T::GetWordWrap, &T::SetWordWrap).Default(true);
}

ORV_PUBLISH(TCustomListBox) {}

ORV_PUBLISH(TListBox) {
  using T = TListBox;
  PublishWindowed(p, clWindow, true, false);
  p.Property("AutoComplete", &T::GetAutoComplete, &T::SetAutoComplete).Default(true);
  p.Property("BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle).Default(bsSingle);
  p.Property("Columns", &T::GetColumns, &T::SetColumns).Default(0);
  p.Property("ExtendedSelect", &T::GetExtendedSelect, &T::SetExtendedSelect).Default(true);
  p.Property("IntegralHeight", &T::GetIntegralHeight, &T::SetIntegralHeight).Default(false);
  p.Property("ItemHeight", [](T* l) { return l->GetItemHeight(); },
             [](T* l, Integer value) { l->SetItemHeight(value); })
      .Stored([](T* l) { return l->GetStyle() != lbStandard; });
  p.Property("Items", &T::GetItems);
  p.Property("MultiSelect", &T::GetMultiSelect, &T::SetMultiSelect).Default(false);
  p.Property("Sorted", &T::GetSorted, &T::SetSorted).Default(false);
  p.Property("Style", &T::GetStyle, &T::SetStyle).Default(lbStandard);
  p.Property("TabWidth", &T::GetTabWidth, &T::SetTabWidth).Default(0);
  p.Property("OnData", &T::GetOnData, &T::SetOnData);
  p.Property("OnDataFind", &T::GetOnDataFind, &T::SetOnDataFind);
  p.Property("OnDataObject", &T::GetOnDataObject, &T::SetOnDataObject);
  p.Property("OnDrawItem", &T::GetOnDrawItem, &T::SetOnDrawItem);
  p.Property("OnMeasureItem", &T::GetOnMeasureItem, &T::SetOnMeasureItem);
}

ORV_PUBLISH(TScrollBar) {
  using T = TScrollBar;
  PublishWindowed(p, clBtnFace, true);
  p.Property("Kind", &T::GetKind, &T::SetKind).Default(sbHorizontal);
  p.Property("LargeChange", &T::GetLargeChange, &T::SetLargeChange).Default(1);
  p.Property("Max", &T::GetMax, &T::SetMax).Default(100);
  p.Property("Min", &T::GetMin, &T::SetMin).Default(0);
  p.Property("PageSize", &T::GetPageSize, &T::SetPageSize).Default(0);
  p.Property("Position", &T::GetPosition, &T::SetPosition).Default(0);
  p.Property("SmallChange", &T::GetSmallChange, &T::SetSmallChange).Default(1);
  p.Property("OnChange", &T::GetOnChange, &T::SetOnChange);
  p.Property("OnScroll", &T::GetOnScroll, &T::SetOnScroll);
}

ORV_PUBLISH(TCustomGroupBox) {}

ORV_PUBLISH(TGroupBox) {
  PublishWindowed(p, clBtnFace, false);
  orv::PublishCaption(p);
}
