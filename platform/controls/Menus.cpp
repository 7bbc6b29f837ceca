/*
 * Converts shortcuts to and from text, keeps menus as trees of items that can follow actions, and
 * shows popup menus in windows it draws and drives itself. Popup builds a loop record on its
 * stack, publishes it through gLoop and opens one window per menu level; the paint, key and mouse
 * helpers work on that shared record and end the loop by setting Done. The chosen item is clicked
 * after the windows are closed and gLoop is cleared. The last part publishes the properties that
 * form descriptions hold.
 */
#include "platform/controls/Menus.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/controls/ImgList.h"
#include "platform/forms/Published.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

// ---- Shortcuts --------------------------------------------------------------------------------

namespace {

// A virtual key code and the text that stands for it in a shortcut, for keys whose name cannot be
// worked out from the code.
struct TKeyName {
  Word Key;
  const char* Name;
};

constexpr TKeyName kKeyNames[] = {
    {0x08, "BkSp"},  {0x09, "Tab"},  {0x0D, "Enter"}, {0x1B, "Esc"},  {0x20, "Space"},
    {0x21, "PgUp"},  {0x22, "PgDn"}, {0x23, "End"},   {0x24, "Home"}, {0x25, "Left"},
    {0x26, "Up"},    {0x27, "Right"}, {0x28, "Down"}, {0x2D, "Ins"},  {0x2E, "Del"},
};

// Looks in the table first, then works names out by range: VK_F1 + 11 gives "F12", VK_NUMPAD0 + 5
// gives "Num 5". A key without a name gives an empty string, which ShortCutToText and
// TextToShortCut both take as "no such shortcut".
AnsiString KeyName(Word key) {
  for (const TKeyName& k : kKeyNames)
    if (k.Key == key) return k.Name;
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return AnsiString(1, char(key));
  if (key >= VK_F1 && key <= VK_F24) return "F" + IntToStr(Integer(key - VK_F1 + 1));
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return "Num " + IntToStr(Integer(key - VK_NUMPAD0));
  switch (key) {
    case VK_MULTIPLY: return "Num *";
    case VK_ADD: return "Num +";
    case VK_SUBTRACT: return "Num -";
    case VK_DECIMAL: return "Num Del";
    case VK_DIVIDE: return "Num /";
    case VK_OEM_PLUS: return "=";
    case VK_OEM_MINUS: return "-";
    case VK_OEM_COMMA: return ",";
    case VK_OEM_PERIOD: return ".";
    default: return AnsiString();
  }
}

// Compares without regard to case. The length test comes first, so substr is not reached with a
// start beyond the end of the text.
bool StartsWithText(const AnsiString& text, std::size_t at, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  return text.size() >= at + n && SameText(text.substr(at, n), prefix);
}

}  // namespace

// The key takes the low byte and the modifiers are flags above it, so a key code that does not fit
// in a byte gives scNone instead of being mistaken for modifiers.
TShortCut ShortCut(Word key, bool shift, bool ctrl, bool alt) {
  if (key & 0xFF00) return scNone;
  TShortCut result = key;
  if (shift) result |= scShift;
  if (ctrl) result |= scCtrl;
  if (alt) result |= scAlt;
  return result;
}

// The reverse of ShortCut: the low byte is the key, and each modifier is read from its own bit.
// scNone comes back as key 0.
void ShortCutToKey(TShortCut shortCut, Word& key, bool& shift, bool& ctrl, bool& alt) {
  key = shortCut & 0xFF;
  shift = (shortCut & scShift) != 0;
  ctrl = (shortCut & scCtrl) != 0;
  alt = (shortCut & scAlt) != 0;
}

// Writes the modifiers in the fixed order Shift, Ctrl, Alt. A shortcut whose key has no name gives
// an empty text, even when it has modifiers.
AnsiString ShortCutToText(TShortCut shortCut) {
  const AnsiString name = KeyName(shortCut & 0xFF);
  if (name.empty()) return AnsiString();
  AnsiString result;
  if (shortCut & scShift) result += "Shift+";
  if (shortCut & scCtrl) result += "Ctrl+";
  if (shortCut & scAlt) result += "Alt+";
  return result + name;
}

// Takes modifiers in any order, then searches for the key by name. "Ctrl+Shift+S" moves the
// position from 0 to 5 to 11, leaving "S", which is found as key 0x53 and joined with both flags.
// Text that is empty, ends after a modifier or names an unknown key gives scNone.
TShortCut TextToShortCut(const AnsiString& text) {
  TShortCut mods = 0;
  std::size_t at = 0;
  for (;;) {
    if (StartsWithText(text, at, "Shift+")) {
      mods |= scShift;
      at += 6;
    } else if (StartsWithText(text, at, "Ctrl+")) {
      mods |= scCtrl;
      at += 5;
    } else if (StartsWithText(text, at, "Alt+")) {
      mods |= scAlt;
      at += 4;
    } else {
      break;
    }
  }
  const AnsiString rest = text.substr(at);
  if (rest.empty()) return scNone;
  // Asks KeyName for each code in turn, so every name that ShortCutToText can write for a key from
  // 0x08 up is read back from the same source. Word is wide enough for the counter to pass 0xFF
  // and end the loop.
  for (Word key = 0x08; key <= 0xFF; ++key) {
    const AnsiString name = KeyName(key);
    if (!name.empty() && SameText(name, rest)) return TShortCut(key | mods);
  }
  return scNone;
}

// GetKeyState sets the high bit of its result while a key is down, which makes the SHORT negative.
// It gives the state as of the message being handled, so this belongs in the handling of a key
// message.
TShortCut ShortCutFromMessage(WPARAM key) {
  return ShortCut(Word(key), GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0,
                  GetKeyState(VK_MENU) < 0);
}

// Drops single ampersands and turns a doubled one into a literal: "&Save && Exit" becomes "Save &
// Exit". An ampersand at the very end is dropped too.
AnsiString StripHotkey(const AnsiString& text) {
  AnsiString result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        result += '&';
        ++i;
      }
      continue;
    }
    result += text[i];
  }
  return result;
}

