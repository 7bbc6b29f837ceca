// Key tips of the bars: the wait after Alt, collecting and numbering the key tips of a bar
// window's elements, their windows, and the keys that type them.

#include "components/bars/dxBarAccessibility.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <map>
#include <string>

#include "components/bars/dxBarCaptionButtons.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/dxBarInternal.h"
#include "components/bars/dxBarQuickControl.h"
#include "components/bars/dxBarStrs.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxControls.h"
#include "platform/controls/Menus.h"
#include "platform/drawing/Gdi.h"
#include "platform/runtime/Exceptions.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

namespace {

// Null until SetBarKeyTipWindowsManagerProvider is called. While it is null,
// QueryBarKeyTipWindowsManager gives null, so holding the menu key begins no wait, and
// RefreshKeyTipWindows makes no windows.
TdxBarKeyTipWindowsManagerProvider gKeyTipProvider = nullptr;

// Upper case of a Windows-1251 character.
char UpperAnsi(char c) {
  // Plain char may be signed; without the cast the codes from 0x80 up would compare as negative
  // numbers and miss the tests below.
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return char(u - 32);
  // The upper block lies 32 codes below the lower one here as in ASCII: 0xE0..0xFF become
  // 0xC0..0xDF, so 0xE9 gives 0xC9.
  if (u >= 0xE0) return char(u - 32);
  // This letter lies outside the block above, and its capital is 16 codes lower, not 32, so it has
  // a case of its own.
  if (u == 0xB8) return char(0xA8);
  return c;
}

// Works on a copy, character by character, so the length stays the same. Both sides of a key-tip
// comparison must have gone through this, since StartsWith and the uniqueness test compare bytes
// exactly.
AnsiString UpperText(const AnsiString& text) {
  AnsiString result = text;
  for (char& c : result) c = UpperAnsi(c);
  return result;
}

// An empty prefix matches every text. That is how all tips of a container show while nothing has
// been typed yet. The comparison is case-sensitive.
Boolean StartsWith(const AnsiString& text, const AnsiString& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The character a key types into a key tip, in upper case: every key that types a printable
// character other than a space (punctuation too, whose tips the program may set); 0 for the rest.
char KeyTipChar(Word key) {
  if (!IsCharacterKey(key)) return 0;
  // Mapping type 2 gives the unshifted character of the key, or 0 when there is none. A dead key
  // comes back with the top bit set, so it is above 0xFF and counts as no character in the next
  // line.
  const UINT c = MapVirtualKey(key, 2);
  return c > 0xFF ? 0 : UpperAnsi(char(c));
}

// Null at any step (no manager, no main menu bar, no window for it yet) ends in null, so callers
// test the one result.
TCustomdxBarControl* MainMenuWindow(TdxBarManager* manager) {
  TdxBar* bar = manager ? manager->GetMainMenuBar() : nullptr;
  return bar ? bar->GetControl() : nullptr;
}

// The toolbar whose drop-down button shows `menu` (a drop-down menu of a toolbar is no child of
// its chain); nil when none does.
TCustomdxBarControl* DropDownOpener(TCustomdxBarControl* menu) {
  // Found by search: each bar's window, then each button in it, until one has this very menu as
  // its drop-down. A null menu has no manager here, so both loops are skipped. Bars without a
  // window are passed over.
  TdxBarManager* manager = menu ? menu->GetOwnerBarManager() : nullptr;
  for (Integer i = 0; manager && i < manager->GetBarCount(); ++i) {
    TCustomdxBarControl* window = manager->GetBar(i)->GetControl();
    for (Integer k = 0; window && k < window->GetViewInfoCount(); ++k)
      if (auto* button = dynamic_cast<TdxBarButtonControl*>(window->GetViewInfoControl(k)))
        if (button->GetDropDownBarControl() == menu) return window;
  }
  return nullptr;
}

// ---- The services the keyboard hook offers (chained to the bar windows' own)

void (*gPreviousStartNavigation)(TdxBarManager*) = nullptr;
// InstallBarKeyTipServices stores here what the hook table held before, and the functions below
// call it first. Null means there was nothing to chain to.
void (*gPreviousEndNavigation)() = nullptr;

// The earlier service runs first so that the navigation has started by the time the tips appear.
// If no wait is under way, EndKeyTipsWait finds no waiting root and shows nothing.
void KeyTipsStartNavigation(TdxBarManager* manager) {
  if (gPreviousStartNavigation) gPreviousStartNavigation(manager);
  // Alt came up alone: the key tips show at once.
  GetBarNavigationController()->EndKeyTipsWait(true);
}

// The chained service runs first; then HideKeyTips takes the tips down and also ends a wait that
// is still running, so no timer can bring them up after the navigation has ended.
void KeyTipsEndNavigation() {
  if (gPreviousEndNavigation) gPreviousEndNavigation();
  GetBarNavigationController()->HideKeyTips();
}

// Called for both the press and the release of the menu key. A release ends the wait without
// showing; a press begins one, unless tips already show. A repeated press during the wait reaches
// BeginKeyTipsWait, which ignores it for the same manager.
void KeyTipsMenuKey(TdxBarManager* manager, Boolean menuKeyDown) {
  TdxBarNavigationController* controller = GetBarNavigationController();
  if (!menuKeyDown) {
    controller->EndKeyTipsWait(false);
    return;
  }
  if (controller->IsShowingKeyTips()) return;
  // The root of the form's key tips must have someone to make their windows.
  TdxBarAccessibilityHelper* root = FindRootAccessibilityHelper(manager);
  // The manager itself is not used here. Asking for it only proves that tips could be shown;
  // without one the wait would end with nothing on screen.
  IdxBarKeyTipWindowsManager* windows = nullptr;
  if (!root || !root->QueryKeyTipWindowsManager(windows)) return;
  controller->BeginKeyTipsWait(manager);
}

Boolean KeyTipsWantsKey(WPARAM key, TShiftState shift) { return GetBarNavigationController()->WantsKey(Word(key), shift); }
void KeyTipsProcessKey(WPARAM key, TShiftState shift) { GetBarNavigationController()->ProcessKey(Word(key), shift); }

}  // namespace

// ==== The accessibility helper tree =============================================================

namespace {

// The helpers made so far, by owner, each with a link that tells whether its owner is still alive.
struct THelperEntry {
  // Belongs to the registry: FreeHelper frees it. Other code holds it as a plain pointer or
  // through an object link.
  TdxBarAccessibilityHelper* Helper;
  // Its Ref turns null when the owner is destroyed. PurgeHelpers relies on this for owners that
  // send no component notification.
  TcxObjectLink* OwnerLink;
};
std::map<TObject*, THelperEntry>& Helpers() {
  // Allocated once and not deleted, so that owners destroyed late, while the program's static
  // objects go, still find a valid map.
  static auto* helpers = new std::map<TObject*, THelperEntry>();
  return *helpers;
}

// The order matters. The controller first drops its pointers to the helper, and hides the tips if
// the helper is their container; then the helper lets go of its owner; the helper itself is freed
// last. The map entry is not touched here: taking it out is the caller's part.
void FreeHelper(THelperEntry& entry) {
  GetBarNavigationController()->ForgetHelper(entry.Helper);
  entry.Helper->DetachOwner();
  ReleaseObjectLink(entry.OwnerLink);
  entry.Helper->Free();
}

// Tells the registry when a component that owns a helper goes (dock sites and bar windows);
// item controls, which are no components, are found gone through their object links.
class TdxBarHelperOwnerWatcher : public TComponent {
  ORV_CLASS(TdxBarHelperOwnerWatcher, TComponent)
 public:
  explicit TdxBarHelperOwnerWatcher(TComponent* owner) : TComponent(owner) {}

 protected:
  void Notification(TComponent* component, TOperation operation) override;
};

// One watcher serves all owners. It has no owner of its own and is not freed, so the notifications
// asked for in GetBarAccessibilityHelper have a receiver for as long as the program runs.
TdxBarHelperOwnerWatcher* Watcher() {
  static auto* watcher = new TdxBarHelperOwnerWatcher(nullptr);
  return watcher;
}

void TdxBarHelperOwnerWatcher::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation != opRemove) return;
  auto& helpers = Helpers();
  // The component is being destroyed here, so it serves only as a key: the lookup compares its
  // address. A component without a helper is simply not found.
  auto found = helpers.find(component);
  if (found == helpers.end()) return;
  // The entry is copied and taken out of the map before the helper is freed, so a lookup made
  // meanwhile cannot hand out a helper that is being destroyed, and the iterator is not used after
  // other code has run.
  THelperEntry entry = found->second;
  helpers.erase(found);
  FreeHelper(entry);
}

// Frees the helpers whose owners are gone (an owner's address may be taken by a new object).
void PurgeHelpers() {
  auto& helpers = Helpers();
  for (auto it = helpers.begin(); it != helpers.end();) {
    // A link that still has its Ref means a live owner; such entries stay and the walk goes on.
    if (it->second.OwnerLink->Ref) {
      ++it;
      continue;
    }
    // The owner is gone already, so the helper is dropped on its account alone. The erase below
    // returns the next entry, which keeps the iterator valid while entries are removed.
    FreeHelper(it->second);
    it = helpers.erase(it);
  }
}

// For rectangles in client coordinates, such as those of item controls. Both corners are
// converted, so the size is kept. Rectangles counted from the window's outer corner go through
// WindowToScreen of the toolbar parts instead.
TRect ScreenRectOf(HWND window, const TRect& client) {
  POINT a{client.Left, client.Top}, b{client.Right, client.Bottom};
  ClientToScreen(window, &a);
  ClientToScreen(window, &b);
  return TRect{a.X, a.Y, b.X, b.Y};
}

// An absent, handleless or hidden window gives an empty rectangle, which callers take as "nowhere
// on screen". Otherwise it is the outer rectangle in screen coordinates, frame included.
TRect VisibleWindowRect(TWinControl* control) {
  if (!control || !control->HandleAllocated() || !IsWindowVisible(control->GetHandle())) return TRect{};
  RECT r{};
  GetWindowRect(control->GetHandle(), &r);
  return TRect{r.Left, r.Top, r.Right, r.Bottom};
}

// The same three conditions as VisibleWindowRect, so a window reported invisible is also one that
// has an empty rectangle.
Integer WindowState(TWinControl* control) {
  return control && control->HandleAllocated() && IsWindowVisible(control->GetHandle()) ? 0
                                                                                          : Integer(STATE_SYSTEM_INVISIBLE);
}

std::vector<TdxBarAccessibilityHelperFactory>& HelperFactories() {
  static auto* factories = new std::vector<TdxBarAccessibilityHelperFactory>();
  return *factories;
}

}  // namespace

void RegisterBarAccessibilityHelperFactory(TdxBarAccessibilityHelperFactory factory) {
  auto& factories = HelperFactories();
  // A null factory and a second registration of the same one are ignored. The order of
  // registration is the order in which GetBarAccessibilityHelper asks them.
  if (factory && std::find(factories.begin(), factories.end(), factory) == factories.end()) factories.push_back(factory);
}

// The one way to a registered helper: the first call for an owner makes it, later calls return the
// same object. Other code depends on that identity, as it compares helpers by pointer (the
// controller's selection, the container of the tips, the parents of a part). A null owner gives
// null, so callers can pass a selected item that may be missing.
TdxBarAccessibilityHelper* GetBarAccessibilityHelper(TObject* owner) {
  if (!owner) return nullptr;
  // Dead entries must go before the lookup; otherwise an owner created at the address of a
  // destroyed one would get the old owner's helper.
  PurgeHelpers();
  auto& helpers = Helpers();
  auto found = helpers.find(owner);
  if (found != helpers.end()) return found->second.Helper;
  TdxBarAccessibilityHelper* helper = nullptr;
  // Registered factories come before the built-in classes, and the first that returns a helper
  // wins, so a factory can replace the helper of a kind known below.
  for (TdxBarAccessibilityHelperFactory factory : HelperFactories())
    if ((helper = factory(owner)) != nullptr) break;
  if (!helper) {
    // The tests go from the special to the general: menus and toolbars are bar windows too, so
    // testing TCustomdxBarControl earlier would give them the plain window helper, without mark,
    // caption buttons or menu navigation.
    if (dynamic_cast<TdxDockControl*>(owner))
      helper = new TdxDockControlAccessibilityHelper(owner);
    else if (dynamic_cast<TdxBarSubMenuControl*>(owner))
      helper = new TdxBarSubMenuControlAccessibilityHelper(owner);
    else if (dynamic_cast<TdxBarControl*>(owner))
      helper = new TdxBarControlAccessibilityHelper(owner);
    else if (dynamic_cast<TCustomdxBarControl*>(owner))
      helper = new TCustomdxBarControlAccessibilityHelper(owner);
    else if (auto* control = dynamic_cast<TdxBarItemControl*>(owner))
      // Each kind of item names the class of its helper.
      helper = orv::ClassOf<TdxBarAccessibilityHelper>(control->GetAccessibilityHelperClass()).Create(owner);
  }
  // An object of a kind nobody knows gets no helper and no entry; the factories are asked again at
  // the next call.
  if (!helper) return nullptr;
  // From here on the registry owns the helper, and the link tells later calls whether the owner
  // still lives.
  helpers[owner] = THelperEntry{helper, CreateObjectLink(owner)};
  // Components announce their destruction to the watcher, so their helpers go at once. For other
  // owners the entry stays until the next PurgeHelpers.
  if (auto* component = dynamic_cast<TComponent*>(owner)) component->FreeNotification(Watcher());
  return helper;
}

// Drops the helper while its owner may still be alive; a later GetBarAccessibilityHelper makes a
// new one. As in the watcher, the entry leaves the map before the helper is freed. An owner
// without a helper is ignored.
void ReleaseBarAccessibilityHelper(TObject* owner) {
  auto& helpers = Helpers();
  auto found = helpers.find(owner);
  if (found == helpers.end()) return;
  THelperEntry entry = found->second;
  helpers.erase(found);
  FreeHelper(entry);
}

// ---- Base

TdxBarAccessibilityHelper::~TdxBarAccessibilityHelper() { InvalidateObjectLinks(this); }

// The base class has no answer: a helper that can be asked for its manager overrides this.
// KeyTipsManagerOf catches the exception and takes it as "no manager".
TdxBarManager* TdxBarAccessibilityHelper::GetOwnerManager() { throw EdxException(AnsiString()); }

TCustomdxBarControlAccessibilityHelper* TCustomdxBarControlAccessibilityHelper::GetNextBarHelper() {
  throw EdxException(AnsiString());
}

// Also left to the classes that have one. StartNavigation calls it on the root it is given, so
// that root's class must override it, or the exception reaches the caller.
TdxBarAccessibilityHelper* TdxBarAccessibilityHelper::GetDefaultSelection() { throw EdxException(AnsiString()); }

Boolean TdxBarAccessibilityHelper::IsCurrentSelection() {
  return GetBarNavigationController()->GetSelectedObject() == this;
}