// Returns the upper-case character after the first single ampersand, or 0. Doubled ampersands are
// stepped over as a pair, so "Save && E&xit" gives 'X'; the loop bound keeps a trailing ampersand
// from reading past the text.
char GetHotkey(const AnsiString& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return AnsiUpperCase(AnsiString(1, text[i + 1]))[0];
  }
  return 0;
}

// Compares the key code itself, taken as a character, with the accelerator. The popup loop uses
// KeyTypesAccel instead, which goes through the keyboard layout.
bool IsAccel(Word key, const AnsiString& text) {
  const char hot = GetHotkey(text);
  return hot && key < 256 && AnsiUpperCase(AnsiString(1, char(key)))[0] == hot;
}

// ---- TMenuActionLink --------------------------------------------------------------------------

TMenuActionLink::TMenuActionLink(TObject* client) : TActionLink(client) { AssignClient(client); }

// A client that is not a TMenuItem leaves FClient null; the methods below use FClient without a
// check, so the link is meant for menu items alone.
void TMenuActionLink::AssignClient(TObject* client) { FClient = dynamic_cast<TMenuItem*>(client); }

// A property counts as linked while the item still shows the action's value. An item whose caption
// was changed on its own therefore keeps it when the action's caption changes; the other
// Is...Linked methods follow the same rule for their properties.
bool TMenuActionLink::IsCaptionLinked() {
  return inherited::IsCaptionLinked() && FClient->GetCaption() == CustomAction()->GetCaption();
}
bool TMenuActionLink::IsCheckedLinked() {
  return inherited::IsCheckedLinked() && FClient->GetChecked() == CustomAction()->GetChecked();
}
bool TMenuActionLink::IsEnabledLinked() {
  return inherited::IsEnabledLinked() && FClient->GetEnabled() == CustomAction()->GetEnabled();
}
bool TMenuActionLink::IsHintLinked() {
  return inherited::IsHintLinked() && FClient->GetHint() == CustomAction()->GetHint();
}
bool TMenuActionLink::IsImageIndexLinked() {
  return inherited::IsImageIndexLinked() && FClient->GetImageIndex() == CustomAction()->GetImageIndex();
}
bool TMenuActionLink::IsShortCutLinked() {
  return inherited::IsShortCutLinked() && FClient->GetShortCut() == CustomAction()->GetShortCut();
}
bool TMenuActionLink::IsVisibleLinked() {
  return inherited::IsVisibleLinked() && FClient->GetVisible() == CustomAction()->GetVisible();
}
// The link test compares with the value the action holds at this moment, so the new value has to
// arrive before the action stores it. Afterwards the item's old value would differ and the change
// would be refused.
void TMenuActionLink::SetCaption(const AnsiString& value) {
  if (IsCaptionLinked()) FClient->SetCaption(value);
}
void TMenuActionLink::SetChecked(bool value) {
  if (IsCheckedLinked()) FClient->SetChecked(value);
}
void TMenuActionLink::SetEnabled(bool value) {
  if (IsEnabledLinked()) FClient->SetEnabled(value);
}
void TMenuActionLink::SetHint(const AnsiString& value) {
  if (IsHintLinked()) FClient->SetHint(value);
}
void TMenuActionLink::SetImageIndex(Integer value) {
  if (IsImageIndexLinked()) FClient->SetImageIndex(value);
}
void TMenuActionLink::SetShortCut(TShortCut value) {
  if (IsShortCutLinked()) FClient->SetShortCut(value);
}
void TMenuActionLink::SetVisible(bool value) {
  if (IsVisibleLinked()) FClient->SetVisible(value);
}

// ---- TMenuItem --------------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

// The list holds bare pointers, and deleting it does not free items. The sub-items are released
// earlier, in BeforeDestruction.
TMenuItem::~TMenuItem() {
  orv::Free(FItems);
  orv::Free(FBitmap);
}

// Takes the item out of its parent before anything is torn down, so the parent's list never keeps
// a pointer to a freed item.
void TMenuItem::BeforeDestruction() {
  Destroying();
  if (FParent) FParent->Remove(this);
  // Sub-items belong to the tree: they go with it.
  while (GetCount() > 0) {
    // The last item is cut loose from both sides before it is freed. With FParent already null,
    // its own BeforeDestruction does not call back into this list.
    TMenuItem* item = GetItem(GetCount() - 1);
    FItems->Delete(GetCount() - 1);
    item->FParent = nullptr;
    item->Free();
  }
  FreeAndNil(FActionLink);
  inherited::BeforeDestruction();
}

Integer TMenuItem::GetCount() const { return FItems ? FItems->GetCount() : 0; }

// An item that never had sub-items has no list at all, so the missing list is reported as an index
// error here.
TMenuItem* TMenuItem::GetItem(Integer index) const {
  if (!FItems) throw EListError("Menu index out of range");
  return static_cast<TMenuItem*>(FItems->Get(index));
}

Integer TMenuItem::IndexOf(TMenuItem* item) const { return FItems ? FItems->IndexOf(item) : -1; }

Integer TMenuItem::GetMenuIndex() const { return FParent ? FParent->IndexOf(const_cast<TMenuItem*>(this)) : -1; }

// The target is clamped to the existing positions: among 4 siblings a value of 10 moves the item
// to 3 and -2 moves it to 0. An item without a parent ignores the call.
void TMenuItem::SetMenuIndex(Integer value) {
  if (!FParent) return;
  const Integer cur = GetMenuIndex();
  value = std::clamp(value, 0, FParent->GetCount() - 1);
  if (value != cur) FParent->FItems->Move(cur, value);
}

void TMenuItem::Add(TMenuItem* item) { Insert(GetCount(), item); }

// An item has at most one parent, so it must be removed from the old one first. An index equal to
// the count is allowed and appends. A null item is ignored.
void TMenuItem::Insert(Integer index, TMenuItem* item) {
  if (!item) return;
  if (item->FParent) throw EInvalidOperation("Menu inserted twice");
  if (!FItems) FItems = new TList;
  if (index < 0 || index > GetCount()) throw EListError("Menu index out of range");
  FItems->Insert(index, item);
  item->FParent = this;
}

// Detaches the item without freeing it, so the caller becomes responsible for it. Clear is the
// method that also frees.
void TMenuItem::Delete(Integer index) {
  TMenuItem* item = GetItem(index);
  FItems->Delete(index);
  item->FParent = nullptr;
}

void TMenuItem::Remove(TMenuItem* item) {
  const Integer i = IndexOf(item);
  if (i >= 0) Delete(i);
}

void TMenuItem::Clear() {
  while (GetCount() > 0) {
    TMenuItem* item = GetItem(GetCount() - 1);
    Delete(GetCount() - 1);
    item->Free();
  }
}

// Searches the direct sub-items, not deeper levels, and returns the first match. Ampersands are
// stripped on both sides, so "Open" finds "&Open".
TMenuItem* TMenuItem::Find(const AnsiString& caption) const {
  const AnsiString want = StripHotkey(caption);
  for (Integer i = 0; i < GetCount(); ++i)
    if (AnsiSameText(StripHotkey(GetItem(i)->FCaption), want)) return GetItem(i);
  return nullptr;
}

// Climbs to the root of the tree, since the constructor of TMenu sets FMenu on its root item. A
// tree that hangs under no menu gives null.
TMenu* TMenuItem::GetMenu() const {
  const TMenuItem* item = this;
  while (item->FParent) item = item->FParent;
  return item->FMenu;
}

// Does nothing for a disabled item. The shortcut path and the popup loop both end here.
void TMenuItem::Click() {
  if (!FEnabled) return;
  // The item toggles its own check mark unless a linked action with AutoCheck does so itself;
  // toggling in both places would cancel out.
  if (FAutoCheck && !(FActionLink && FActionLink->IsCheckedLinked() &&
                      dynamic_cast<TCustomAction*>(GetAction()) &&
                      static_cast<TCustomAction*>(GetAction())->GetAutoCheck()))
    SetChecked(!FChecked);
  // The item's own handler wins when it differs from the action's OnExecute. Otherwise the action
  // is executed through the link, except at design time, and an item without an action falls back
  // to its own handler.
  if (FOnClick && GetAction() && !(FOnClick == GetAction()->GetOnExecute()))
    FOnClick(this);
  else if (FActionLink && !GetComponentState().Contains(csDesigning))
    FActionLink->Execute(this);
  else if (FOnClick)
    FOnClick(this);
}

// Lets the action refresh its state. OpenLevel and IsShortCut call it before they read whether an
// item is visible or enabled.
void TMenuItem::InitiateAction() {
  if (FActionLink) FActionLink->Update();
}

void TMenuItem::SetCaption(const AnsiString& value) { FCaption = value; }

// Checking a radio item unchecks its checked siblings with the same group index under the same
// parent. Their field is written directly, so clearing them does not start this method again.
void TMenuItem::SetChecked(bool value) {
  if (value == FChecked) return;
  FChecked = value;
  if (value && FRadioItem && FParent)
    for (Integer i = 0; i < FParent->GetCount(); ++i) {
      TMenuItem* other = FParent->GetItem(i);
      if (other != this && other->FRadioItem && other->FGroupIndex == FGroupIndex) other->FChecked = false;
    }
}

void TMenuItem::SetEnabled(bool value) { FEnabled = value; }
void TMenuItem::SetVisible(bool value) { FVisible = value; }
void TMenuItem::SetDefault(bool value) { FDefault = value; }
void TMenuItem::SetRadioItem(bool value) { FRadioItem = value; }
void TMenuItem::SetGroupIndex(Byte value) { FGroupIndex = value; }
void TMenuItem::SetImageIndex(Integer value) { FImageIndex = value; }

// Creates the bitmap on first use, so it never returns null. Code that just wants to know whether
// there is a picture asks HasBitmap, which creates nothing.
TBitmap* TMenuItem::GetBitmap() {
  if (!FBitmap) FBitmap = new TBitmap;
  return FBitmap;
}

void TMenuItem::SetBitmap(TBitmap* value) { GetBitmap()->Assign(value); }

bool TMenuItem::HasBitmap() const { return FBitmap && !FBitmap->GetEmpty(); }
void TMenuItem::SetShortCut(TShortCut value) { FShortCut = value; }

TBasicAction* TMenuItem::GetAction() const { return FActionLink ? FActionLink->GetAction() : nullptr; }

// Null drops the link and with it the action. Otherwise the link is made once and reused for later
// actions.
void TMenuItem::SetAction(TBasicAction* value) {
  if (!value) {
    FreeAndNil(FActionLink);
    return;
  }
  if (!FActionLink) {
    FActionLink = new TMenuActionLink(this);
    FActionLink->SetOnChange(TNotifyEvent(this, &TMenuItem::DoActionChange));
  }
  FActionLink->SetAction(value);
  // While the item is being loaded the action fills in just those properties that still have their
  // defaults, so values already read from the description survive.
  ActionChange(value, GetComponentState().Contains(csLoading));
  // Asks to be told when the action is destroyed; Notification then drops the link, which would
  // otherwise point to a freed action.
  value->FreeNotification(this);
}

void TMenuItem::DoActionChange(TObject* sender) {
  if (GetAction()) ActionChange(GetAction(), false);
}

// Copies the action's values into the item. With checkDefaults a value is taken only where the
// item still has its default: a caption of "Open" stays, an empty one is replaced. The fields are
// written directly, not through the setters.
void TMenuItem::ActionChange(TObject* sender, bool checkDefaults) {
  auto* a = dynamic_cast<TCustomAction*>(sender);
  if (!a) return;
  if (!checkDefaults || FCaption.empty()) FCaption = a->GetCaption();
  if (!checkDefaults || !FChecked) FChecked = a->GetChecked();
  if (!checkDefaults || FEnabled) FEnabled = a->GetEnabled();
  if (!checkDefaults || FHint.empty()) FHint = a->GetHint();
  if (!checkDefaults || FImageIndex == -1) FImageIndex = a->GetImageIndex();
  if (!checkDefaults || FShortCut == scNone) FShortCut = a->GetShortCut();
  if (!checkDefaults || FVisible) FVisible = a->GetVisible();
}

// The root item is an inner detail of TMenu, so a top-level item names the menu as its parent.
// SetParentComponent makes the same turn the other way and adds to the menu's root.
TComponent* TMenuItem::GetParentComponent() const {
  if (FParent && FParent->FMenu) return FParent->FMenu;
  return FParent;
}