// The question climbs the key-tip parents to the topmost helper, and that one asks the provider.
// The result is set to null first, so it is null whenever the answer is false. The class test lets
// through just the two kinds that override GetOwnerManager, whose base version throws.
Boolean TdxBarAccessibilityHelper::QueryKeyTipWindowsManager(IdxBarKeyTipWindowsManager*& manager) {
  manager = nullptr;
  TdxBarAccessibilityHelper* parent = GetKeyTipParent();
  if (parent) return parent->QueryKeyTipWindowsManager(manager);
  // The top of a form's key tips asks the program for the manager that makes their windows.
  if (!dynamic_cast<TCustomdxBarControlAccessibilityHelper*>(this) && !dynamic_cast<TdxDockControlAccessibilityHelper*>(this))
    return false;
  manager = QueryBarKeyTipWindowsManager(GetOwnerManager());
  return manager != nullptr;
}

// A tip set by the program wins over the derived one. Either is cut to three characters before the
// tips are numbered, so a final tip may be longer: two items set to "ABCD" become "ABC", and then
// "ABC1" and "ABC2".
AnsiString TdxBarAccessibilityHelper::GetKeyTipText() {
  AnsiString text = GetAssignedKeyTip();
  if (text.empty()) text = GetDefaultKeyTipText();
  return text.substr(0, 3);
}

// A parent that is not a bar helper counts as none, so climbing by GetBarParent ends at the edge
// of the bars' own tree.
TdxBarAccessibilityHelper* TdxBarAccessibilityHelper::GetBarParent() {
  return dynamic_cast<TdxBarAccessibilityHelper*>(GetParentHelper());
}

// Usually the same as the parent in the tree. A menu overrides it with the item that opened it,
// since the way back with Escape follows who opened what, not the window tree.
TdxBarAccessibilityHelper* TdxBarAccessibilityHelper::GetKeyTipParent() { return GetBarParent(); }

TdxBarAccessibilityHelper* TdxBarAccessibilityHelper::GetNavigationChild(Integer index) {
  return dynamic_cast<TdxBarAccessibilityHelper*>(GetChildHelper(index));
}

// Depth first, in child order, which is also the order in which equal tips are numbered. A
// selectable child is taken as it is and not searched further; a child that cannot be selected,
// such as the group of caption buttons, stands for what is inside it. An invisible branch adds
// nothing.
void TdxBarAccessibilityHelper::CollectChildKeyTips(std::vector<TdxBarAccessibilityHelper*>& list) {
  if (!IsVisible()) return;
  for (Integer i = 0; i < GetNavigationChildCount(); ++i) {
    TdxBarAccessibilityHelper* child = GetNavigationChild(i);
    if (!child) continue;
    if (child->CanBeSelected())
      list.push_back(child);
    else
      child->CollectChildKeyTips(list);
  }
}

// Fills what every element has. The position, alignment, bounds and enabled state keep their
// defaults here, and overriding classes set them after calling this.
void TdxBarAccessibilityHelper::GetKeyTipInfo(TdxBarKeyTipInfo& info) {
  info = TdxBarKeyTipInfo{};
  info.KeyTip = GetKeyTipText();
  info.Visible = IsVisible();
  info.Executor = this;
}

// The caller owns the new object. CollectKeyTips keeps it in the controller's list or frees it at
// once; ClearKeyTips frees those kept.
TdxBarKeyTipData* TdxBarAccessibilityHelper::CreateKeyTipData() {
  TdxBarKeyTipInfo info;
  GetKeyTipInfo(info);
  return new TdxBarKeyTipData(info);
}

// Looks up through the key-tip parents and skips those that are no container themselves, such as
// the item between a menu and the window it was opened from.
TdxBarAccessibilityHelper* TdxBarAccessibilityHelper::GetKeyTipContainerParent() {
  for (TdxBarAccessibilityHelper* parent = GetKeyTipParent(); parent; parent = parent->GetKeyTipParent())
    if (parent->IsKeyTipContainer()) return parent;
  return nullptr;
}

// One step back out of a level of key tips: with a container above, its tips show and this element
// becomes the selected one there; without one, tips and keyboard navigation both end.
void TdxBarAccessibilityHelper::LeaveKeyTipContainer() {
  TdxBarNavigationController* controller = GetBarNavigationController();
  TdxBarAccessibilityHelper* parent = GetKeyTipContainerParent();
  if (!parent) {
    controller->HideKeyTips();
    controller->EndKeyboardNavigation();
    return;
  }
  // Showing other tips can lead to this helper being freed, so its own life is checked before it
  // is passed on as the new selection.
  orv::TObjectLinkGuard self(this);
  controller->ShowKeyTips(parent);
  if (self.Alive()) controller->MoveSelection(true, this, nullptr);
}

// Unlike FindSelectableInSubtree, this may return the helper itself. It is used when the keyboard
// enters a window with nothing selected yet.
TdxBarAccessibilityHelper* TdxBarAccessibilityHelper::FindFirstSelectable() {
  if (!IsVisible()) return nullptr;
  if (CanBeSelected()) return this;
  for (Integer i = 0; i < GetNavigationChildCount(); ++i)
    if (TdxBarAccessibilityHelper* child = GetNavigationChild(i))
      if (TdxBarAccessibilityHelper* found = child->FindFirstSelectable()) return found;
  return nullptr;
}

// Searches below this helper, not the helper itself. Backward takes the children from last to
// first at every level, so the result is then the last selectable element of the subtree.
TdxBarAccessibilityHelper* TdxBarAccessibilityHelper::FindSelectableInSubtree(Boolean backward) {
  const Integer count = GetNavigationChildCount();
  for (Integer k = 0; k < count; ++k) {
    TdxBarAccessibilityHelper* child = GetNavigationChild(backward ? count - 1 - k : k);
    if (!child || !child->IsVisible()) continue;
    if (child->CanBeSelected()) return child;
    if (TdxBarAccessibilityHelper* found = child->FindSelectableInSubtree(backward)) return found;
  }
  return nullptr;
}

// Looks on from the child at `index`, without that child itself, in tree order. When this level is
// used up the parent goes on from this helper's own place, and the root starts again at its other
// end. With three selectable children under the root and index 2, going forward finds no index 3
// and comes round to child 0. The result may be the element the search began from, if nothing else
// can be selected; MoveSelection then does nothing.
TdxBarAccessibilityHelper* TdxBarAccessibilityHelper::FindNextSelectable(Integer index, Boolean backward) {
  const Integer count = GetNavigationChildCount();
  for (Integer i = backward ? index - 1 : index + 1; i >= 0 && i < count; i += backward ? -1 : 1) {
    TdxBarAccessibilityHelper* child = GetNavigationChild(i);
    if (!child || !child->IsVisible()) continue;
    if (child->CanBeSelected()) return child;
    if (TdxBarAccessibilityHelper* found = child->FindSelectableInSubtree(backward)) return found;
  }
  // The end of this level: on in the parent after this one, or round from the root's far end.
  if (TdxBarAccessibilityHelper* parent = GetBarParent())
    return parent->FindNextSelectable(parent->GetNavigationChildIndex(this), backward);
  return FindSelectableInSubtree(backward);
}

// The search starts in the parent, just after or before this element. A helper with no parent is a
// root, so its own contents are searched from the near end.
TdxBarAccessibilityHelper* TdxBarAccessibilityHelper::FindNextForTab(Boolean backward) {
  TdxBarAccessibilityHelper* parent = GetBarParent();
  if (!parent) return FindSelectableInSubtree(backward);
  return parent->FindNextSelectable(parent->GetNavigationChildIndex(this), backward);
}

TdxBarAccessibilityHelper* TdxBarAccessibilityHelper::GetRootHelper() {
  TdxBarAccessibilityHelper* helper = this;
  while (TdxBarAccessibilityHelper* parent = helper->GetBarParent()) helper = parent;
  return helper;
}

namespace {

// The rectangle starts out empty, so a helper that fills in nothing, or is invisible, gives an
// empty one.
TRect HelperScreenRect(TdxBarAccessibilityHelper* helper) {
  TRect rect{};
  helper->QueryScreenRect(0, rect);
  return rect;
}

// Whether `candidate` lies in the direction from `source` and overlaps it across the direction.
Boolean LiesInDirection(const TRect& source, const TRect& candidate, Integer direction) {
  // Left and right (0 and 2) test just the overlap in height, not the side. The side is settled by
  // the gap in FindNearestInDirection, because a search that wraps round must also find candidates
  // on the other side. Up and down (1 and 3) do not wrap, so there the side is tested here.
  // Rectangles that merely touch across the direction do not overlap: heights 0..20 and 20..40 are
  // different rows.
  switch (direction) {
    case 0:
    case 2:
      // Something with the same left and right edges stands in the same column, above, below or in
      // place of the source, and is no step to the left or right.
      if (candidate.Left == source.Left && candidate.Right == source.Right) return false;
      return candidate.Top < source.Bottom && candidate.Bottom > source.Top;
    case 1:
      return candidate.Bottom <= source.Top && candidate.Left < source.Right && candidate.Right > source.Left;
    case 3:
      return candidate.Top >= source.Bottom && candidate.Left < source.Right && candidate.Right > source.Left;
    default:
      return false;
  }
}

// The candidate nearest to `source` in the direction: the smallest gap along it, ties by the
// smallest angle between the centres and the direction. With `wrap`, left and right search
// again from the far opposite end when nothing lies that way.
TdxBarAccessibilityHelper* FindNearestInDirection(TRect source, const std::vector<TdxBarAccessibilityHelper*>& candidates,
                                                  Integer direction, Boolean wrap) {
  // The directions are counted as the arrow keys are: 0 left, 1 up, 2 right, 3 down. NavigateByKey
  // gets them by subtracting VK_LEFT from the key.
  if (direction < 0 || direction > 3) return nullptr;
  // Degrees as atan2 gives them with Y growing downwards, which is why down is 90 and up is 270.
  static const double kDirectionAngle[4] = {180, 270, 0, 90};
  for (int pass = 0; pass < 2; ++pass) {
    TdxBarAccessibilityHelper* best = nullptr;
    long long bestGap = 0;
    double bestAngle = 0;
    // Worked out anew in each pass, because the second pass has moved the source.
    const double cx = (double(source.Left) + source.Right) / 2, cy = (double(source.Top) + source.Bottom) / 2;
    for (TdxBarAccessibilityHelper* candidate : candidates) {
      const TRect r = HelperScreenRect(candidate);
      long long gap = 0;
      switch (direction) {
        case 0: gap = (long long)source.Left - r.Right; break;
        case 1: gap = (long long)source.Top - r.Bottom; break;
        case 2: gap = (long long)r.Left - source.Right; break;
        default: gap = (long long)r.Top - source.Bottom; break;
      }
      // A negative gap means that the candidate overlaps the source along the direction or lies
      // behind it. A gap of 0, two neighbours that touch, counts.
      if (gap < 0) continue;
      double angle = std::atan2((double(r.Top) + r.Bottom) / 2 - cy, (double(r.Left) + r.Right) / 2 - cx) * 180 / M_PI;
      // Brings the angle to 0..360 and then to the smaller of the two turns. Going right (0), a
      // centre at -10 degrees becomes 350, differs by 350 and ends up as 10; the same slope on the
      // other side gives 10 as well.
      if (angle < 0) angle += 360;
      angle = std::fabs(angle - kDirectionAngle[direction]);
      if (angle > 180) angle = 360 - angle;
      // Strictly smaller in both comparisons, so with equal gap and equal angle the earlier
      // candidate in tree order stays.
      if (!best || gap < bestGap || (gap == bestGap && angle < bestAngle)) {
        best = candidate;
        bestGap = gap;
        bestAngle = angle;
      }
    }
    if (best || !wrap || (direction != 0 && direction != 2)) return best;
    const Integer far = 1073741823;
    const Integer width = source.Right - source.Left;
    // The source keeps its width and height but moves far off the opposite side. Going right with
    // a width of 40, it then spans -1073741823 to -1073741783, so all candidates lie to its right
    // and the leftmost has the smallest gap.
    source.Left = direction == 2 ? -far : far;
    source.Right = source.Left + width;
  }
  return nullptr;
}

}  // namespace

// Walks the whole visible tree. Unlike CollectChildKeyTips it goes on below a selectable element,
// so an element and something inside it can both be candidates. `exclude` keeps the starting
// element from being found as its own neighbour.
void TdxBarAccessibilityHelper::CollectNavigationCandidates(TdxBarAccessibilityHelper* exclude, const TRect& source,
                                                            Integer direction,
                                                            std::vector<TdxBarAccessibilityHelper*>& list) {
  if (!IsVisible()) return;
  if (this != exclude && CanBeSelected() && LiesInDirection(source, HelperScreenRect(this), direction))
    list.push_back(this);
  for (Integer i = 0; i < GetNavigationChildCount(); ++i)
    if (TdxBarAccessibilityHelper* child = GetNavigationChild(i))
      child->CollectNavigationCandidates(exclude, source, direction, list);
}

// The candidates come from the root of the tree, so the search can leave the window: from one
// docked bar to another of the same dock site, for instance. Left and right go round at the ends.
TdxBarAccessibilityHelper* TdxBarAccessibilityHelper::FindNextInDirection(Integer direction) {
  const TRect source = HelperScreenRect(this);
  std::vector<TdxBarAccessibilityHelper*> candidates;
  GetRootHelper()->CollectNavigationCandidates(this, source, direction, candidates);
  return FindNearestInDirection(source, candidates, direction, true);
}

// The base only records the selection in the controller, and `setFocus` has no effect here.
// Overriding classes call this first and then make their window follow.
void TdxBarAccessibilityHelper::MakeSelected(Boolean setFocus) {
  GetBarNavigationController()->SetSelection(this, GetBarParent());
}

// Forgets the stored selection whatever it was. `next` is for the overriding classes, which use it
// to decide whether their window may keep its own state; null means that the keyboard goes nowhere
// else.
void TdxBarAccessibilityHelper::ClearSelected(TdxBarAccessibilityHelper* next) {
  GetBarNavigationController()->SetSelection(nullptr, nullptr);
}

// ---- Dock sites

TdxDockControl* TdxDockControlAccessibilityHelper::GetDockControl() const {
  // The cast holds because GetBarAccessibilityHelper makes this class for dock controls. Null once
  // the dock site is gone, which the methods below test for.
  return GetOwnerObjectLive() ? static_cast<TdxDockControl*>(GetOwnerObject()) : nullptr;
}

TdxBarManager* TdxDockControlAccessibilityHelper::GetOwnerManager() {
  TdxDockControl* dock = GetDockControl();
  return dock ? dock->GetBarManager() : nullptr;
}

// The bars of a site have one running index, row after row. With rows of 3 and 2 bars, index 4
// passes the first row, becomes 1 and is the second bar of the second row. ChildCount and
// IndexOfChild must count the same way.
TcxAccessibilityHelper* TdxDockControlAccessibilityHelper::ChildHelperAt(Integer index) {
  TdxDockControl* dock = GetDockControl();
  if (!dock || index < 0) return nullptr;
  for (Integer r = 0; r < dock->GetRowCount(); ++r) {
    TdxDockRow* row = dock->GetRow(r);
    if (index < row->GetColCount()) return GetBarAccessibilityHelper(row->GetCol(index)->GetBarControl());
    index -= row->GetColCount();
  }
  return nullptr;
}

Integer TdxDockControlAccessibilityHelper::ChildCount() {
  TdxDockControl* dock = GetDockControl();
  Integer count = 0;
  for (Integer r = 0; dock && r < dock->GetRowCount(); ++r) count += dock->GetRow(r)->GetColCount();
  return count;
}