// Leaves the old parent first, because Insert refuses an item that already has one. A value that
// is neither a menu nor an item leaves this one without a parent.
void TMenuItem::SetParentComponent(TComponent* value) {
  if (FParent) FParent->Remove(this);
  if (auto* menu = dynamic_cast<TMenu*>(value))
    menu->GetItems()->Add(this);
  else if (auto* item = dynamic_cast<TMenuItem*>(value))
    item->Add(this);
}

void TMenuItem::GetChildren(TGetChildProc proc, TComponent* root) {
  for (Integer i = 0; i < GetCount(); ++i) proc(GetItem(i));
}

void TMenuItem::SetChildOrder(TComponent* child, Integer order) {
  if (auto* item = dynamic_cast<TMenuItem*>(child))
    if (item->FParent == this) item->SetMenuIndex(order);
}

// Runs when some component goes away; the link is dropped if that component is its action.
void TMenuItem::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && FActionLink && component == FActionLink->GetAction()) SetAction(nullptr);
}

// ---- TMenu ------------------------------------------------------------------------------------

TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(new TMenuItem(nullptr)) {
  FItems->FMenu = this;
}

TMenu::~TMenu() = default;

// Freeing the root item takes the whole tree of items with it. FItems is not usable after that.
void TMenu::BeforeDestruction() {
  Destroying();
  FItems->Free();
  FItems = nullptr;
  inherited::BeforeDestruction();
}

// Moves the free notification from the old list to the new one, so that Notification can clear
// FImages when the list in use is destroyed.
void TMenu::SetImages(TCustomImageList* value) {
  if (value == FImages) return;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = value;
  if (value) value->FreeNotification(this);
}

// Walks the tree with its own stack instead of recursion and returns disabled and hidden items
// too; IsShortCut does that filtering. Siblings are tested from last to first before their
// sub-items, so of two siblings with the same shortcut the later one is returned.
TMenuItem* TMenu::FindItemByShortCut(TShortCut shortCut) const {
  if (shortCut == scNone) return nullptr;
  std::vector<TMenuItem*> stack{FItems};
  while (!stack.empty()) {
    TMenuItem* item = stack.back();
    stack.pop_back();
    for (Integer i = item->GetCount() - 1; i >= 0; --i) {
      TMenuItem* child = item->GetItem(i);
      if (child->GetShortCut() == shortCut) return child;
      stack.push_back(child);
    }
  }
  return nullptr;
}

// Returns whether the shortcut was used up. The item's action is updated first, so the test below
// sees its current enabled and visible state.
bool TMenu::IsShortCut(TShortCut shortCut) {
  TMenuItem* item = FindItemByShortCut(shortCut);
  if (!item) return false;
  item->InitiateAction();
  // Every parent must be enabled and visible for the shortcut to reach the item.
  for (TMenuItem* p = item; p && p != FItems; p = p->GetParent())
    if (!p->GetEnabled() || !p->GetVisible()) return false;
  item->Click();
  return true;
}

void TMenu::GetChildren(TGetChildProc proc, TComponent* root) { FItems->GetChildren(proc, root); }

void TMenu::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == FImages) FImages = nullptr;
}

// ---- The popup loop ---------------------------------------------------------------------------

namespace {

constexpr int kFrame = 3;        // the raised 3-D border and a pixel of air
// The height in pixels of a separator's row.
constexpr int kSeparator = 9;
// The room kept at the right of a row for the submenu arrow; OpenLevel adds it to the width and
// PaintLevel keeps the texts out of it.
constexpr int kArrowColumn = 14;

// One open menu window. Items and Rects run in parallel, and Hot is an index into both, or -1 when
// nothing is highlighted. The two column values are offsets from the left edge of a row.
struct TLevel {
  HWND Window = nullptr;
  TMenuItem* Parent = nullptr;
  std::vector<TMenuItem*> Items;  // the visible items
  std::vector<TRect> Rects;       // client coordinates
  int Hot = -1;
  int CheckColumn = 0;
  int ShortCutColumn = 0;
};

// The state of one running popup, with the top-level menu at Levels[0] and deeper submenus after
// it. The levels are held by pointer, so a reference to one stays valid when opening a submenu
// makes the vector grow.
struct TLoop {
  std::vector<std::unique_ptr<TLevel>> Levels;
  TMenu* Menu = nullptr;
  TMenuItem* Chosen = nullptr;
  bool Done = false;
  HFONT Font = nullptr;
};

// Points to the record on Popup's stack while a menu is open and is null otherwise. It is how the
// window procedure finds the levels, and how Popup knows that a menu is already running.
TLoop* gLoop = nullptr;

// Creates a new font on each call, which the caller must delete. Without a face name from the
// system it falls back to a fixed one.
HFONT MenuFont() {
  NONCLIENTMETRICS metrics;
  SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  if (metrics.lfMenuFont.lfFaceName[0] == 0) {
    LOGFONT lf;
    lf.lfHeight = -11;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    lf.lfCharSet = DEFAULT_CHARSET;
    return CreateFontIndirect(&lf);
  }
  return CreateFontIndirect(&metrics.lfMenuFont);
}

// The keyboard skips rows that fail this test and Choose refuses them; the mouse can still
// highlight them.
bool Selectable(const TMenuItem* item) { return item->GetEnabled() && !item->IsLine(); }

bool ShowsListImage(const TMenuItem* item, TCustomImageList* images) {
  return images && item->GetImageIndex() >= 0 && item->GetImageIndex() < images->GetCount();
}

// The size of the picture an item shows: an image of the menu's images, else its own bitmap;
// {0, 0} for none.
TSize ItemPictureSize(TMenuItem* item, TCustomImageList* images) {
  if (ShowsListImage(item, images)) return {images->GetWidth(), images->GetHeight()};
  if (item->HasBitmap()) return {item->GetBitmap()->GetWidth(), item->GetBitmap()->GetHeight()};
  return {0, 0};
}

// A separator's height, or a line of the menu font (at least a check mark's); an item with a
// picture is as high as the picture needs.
int MenuItemHeight(TMenuItem* item, int fontHeight, TCustomImageList* images) {
  // OpenLevel and PopupMenuWindowHeight both take their row heights from here, which keeps the
  // measured height equal to the real one. With a 13-pixel font and a 15-pixel check mark a row is
  // 19 high; a 24-pixel picture makes it 28.
  if (item->IsLine()) return kSeparator;
  int height = std::max<int>(fontHeight + 6, GetSystemMetrics(SM_CYMENUCHECK) + 4);
  const TSize picture = ItemPictureSize(item, images);
  if (picture.cy > 0) height = std::max<int>(height, picture.cy + 4);
  return height;
}

// An item's picture with its top-left at (x, y): the menu's image, or the item's bitmap with its
// bottom-left colour transparent; a disabled item's embossed, as the image list draws it. The
// canvas selects its own font, brush and background mode into the menu's DC, so the DC is saved
// and put back: the captions after a picture keep the menu font on a transparent ground.
void DrawItemPicture(HDC dc, TMenuItem* item, TCustomImageList* images, int x, int y) {
  const int saved = SaveDC(dc);
  TCanvas canvas;
  canvas.SetHandle(dc);
  if (ShowsListImage(item, images)) {
    images->Draw(&canvas, x, y, item->GetImageIndex(), item->GetEnabled());
  } else {
    TBitmap* bitmap = item->GetBitmap();
    // A temporary list of one image gives the item's own bitmap the same masking and disabled look
    // as pictures from the menu's list.
    std::unique_ptr<TImageList, orv::FreeDeleter> one(new TImageList(nullptr));
    one->SetSize(bitmap->GetWidth(), bitmap->GetHeight());
    one->AddMasked(bitmap, TColor(bitmap->GetTransparentColor() & 0xFFFFFF));
    one->Draw(&canvas, x, y, 0, item->GetEnabled());
  }
  // The canvas lets go of the DC before RestoreDC, so the restored state is the one that stays
  // selected.
  canvas.SetHandle(nullptr);
  RestoreDC(dc, saved);
}

// Redraws the whole level, whatever part was invalid. Each pen, brush and font is selected out of
// the DC before it can be deleted, since GDI objects must not be deleted while selected.
void PaintLevel(TLevel& level, HDC dc) {
  RECT client;
  GetClientRect(level.Window, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
  RECT edge = client;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  HGDIOBJ oldFont = SelectObject(dc, gLoop->Font);
  SetBkMode(dc, TRANSPARENT);
  TCustomImageList* images = gLoop->Menu ? gLoop->Menu->GetImages() : nullptr;
  for (std::size_t i = 0; i < level.Items.size(); ++i) {
    TMenuItem* item = level.Items[i];
    RECT r = level.Rects[i];
    if (item->IsLine()) {
      RECT line{r.Left + 1, r.Top + r.Height() / 2 - 1, r.Right - 1, r.Top + r.Height() / 2 + 1};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      continue;
    }
    const bool hot = int(i) == level.Hot;
    if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    // Disabled wins over highlighted: a disabled row under the mouse gets the highlight bar but
    // keeps grey text.
    const COLORREF text = !item->GetEnabled() ? GetSysColor(COLOR_GRAYTEXT)
                          : hot                ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                               : GetSysColor(COLOR_MENUTEXT);
    // The check column: an image, or a check mark / radio bullet.
    const int markX = r.Left + 2, midY = r.Top + r.Height() / 2;
    const TSize picture = ItemPictureSize(item, images);
    // A picture takes the place of the check mark, so a checked item with a picture shows no mark.
    if (picture.cx > 0 && picture.cy > 0) {
      DrawItemPicture(dc, item, images, markX, midY - picture.cy / 2);
    } else if (item->GetChecked()) {
      HPEN pen = CreatePen(PS_SOLID, 1, text);
      HGDIOBJ old = SelectObject(dc, pen);
      if (item->GetRadioItem()) {
        HBRUSH brush = CreateSolidBrush(text);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        Ellipse(dc, markX + 4, midY - 3, markX + 10, midY + 3);
        SelectObject(dc, oldBrush);
        DeleteObject(brush);
      } else {
        // Three copies of the same tick, each one pixel lower, make a stroke three pixels thick.
        for (int k = 0; k < 3; ++k) {
          MoveToEx(dc, markX + 3, midY - 1 + k, nullptr);
          LineTo(dc, markX + 5, midY + 1 + k);
          LineTo(dc, markX + 10, midY - 4 + k);
        }
      }
      SelectObject(dc, old);
      DeleteObject(pen);
    }
    RECT textRect{r.Left + level.CheckColumn, r.Top, r.Right - kArrowColumn, r.Bottom};
    const AnsiString shortCut = ShortCutToText(item->GetShortCut());
    // Draws caption and shortcut shifted by dx both right and down. DT_NOPREFIX keeps an ampersand
    // in the shortcut text from being taken as an accelerator mark.
    auto drawTexts = [&](COLORREF color, int dx) {
      SetTextColor(dc, color);
      RECT t{textRect.Left + dx, textRect.Top + dx, textRect.Right + dx, textRect.Bottom + dx};
      DrawText(dc, item->GetCaption().c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
      if (!shortCut.empty()) {
        RECT s{r.Left + level.ShortCutColumn + dx, t.Top, t.Right, t.Bottom};
        DrawText(dc, shortCut.c_str(), -1, &s, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
      }
    };
    // A disabled row is embossed: a light copy one pixel down and right, then the grey text over
    // it. On the highlight bar the light copy is left out.
    if (!item->GetEnabled() && !hot) drawTexts(GetSysColor(COLOR_BTNHIGHLIGHT), 1);
    drawTexts(text, 0);
    if (item->GetCount() > 0) {
      HBRUSH brush = CreateSolidBrush(text);
      HGDIOBJ oldBrush = SelectObject(dc, brush);
      HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
      // The triangle is 4 pixels wide and 8 high and starts 10 pixels from the right edge, inside
      // the 14-pixel arrow column.
      const int ax = r.Right - 10;
      const POINT arrow[3] = {{ax, midY - 4}, {ax + 4, midY}, {ax, midY + 4}};
      Polygon(dc, arrow, 3);
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
      DeleteObject(brush);
    }
  }
  SelectObject(dc, oldFont);
}

// Handles painting and activation; mouse and keyboard messages are taken in Popup's loop before
// they are dispatched.
LRESULT PopupWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT && gLoop) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    for (auto& level : gLoop->Levels)
      if (level->Window == window) PaintLevel(*level, dc);
    EndPaint(window, &ps);
    return 0;
  }
  // A click on the menu must not activate its window, so the window that was active stays so.
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  // PaintLevel fills the whole client area, so erasing first would just add flicker.
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProc(window, message, wParam, lParam);
}

// Popup calls this each time; the probe makes sure the class is registered once.
void RegisterPopupClass() {
  WNDCLASS probe;
  if (GetClassInfo(nullptr, kPopupMenuClassName, &probe)) return;
  WNDCLASS wc;
  wc.style = CS_SAVEBITS | CS_DROPSHADOW;
  wc.lpfnWndProc = PopupWndProc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kPopupMenuClassName;
  RegisterClass(&wc);
}

// Opens a level for `parent`'s visible items with its top-left near the screen point.
TLevel* OpenLevel(TMenuItem* parent, POINT at, TPopupAlignment alignment, int avoidLeft) {
  auto level = std::make_unique<TLevel>();
  level->Parent = parent;
  for (Integer i = 0; i < parent->GetCount(); ++i) {
    TMenuItem* item = parent->GetItem(i);
    // Hidden items are updated too, because the update may be what makes them visible. For that
    // reason the visibility test comes after it.
    item->InitiateAction();
    if (item->GetVisible()) level->Items.push_back(item);
  }
  // With nothing visible no window is opened, and callers must expect null.
  if (level->Items.empty()) return nullptr;
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, gLoop->Font);
  TEXTMETRIC tm;
  GetTextMetrics(screen, &tm);
  TCustomImageList* images = gLoop->Menu ? gLoop->Menu->GetImages() : nullptr;
  level->CheckColumn = std::max<int>(GetSystemMetrics(SM_CXMENUCHECK) + 6, images ? images->GetWidth() + 6 : 0);
  int textWidth = 0, shortCutWidth = 0;
  for (TMenuItem* item : level->Items) {
    level->CheckColumn = std::max<int>(level->CheckColumn, ItemPictureSize(item, images).cx + 6);
    RECT r{0, 0, 0, 0};
    DrawText(screen, item->GetCaption().c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
    textWidth = std::max<int>(textWidth, r.Width());
    const AnsiString sc = ShortCutToText(item->GetShortCut());
    if (!sc.empty()) {
      SIZE size;
      GetTextExtentPoint32(screen, sc.c_str(), int(sc.size()), &size);
      shortCutWidth = std::max<int>(shortCutWidth, size.cx);
    }
  }
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  // With a check column of 21, captions up to 80 and shortcuts up to 40 wide, the shortcuts start
  // at 21 + 80 + 16 = 117 and the window is 117 + 40 + 14 + 6 = 177 wide. Without shortcuts the
  // gap of 16 is left out.
  level->ShortCutColumn = level->CheckColumn + textWidth + (shortCutWidth ? 16 : 0);
  const int width = level->ShortCutColumn + shortCutWidth + kArrowColumn + 2 * kFrame;
  int y = kFrame;
  for (TMenuItem* item : level->Items) {
    const int h = MenuItemHeight(item, tm.tmHeight, images);
    level->Rects.push_back({kFrame, y, width - kFrame, y + h});
    y += h;
  }
  const int height = y + kFrame;
  // Inside the work area: flip to the other side when the menu does not fit.
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  int x = at.X;
  if (alignment == paRight) x -= width;
  if (alignment == paCenter) x -= width / 2;
  int top = at.Y;
  // A submenu passes its parent window's left edge and flips to that side; a top-level menu passes
  // -1 and slides back to the screen edge. With a work area ending at 1024, a 150-wide submenu at
  // 900 whose parent starts at 800 moves to 650.
  if (x + width > work.Right) x = avoidLeft >= 0 ? avoidLeft - width : work.Right - width;
  if (x < work.Left) x = work.Left;
  // Moves the menu up until its bottom fits, but not above the top of the work area; a menu taller
  // than that runs off the bottom.
  if (top + height > work.Bottom) top = std::max<int>(work.Top, work.Bottom - height);
  level->Window = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kPopupMenuClassName, "",
                                 WS_POPUP, x, top, width, height, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(level->Window, SW_SHOWNOACTIVATE);
  gLoop->Levels.push_back(std::move(level));
  return gLoop->Levels.back().get();
}

// The argument is the number of levels to leave open, so 0 closes the whole menu. Levels go from
// the deepest up, and references to a closed one are dead afterwards.
void CloseLevelsAbove(std::size_t keep) {
  while (gLoop->Levels.size() > keep) {
    DestroyWindow(gLoop->Levels.back()->Window);
    gLoop->Levels.pop_back();
  }
}

// The test for no change keeps mouse moves within one row from repainting the window.
void SetHot(TLevel& level, int hot) {
  if (level.Hot == hot) return;
  level.Hot = hot;
  InvalidateRect(level.Window, nullptr, FALSE);
}

// Opens the submenu of the highlighted item at this depth, replacing whatever was open beyond it.
// Nothing happens without a highlight, or on an item that is disabled or has no sub-items.
void OpenSubmenu(std::size_t depth) {
  TLevel& level = *gLoop->Levels[depth];
  if (level.Hot < 0) return;
  TMenuItem* item = level.Items[std::size_t(level.Hot)];
  if (item->GetCount() == 0 || !item->GetEnabled()) return;
  CloseLevelsAbove(depth + 1);
  RECT r = level.Rects[std::size_t(level.Hot)];
  RECT wr;
  GetWindowRect(level.Window, &wr);
  // Overlaps the parent's right border by the frame width. Starting kFrame above the row makes the
  // submenu's first row line up with it, as the rows of a window begin kFrame below its top.
  TLevel* sub = OpenLevel(item, {wr.Right - kFrame, wr.Top + r.Top - kFrame}, paLeft, wr.Left);
  if (sub) SetHot(*sub, -1);
}

// The level and item under a screen point; false outside every level.
bool HitTest(POINT screen, std::size_t& depth, int& index) {
  // Goes from the deepest level up, because submenus lie over their parents. Over a window's
  // border the result is true with an index of -1.
  for (std::size_t d = gLoop->Levels.size(); d-- > 0;) {
    TLevel& level = *gLoop->Levels[d];
    RECT wr;
    GetWindowRect(level.Window, &wr);
    if (screen.X < wr.Left || screen.X >= wr.Right || screen.Y < wr.Top || screen.Y >= wr.Bottom) continue;
    depth = d;
    index = -1;
    const POINT p{screen.X - wr.Left, screen.Y - wr.Top};
    for (std::size_t i = 0; i < level.Rects.size(); ++i) {
      const TRect& r = level.Rects[i];
      if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) index = int(i);
    }
    return true;
  }
  return false;
}