// The reverse of ChildHelperAt: the index runs on over the rows, and the child is recognised by
// its owner, the bar's window. Gives -1 for a null child or one that is not docked here.
Integer TdxDockControlAccessibilityHelper::IndexOfChild(TcxAccessibilityHelper* child) {
  TdxDockControl* dock = GetDockControl();
  Integer index = 0;
  for (Integer r = 0; dock && r < dock->GetRowCount(); ++r) {
    TdxDockRow* row = dock->GetRow(r);
    for (Integer c = 0; c < row->GetColCount(); ++c, ++index)
      if (child && child->GetOwnerObject() == row->GetCol(c)->GetBarControl()) return index;
  }
  return -1;
}

HWND TdxDockControlAccessibilityHelper::OwnerWindow() {
  TdxDockControl* dock = GetDockControl();
  return dock && dock->HandleAllocated() ? dock->GetHandle() : nullptr;
}

void TdxDockControlAccessibilityHelper::QueryScreenRect(Integer index, TRect& rect) {
  rect = VisibleWindowRect(GetDockControl());
}

Integer TdxDockControlAccessibilityHelper::QueryState(Integer index) { return WindowState(GetDockControl()); }

// ---- Bar windows

TCustomdxBarControl* TCustomdxBarControlAccessibilityHelper::GetBarWindow() const {
  return GetOwnerObjectLive() ? static_cast<TCustomdxBarControl*>(GetOwnerObject()) : nullptr;
}

TdxBarManager* TCustomdxBarControlAccessibilityHelper::GetOwnerManager() {
  TCustomdxBarControl* window = GetBarWindow();
  return window ? window->GetOwnerBarManager() : nullptr;
}

// While an edit of this window has the focus, WantsKey does not take keys for the navigation on
// this window's behalf, so arrows and Tab stay with the edit.
Boolean TCustomdxBarControlAccessibilityHelper::AllowsChildNavigation(Word key) {
  TCustomdxBarControl* window = GetBarWindow();
  auto* edit = window ? dynamic_cast<TdxBarWinControl*>(window->GetSelectedItemControl()) : nullptr;
  return !(edit && edit->GetFocused());
}

// The children are the item controls the window has laid out, in that order, and their helpers are
// made when first asked for.
TcxAccessibilityHelper* TCustomdxBarControlAccessibilityHelper::ChildHelperAt(Integer index) {
  TCustomdxBarControl* window = GetBarWindow();
  if (!window || index < 0 || index >= window->GetViewInfoCount()) return nullptr;
  return GetBarAccessibilityHelper(window->GetViewInfoControl(index));
}

Integer TCustomdxBarControlAccessibilityHelper::ChildCount() {
  TCustomdxBarControl* window = GetBarWindow();
  return window ? window->GetViewInfoCount() : 0;
}

Integer TCustomdxBarControlAccessibilityHelper::IndexOfChild(TcxAccessibilityHelper* child) {
  TCustomdxBarControl* window = GetBarWindow();
  for (Integer i = 0; window && child && i < window->GetViewInfoCount(); ++i)
    if (window->GetViewInfoControl(i) == child->GetOwnerObject()) return i;
  return -1;
}

HWND TCustomdxBarControlAccessibilityHelper::OwnerWindow() {
  TCustomdxBarControl* window = GetBarWindow();
  return window && window->HandleAllocated() ? window->GetHandle() : nullptr;
}

void TCustomdxBarControlAccessibilityHelper::QueryScreenRect(Integer index, TRect& rect) {
  rect = VisibleWindowRect(GetBarWindow());
}

Integer TCustomdxBarControlAccessibilityHelper::QueryState(Integer index) { return WindowState(GetBarWindow()); }

// Stays inside this window's own tree and does not go round at the ends, unlike
// FindNextInDirection of the base class.
TdxBarAccessibilityHelper* TCustomdxBarControlAccessibilityHelper::FindNextItemInDirection(TdxBarAccessibilityHelper* item,
                                                                                         Integer direction) {
  if (!item) return nullptr;
  const TRect source = HelperScreenRect(item);
  std::vector<TdxBarAccessibilityHelper*> candidates;
  CollectNavigationCandidates(item, source, direction, candidates);
  return FindNearestInDirection(source, candidates, direction, false);
}

// An active window just changes its selected item; one without the keyboard has to be activated,
// and gets the item in the same step. Both ways may run item handlers, so callers check what is
// still alive afterwards.
void TCustomdxBarControlAccessibilityHelper::SelectItem(TdxBarItemControl* control) {
  TCustomdxBarControl* window = GetBarWindow();
  if (!window) return;
  if (window->IsActive())
    window->SetSelectedItemControl(control);
  else
    window->ActivateWithItem(control);
}

// Tells whether moving on to `next` stays within this window. If so, the old item leaves the
// window's selection for the new item to replace; if not, or with null, it drops it.
Boolean TCustomdxBarControlAccessibilityHelper::SharesItemSelection(TdxBarAccessibilityHelper* next) {
  return next && next->GetBarParent() == this;
}