// Just records the choice and ends the loop; Popup does the click later. Separators, disabled
// items and items with a submenu leave the menu open.
void Choose(TMenuItem* item) {
  if (!Selectable(item)) return;
  if (item->GetCount() > 0) return;
  gLoop->Chosen = item;
  gLoop->Done = true;
}

// Moves to the next selectable row and wraps round: with 4 rows, down from 3 gives (3 + 1 + 4) % 4
// = 0. Without a highlight, down starts at the first row and up at the last. After n tries with
// nothing selectable the highlight stays.
void MoveHot(TLevel& level, int step) {
  const int n = int(level.Items.size());
  int i = level.Hot;
  for (int k = 0; k < n; ++k) {
    i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
    if (Selectable(level.Items[std::size_t(i)])) {
      SetHot(level, i);
      return;
    }
  }
}

// Whether a key pressed in an open menu chooses the item with `caption`: the key that types its
// accelerator in the layout the desktop types with (VkKeyScan), so "&Файл" and "&Action" never
// share a key while the layout is known. Where it cannot be read, Latin letters answer their own
// keys and Cyrillic ones those of the standard Russian layout.
bool KeyTypesAccel(WPARAM key, const AnsiString& caption) {
  const char hot = GetHotkey(caption);
  if (!hot) return false;
  const SHORT scan = VkKeyScan(hot);
  // The low byte of the result is the virtual key; the shift state in the high byte is ignored, so
  // the accelerator answers with or without Shift. A result of -1 means no key types the
  // character.
  return scan != -1 && key == WPARAM(scan & 0xFF);
}

// Keys go to the deepest open level. Popup calls this with at least one level open, which the
// subtraction below relies on.
void HandleKey(WPARAM key) {
  const std::size_t depth = gLoop->Levels.size() - 1;
  TLevel& level = *gLoop->Levels[depth];
  switch (key) {
    case VK_ESCAPE:
      if (depth == 0)
        gLoop->Done = true;
      else
        CloseLevelsAbove(depth);
      return;
    case VK_UP: MoveHot(level, -1); return;
    case VK_DOWN: MoveHot(level, 1); return;
    case VK_LEFT:
      if (depth > 0) CloseLevelsAbove(depth);
      return;
    case VK_RIGHT: OpenSubmenu(depth); return;
    case VK_RETURN:
    case VK_SPACE:
      if (level.Hot < 0) return;
      if (level.Items[std::size_t(level.Hot)]->GetCount() > 0)
        OpenSubmenu(depth);
      else
        Choose(level.Items[std::size_t(level.Hot)]);
      return;
    default: break;
  }
  // An accelerator: the only item with it is chosen (or opened); several take turns.
  std::vector<int> matches;
  for (std::size_t i = 0; i < level.Items.size(); ++i)
    if (Selectable(level.Items[i]) && KeyTypesAccel(key, level.Items[i]->GetCaption())) matches.push_back(int(i));
  if (matches.empty()) return;
  if (matches.size() == 1) {
    SetHot(level, matches[0]);
    if (level.Items[std::size_t(matches[0])]->GetCount() > 0)
      OpenSubmenu(depth);
    else
      Choose(level.Items[std::size_t(matches[0])]);
    return;
  }
  // The matches were gathered in ascending order, as upper_bound needs. With matches 1, 4 and 6, a
  // highlight at 4 moves to 6, and from 6 it wraps back to 1; with no highlight (-1) the first is
  // taken.
  auto next = std::upper_bound(matches.begin(), matches.end(), level.Hot);
  SetHot(level, next == matches.end() ? matches[0] : *next);
}

// The position in the message is relative to the window that received it, usually the one holding
// the capture, so it is turned into screen coordinates before the levels are searched.
void HandleMouse(const MSG& msg) {
  POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  ClientToScreen(msg.hwnd, &p);
  std::size_t depth = 0;
  int index = -1;
  const bool inside = HitTest(p, depth, index);
  switch (msg.message) {
    case WM_MOUSEMOVE:
      if (!inside) return;
      // Leaving the menu keeps the last highlight, since moves outside return above; moving onto a
      // border clears it.
      SetHot(*gLoop->Levels[depth], index);
      if (index >= 0) {
        TMenuItem* item = gLoop->Levels[depth]->Items[std::size_t(index)];
        if (item->GetCount() > 0)
          OpenSubmenu(depth);
        else
          CloseLevelsAbove(depth + 1);
      }
      return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // A press outside closes the menu without a choice.
      if (!inside) gLoop->Done = true;
      return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      // Items are chosen on release, so pressing, dragging and letting go works as well as a
      // click. A menu opened with its corner at the mouse has its border there, so letting go
      // without moving chooses nothing.
      if (inside && index >= 0) Choose(gLoop->Levels[depth]->Items[std::size_t(index)]);
      return;
    default: return;
  }
}

}  // namespace

// Popup calls this before the items are measured, so the handler can still change them.
void TPopupMenu::DoPopup(TObject* sender) {
  if (FOnPopup) FOnPopup(sender);
}