// The default place is the middle of the item with the tip centred on it, as 2 means centred in
// both directions (see ShowAt). Without a helper the rectangle is empty and the point is 0, 0.
void TCustomdxBarControlAccessibilityHelper::GetKeyTipPosition(TdxBarItemControl* control, TPoint& point,
                                                               Integer& horzAlign, Integer& vertAlign) {
  horzAlign = 2;
  vertAlign = 2;
  TdxBarAccessibilityHelper* helper = GetBarAccessibilityHelper(control);
  const TRect r = helper ? HelperScreenRect(helper) : TRect{};
  point = TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

// Deactivating an active window takes the keyboard from it as well. An inactive one has just an
// item marked, so clearing that is enough.
void TCustomdxBarControlAccessibilityHelper::DropItemSelection() {
  TCustomdxBarControl* window = GetBarWindow();
  if (!window) return;
  if (window->IsActive())
    window->Deactivate();
  else
    window->SetSelectedItemControl(nullptr);
}

Boolean TCustomdxBarControlAccessibilityHelper::ProcessNavigationKey(Word& key) {
  TCustomdxBarControl* window = GetBarWindow();
  // A window without the keyboard (a popup the mouse opened) leaves the key to the navigation,
  // which selects its first item.
  if (window && !window->IsActive()) return false;
  // The window works out the key itself in its key-down handling, the same as for a key typed into
  // it. The message is handled before SendMessage returns and may destroy the window, so nothing
  // of it is used afterwards.
  if (window && window->HandleAllocated()) SendMessage(window->GetHandle(), WM_KEYDOWN, key, 0);
  return true;
}

// The window is fetched first and the tips go before it closes, so they do not stay behind over a
// window that is no longer there.
void TCustomdxBarControlAccessibilityHelper::LeaveKeyTipContainer() {
  TCustomdxBarControl* window = GetBarWindow();
  GetBarNavigationController()->HideKeyTips();
  if (window) window->CloseByEscape();
}

TdxBarAccessibilityHelper* TdxBarControlAccessibilityHelper::FindNextItemInDirection(TdxBarAccessibilityHelper* item,
                                                                                   Integer direction) {
  TCustomdxBarControl* window = GetBarWindow();
  if (!window || !item) return nullptr;
  // The base version is named explicitly. The virtual call would go to the item's override, which
  // asks its bar window, that is this method, and would not end.
  if (direction == 1 || direction == 3) return item->TdxBarAccessibilityHelper::FindNextInDirection(direction);
  if (direction != 0 && direction != 2) return nullptr;
  // Along the bar the selectable items, disabled ones too, round at the ends; the mark and the
  // caption buttons come after them in tree order (Tab) and by Up and Down.
  const Integer count = window->GetViewInfoCount();
  Integer index = -1;
  for (Integer i = 0; i < count; ++i)
    if (window->GetViewInfoControl(i) == item->GetOwnerObject()) index = i;
  // The element is not an item of this bar, so it has no place in the row to count from.
  if (index < 0) return nullptr;
  for (Integer step = 1; step < count; ++step) {
    // Adding count - step instead of subtracting step keeps the number positive for the remainder.
    // With 5 items, going left from index 0, step 1 gives (0 + 4) % 5 = 4, the last one. Steps
    // stop at count - 1, so the starting item is not returned.
    TdxBarItemControl* control = window->GetViewInfoControl((index + (direction == 2 ? step : count - step)) % count);
    TdxBarAccessibilityHelper* helper = GetBarAccessibilityHelper(control);
    if (helper && helper->CanBeSelected()) return helper;
  }
  return nullptr;
}

// Selecting the bar as a whole: the selection is recorded, then the window takes the keyboard with
// no particular item named.
void TdxBarControlAccessibilityHelper::MakeSelected(Boolean setFocus) {
  inherited::MakeSelected(setFocus);
  if (TCustomdxBarControl* window = GetBarWindow()) window->ActivateWithItem(nullptr);
}

void TdxBarControlAccessibilityHelper::ClearSelected(TdxBarAccessibilityHelper* next) {
  inherited::ClearSelected(next);
  if (TCustomdxBarControl* window = GetBarWindow()) window->Close();
}

// The tips of all caption buttons stand on one line, at half the height of the whole group and
// centred on it; each button adds its own X in GetKeyTipInfo.
void TdxBarControlAccessibilityHelper::GetCaptionButtonKeyTipPlace(TdxBarCaptionButtonsAccessibilityHelper* buttons,
                                                                   Integer& position, Integer& alignment) {
  TRect row;
  if (buttons) buttons->QueryScreenRect(0, row);
  position = (row.Top + row.Bottom) / 2;
  alignment = 2;
}

// The helpers of the mark and the caption buttons are not in the registry, as they are made here,
// so this helper has to do for them what FreeHelper does: let the controller forget them, then
// free them.
TdxBarControlAccessibilityHelper::~TdxBarControlAccessibilityHelper() {
  for (TdxBarAccessibilityHelper* part :
       {static_cast<TdxBarAccessibilityHelper*>(FMarkHelper), static_cast<TdxBarAccessibilityHelper*>(FCaptionButtonsHelper)}) {
    if (!part) continue;
    GetBarNavigationController()->ForgetHelper(part);
    part->Free();
  }
}

// The parts depend on the same toolbar, so they must lose their owner in the same step; FreeHelper
// calls this before the helper and its parts are freed.
void TdxBarControlAccessibilityHelper::DetachOwner() {
  inherited::DetachOwner();
  if (FMarkHelper) FMarkHelper->DetachOwner();
  if (FCaptionButtonsHelper) FCaptionButtonsHelper->DetachOwner();
}

TdxBarControl* TdxBarControlAccessibilityHelper::GetToolbar() const { return dynamic_cast<TdxBarControl*>(GetBarWindow()); }

// Made on first use and kept until this helper goes, so that the mark keeps one identity for the
// controller.
TdxBarControlMarkAccessibilityHelper* TdxBarControlAccessibilityHelper::GetMarkHelper() {
  if (!FMarkHelper && GetToolbar()) FMarkHelper = new TdxBarControlMarkAccessibilityHelper(GetToolbar(), this);
  return FMarkHelper;
}

TdxBarCaptionButtonsAccessibilityHelper* TdxBarControlAccessibilityHelper::GetCaptionButtonsHelper() {
  TdxBarControl* toolbar = GetToolbar();
  // Asked each time, as a toolbar can gain or lose its caption buttons. A helper made earlier is
  // kept, but is not given out while there are no buttons.
  if (!toolbar || !toolbar->HasCaptionButtons()) return nullptr;
  if (!FCaptionButtonsHelper) FCaptionButtonsHelper = new TdxBarCaptionButtonsAccessibilityHelper(toolbar, this);
  return FCaptionButtonsHelper;
}

TcxAccessibilityHelper* TdxBarControlAccessibilityHelper::ChildHelperAt(Integer index) {
  // The children in order: the items, then the mark, then the group of caption buttons. With 4
  // items, 0 to 3 are items, 4 is the mark and 5 the buttons. Tab follows this order.
  const Integer items = inherited::ChildCount();
  if (index < items) return inherited::ChildHelperAt(index);
  if (index == items) return GetMarkHelper();
  if (index == items + 1) return GetCaptionButtonsHelper();
  return nullptr;
}

Integer TdxBarControlAccessibilityHelper::ChildCount() {
  if (!GetToolbar()) return 0;
  // The mark is counted even when it is not shown; its state then says that it is invisible, and
  // the searches skip it.
  return inherited::ChildCount() + 1 + (GetCaptionButtonsHelper() ? 1 : 0);
}

Integer TdxBarControlAccessibilityHelper::IndexOfChild(TcxAccessibilityHelper* child) {
  // Must mirror ChildHelperAt, since Tab asks for a child's index and goes on from there. The
  // parts are compared with the stored pointers, so asking for an index creates no mark helper.
  if (child && child == FMarkHelper) return inherited::ChildCount();
  if (child && child == FCaptionButtonsHelper && GetCaptionButtonsHelper()) return inherited::ChildCount() + 1;
  return inherited::IndexOfChild(child);
}

// A caption button is two levels below the toolbar, so the direct parent is not enough here. The
// climb ends with false at another bar window on the way, since an element of that window has a
// selection of its own.
Boolean TdxBarControlAccessibilityHelper::SharesItemSelection(TdxBarAccessibilityHelper* next) {
  for (TdxBarAccessibilityHelper* parent = next ? next->GetBarParent() : nullptr; parent; parent = parent->GetBarParent()) {
    if (parent == this) return true;
    if (dynamic_cast<TCustomdxBarControlAccessibilityHelper*>(parent)) return false;
  }
  return false;
}

TcxAccessibilityHelper* TdxBarControlAccessibilityHelper::GetParentHelper() {
  auto* toolbar = dynamic_cast<TdxBarControl*>(GetBarWindow());
  // A docked toolbar hangs below its dock site, which lets the keyboard pass between the bars of
  // the site. A floating one has no parent and is the root of its own tree.
  TdxDockControl* dock = toolbar && toolbar->GetDockingStyle() != dsNone ? toolbar->GetDockControl() : nullptr;
  return dock ? GetBarAccessibilityHelper(dock) : nullptr;
}

// Every shown link of the menu takes its turn, also those scrolled out of sight: the menu scrolls
// to the one the keyboard selects.
TdxBarItemLink* TdxBarSubMenuControlAccessibilityHelper::GetNextLink(TdxBarItemLink* link, Boolean forward) {
  TCustomdxBarControl* menu = GetBarWindow();
  TdxBarItemLinks* links = menu ? menu->GetItemLinks() : nullptr;
  const Integer count = links ? links->GetVisibleItemCount() : 0;
  if (count == 0) return nullptr;
  // Stays -1 when no link is given or the link is not shown; the loop below then begins at the
  // first link, whichever way it goes.
  Integer index = -1;
  for (Integer i = 0; link && i < count; ++i)
    if (links->GetVisibleItem(i) == link) index = i;
  for (Integer step = 0; step < count; ++step) {
    // Goes round at both ends: with 4 links, forward from 3 gives 0 and backward from 0 gives 3.
    // After count steps it is back at the starting link, so a menu with one selectable entry
    // returns that same entry.
    index = index < 0 ? 0 : (index + (forward ? 1 : count - 1)) % count;
    TdxBarItemLink* next = links->GetVisibleItem(index);
    TdxBarItemControl* control = next->GetControl();
    if (control && control->AcceptsSelection()) return next;
  }
  return nullptr;
}

void TdxBarSubMenuControlAccessibilityHelper::MoveVertically(Boolean up, Boolean byTab) {
  TCustomdxBarControl* menu = GetBarWindow();
  if (!menu) return;
  TdxBarItemControl* selected = menu->GetSelectedItemControl();
  TdxBarItemLink* nextLink = GetNextLink(selected ? selected->GetItemLink() : nullptr, !up);
  TdxBarItemControl* next = nextLink ? nextLink->GetControl() : nullptr;
  // Coming round to the selected entry itself is no move; going on would clear and select it
  // again.
  if (!next || next == selected) return;
  // `byTab` goes on as the wish to set the focus: reached by Tab, an edit in the menu gets the
  // focus, reached by an arrow it is just selected.
  GetBarNavigationController()->MoveSelection(byTab, GetBarAccessibilityHelper(next),
                                              selected ? GetBarAccessibilityHelper(selected) : nullptr);
}

void TdxBarSubMenuControlAccessibilityHelper::MoveHorizontally(Boolean left) {
  TCustomdxBarControl* menu = GetBarWindow();
  if (!menu) return;
  // Sideways from the selected item to an object of another window of the menu's tree (an entry
  // of an application menu's pane): the selection goes there and the menus stay as they are.
  if (TdxBarAccessibilityHelper* item = GetBarAccessibilityHelper(menu->GetSelectedItemControl())) {
    TdxBarAccessibilityHelper* next = item->FindNextInDirection(left ? 0 : 2);
    if (next && next->GetParentHelper() != item->GetParentHelper()) {
      // Clearing the old item may run handlers that destroy the next one, so it is watched through
      // the change.
      orv::TObjectLinkGuard nextAlive(next);
      item->ClearSelected(next);
      if (nextAlive.Alive()) next->MakeSelected(false);
      return;
    }
  }
  TCustomdxBarControl* parent = menu->GetParentBarControl();
  TdxBarItemControl* parentSelected = parent ? parent->GetSelectedItemControl() : nullptr;
  // Left from a menu whose parent window is of kind 2 is dealt with one level up, by the parent's
  // selected item, and does not reach the window at the start of the chain.
  if (left && parentSelected && parent->GetKind() == 2) {
    parentSelected->ControlInactivate(true);
    return;
  }
  TCustomdxBarControl* root = menu;
  while (root->GetParentBarControl()) root = root->GetParentBarControl();
  // Going on to the neighbouring menu makes sense only if a menu chain hangs below a root of kind
  // 0 with a window of its own. A menu without a parent is its own root and stops here.
  if (root == menu || root->GetKind() != 0 || !root->HandleAllocated()) return;
  // The items of a vertical bar lie above one another, so Left has no neighbour to go to and
  // closes the menu instead.
  if (root->IsVertical() && left) {
    SendMessage(menu->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
    return;
  }
  // The next or previous item of the menu bar opens its menu at once, its first item selected.
  const Word key = left ? VK_LEFT : VK_RIGHT;
  orv::TObjectLinkGuard rootAlive(root);
  // Set before the key is sent, so that the root is already in this mode while it handles the key
  // and moves its selection.
  root->SetPressedDownMode(true);
  SendMessage(root->GetHandle(), WM_KEYDOWN, key, 0);
  // The key may have closed or destroyed the root, so its selection is read only if it is still
  // there.
  if (!rootAlive.Alive()) return;
  // An item that opened its menu while the key was handled is left alone; a second DropDown is not
  // sent to it.
  if (auto* next = dynamic_cast<TdxBarSubItemControl*>(root->GetSelectedItemControl()))
    if (!next->IsDroppedDown()) next->DropDown(false);
}

void TdxBarSubMenuControlAccessibilityHelper::GetKeyTipPosition(TdxBarItemControl* control, TPoint& point,
                                                                Integer& horzAlign, Integer& vertAlign) {
  // Halfway down the item's row; across, half a glyph column past the right end of the items,
  // the tip's right and bottom edges at that point.
  inherited::GetKeyTipPosition(control, point, horzAlign, vertAlign);
  // Set before the checks below: if the menu has no window, the tip keeps the inherited point but
  // with its right and bottom edges there.
  horzAlign = 1;
  vertAlign = 1;
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(GetBarWindow());
  if (!menu || !menu->HandleAllocated()) return;
  RECT window{};
  GetWindowRect(menu->GetHandle(), &window);
  TdxBarPainter* painter = menu->GetPainter();
  // Window edge and item area are added up to a screen position. With the window at 100, the items
  // ending at 180 and a glyph column of 24, X is 100 + 180 + 12 = 292. Without a painter the
  // column counts as 0. Y stays as inherited.
  point.X = window.Left + menu->GetItemsRect().Right + (painter ? painter->GetMenuGlyphColumnWidth(menu) : 0) / 2;
}

// Names the item that opened the menu. This leads GetKeyTipContainerParent back to the window the
// menu came from, and lets the question for the windows manager reach the top window.
TdxBarAccessibilityHelper* TdxBarSubMenuControlAccessibilityHelper::GetKeyTipParent() {
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(GetBarWindow());
  TdxBarItemControl* owner = menu ? menu->GetSubItemControl() : nullptr;
  return owner ? GetBarAccessibilityHelper(owner) : nullptr;
}

void TdxBarSubMenuControlAccessibilityHelper::LeaveKeyTipContainer() {
  TCustomdxBarControl* menu = GetBarWindow();
  TdxBarNavigationController* controller = GetBarNavigationController();
  if (!menu) {
    controller->HideKeyTips();
    return;
  }
  // Back to the key tips of the window that opened the menu: its parent in the chain, or the
  // toolbar whose drop-down button shows it.
  TCustomdxBarControl* opener = menu->GetParentBarControl();
  if (!opener) opener = DropDownOpener(menu);
  controller->HideKeyTips();
  // Closing the menu can take the opener with it. It is checked twice below, by its link and by
  // the bar windows' own IsAlive, before its tips come back.
  orv::TObjectLinkGuard alive(opener);
  if (opener && menu->HandleAllocated())
    SendMessage(menu->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);  // the menu closes itself
  else
    menu->CloseByEscape();
  if (opener && alive.Alive() && TCustomdxBarControl::IsAlive(opener)) controller->ShowKeyTips(opener);
}

// ---- The toolbar's mark and caption buttons

TdxBarControl* TdxBarToolbarPartAccessibilityHelper::GetToolbar() const {
  // Needs both the part's own owner and the toolbar's helper, so a button that has been removed no
  // longer leads to the toolbar.
  return GetOwnerObjectLive() && FToolbarHelper ? FToolbarHelper->GetToolbar() : nullptr;
}

TdxBarManager* TdxBarToolbarPartAccessibilityHelper::GetOwnerManager() {
  TdxBarControl* toolbar = GetToolbar();
  return toolbar ? toolbar->GetOwnerBarManager() : nullptr;
}

HWND TdxBarToolbarPartAccessibilityHelper::OwnerWindow() {
  TdxBarControl* toolbar = GetToolbar();
  return toolbar && toolbar->HandleAllocated() ? toolbar->GetHandle() : nullptr;
}

// Takes rectangles counted from the window's outer top left corner, caption included, and so adds
// GetWindowRect and not the client origin. An empty rectangle stays empty; moved along, it would
// look like a place on screen.
TRect TdxBarToolbarPartAccessibilityHelper::WindowToScreen(const TRect& rect) {
  TdxBarControl* toolbar = GetToolbar();
  if (!toolbar || !toolbar->HandleAllocated() || RectIsEmpty(rect)) return TRect{};
  RECT window{};
  GetWindowRect(toolbar->GetHandle(), &window);
  return TRect{window.Left + rect.Left, window.Top + rect.Top, window.Left + rect.Right, window.Top + rect.Bottom};
}

// A part starts from the state of its toolbar: a hidden bar hides its mark and caption buttons
// too. The parts add their own reasons on top.
Integer TdxBarToolbarPartAccessibilityHelper::ToolbarState() {
  return FToolbarHelper && GetOwnerObjectLive() ? FToolbarHelper->QueryState(0) : Integer(STATE_SYSTEM_INVISIBLE);
}

void TdxBarToolbarPartAccessibilityHelper::MakeSelected(Boolean setFocus) {
  inherited::MakeSelected(setFocus);
  TdxBarControl* toolbar = GetToolbar();
  if (!toolbar) return;
  if (!toolbar->IsActive()) {
    // Activating may run code that destroys the toolbar, so it is watched across the call.
    orv::TObjectLinkGuard alive(toolbar);
    toolbar->ActivateWithItem(nullptr);
    if (!alive.Alive()) return;
  }
  // The toolbar must have no selected item while a part of it has the keyboard:
  // GetNavigationObject asks for the selected item first, and the keys would go there instead of
  // to this part.
  toolbar->SetSelectedItemControl(nullptr);
}

void TdxBarControlMarkAccessibilityHelper::QueryScreenRect(Integer index, TRect& rect) {
  rect = TRect{};
  TdxBarControl* toolbar = GetToolbar();
  if (toolbar && IsVisible()) rect = WindowToScreen(toolbar->GetMarkWindowRect());
}

Integer TdxBarControlMarkAccessibilityHelper::QueryState(Integer index) {
  TdxBarControl* toolbar = GetToolbar();
  Integer state = ToolbarState();
  // The toolbar may be visible while its mark is switched off or has been given no room; both make
  // the mark invisible to navigation.
  if (!toolbar || !toolbar->IsMarkVisible() || RectIsEmpty(toolbar->GetMarkRect())) state |= STATE_SYSTEM_INVISIBLE;
  return state;
}

AnsiString TdxBarControlMarkAccessibilityHelper::QueryName(Integer index) {
  return GetLocalizedResourceString(&dxSBAR_MOREBUTTONS);
}

// Just the keys that the mark handles itself. Arrows and Tab need not be named, because
// WantsNavigationKey takes them before it asks the element.
Boolean TdxBarControlMarkAccessibilityHelper::AcceptsNavigationKey(Word key) {
  return key == VK_RETURN || key == VK_ESCAPE || key == VK_SPACE;
}

// Returning false for other keys hands them to NavigateByKey, which moves the selection on. For
// the three keys the answer is true even when the toolbar is gone, so nothing else acts on them.
Boolean TdxBarControlMarkAccessibilityHelper::ProcessNavigationKey(Word& key) {
  if (key != VK_RETURN && key != VK_SPACE && key != VK_ESCAPE) return false;
  TdxBarControl* toolbar = GetToolbar();
  if (!toolbar) return true;
  orv::TObjectLinkGuard alive(toolbar);
  // The mark gives up the keyboard's selection before anything opens or closes. With null as the
  // next element the toolbar's own selection is left alone here; Escape or the popup deals with
  // it.
  ClearSelected(nullptr);
  if (!alive.Alive()) return true;
  // Escape leaves the toolbar as it leaves it from an item.
  if (key == VK_ESCAPE) {
    toolbar->CloseByEscape();
    return true;
  }
  // The popup opens as a click opens it, and the keyboard goes on in it from its first item.
  toolbar->SetMarkState(2);
  if (!alive.Alive()) return true;
  // The popup may not have come up, or may be gone again, so it is asked for after the mark's
  // state has been set.
  if (TdxBarQuickControl* quick = toolbar->GetQuickControl()) quick->ActivateWithItem(nullptr);
  return true;
}

// The inherited call comes first because it activates the toolbar; the mark is lit afterwards, if
// the toolbar is still there.
void TdxBarControlMarkAccessibilityHelper::MakeSelected(Boolean setFocus) {
  inherited::MakeSelected(setFocus);
  if (TdxBarControl* toolbar = GetToolbar()) toolbar->SetMarkKeyboardSelected(true);
}

void TdxBarControlMarkAccessibilityHelper::ClearSelected(TdxBarAccessibilityHelper* next) {
  inherited::ClearSelected(next);
  TdxBarControl* toolbar = GetToolbar();
  if (!toolbar) return;
  orv::TObjectLinkGuard alive(toolbar);
  toolbar->SetMarkKeyboardSelected(false);
  // Just when the keyboard goes to something outside this toolbar does the toolbar give up its
  // selection as well. Going from the mark to an item or a caption button of the same bar keeps it
  // active.
  if (alive.Alive() && next && GetToolbarHelper() && !GetToolbarHelper()->SharesItemSelection(next))
    GetToolbarHelper()->DropItemSelection();
}

// The buttons' helpers belong to this list and not to the registry, so the controller has to be
// told about each one before it is freed.
TdxBarCaptionButtonsAccessibilityHelper::~TdxBarCaptionButtonsAccessibilityHelper() {
  for (TdxBarCaptionButtonAccessibilityHelper* helper : FButtonHelpers) {
    GetBarNavigationController()->ForgetHelper(helper);
    helper->Free();
  }
}

void TdxBarCaptionButtonsAccessibilityHelper::DetachOwner() {
  inherited::DetachOwner();
  for (TdxBarCaptionButtonAccessibilityHelper* helper : FButtonHelpers) helper->DetachOwner();
}

// Read from the bar each time and not stored, so that buttons taken away meanwhile are noticed.
// Null when the toolbar has none.
TdxBarCaptionButtons* TdxBarCaptionButtonsAccessibilityHelper::GetCaptionButtons() {
  TdxBarControl* toolbar = GetToolbar();
  return toolbar && toolbar->HasCaptionButtons() ? toolbar->GetBar()->GetCaptionButtons() : nullptr;
}

// Removes helpers whose button is no longer in the collection, and all of them when the collection
// itself is gone. Run before a lookup, so that a new button does not meet the helper of an old
// one.
void TdxBarCaptionButtonsAccessibilityHelper::PurgeButtonHelpers() {
  TdxBarCaptionButtons* buttons = GetCaptionButtons();
  for (auto it = FButtonHelpers.begin(); it != FButtonHelpers.end();) {
    if (buttons && (*it)->GetButton()) {
      ++it;
      continue;
    }
    GetBarNavigationController()->ForgetHelper(*it);
    (*it)->Free();
    it = FButtonHelpers.erase(it);
  }
}

TcxAccessibilityHelper* TdxBarCaptionButtonsAccessibilityHelper::ChildHelperAt(Integer index) {
  TdxBarCaptionButtons* buttons = GetCaptionButtons();
  if (!buttons || index < 0 || index >= buttons->GetCount()) return nullptr;
  PurgeButtonHelpers();
  // The children run against the order of the collection: with 3 buttons, child 0 is button 2 and
  // child 2 is button 0. IndexOfChild turns the index round in the same way.
  TdxBarCaptionButton* button = buttons->GetButton(buttons->GetCount() - 1 - index);
  // A button keeps its helper from call to call, so the controller's stored selection still fits
  // when the tree is walked again.
  for (TdxBarCaptionButtonAccessibilityHelper* helper : FButtonHelpers)
    if (helper->GetOwnerObject() == button) return helper;
  auto* helper = new TdxBarCaptionButtonAccessibilityHelper(button, this);
  FButtonHelpers.push_back(helper);
  return helper;
}

Integer TdxBarCaptionButtonsAccessibilityHelper::ChildCount() {
  TdxBarCaptionButtons* buttons = GetCaptionButtons();
  return buttons ? buttons->GetCount() : 0;
}

Integer TdxBarCaptionButtonsAccessibilityHelper::IndexOfChild(TcxAccessibilityHelper* child) {
  TdxBarCaptionButtons* buttons = GetCaptionButtons();
  for (Integer i = 0; buttons && child && i < buttons->GetCount(); ++i)
    if (buttons->GetButton(i) == child->GetOwnerObject()) return buttons->GetCount() - 1 - i;
  return -1;
}

void TdxBarCaptionButtonsAccessibilityHelper::QueryScreenRect(Integer index, TRect& rect) {
  TdxBarCaptionButtons* buttons = GetCaptionButtons();
  rect = buttons && IsVisible() ? WindowToScreen(buttons->GetBounds()) : TRect{};
}

Integer TdxBarCaptionButtonsAccessibilityHelper::QueryState(Integer index) {
  TdxBarCaptionButtons* buttons = GetCaptionButtons();
  Integer state = ToolbarState();
  // The group counts as invisible without buttons, without room, or while the toolbar hides its
  // items. Each button starts from this state.
  if (!buttons || RectIsEmpty(buttons->GetBounds()) || !GetToolbarHelper() || GetToolbarHelper()->HidesItems())
    state |= STATE_SYSTEM_INVISIBLE;
  return state;
}

void TdxBarCaptionButtonsAccessibilityHelper::ClearSelected(TdxBarAccessibilityHelper* next) {
  inherited::ClearSelected(next);
  UpdateButtonStates();
}

// Hands the buttons the pointer's position anew after the keyboard's selection has changed. The
// position is counted from the window's outer corner, as the buttons' rectangles are.
void TdxBarCaptionButtonsAccessibilityHelper::UpdateButtonStates() {
  TdxBarControl* toolbar = GetToolbar();
  TdxBarCaptionButtons* buttons = GetCaptionButtons();
  if (!toolbar || !buttons || !toolbar->HandleAllocated()) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  RECT window{};
  GetWindowRect(toolbar->GetHandle(), &window);
  buttons->UpdateButtonStates(TPoint{cursor.X - window.Left, cursor.Y - window.Top}, false);
}

// The parent owns this helper and frees it in its destructor, so FParent stays valid for the
// helper's whole life. The owner recorded is the button and not the toolbar.
TdxBarCaptionButtonAccessibilityHelper::TdxBarCaptionButtonAccessibilityHelper(
    TdxBarCaptionButton* button, TdxBarCaptionButtonsAccessibilityHelper* parent)
    : TdxBarToolbarPartAccessibilityHelper(button, parent ? parent->GetToolbarHelper() : nullptr), FParent(parent) {}

// Looks the owner up in the present collection instead of casting it, so a button that has been
// removed gives null. The other methods take that as "nothing to do" or "invisible".
TdxBarCaptionButton* TdxBarCaptionButtonAccessibilityHelper::GetButton() {
  TdxBarCaptionButtons* buttons = GetOwnerObjectLive() && FParent ? FParent->GetCaptionButtons() : nullptr;
  for (Integer i = 0; buttons && i < buttons->GetCount(); ++i)
    if (buttons->GetButton(i) == GetOwnerObject()) return buttons->GetButton(i);
  return nullptr;
}

void TdxBarCaptionButtonAccessibilityHelper::QueryScreenRect(Integer index, TRect& rect) {
  TdxBarCaptionButton* button = GetButton();
  rect = button && IsVisible() ? WindowToScreen(button->GetRect()) : TRect{};
}

Integer TdxBarCaptionButtonAccessibilityHelper::QueryState(Integer index) {
  TdxBarCaptionButton* button = GetButton();
  // Begins with the state of the group and adds the button's own: a button given no room is
  // invisible even in a visible group.
  Integer state = FParent ? FParent->QueryState(0) : Integer(STATE_SYSTEM_INVISIBLE);
  if (!button || RectIsEmpty(button->GetRect())) state |= STATE_SYSTEM_INVISIBLE;
  return state;
}

AnsiString TdxBarCaptionButtonAccessibilityHelper::QueryName(Integer index) {
  TdxBarCaptionButton* button = GetButton();
  return button ? button->GetHint() : AnsiString();
}

Boolean TdxBarCaptionButtonAccessibilityHelper::AcceptsNavigationKey(Word key) {
  return key == VK_RETURN || key == VK_ESCAPE || key == VK_SPACE;
}

Boolean TdxBarCaptionButtonAccessibilityHelper::ProcessNavigationKey(Word& key) {
  if (key != VK_RETURN && key != VK_SPACE && key != VK_ESCAPE) return false;
  // Return and Space leave the bar and click; Escape just leaves it.
  Leave(key != VK_ESCAPE);
  return true;
}

// Shared by the keys and the key tip: the keyboard is taken off the button and the toolbar, then
// the button is clicked if `click` says so. Without toolbar, button or collection nothing happens.
void TdxBarCaptionButtonAccessibilityHelper::Leave(Boolean click) {
  TdxBarControl* toolbar = GetToolbar();
  TdxBarCaptionButton* button = GetButton();
  TdxBarCaptionButtons* buttons = FParent ? FParent->GetCaptionButtons() : nullptr;
  if (!toolbar || !button || !buttons) return;
  // Kept now, because the click at the end names the button by its index.
  const Integer index = button->GetIndex();
  orv::TObjectLinkGuard alive(toolbar);
  // The keyboard's selection ends first: the click may close the toolbar or open a window.
  if (IsCurrentSelection()) ClearSelected(nullptr);
  // Taking the selection away may already have destroyed or deactivated the toolbar, hence both
  // tests.
  if (alive.Alive() && toolbar->IsActive()) toolbar->Deactivate();
  if (!alive.Alive() || !click) return;
  // The navigation ends through the hook table, so the chained services run too and the key tips
  // go before the command starts.
  if (BarHookServices().EndKeyboardNavigation) BarHookServices().EndKeyboardNavigation();
  // A disabled button is left without a click, though the keyboard has gone from it by now.
  if (alive.Alive() && button->GetEnabled()) toolbar->ClickCaptionButton(index);
}

void TdxBarCaptionButtonAccessibilityHelper::GetKeyTipInfo(TdxBarKeyTipInfo& info) {
  inherited::GetKeyTipInfo(info);
  TdxBarCaptionButton* button = GetButton();
  if (!button) {
    info.Visible = false;
    return;
  }
  // Set before the return below, so that the enabled state is right for a hidden button as well.
  info.Enabled = button->GetEnabled();
  if (!info.Visible) return;
  TRect rect;
  QueryScreenRect(0, rect);
  // Across, the tip is centred on its own button. The height and its alignment come from the
  // toolbar, so that the tips of all the buttons line up.
  info.BasePoint.X = (rect.Left + rect.Right) / 2;
  info.HorzAlign = 2;
  if (TdxBarControlAccessibilityHelper* toolbar = GetToolbarHelper())
    toolbar->GetCaptionButtonKeyTipPlace(FParent, info.BasePoint.Y, info.VertAlign);
}

void TdxBarCaptionButtonAccessibilityHelper::ExecuteKeyTip() { Leave(true); }

// The toolbar is activated by the inherited call; then the button is marked, and the states of the
// group are worked out again with that mark set.
void TdxBarCaptionButtonAccessibilityHelper::MakeSelected(Boolean setFocus) {
  inherited::MakeSelected(setFocus);
  if (TdxBarCaptionButton* button = GetButton()) button->SetKeyboardSelected(true);
  if (FParent) FParent->UpdateButtonStates();
}

void TdxBarCaptionButtonAccessibilityHelper::ClearSelected(TdxBarAccessibilityHelper* next) {
  inherited::ClearSelected(next);
  if (TdxBarCaptionButton* button = GetButton()) button->SetKeyboardSelected(false);
  if (FParent) FParent->UpdateButtonStates();
  // As with the mark: a move within the toolbar keeps it active, a move outside drops its
  // selection, and null leaves it alone.
  if (next && GetToolbarHelper() && !GetToolbarHelper()->SharesItemSelection(next))
    GetToolbarHelper()->DropItemSelection();
}

AnsiString TdxBarCaptionButtonAccessibilityHelper::GetAssignedKeyTip() {
  TdxBarCaptionButton* button = GetButton();
  return button ? button->GetKeyTip() : AnsiString();
}

// ---- Item controls

TdxBarItemControl* TdxBarItemControlAccessibilityHelper::GetItemControl() const {
  return GetOwnerObjectLive() ? static_cast<TdxBarItemControl*>(GetOwnerObject()) : nullptr;
}

TdxBarManager* TdxBarItemControlAccessibilityHelper::GetOwnerManager() {
  TdxBarItemControl* control = GetItemControl();
  return control ? control->GetBarManager() : nullptr;
}

// An item hangs below the bar window that shows it. Its helper comes from the registry, so all
// items of a window share one parent object, which SharesItemSelection compares.
TcxAccessibilityHelper* TdxBarItemControlAccessibilityHelper::GetParentHelper() {
  TdxBarItemControl* control = GetItemControl();
  return control ? GetBarAccessibilityHelper(control->GetParent()) : nullptr;
}

HWND TdxBarItemControlAccessibilityHelper::OwnerWindow() {
  TcxAccessibilityHelper* parent = GetParentHelper();
  return parent ? parent->GetOwnerWindowHandle() : nullptr;
}

// An item's rectangle is in client coordinates of its window. It stays empty for an invisible
// item, so such an item is not mistaken for a place on screen.
void TdxBarItemControlAccessibilityHelper::QueryScreenRect(Integer index, TRect& rect) {
  rect = TRect{};
  TdxBarItemControl* control = GetItemControl();
  TCustomdxBarControl* window = control ? control->GetParent() : nullptr;
  if (!window || !window->HandleAllocated() || !IsVisible()) return;
  rect = ScreenRectOf(window->GetHandle(), control->GetItemRect());
}

Integer TdxBarItemControlAccessibilityHelper::QueryState(Integer index) {
  TdxBarItemControl* control = GetItemControl();
  auto* parent = dynamic_cast<TCustomdxBarControlAccessibilityHelper*>(GetParentHelper());
  // An item is visible when its window is, the window does not hide its items, and the layout gave
  // it room. Being disabled does not count here; that goes into the key tip's Enabled instead.
  if (!control || !parent || !parent->IsVisible() || parent->HidesItems() || RectIsEmpty(control->GetItemRect()))
    return Integer(STATE_SYSTEM_INVISIBLE);
  return 0;
}

Boolean TdxBarItemControlAccessibilityHelper::QuerySelectable() {
  TdxBarItemControl* control = GetItemControl();
  return control && IsVisible() && control->AcceptsSelection();
}

// Left to the window's helper, because a toolbar moves along its row while other windows search by
// position.
TdxBarAccessibilityHelper* TdxBarItemControlAccessibilityHelper::FindNextInDirection(Integer direction) {
  auto* parent = dynamic_cast<TCustomdxBarControlAccessibilityHelper*>(GetParentHelper());
  return parent ? parent->FindNextItemInDirection(this, direction) : nullptr;
}

void TdxBarItemControlAccessibilityHelper::MakeSelected(Boolean setFocus) {
  inherited::MakeSelected(setFocus);
  TdxBarItemControl* control = GetItemControl();
  TCustomdxBarControl* window = control ? control->GetParent() : nullptr;
  auto* parent = dynamic_cast<TCustomdxBarControlAccessibilityHelper*>(GetParentHelper());
  if (!window || !parent) return;
  // Control, link and window are all watched from before the selection changes: the control may be
  // replaced, and link and window are then needed to find its successor.
  orv::TObjectLinkGuard alive(control);
  TdxBarItemLink* link = control->GetItemLink();
  orv::TObjectLinkGuard linkAlive(link);
  orv::TObjectLinkGuard windowAlive(window);
  parent->SelectItem(control);
  if (!alive.Alive()) {
    // Leaving the old control ran its item's handlers, which made the window's controls anew (a
    // caption changed there): this helper went with the old control. The keyboard goes on to the
    // control made anew for the same link, once.
    if (!windowAlive.Alive() || window->IsDestroying() || !linkAlive.Alive() || link->GetControl() == nullptr ||
        !window->HasItemControl(link->GetControl()))
      return;
    TdxBarItemControl* renewed = link->GetControl();
    orv::TObjectLinkGuard renewedAlive(renewed);
    // The window may have selected the new control by itself. If it has not, the selection is
    // tried this one time more, and given up if that again replaces the control or selects
    // something else.
    if (window->GetSelectedItemControl() != renewed) {
      auto* renewedParent = dynamic_cast<TCustomdxBarControlAccessibilityHelper*>(GetBarAccessibilityHelper(window));
      if (!renewedParent) return;
      renewedParent->SelectItem(renewed);
      if (!renewedAlive.Alive() || !windowAlive.Alive() || window->GetSelectedItemControl() != renewed) return;
    }
    // The inherited call recorded this helper, which is gone now, so the controller gets the new
    // control's helper and its parent.
    if (TdxBarAccessibilityHelper* helper = GetBarAccessibilityHelper(renewed))
      GetBarNavigationController()->SetSelection(helper, helper->GetBarParent());
    if (auto* edit = setFocus ? dynamic_cast<TdxBarWinControl*>(renewed) : nullptr)
      if (!edit->GetFocused()) edit->SetFocused(true);
    return;
  }
  // Selecting alone leaves the focus where it is. The focus is asked for on Tab, and then only an
  // edit takes it, provided that the window really selected it.
  if (!setFocus) return;
  if (auto* edit = dynamic_cast<TdxBarWinControl*>(control))
    if (window->GetSelectedItemControl() == edit && !edit->GetFocused()) edit->SetFocused(true);
}

void TdxBarItemControlAccessibilityHelper::ClearSelected(TdxBarAccessibilityHelper* next) {
  inherited::ClearSelected(next);
  auto* parent = dynamic_cast<TCustomdxBarControlAccessibilityHelper*>(GetParentHelper());
  // Moving on to an item of the same window leaves the selection for SelectItem to change. In
  // other cases, null included, the window lets its item go, and an active window is deactivated.
  if (parent && !parent->SharesItemSelection(next)) parent->DropItemSelection();
}

void TdxBarItemControlAccessibilityHelper::ExecuteKeyTip() {
  TdxBarItemControl* control = GetItemControl();
  TCustomdxBarControl* window = control ? control->GetParent() : nullptr;
  if (!window) return;
  // The key tips may show over a window the keyboard does not drive (they came while Alt or F10
  // was held): it takes the keyboard with the item selected, so that the item's Enter runs it.
  if (!window->IsActive()) {
    orv::TObjectLinkGuard alive(control);
    orv::TObjectLinkGuard windowAlive(window);
    window->ActivateWithItem(control);
    // Activating may replace the control, close the window or not succeed; the click needs all
    // three to have gone well.
    if (!alive.Alive() || !windowAlive.Alive() || !window->IsActive()) return;
  }
  window->SelectAndClick(control, false);
}

void TdxBarItemControlAccessibilityHelper::GetKeyTipInfo(TdxBarKeyTipInfo& info) {
  inherited::GetKeyTipInfo(info);
  TdxBarItemControl* control = GetItemControl();
  auto* window = dynamic_cast<TCustomdxBarControlAccessibilityHelper*>(GetBarParent());
  if (!control || !window) {
    // Without a window there is no place for the tip, so it is kept from showing and from matching
    // typed keys.
    info.Visible = false;
    return;
  }
  window->GetKeyTipPosition(control, info.BasePoint, info.HorzAlign, info.VertAlign);
  // The limits within which KeepKeyTipInside later moves the tip's window; an empty rectangle sets
  // none.
  info.Bounds = window->GetKeyTipBounds(control);
  info.Enabled = control->IsEnabled();
}

Boolean TdxBarItemControlAccessibilityHelper::ProcessNavigationKey(Word& key) {
  if (inherited::ProcessNavigationKey(key)) return true;
  // To the bar window that has the keyboard (an item of a pane inside a menu leaves its keys to
  // the menu), else to the item's own window.
  TdxBarAccessibilityHelper* window = GetBarNavigationController()->GetNavigationParent();
  if (!window) window = GetBarParent();
  // The window's answer is the item's answer. A false, as from a window that is not active, sends
  // the key on to NavigateByKey.
  return window && window->ProcessNavigationKey(key);
}

// Navigation and key tips end before the command runs, since the command may open a window or
// change the bars. The control is read after that, because ending the navigation can run other
// code.
void TdxBarButtonLikeControlAccessibilityHelper::ExecuteClick() {
  if (BarHookServices().EndKeyboardNavigation) BarHookServices().EndKeyboardNavigation();
  TdxBarItemControl* control = GetItemControl();
  TdxBarItem* item = control ? control->GetItem() : nullptr;
  if (!item) return;
  // A command run by its key tip does not flash its button pressed: the keyboard pressed nothing.
  struct TRestoreUnclick {
    TdxBarItem* Item;
    orv::TObjectLinkGuard Alive;
    Boolean Value;
    ~TRestoreUnclick() {
      // Runs on every way out, also when the command throws. The item may have been destroyed by
      // its own command, so it is touched only while it is alive.
      if (Alive.Alive()) Item->SetUnclickAfterDoing(Value);
    }
  } restore{item, orv::TObjectLinkGuard(item), item->GetUnclickAfterDoing()};
  // Must be set before the click, which is made by the inherited ExecuteKeyTip; the old value
  // comes back when `restore` leaves its scope.
  item->SetUnclickAfterDoing(false);
  inherited::ExecuteKeyTip();
}

// Without a drop-down this is a plain command. Otherwise the element opens what it has, and the
// tips pass on to the opened menu, so that typing can go on level by level.
void TdxBarButtonLikeControlAccessibilityHelper::ExecuteKeyTip() {
  if (!IsDropDownStyle()) {
    ExecuteClick();
    return;
  }
  TdxBarItemControl* control = GetItemControl();
  TCustomdxBarControl* window = control ? control->GetParent() : nullptr;
  if (!window) return;
  orv::TObjectLinkGuard alive(window);
  orv::TObjectLinkGuard self(this);
  // The keyboard's selection moves to the item first, so that closing what opens leaves the
  // keyboard on it.
  GetBarNavigationController()->MoveSelection(true, this, nullptr);
  // Each step may destroy the helper or the window, so both are checked before DropDown, and the
  // window again after it. DropDown itself tells whether anything opened.
  if (!self.Alive() || !alive.Alive() || !DropDown() || !alive.Alive()) return;
  // What opened shows its own key tips.
  TCustomdxBarControl* opened = nullptr;
  // A button's drop-down menu is not in the window's chain and is asked of the button; any other
  // menu is the window's child.
  if (auto* button = dynamic_cast<TdxBarButtonControl*>(control)) opened = button->GetDropDownBarControl();
  if (!opened) opened = window->GetChildBarControl();
  // The tips move on to a menu that really stands on screen. Something else that opened, such as a
  // list that is no menu, gets no tips here.
  if (auto* menu = dynamic_cast<TdxBarSubMenuControl*>(opened))
    if (menu->HandleAllocated() && IsWindowVisible(menu->GetHandle())) GetBarNavigationController()->ShowKeyTips(menu);
}

// Needs both: a drop-down to open and one of the two styles that show it. A button lacking either
// runs as a command.
Boolean TdxBarButtonControlAccessibilityHelper::IsDropDownStyle() {
  auto* button = dynamic_cast<TdxBarButtonControl*>(GetItemControl());
  auto* item = button ? dynamic_cast<TdxBarButton*>(button->GetItem()) : nullptr;
  return item && button->HasDropDown() &&
         (item->GetButtonStyle() == bsDropDown || item->GetButtonStyle() == bsCheckedDropDown);
}

Boolean TdxBarButtonControlAccessibilityHelper::DropDown() {
  // Opened as by the keyboard: selected first (a click would run the button's command).
  auto* button = dynamic_cast<TdxBarButtonControl*>(GetItemControl());
  TCustomdxBarControl* window = button ? button->GetParent() : nullptr;
  if (!window) return false;
  // Selecting can run handlers that replace the button, so it is checked before DropDown and again
  // before the result is read.
  orv::TObjectLinkGuard alive(button);
  window->SelectAndClick(button, true);
  if (!alive.Alive()) return false;
  button->DropDown(false);
  return alive.Alive() && button->GetDropDownBarControl();
}

// For a submenu item the click itself opens the menu. Whether that worked is seen from the
// window's child, not from a result of the click.
Boolean TdxBarSubItemControlAccessibilityHelper::DropDown() {
  TdxBarItemControl* control = GetItemControl();
  TCustomdxBarControl* window = control ? control->GetParent() : nullptr;
  if (!window) return false;
  orv::TObjectLinkGuard alive(window);
  window->SelectAndClick(control, false);
  return alive.Alive() && window->GetChildBarControl();
}

AnsiString TdxBarItemControlAccessibilityHelper::GetAssignedKeyTip() {
  TdxBarItemControl* control = GetItemControl();
  TdxBarItem* item = control ? control->GetItem() : nullptr;
  return item ? item->GetKeyTip() : AnsiString();
}

// Finds a tip for an item that has none set: first the letter of its shortcut, then the
// accelerator of its caption, then "Y". The results need not be unique; several items with "Y" are
// numbered later by MakeKeyTipsUnique.
AnsiString TdxBarItemControlAccessibilityHelper::GetDefaultKeyTipText() {
  TdxBarItemControl* control = GetItemControl();
  TdxBarItem* item = control ? control->GetItem() : nullptr;
  if (!item) return "Y";
  const TShortCut shortCut = item->GetShortCut();
  // The range is Ctrl alone with a letter from A to Z. 0x4053 is Ctrl+S; its text ends in the
  // letter, so the last character gives "S". Shortcuts with more modifiers or with other keys are
  // passed over.
  if (shortCut >= 0x4041 && shortCut <= 0x405A) {
    const AnsiString text = ShortCutToText(shortCut);
    if (!text.empty()) return AnsiString(1, text.back());
  }
  AnsiString caption = item->GetCaption();
  const Integer position = GetAcceleratorPosition(caption, false);
  // The position counts from 1 and the string from 0, hence the subtraction: position 1 is
  // caption[0]. The test before it covers captions without an accelerator.
  if (position > 0 && size_t(position) <= caption.size()) return UpperText(AnsiString(1, caption[size_t(position) - 1]));
  return "Y";
}

// ==== Key-tip windows ==========================================================================

TdxBarKeyTipWindow::TdxBarKeyTipWindow(TComponent* owner) : TCustomControl(owner) { SetVisible(false); }

void TdxBarKeyTipWindow::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  // A popup window without a parent, so a tip is not clipped by the bar and can reach over its
  // edge. WS_EX_NOACTIVATE keeps it from taking the activation away from the form whose keys are
  // being read.
  params.Style = WS_POPUP;
  params.ExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
  params.WndParent = nullptr;
}

// A key tip is a label over its item: the mouse goes through it to the item underneath.
void TdxBarKeyTipWindow::WndProc(TMessage& message) {
  if (message.Msg == WM_NCHITTEST) {
    message.Result = HTTRANSPARENT;
    return;
  }
  inherited::WndProc(message);
}

// Sizes the window to its text, places it by the alignments and shows it without activating it.
// The two alignments mean the same along each axis: 1 puts the far edge at the point, 2 the
// middle, anything else the near edge.
void TdxBarKeyTipWindow::ShowAt(const AnsiString& text, const TPoint& basePoint, Integer horzAlign,
                                Integer vertAlign, Boolean enabled) {
  FText = text;
  FTipEnabled = enabled;
  // The handle is needed before the device context, because the text is measured with the window's
  // own.
  HandleNeeded();
  HDC dc = GetDC(GetHandle());
  // The same font as in Paint; with another one the measured size would not fit the drawn text.
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE extent{};
  GetTextExtentPoint32(dc, text.c_str(), Integer(text.size()), &extent);
  SelectObject(dc, oldFont);
  ReleaseDC(GetHandle(), dc);
  const Integer height = extent.cy + 4;
  // At least as wide as high, so a single letter gets a square: a text of 7 by 13 gives a height
  // of 17 and a width of max(15, 17) = 17.
  const Integer width = std::max<Integer>(extent.cx + 8, height);
  auto place = [](Integer at, Integer size, Integer align) {
    // For a point at 100 and a size of 17: alignment 1 starts at 83, alignment 2 at 92 (17 / 2 is
    // 8), the others at 100.
    return align == 1 ? at - size : align == 2 ? at - size / 2 : at;
  };
  SetWindowPos(GetHandle(), HWND_TOPMOST, place(basePoint.X, width, horzAlign), place(basePoint.Y, height, vertAlign),
               width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  Invalidate();
}

void TdxBarKeyTipWindow::Paint() {
  HDC dc = GetCanvas()->GetHandle();
  RECT r{0, 0, GetClientWidth(), GetClientHeight()};
  FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
  FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(FTipEnabled ? COLOR_INFOTEXT : COLOR_GRAYTEXT));
  // DT_VCENTER takes effect only together with DT_SINGLELINE.
  DrawText(dc, FText.c_str(), Integer(FText.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The old font goes back into the device context, which belongs to the canvas and is used after
  // this.
  SelectObject(dc, oldFont);
}

TdxBarKeyTipWindowsManager::~TdxBarKeyTipWindowsManager() {
  for (TdxBarKeyTipWindow* window : FWindows) window->Free();
}

// The manager keeps ownership of the window it returns. The caller holds the pointer until it
// passes it to Delete or the manager is destroyed.
TdxBarKeyTipWindow* TdxBarKeyTipWindowsManager::Add(const AnsiString& caption, const TPoint& basePoint,
                                                    Integer horzAlign, Integer vertAlign, Boolean enabled) {
  auto* window = new TdxBarKeyTipWindow(nullptr);
  FWindows.push_back(window);
  window->ShowAt(caption, basePoint, horzAlign, vertAlign, enabled);
  return window;
}

void TdxBarKeyTipWindowsManager::Delete(TdxBarKeyTipWindow* window) {
  auto it = std::find(FWindows.begin(), FWindows.end(), window);
  // A window that this manager did not make, or has already deleted, is ignored.
  if (it == FWindows.end()) return;
  FWindows.erase(it);
  window->Free();
}

// The provider is asked again for each use, so it must give the same windows manager for a bar
// manager as long as tips show. Windows added to one manager could not be deleted through another.
void SetBarKeyTipWindowsManagerProvider(TdxBarKeyTipWindowsManagerProvider provider) { gKeyTipProvider = provider; }

IdxBarKeyTipWindowsManager* QueryBarKeyTipWindowsManager(TdxBarManager* manager) {
  return gKeyTipProvider && manager ? gKeyTipProvider(manager) : nullptr;
}

// The key tips of a form begin at its main menu. Without a main menu window there is no root, and
// the menu key starts no wait.
TdxBarAccessibilityHelper* FindRootAccessibilityHelper(TdxBarManager* manager) {
  TCustomdxBarControl* window = MainMenuWindow(manager);
  return window ? GetBarAccessibilityHelper(window) : nullptr;
}

// ==== Key-tip data =============================================================================

TdxBarKeyTipData::TdxBarKeyTipData(const TdxBarKeyTipInfo& info)
    : KeyTip(info.KeyTip),
      BasePoint(info.BasePoint),
      HorzAlign(info.HorzAlign),
      VertAlign(info.VertAlign),
      Visible(info.Visible),
      Enabled(info.Enabled),
      Bounds(info.Bounds),
      FExecutorLink(CreateObjectLink(info.Executor)) {}

// The link belongs to this object. The key-tip window does not: ClearKeyTips or
// RefreshKeyTipWindows gives it back to its manager.
TdxBarKeyTipData::~TdxBarKeyTipData() { ReleaseObjectLink(FExecutorLink); }

// Two lives are checked: the helper's, through the link, and that of the element it stands for. A
// helper can outlast its element until the next purge, and must not be run then.
TdxBarAccessibilityHelper* TdxBarKeyTipData::GetExecutor() const {
  auto* helper = FExecutorLink && FExecutorLink->Ref ? static_cast<TdxBarAccessibilityHelper*>(FExecutorLink->Ref) : nullptr;
  return helper && helper->GetOwnerObjectLive() ? helper : nullptr;
}

// Null also for tips of elements that are not item controls, such as caption buttons.
TdxBarItemControl* TdxBarKeyTipData::GetControl() const {
  TdxBarAccessibilityHelper* helper = GetExecutor();
  return helper ? dynamic_cast<TdxBarItemControl*>(helper->GetOwnerObject()) : nullptr;
}

// ==== The controller ===========================================================================

TdxBarNavigationController* GetBarNavigationController() {
  // Created on first use and kept for the life of the program, so helpers freed late can still
  // reach it.
  static TdxBarNavigationController* controller = new TdxBarNavigationController();
  return controller;
}

void InstallBarKeyTipServices() {
  TdxBarHookServices& hooks = BarHookServices();
  // The menu-key service serves as the mark that the installation has been done; a second call
  // changes nothing.
  if (hooks.MenuKey == KeyTipsMenuKey) return;
  hooks.MenuKey = KeyTipsMenuKey;
  // Storing our own function as the previous one would make it call itself without end, so a slot
  // that already holds it is left as it is.
  if (hooks.StartNavigation != KeyTipsStartNavigation) {
    gPreviousStartNavigation = hooks.StartNavigation;
    hooks.StartNavigation = KeyTipsStartNavigation;
  }
  if (hooks.EndKeyboardNavigation != KeyTipsEndNavigation) {
    gPreviousEndNavigation = hooks.EndKeyboardNavigation;
    hooks.EndKeyboardNavigation = KeyTipsEndNavigation;
  }
  // These two are not chained: a service that is already there keeps its place.
  if (!hooks.NavigationWantsKey) hooks.NavigationWantsKey = KeyTipsWantsKey;
  if (!hooks.NavigationProcessKey) hooks.NavigationProcessKey = KeyTipsProcessKey;
}

TdxBarNavigationController::~TdxBarNavigationController() {
  // Comes first, because it needs the stored manager to give the tips' windows back.
  ClearKeyTips();
  ReleaseObjectLink(FKeyTips.ContainerLink);
  ReleaseObjectLink(FWaitingRootLink);
  if (FWaitTimer) FWaitTimer->Free();
}

// Null without a provider or without a container whose manager is known. The tips' data can then
// exist with no windows on screen.
IdxBarKeyTipWindowsManager* TdxBarNavigationController::WindowsManager() const {
  return gKeyTipProvider && FKeyTips.Manager ? gKeyTipProvider(FKeyTips.Manager) : nullptr;
}

// Cleans up after a wait whose root has been destroyed: a root is still recorded, but the
// controller no longer counts as waiting. Called before FWaitingRoot is trusted, as its address
// alone does not tell that.
void TdxBarNavigationController::DropGoneWaitingRoot() {
  if (!FWaitingRoot || IsWaitingForKeyTips()) return;
  if (FWaitTimer) FWaitTimer->SetEnabled(false);
  FWaitingRoot = nullptr;
  ReleaseObjectLink(FWaitingRootLink);
  FWaitingRootLink = nullptr;
}

// Needs a manager, and just one root can wait at a time; a null root or a different one raises an
// exception. For the same root, or with tips already showing, the call does nothing, so the
// repeats of a held key do not start the time anew.
void TdxBarNavigationController::BeginKeyTipsWait(TdxBarManager* root) {
  if (!root) throw EdxException(AnsiString());
  DropGoneWaitingRoot();
  if (FWaitingRoot && FWaitingRoot != root) throw EdxException(AnsiString());
  if (IsShowingKeyTips() || FWaitingRoot) return;
  FWaitingRoot = root;
  FWaitingRootLink = CreateObjectLink(root);
  if (!FWaitTimer) {
    FWaitTimer = new TcxTimer(nullptr);
    FWaitTimer->SetEnabled(false);
    // Half a second of holding the key before the tips show by themselves. The timer is made once
    // and then just switched on and off.
    FWaitTimer->SetInterval(500);
    FWaitTimer->SetOnTimer(TNotifyEvent(this, &TdxBarNavigationController::WaitTimer));
  }
  FWaitTimer->SetEnabled(true);
}

void TdxBarNavigationController::WaitTimer(TObject* sender) {
  // The menu key is still held alone: the key tips show. A letter typed meanwhile (F10 held) left
  // it no longer alone: the tips wait for its release.
  if (orv::dxbar_internal::IsAltAlone())
    EndKeyTipsWait(true);
  else if (FWaitTimer)
    FWaitTimer->SetEnabled(false);
}

void TdxBarNavigationController::EndKeyTipsWait(Boolean show) {
  // Whatever ends the wait (another key, another window taking the mouse, the wait's own end)
  // leaves Alt no longer alone: its key-up starts no keyboard navigation.
  orv::dxbar_internal::ClearAltAlone();
  DropGoneWaitingRoot();
  if (!FWaitingRoot) return;
  if (FWaitTimer) FWaitTimer->SetEnabled(false);
  // The root is kept aside and the wait fully cleared before the tips are shown, so code run by
  // ShowKeyTips does not find a wait still going on.
  TdxBarManager* root = FWaitingRoot;
  FWaitingRoot = nullptr;
  ReleaseObjectLink(FWaitingRootLink);
  FWaitingRootLink = nullptr;
  if (show)
    if (TCustomdxBarControl* window = MainMenuWindow(root)) ShowKeyTips(window);
}

// Ends a pending wait as well as the tips on screen. The cast chooses the overload for helpers, as
// a plain null would fit both. With nothing to hide this changes nothing, so it can be called
// freely.
void TdxBarNavigationController::HideKeyTips() {
  EndKeyTipsWait(false);
  ShowKeyTips(static_cast<TdxBarAccessibilityHelper*>(nullptr));
}

void TdxBarNavigationController::ItemControlsRecreated(TCustomdxBarControl* window) {
  // The key tips of the old items run nothing any more, and new items have none yet.
  if (!window || !IsShowingKeyTips() || !FKeyTips.ContainerLink || !FKeyTips.ContainerLink->Ref ||
      FKeyTips.Container->GetOwnerObject() != window || !FKeyTips.Container->GetOwnerObjectLive())
    return;
  // The container and the text typed so far stay, so the new tips come up narrowed in the same way
  // as the old ones.
  ClearKeyTips();
  CollectKeyTips(FKeyTips.Container);
  if (HasNoKeyTipToType()) {
    HideKeyTips();
    return;
  }
  RefreshKeyTipWindows();
}

Boolean TdxBarNavigationController::HasNoKeyTipToType() {
  // A window without the keyboard that shows no element with a key tip (a main menu whose items
  // the program hid, after Alt) shows none: nothing could be typed, and the letters typed next
  // are the form's, not key tips that beep. A window with the keyboard keeps its keys either way.
  auto* window = dynamic_cast<TCustomdxBarControlAccessibilityHelper*>(FKeyTips.Container);
  return FKeyTips.KeyTips.empty() && (!window || !window->GetBarWindow() || !window->GetBarWindow()->IsActive());
}

// For a bar window that is going: if the tips are its own they are taken down, otherwise they
// stay.
void TdxBarNavigationController::ForgetObject(TCustomdxBarControl* control) {
  if (control && IsShowingKeyTips() && FKeyTips.Container->GetOwnerObject() == control) HideKeyTips();
}

void TdxBarNavigationController::ForgetHelper(TdxBarAccessibilityHelper* helper) {
  if (!helper) return;
  if (FSelected == helper) FSelected = nullptr;
  // When the parent goes, the selected element below it is given up too, even if it is a different
  // helper.
  if (FSelectedParent == helper) {
    FSelected = nullptr;
    FSelectedParent = nullptr;
  }
  if (FKeyTips.Container == helper) HideKeyTips();
}

namespace {

// The manager whose key-tip windows show a container's key tips.
TdxBarManager* KeyTipsManagerOf(TdxBarAccessibilityHelper* container) {
  // For a bar window its own manager is read directly, and is null once the window is gone. Other
  // helpers are asked through GetOwnerManager, which in the base class throws; that too becomes
  // null here, so callers need no handling of their own.
  if (auto* window = dynamic_cast<TCustomdxBarControlAccessibilityHelper*>(container))
    return window->GetBarWindow() ? window->GetBarWindow()->GetOwnerBarManager() : nullptr;
  try {
    return container ? container->GetOwnerManager() : nullptr;
  } catch (const EdxException&) {
    return nullptr;
  }
}

}  // namespace

// Without a root or an element to begin with, the mode is not switched on. The mode is set before
// the selection, so code run by MakeSelected already sees the navigation as started.
void TdxBarNavigationController::StartNavigation(TdxBarAccessibilityHelper* root) {
  TdxBarAccessibilityHelper* selection = root ? root->GetDefaultSelection() : nullptr;
  if (!selection) return;
  FNavigationMode = true;
  selection->MakeSelected(false);
}

void TdxBarNavigationController::EndKeyboardNavigation() {
  // A bare Alt still held is no longer alone (a click came in between): its key-up must not
  // start the navigation again.
  orv::dxbar_internal::ClearAltAlone();
  PurgeHelpers();  // a selected object whose owner went is forgotten first
  // The stored parent first, then the window that has the keyboard, then the selected element: the
  // first one present says whose hint is to be hidden.
  TdxBarAccessibilityHelper* parent = FSelectedParent ? FSelectedParent : GetNavigationParent();
  if (TdxBarManager* manager = KeyTipsManagerOf(parent ? parent : FSelected)) manager->HideHint();
  // The keyboard's selection is forgotten. A part of a toolbar that the keyboard lit (its mark, a
  // caption button) goes dark; an item stays with its window, which the press or the command
  // that ended the navigation deactivates or runs.
  TdxBarAccessibilityHelper* selected = FSelected;
  FNavigationMode = false;
  // Done while the selection is still stored, and with null as the next element, so that the
  // toolbar itself is not deactivated here.
  if (dynamic_cast<TdxBarToolbarPartAccessibilityHelper*>(selected)) selected->ClearSelected(nullptr);
  FSelected = nullptr;
  FSelectedParent = nullptr;
  HideKeyTips();
}

// The mode ends by itself: when no bar window is active any more, asking for it switches it off.
Boolean TdxBarNavigationController::IsNavigationMode() {
  if (!FNavigationMode) return false;
  TCustomdxBarControl* active = BarHookServices().GetActiveBarControl ? BarHookServices().GetActiveBarControl() : nullptr;
  if (!active) FNavigationMode = false;
  return FNavigationMode;
}

Boolean TdxBarNavigationController::IsKeyboardNavigatedBar(TCustomdxBarControl* barControl) {
  return barControl && IsNavigationMode() && BarHookServices().GetActiveBarControl &&
         BarHookServices().GetActiveBarControl() == barControl;
}

// Just stores the two pointers, without any notice to old or new element. They are plain pointers,
// and ForgetHelper clears them when a helper is freed.
void TdxBarNavigationController::SetSelection(TdxBarAccessibilityHelper* object, TdxBarAccessibilityHelper* parent) {
  FSelected = object;
  FSelectedParent = parent;
}

TCustomdxBarControl* TdxBarNavigationController::GetNavigationBarWindow() {
  TCustomdxBarControl* window = BarHookServices().GetActiveBarControl ? BarHookServices().GetActiveBarControl() : nullptr;
  // With no bar window active, a "More Buttons" popup the mouse opened still takes the keys that
  // move the selection.
  if (!window) window = TdxBarQuickControl::GetOpenQuickControl();
  // A window that is going, disabled (as under a modal dialog) or being customized does not take
  // navigation keys, so it counts as no window at all.
  if (!window || !TCustomdxBarControl::IsAlive(window) || window->IsDestroying() || !window->HandleAllocated() ||
      !IsWindowEnabled(window->GetHandle()) || window->InCustomizingMode())
    return nullptr;
  return window;
}

// The window's own selected item comes before the stored one, as it is the more current of the
// two. A stored element counts just when it lies somewhere below the window that has the keyboard.
TdxBarAccessibilityHelper* TdxBarNavigationController::GetNavigationObject() {
  TCustomdxBarControl* window = GetNavigationBarWindow();
  if (!window) return nullptr;
  if (TdxBarItemControl* selected = window->GetSelectedItemControl()) return GetBarAccessibilityHelper(selected);
  // A part of the window that is no item (its mark, a caption button).
  PurgeHelpers();
  if (FSelected && FSelected->GetOwnerObjectLive() && FSelected->GetBarParent())
    for (TdxBarAccessibilityHelper* parent = FSelected->GetBarParent(); parent; parent = parent->GetBarParent())
      if (parent == GetBarAccessibilityHelper(window)) return FSelected;
  return nullptr;
}

TdxBarAccessibilityHelper* TdxBarNavigationController::GetNavigationParent() {
  TCustomdxBarControl* window = GetNavigationBarWindow();
  return window ? GetBarAccessibilityHelper(window) : nullptr;
}

void TdxBarNavigationController::MoveSelection(Boolean setFocus, TdxBarAccessibilityHelper* newObject,
                                               TdxBarAccessibilityHelper* oldObject) {
  if (!newObject) return;
  PurgeHelpers();  // a selected object whose owner went is forgotten first
  // The selection as it stands: the item the keyboard's window has selected (the windows move
  // their own selection with the keys, and the stored object may be an item of the menu the
  // keyboard came from), else the stored object.
  if (!oldObject) oldObject = GetNavigationObject();
  if (!oldObject) oldObject = FSelected;
  if (oldObject == newObject) return;
  // Within one manager the move is one change of selection: its windows know meanwhile that the
  // keyboard, not the pointer, decides what is selected.
  TdxBarManager* manager = KeyTipsManagerOf(newObject);
  // The lock is for a move within one manager. With no old element, or one of another manager, the
  // pointer becomes null and the lock below does nothing.
  if (!oldObject || KeyTipsManagerOf(oldObject) != manager) manager = nullptr;
  struct TSelectionChangeLock {
    TdxBarManager* Manager;
    orv::TObjectLinkGuard Alive;
    explicit TSelectionChangeLock(TdxBarManager* manager) : Manager(manager), Alive(manager) {
      if (Manager) Manager->LockSelectionChange();
    }
    ~TSelectionChangeLock() {
      // Unlocks on every way out of the method, provided the manager has survived the handlers
      // that ran meanwhile.
      if (Manager && Alive.Alive()) Manager->UnlockSelectionChange();
    }
  } lock(manager);
  // The old object lets go first, then the new one takes the selection.
  orv::TObjectLinkGuard newAlive(newObject);
  // Letting go may run the old item's handlers (an edit's OnExit), which may make the new item's
  // window anew: the keyboard then goes on to the control made anew for the same link.
  TdxBarItemControl* newControl = nullptr;
  // Control, link and window are noted before anything runs, because the new element's helper may
  // be gone afterwards and could not be asked.
  if (auto* item = dynamic_cast<TdxBarItemControlAccessibilityHelper*>(newObject)) newControl = item->GetItemControl();
  TdxBarItemLink* newLink = newControl ? newControl->GetItemLink() : nullptr;
  TCustomdxBarControl* newWindow = newControl ? newControl->GetParent() : nullptr;
  orv::TObjectLinkGuard linkAlive(newLink);
  orv::TObjectLinkGuard windowAlive(newWindow);
  // The old element learns where the keyboard goes, so a move within one window does not
  // deactivate that window in between.
  if (oldObject) oldObject->ClearSelected(newObject);
  if (!newAlive.Alive()) {
    if (!newLink || !newWindow || !linkAlive.Alive() || !windowAlive.Alive() || newWindow->IsDestroying()) return;
    TdxBarItemControl* renewed = newLink->GetControl();
    // The link may now have no control, or one in another window; the move ends then with nothing
    // selected.
    if (!renewed || !newWindow->HasItemControl(renewed)) return;
    newObject = GetBarAccessibilityHelper(renewed);
    if (!newObject) return;
  }
  newObject->MakeSelected(setFocus);
}

// True says that the key is one of the navigation, even if nothing was found to move to; false
// leaves it to others. Ctrl+Tab is not taken.
Boolean TdxBarNavigationController::NavigateByKey(Word key, TShiftState shift, TdxBarAccessibilityHelper* object,
                                                  TdxBarAccessibilityHelper* parent) {
  const Boolean tab = key == VK_TAB && !shift.Contains(ssCtrl);
  // The arrow keys have consecutive codes in the order left, up, right, down, so one range test
  // covers them, and the distance from VK_LEFT is the direction 0 to 3.
  if (!tab && (key < VK_LEFT || key > VK_DOWN)) return false;
  if (!object && !parent) return true;
  TdxBarAccessibilityHelper* next = nullptr;
  if (!object)
    next = parent->FindFirstSelectable();
  else if (tab)
    next = object->FindNextForTab(shift.Contains(ssShift));
  else
    next = object->FindNextInDirection(Integer(key - VK_LEFT));
  // Tab asks for the focus along with the selection; an arrow selects without it.
  if (next) MoveSelection(tab, next, object);
  return true;
}

// Drops the tips and their windows but leaves the container and the typed text. The callers decide
// whether to fill the list again or to clear those too.
void TdxBarNavigationController::ClearKeyTips() {
  IdxBarKeyTipWindowsManager* windows = WindowsManager();
  for (TdxBarKeyTipData* data : FKeyTips.KeyTips) {
    if (data->Window && windows) windows->Delete(data->Window);
    data->Free();
  }
  FKeyTips.KeyTips.clear();
}


void TdxBarNavigationController::ShowKeyTips(TCustomdxBarControl* container, const AnsiString& typed) {
  ShowKeyTips(container ? GetBarAccessibilityHelper(container) : nullptr, typed);
}

void TdxBarNavigationController::ShowKeyTips(TdxBarAccessibilityHelper* container, const AnsiString& typed) {
  // The address alone is not enough: a new helper can come to lie where the old container was. A
  // link without Ref shows that the stored container is gone, and the tips are then built from
  // scratch.
  const Boolean containerGone = FKeyTips.ContainerLink && !FKeyTips.ContainerLink->Ref;
  if (container != FKeyTips.Container || containerGone) {
    ClearKeyTips();
    ReleaseObjectLink(FKeyTips.ContainerLink);
    FKeyTips.ContainerLink = nullptr;
    FKeyTips.Container = container;
    // Set before the tips are made, since their windows come from this manager.
    FKeyTips.Manager = KeyTipsManagerOf(container);
    FKeyTips.Typed.clear();
    if (!container) return;
    FKeyTips.ContainerLink = CreateObjectLink(container);
    FKeyTips.Typed = UpperText(typed);
    CollectKeyTips(container);
    // Nothing could be typed, so everything goes back to the state without tips; IsShowingKeyTips
    // must not hold the keyboard for an empty set.
    if (HasNoKeyTipToType()) {
      ReleaseObjectLink(FKeyTips.ContainerLink);
      FKeyTips.ContainerLink = nullptr;
      FKeyTips.Container = nullptr;
      FKeyTips.Manager = nullptr;
      FKeyTips.Typed.clear();
      return;
    }
    RefreshKeyTipWindows();
    return;
  }
  // The same container with another typed text: the tips stay as they are, and their windows are
  // sorted out by the new beginning.
  if (container && UpperText(typed) != FKeyTips.Typed) {
    FKeyTips.Typed = UpperText(typed);
    RefreshKeyTipWindows();
  }
}

AnsiString TdxBarNavigationController::GetKeyTipText(TdxBarItemControl* control) {
  TdxBarAccessibilityHelper* helper = GetBarAccessibilityHelper(control);
  return helper ? UpperText(helper->GetKeyTipText()) : AnsiString();
}

// Makes the texts such that none equals or begins another, so a typed text that completes a tip
// leaves no doubt. Rounds are repeated until one changes nothing, as a new number can clash again:
// "Y", "Y", "Y1" becomes "Y1", "Y2", "Y1" and then "Y11", "Y2", "Y12". Empty texts must not come
// in, since they begin every other; CollectKeyTips leaves them out.
void TdxBarNavigationController::MakeKeyTipsUnique(std::vector<AnsiString>& texts) {
  for (Boolean changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < texts.size(); ++i) {
      // A copy, because the loop over the group overwrites texts[i] itself.
      const AnsiString text = texts[i];
      std::vector<size_t> group;
      for (size_t j = 0; j < texts.size(); ++j)
        if (texts[j] == text) group.push_back(j);
      if (group.size() >= 2) {
        // All numbers of a group get the same width. Twelve tips "Y" become "Y01" to "Y12"; with
        // plain numbers "Y1" would begin "Y10".
        const size_t digits = std::to_string(group.size()).size();
        for (size_t k = 0; k < group.size(); ++k) {
          std::string number = std::to_string(k + 1);
          number.insert(0, digits - number.size(), '0');
          texts[group[k]] = text + AnsiString(number);
        }
        changed = true;
        continue;
      }
      // Another text starts with this one: typing it would stop short.
      for (size_t j = 0; j < texts.size(); ++j)
        if (j != i && texts[j].size() > text.size() && StartsWith(texts[j], text)) {
          // "S" next to "SA" becomes "S1". The longer text stays, and the next round checks the
          // new one.
          texts[i] = text + "1";
          changed = true;
          break;
        }
    }
  }
}

// Adds to the controller's list, so callers begin with an empty one. `tips` and `texts` run in
// parallel: the texts are made unique on their own and then written back by index.
void TdxBarNavigationController::CollectKeyTips(TdxBarAccessibilityHelper* container) {
  // The elements of the container's tree that can be selected, each with its key tip (those
  // without a text have none).
  std::vector<TdxBarAccessibilityHelper*> elements;
  container->CollectChildKeyTips(elements);
  std::vector<TdxBarKeyTipData*> tips;
  std::vector<AnsiString> texts;
  for (TdxBarAccessibilityHelper* element : elements) {
    TdxBarKeyTipData* data = element->CreateKeyTipData();
    // Before the comparison for uniqueness, so that "s" and "S" count as the same tip, as they are
    // the same key.
    data->KeyTip = UpperText(data->KeyTip);
    if (data->KeyTip.empty()) {
      data->Free();
      continue;
    }
    tips.push_back(data);
    texts.push_back(data->KeyTip);
  }
  MakeKeyTipsUnique(texts);
  for (size_t i = 0; i < tips.size(); ++i) {
    tips[i]->KeyTip = texts[i];
    FKeyTips.KeyTips.push_back(tips[i]);
  }
}

namespace {

// Moves a key tip's window into the bounds (as far as it fits, from their top left).
void KeepKeyTipInside(TdxBarKeyTipWindow* window, const TRect& bounds) {
  if (!window || !window->HandleAllocated() || RectIsEmpty(bounds)) return;
  RECT r{};
  GetWindowRect(window->GetHandle(), &r);
  // First back from the right and bottom edges, then, if need be, forward to the left and top.
  // With bounds 0 to 100 and a tip of width 20 at 90, X becomes 80. A tip wider than the bounds
  // ends at their left edge, because that test comes last.
  Integer x = std::min<Integer>(r.Left, bounds.Right - (r.Right - r.Left));
  Integer y = std::min<Integer>(r.Top, bounds.Bottom - (r.Bottom - r.Top));
  x = std::max<Integer>(x, bounds.Left);
  y = std::max<Integer>(y, bounds.Top);
  if (x != r.Left || y != r.Top)
    SetWindowPos(window->GetHandle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// Brings the windows in line with the typed text. Tips that still fit keep the window they have,
// missing ones are added and the rest deleted, so typing a letter does not make the remaining tips
// flicker by being built again.
void TdxBarNavigationController::RefreshKeyTipWindows() {
  IdxBarKeyTipWindowsManager* windows = WindowsManager();
  if (!windows) return;
  for (TdxBarKeyTipData* data : FKeyTips.KeyTips) {
    const Boolean show = data->Visible && StartsWith(data->KeyTip, FKeyTips.Typed);
    if (show && !data->Window) {
      data->Window = windows->Add(data->KeyTip, data->BasePoint, data->HorzAlign, data->VertAlign, data->Enabled);
      KeepKeyTipInside(data->Window, data->Bounds);
    } else if (!show && data->Window) {
      windows->Delete(data->Window);
      data->Window = nullptr;
    }
  }
  // Told once after the whole round of changes, not for each window.
  windows->UpdateComplete();
}

// Adds the key to the text typed so far and looks for tips that begin with it. With "Y1", "Y2" and
// "S", the key Y matches but returns null, and 2 after it returns "Y2". A complete but disabled
// tip also matches with null, so it does not run and does not beep. `typed` is set only for a key
// that has a character.
TdxBarKeyTipData* TdxBarNavigationController::MatchKeyTipKey(Word key, Boolean& matched, AnsiString& typed) {
  matched = false;
  const char c = KeyTipChar(key);
  if (!c) return nullptr;
  typed = FKeyTips.Typed + AnsiString(1, c);
  for (TdxBarKeyTipData* data : FKeyTips.KeyTips) {
    if (!data->Visible || !StartsWith(data->KeyTip, typed)) continue;
    matched = true;
    // The first match is enough: texts are unique and none begins another, so if one tip is
    // complete no second one fits.
    return data->KeyTip == typed && data->Enabled ? data : nullptr;
  }
  return nullptr;
}

Boolean TdxBarNavigationController::WantsNavigationKey(Word key) {
  // Ctrl as the hook saw it (its key-down may have been taken before the key state saw it) or as
  // it is held now.
  const Boolean noCtrl = GetAsyncKeyState(VK_CONTROL) >= 0 && !GetHookShiftState().Contains(ssCtrl);
  Boolean menuKey = (key >= VK_LEFT && key <= VK_DOWN) || (key == VK_TAB && noCtrl);
  TdxBarAccessibilityHelper* object = GetNavigationObject();
  TdxBarAccessibilityHelper* parent = GetNavigationParent();
  // Alt and F10 only count while no bar window has the keyboard.
  if (!menuKey && !GetNavigationBarWindow() && !TdxBarQuickControl::GetOpenQuickControl()) {
    TdxBarManager* manager = nullptr;
    if (parent) manager = KeyTipsManagerOf(parent);
    menuKey = key == VK_MENU || (key == VK_F10 && manager && manager->GetUseF10ForMenu());
  }
  // The element that has the keyboard is asked before its window, so a mark or a caption button
  // can claim Return, Space and Escape.
  if (object) return menuKey || object->AcceptsNavigationKey(key);
  if (parent) return menuKey || parent->AcceptsNavigationKey(key);
  return menuKey;
}

// Decides whether the hook takes a key from the form; ProcessKey then acts on it. Navigation keys
// come first, as they count with or without tips. After them come the characters of the tips,
// while the tips wait or show.
Boolean TdxBarNavigationController::WantsKey(Word key, TShiftState shift) {
  if (WantsNavigationKey(key))
    if (TdxBarAccessibilityHelper* parent = GetNavigationParent(); parent && parent->AllowsChildNavigation(key))
      return true;
  // Alt held with a letter is an accelerator, not a key tip (the key state the hook reads may
  // still hold the Alt whose release started the key tips: the key itself is asked).
  if (GetAsyncKeyState(VK_MENU) < 0 || shift.Contains(ssCtrl)) return false;
  // While they wait (F10 held), the keys that can type a key tip type into them already.
  if (IsWaitingForKeyTips()) return KeyTipChar(key) != 0;
  if (!IsShowingKeyTips()) return false;
  // The container can go without a call to hide its tips. This is noticed at the next key, and the
  // key is left to the form.
  if (!FKeyTips.ContainerLink || !FKeyTips.ContainerLink->Ref || !FKeyTips.Container->GetOwnerObjectLive()) {
    HideKeyTips();
    return false;
  }
  if (key == VK_ESCAPE) return true;
  // Every key that can type a key tip is taken (a wrong one only beeps).
  return KeyTipChar(key) != 0;
}

// Three outcomes: a complete tip runs, a beginning narrows the tips to it, and a key that fits
// none beeps, if it came through ProcessKey.
void TdxBarNavigationController::ApplyKeyTipKey(Word key, TShiftState shift) {
  Boolean matched = false;
  AnsiString typed;
  TdxBarKeyTipData* data = MatchKeyTipKey(key, matched, typed);
  if (data) {
    EndKeyTipsWait(false);
    ExecuteKeyTip(data);
  } else if (matched) {
    if (IsShowingKeyTips()) ShowKeyTips(FKeyTips.Container, typed);
  } else if (FKeyHandling) {
    MessageBeep(0);
  }
}

void TdxBarNavigationController::ProcessKey(Word key, TShiftState shift, TdxBarAccessibilityHelper* object,
                                            TdxBarAccessibilityHelper* parent) {
  struct THandling {
    Boolean& Flag;
    Boolean Saved;
    // Saves the old value and not just false, so that a ProcessKey started from within another one
    // does not switch the flag off for the outer call.
    explicit THandling(Boolean& flag) : Flag(flag), Saved(flag) { Flag = true; }
    ~THandling() { Flag = Saved; }
  } handling(FKeyHandling);
  // The keys come through the keyboard hook, which may have taken a modifier's own message
  // before the thread's key state saw it: the physical state counts too.
  if (GetAsyncKeyState(VK_SHIFT) < 0) shift += TShiftState{ssShift};
  if (GetAsyncKeyState(VK_CONTROL) < 0) shift += TShiftState{ssCtrl};
  if (IsWaitingForKeyTips()) {
    // The menu key is no longer alone; a key of the key tips types into those waiting.
    orv::dxbar_internal::ClearAltAlone();
    if (KeyTipChar(key) && GetAsyncKeyState(VK_MENU) >= 0 && !shift.Contains(ssCtrl)) {
      ApplyWaitingKeyTipKey(key);
      return;
    }
  }
  if (IsShowingKeyTips() && key != VK_ESCAPE) {
    // A key of the key tips types into them (one of none only beeps); any other puts them away
    // and moves on as a key of the navigation.
    if (KeyTipChar(key) && GetAsyncKeyState(VK_MENU) >= 0 && !shift.Contains(ssCtrl)) {
      ApplyKeyTipKey(key, shift);
      return;
    }
    HideKeyTips();
  }
  if (key == VK_ESCAPE && IsShowingKeyTips()) {
    // What Escape means depends on the container: a menu goes back to its opener's tips, a toolbar
    // closes, other elements go to the container above them.
    FKeyTips.Container->LeaveKeyTipContainer();
    return;
  }
  if (!object) object = GetNavigationObject();
  if (!parent) parent = GetNavigationParent();
  // The selected element has the first say; the window answers when nothing in it is selected.
  TdxBarAccessibilityHelper* target = object ? object : parent;
  if (!target) return;
  // A copy, because ProcessNavigationKey takes the key by reference and NavigateByKey must still
  // get the original.
  Word handled = key;
  if (key == VK_MENU || key == VK_ESCAPE || key == VK_F10) {
    // Escape is offered to the element first, as a menu closes just one level by it. Alt and F10
    // are not offered; they end the selection directly.
    if (key == VK_ESCAPE && target->ProcessNavigationKey(handled)) return;
    target->ClearSelected(nullptr);
    return;
  }
  // An active bar window handles arrows by its own rules here. What is left over goes to the
  // general search by tree and position.
  if (target->ProcessNavigationKey(handled)) return;
  NavigateByKey(key, shift, object, parent);
}

// Typing ahead while the tips still wait. They are collected without windows, matched against this
// one key and dropped again; then the tip runs, the tips show narrowed to the letter, or a beep
// sounds and the wait goes on.
void TdxBarNavigationController::ApplyWaitingKeyTipKey(Word key) {
  TCustomdxBarControl* window = MainMenuWindow(FWaitingRoot);
  TdxBarAccessibilityHelper* container = window ? GetBarAccessibilityHelper(window) : nullptr;
  if (!container || IsShowingKeyTips()) return;
  // The key tips the root would show, none of them on screen yet.
  CollectKeyTips(container);
  Boolean matched = false;
  AnsiString typed;
  TdxBarKeyTipData* data = MatchKeyTipKey(key, matched, typed);
  // Must be fetched before ClearKeyTips, which frees the data. From there on `data` is used just
  // to tell whether a complete tip was found.
  TdxBarAccessibilityHelper* executor = data ? data->GetExecutor() : nullptr;
  orv::TObjectLinkGuard alive(executor);
  ClearKeyTips();
  if (!matched) {
    if (FKeyHandling) MessageBeep(0);
    return;
  }
  EndKeyTipsWait(false);
  if (!data) {
    // The first letter of a longer key tip: the key tips show, narrowed to it.
    ShowKeyTips(container, typed);
    return;
  }
  // Ending the wait runs other code, so both the helper and its element are checked again before
  // the tip runs.
  if (executor && alive.Alive() && executor->GetOwnerObjectLive()) executor->ExecuteKeyTip();
}

void TdxBarNavigationController::ExecuteKeyTip(TdxBarKeyTipData* data) {
  // Taken out first: HideKeyTips frees all tips, `data` among them, so it must not be used after
  // that call. The tips go before the element runs because it may show those of a menu it opens.
  TdxBarAccessibilityHelper* helper = data->GetExecutor();
  orv::TObjectLinkGuard alive(helper);
  HideKeyTips();
  // Each kind of element runs in its own way (a click, a drop-down, a menu): its helper knows.
  if (helper && alive.Alive() && helper->GetOwnerObjectLive()) helper->ExecuteKeyTip();
}