// Gives the height Popup's window would have, without opening it. Three rows of 19 and a separator
// make 66, plus 6 for the frame, 72. It does not update the actions, so it counts items by their
// present visibility. No menu or no visible items gives 0.
int PopupMenuWindowHeight(TMenu* menu) {
  if (!menu) return 0;
  TMenuItem* items = menu->GetItems();
  HDC screen = GetDC(nullptr);
  HFONT font = MenuFont();
  HGDIOBJ old = SelectObject(screen, font);
  TEXTMETRIC tm;
  GetTextMetrics(screen, &tm);
  SelectObject(screen, old);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
  int height = 0;
  for (Integer i = 0; i < items->GetCount(); ++i)
    if (items->GetItem(i)->GetVisible()) height += MenuItemHeight(items->GetItem(i), tm.tmHeight, menu->GetImages());
  return height > 0 ? height + 2 * kFrame : 0;
}

// Runs its own message loop and returns after the menu has closed and the chosen item, if any, has
// been clicked. A call while a menu is open is ignored.
void TPopupMenu::Popup(Integer x, Integer y) {
  if (gLoop) return;  // one menu loop at a time
  FPopupPoint = {x, y};
  FChosen = nullptr;
  DoPopup(this);
  RegisterPopupClass();
  TLoop loop;
  loop.Menu = this;
  loop.Font = MenuFont();
  gLoop = &loop;
  TMenuItem* chosen = nullptr;
  try {
    if (OpenLevel(GetItems(), {x, y}, FAlignment, -1)) {
      HWND capture = loop.Levels[0]->Window;
      // With the capture, mouse messages from outside the menu arrive here too, which is how a
      // press elsewhere can close it.
      SetCapture(capture);
      while (!loop.Done) {
        MSG msg;
        if (!GetMessage(&msg, nullptr, 0, 0)) {
          // The quit message was taken from the queue here, so it is posted again for the
          // application's own loop to see.
          PostQuitMessage(int(msg.wParam));
          break;
        }
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
          HandleMouse(msg);
        } else if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
          // Alt and F10 leave the menu; letters and digits arrive as their keys (accelerators).
          if (msg.wParam == WPARAM(VK_MENU) || msg.wParam == WPARAM(VK_F10))
            loop.Done = true;
          else
            HandleKey(msg.wParam);
        } else if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR || msg.message == WM_KEYUP ||
                   msg.message == WM_SYSKEYUP) {
          // Eaten: the menu owns the keyboard while it is open.
        } else {
          TranslateMessage(&msg);
          DispatchMessage(&msg);
        }
        // If something else takes the capture, clicks outside could no longer be noticed, so the
        // menu closes.
        if (!loop.Done && GetCapture() != capture) loop.Done = true;
      }
    }
    chosen = loop.Chosen;
  } catch (...) {
    // The same clean-up as below, then the exception goes on. Leaving gLoop set would leave it
    // pointing to a dead stack record and block later popups.
    if (GetCapture()) ReleaseCapture();
    CloseLevelsAbove(0);
    DeleteObject(loop.Font);
    gLoop = nullptr;
    throw;
  }
  // Releases the capture only if it is still the menu's own. This has to come before the windows
  // are destroyed, while Levels[0] can still be compared.
  if (GetCapture() && !loop.Levels.empty() && GetCapture() == loop.Levels[0]->Window) ReleaseCapture();
  CloseLevelsAbove(0);
  DeleteObject(loop.Font);
  gLoop = nullptr;
  FChosen = chosen;
  // The click comes last, with the windows gone and gLoop null, so the handler may open another
  // menu.
  if (chosen) chosen->Click();
}

// Forgets the component the menu was popped up for when that component is destroyed.
void TPopupMenu::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == FPopupComponent) FPopupComponent = nullptr;
}

// ---- Form descriptions ------------------------------------------------------------------------
// A menu's items are its children in a description; shortcuts are written as numbers.

namespace {

const orv::EnumNames<TPopupAlignment> kPopupAlignmentNames("TPopupAlignment", {"paLeft", "paRight", "paCenter"});
const orv::EnumNames<TTrackButton> kTrackButtonNames("TTrackButton", {"tbRightButton", "tbLeftButton"});

}  // namespace

// The defaults for Checked, Enabled, ImageIndex, ShortCut and Visible are the same values that
// ActionChange takes as untouched; the two places have to change together.
ORV_PUBLISH(TMenuItem) {
  using T = TMenuItem;
  p.Property("Action", &T::GetAction, &T::SetAction);
  p.Property("AutoCheck", &T::GetAutoCheck, &T::SetAutoCheck).Default(false);
  // Asks HasBitmap, because GetBitmap would create an empty bitmap for items that have none.
  p.Property("Bitmap", &T::GetBitmap, &T::SetBitmap).Stored([](T* x) { return x->HasBitmap(); });
  p.Property("Caption", &T::GetCaption, &T::SetCaption);
  p.Property("Checked", &T::GetChecked, &T::SetChecked).Default(false);
  p.Property("Default", &T::GetDefault, &T::SetDefault).Default(false);
  p.Property("Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
  p.Property("GroupIndex", &T::GetGroupIndex, &T::SetGroupIndex).Default(Byte(0));
  p.Property("Hint", &T::GetHint, &T::SetHint);
  p.Property("ImageIndex", &T::GetImageIndex, &T::SetImageIndex).Default(-1);
  p.Property("RadioItem", &T::GetRadioItem, &T::SetRadioItem).Default(false);
  p.Property("ShortCut", &T::GetShortCut, &T::SetShortCut).Default(TShortCut(scNone));
  p.Property("Visible", &T::GetVisible, &T::SetVisible).Default(true);
  p.Property("OnClick", &T::GetOnClick, &T::SetOnClick);
}

ORV_PUBLISH(TMenu) {
  using T = TMenu;
  p.Property("Images", &T::GetImages, &T::SetImages);
}

// Covers the settings of the menu; what a single run leaves behind, such as the popup point and
// the chosen item, is not published.
ORV_PUBLISH(TPopupMenu) {
  using T = TPopupMenu;
  p.Property("Alignment", &T::GetAlignment, &T::SetAlignment).Default(paLeft);
  p.Property("AutoPopup", &T::GetAutoPopup, &T::SetAutoPopup).Default(true);
  p.Property("TrackButton", &T::GetTrackButton, &T::SetTrackButton).Default(tbRightButton);
  p.Property("OnPopup", &T::GetOnPopup, &T::SetOnPopup);
}
