// Layout persistence of the bar manager: the manager's options, its bars with their dock state
// and links, and the links of its sub items, written to and read from a settings store (an ini
// file, the settings tree, the ini text of a stream, or the manager's snapshot of the designed
// layout that bars and recent use are reset from).
//
// A store is read key by key: a key that is missing or does not hold a value of its kind takes
// its default, so a file written by an older program or edited by hand is read for what it
// holds:
// - a bar section that is not there reads as all defaults: the bar is hidden and keeps no links
//   but those of items the stored layout did not know; without "Visible" a bar is hidden, and
//   without "ItemLinkCount" it has no stored links;
// - a sub item whose section is not there keeps its designed links;
// - counts read only as far as the store could hold: no more bars are made and no more link
//   sections read than the store has sections, and a link whose item is missing or unknown is
//   dropped;
// - a link the stored ones already name is not kept a second time as an item the stored layout
//   did not know (a cut item list would otherwise double it).
// "Version" is written for other readers and never read.

#include <algorithm>
#include <deque>
#include <list>
#include <set>
#include <utility>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/dxBarStrs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/forms/Filer.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

namespace {

constexpr Integer kLayoutVersion = 46;

AnsiString LayoutSeparator(TdxBarLayoutStoreKind kind) { return kind == lskRegistry ? "\\" : "."; }

AnsiString MainSection(const AnsiString& base, TdxBarLayoutStoreKind kind) {
  return kind == lskRegistry ? base : base + "Main";
}

AnsiString BarSection(const AnsiString& base, Integer index) { return base + "Bar" + IntToStr(index); }

AnsiString LinkSection(const AnsiString& section, TdxBarLayoutStoreKind kind, Integer number) {
  return section + LayoutSeparator(kind) + "ItemLink" + IntToStr(number);
}

AnsiString NormalizedRegistryPath(const AnsiString& value) {
  AnsiString path = value;
  if (path.empty()) return path;
  if (path.front() != '\\') path.insert(path.begin(), '\\');
  if (path.back() != '\\') path.push_back('\\');
  return path;
}

// An enumeration value read within its range; anything else keeps the default.
template <typename E>
E ReadEnum(TCustomIniFile* store, const AnsiString& section, const AnsiString& ident, E defaultValue, E last) {
  const Integer value = store->ReadInteger(section, ident, Integer(defaultValue));
  return value >= 0 && value <= Integer(last) ? E(value) : defaultValue;
}

// One byte of a set: written as binary, read from an ini file also as a one-digit number.
Boolean ReadSetByte(TCustomIniFile* store, const AnsiString& section, const AnsiString& ident,
                    TdxBarLayoutStoreKind kind, Byte& value) {
  if (!store->ValueExists(section, ident)) return false;
  if (kind == lskIniFile) {
    const AnsiString text = store->ReadString(section, ident, AnsiString());
    if (text.size() == 1) {
      if (text[0] < '0' || text[0] > '9') return false;
      value = Byte(text[0] - '0');
      return true;
    }
  }
  TMemoryStream bytes;
  if (store->ReadBinaryStream(section, ident, &bytes) < 1) return false;
  value = *static_cast<const Byte*>(bytes.GetMemory());
  return true;
}

void WriteSetByte(TCustomIniFile* store, const AnsiString& section, const AnsiString& ident, Byte value) {
  TMemoryStream bytes;
  bytes.WriteBuffer(&value, 1);
  bytes.SetPosition(0);
  store->WriteBinaryStream(section, ident, &bytes);
}

Boolean IsBarLinks(TdxBarItemLinks* links) { return dynamic_cast<TdxBar*>(links->GetOwnerComponent()) != nullptr; }

Boolean WritesRecentData(TdxBarItemLinks* links) {
  TdxBarManager* manager = links->GetBarManager();
  return manager && manager->SupportsRecentItems() && links->UsesRecentItems();
}

// A dock site placed on a form, named as the layout keeps it: its name, with the names of its
// owners in front (up to the first form) when the manager's owner does not own it. Empty for
// no site or a site without a name, which could not be found again.
AnsiString DockControlPath(TdxBarManager* manager, TdxBarDockControl* site) {
  if (!site || site->GetName().empty()) return AnsiString();
  AnsiString path = site->GetName();
  TComponent* owner = site->GetOwner();
  if (manager && owner == manager->GetOwner()) return path;
  for (; owner && !owner->GetName().empty(); owner = owner->GetOwner()) {
    path = owner->GetName() + "." + path;
    if (dynamic_cast<TCustomForm*>(owner)) break;
  }
  return path;
}

// The dock site a stored path names: a dotted path starts at a loaded form (or other root) of
// that name, a plain name is looked up among the components of the manager's owner. Anything
// but a dock site placed on a form counts as none.
TdxBarDockControl* FindDockControlByPath(TdxBarManager* manager, const AnsiString& path) {
  if (!manager || path.empty()) return nullptr;
  size_t dot = path.find('.');
  TComponent* found = nullptr;
  if (dot == AnsiString::npos) {
    if (TComponent* owner = manager->GetOwner()) found = owner->FindComponent(path);
  } else {
    found = orv::FindGlobalComponent(path.substr(0, dot));
    while (found && dot != AnsiString::npos) {
      const size_t next = path.find('.', dot + 1);
      found = found->FindComponent(path.substr(dot + 1, next == AnsiString::npos ? AnsiString::npos : next - dot - 1));
      dot = next;
    }
  }
  return dynamic_cast<TdxBarDockControl*>(found);
}

// Whether the store holds anything of the manager: a store without its sections is no layout
// (a first start, or bytes that are no ini text), one with some of them is a layout, whole or
// damaged.
Boolean HoldsLayout(TCustomIniFile* store, const AnsiString& baseSection) {
  TStringList sections;
  store->ReadSections(&sections);
  for (Integer i = 0; i < sections.GetCount(); ++i)
    if (sections.Get(i).compare(0, baseSection.size(), baseSection) == 0 && store->SectionExists(sections.Get(i)))
      return true;
  return false;
}

Integer SectionCount(TCustomIniFile* store) {
  TStringList sections;
  store->ReadSections(&sections);
  return sections.GetCount();
}

// The link count a bar or sub item section states; -1 when it states none (or no number).
Integer StoredLinkCount(TCustomIniFile* store, const AnsiString& section) {
  return std::max(-1, store->ReadInteger(section, "ItemLinkCount", -1));
}

// Sub items whose reset is running: a menu that holds itself through others is reset once.
std::set<TdxBarItem*>& ResettingItems() {
  static std::set<TdxBarItem*> items;
  return items;
}

}  // namespace

// ==== Item links ==============================================================================

Boolean TdxBarItemLink::ReadLayout(TCustomIniFile* source, const AnsiString& section, TdxBarLayoutStoreKind kind,
                                   Integer number) {
  const AnsiString x = LinkSection(section, kind, number);
  TdxBarManager* manager = GetBarManager();
  const AnsiString name = source->ReadString(x, "ItemName", AnsiString());
  TdxBarItem* item = name.empty() || !manager ? nullptr : manager->GetItemByName(name);
  if (item) {
    try {
      SetItem(item);
    } catch (const EdxException&) {
      item = nullptr;  // the owner refuses the item (a menu that would hold itself)
    }
  }
  if (!item) {
    Free();
    return false;
  }
  SetBeginGroup(source->ReadBool(x, "BeginGroup", false));
  Byte userDefine = 0;
  if (ReadSetByte(source, x, "UserDefine", kind, userDefine)) {
    const TdxBarUserDefines defines = TdxBarUserDefines::FromBits(userDefine & 0x0F);
    if (defines.Contains(udCaption)) SetUserCaption(source->ReadString(x, "UserCaption", FUserCaption));
    if (defines.Contains(udPaintStyle))
      SetUserPaintStyle(ReadEnum(source, x, "UserPaintStyle", psStandard, psCaptionGlyph));
    if (defines.Contains(udWidth)) SetUserWidth(source->ReadInteger(x, "UserWidth", 100));
    if (kind == lskRegistry && defines.Contains(udGlyph) && source->ValueExists(x, "UserGlyph")) {
      TMemoryStream bytes;
      if (source->ReadBinaryStream(x, "UserGlyph", &bytes) > 0) {
        bytes.SetPosition(0);
        try {
          FUserGlyph->LoadFromStream(&bytes);
        } catch (const Exception&) {
          FUserGlyph->Assign(nullptr);
        }
      }
    }
    SetUserDefine(defines);
  }
  TdxBarItemLinks* links = GetOwnerLinks();
  if (links && IsBarLinks(links)) {
    SetButtonGroup(ReadEnum(source, x, "ButtonGroup", bgpNone, bgpMember));
    SetPosition(ReadEnum(source, x, "Position", ipBeginsNewRow, ipContinuesRow));
    Byte levels = 0;
    if (ReadSetByte(source, x, "ViewLevels", kind, levels))
      SetViewLevels(TdxBarItemViewLevels::FromBits(levels & 0x0F));
  }
  // Menus hide links as toolbars do: every link keeps its visibility (a file without the key
  // shows the link).
  FLoadedVisible = source->ReadBool(x, "Visible", true);
  if (links && WritesRecentData(links)) {
    FLoadedUseCount = std::max(0, source->ReadInteger(x, "UseCount", 0));
    FLoadedRecentIndex = source->ReadInteger(x, "RecentIndex", -1);
  }
  return true;
}

void TdxBarItemLink::WriteLayout(TCustomIniFile* destination, const AnsiString& section, TdxBarLayoutStoreKind kind,
                                 Integer number) {
  const AnsiString x = LinkSection(section, kind, number);
  TdxBarItem* item = GetItem();
  destination->WriteString(x, "ItemName", item ? item->GetName() : AnsiString());
  destination->WriteBool(x, "BeginGroup", FBeginGroup);
  WriteSetByte(destination, x, "UserDefine", Byte(FUserDefine.Bits()));
  if (FUserDefine.Contains(udCaption)) destination->WriteString(x, "UserCaption", FUserCaption);
  if (FUserDefine.Contains(udPaintStyle)) destination->WriteInteger(x, "UserPaintStyle", Integer(FUserPaintStyle));
  if (FUserDefine.Contains(udWidth)) destination->WriteInteger(x, "UserWidth", FUserWidth);
  if (kind == lskRegistry && FUserDefine.Contains(udGlyph)) {
    TMemoryStream bytes;
    FUserGlyph->SaveToStream(&bytes);
    bytes.SetPosition(0);
    destination->WriteBinaryStream(x, "UserGlyph", &bytes);
  }
  TdxBarItemLinks* links = GetOwnerLinks();
  if (links && IsBarLinks(links)) {
    destination->WriteInteger(x, "ButtonGroup", Integer(FButtonGroup));
    destination->WriteInteger(x, "Position", Integer(FPosition));
    WriteSetByte(destination, x, "ViewLevels", Byte(FViewLevels.Bits()));
  }
  destination->WriteBool(x, "Visible", FVisible);
  if (links && WritesRecentData(links)) {
    destination->WriteInteger(x, "UseCount", FUseCount);
    destination->WriteInteger(x, "RecentIndex", GetRecentIndex());
  }
  TdxBarManager* manager = GetBarManager();
  if (manager && manager->IsWritingSnapshot()) destination->WriteBool(x, "MostRecentlyUsed", FMostRecentlyUsed);
}

void TdxBarItemLink::ReadUsageData(TCustomIniFile* source, const AnsiString& section, Integer number) {
  // Only the snapshot holds this value, and it always separates by ".".
  FMostRecentlyUsed = source->ReadBool(section + ".ItemLink" + IntToStr(number), "MostRecentlyUsed", true);
}

// ==== Link collections ========================================================================

void TdxBarItemLinks::ReadLayout(TCustomIniFile* source, const AnsiString& section, TdxBarLayoutStoreKind kind) {
  TdxBarManager* manager = GetBarManager();
  // The program's OnItemLinkDelete and OnItemLinkAdd, run for the links taken away and read, may
  // free the bar or menu owning these links, or the manager and so every bar: reading stops.
  orv::TObjectLinkGuard selfAlive(this);
  BeginUpdate();
  try {
    // Links of items the stored layout did not know stay, placed after their designed
    // predecessor; every other link is replaced by the stored ones.
    // Each link is held by an object link: the program's OnItemLinkDelete, run for one link taken
    // away, may free another (its item freed), and a link freed is passed over.
    struct TKept {
      TKept(TdxBarItemLink* link, AnsiString previousName)
          : Link(link), PreviousName(std::move(previousName)), Alive(link) {}
      TdxBarItemLink* Link;
      AnsiString PreviousName;
      orv::TObjectLinkGuard Alive;
      Boolean Named = false;
    };
    std::list<TKept> kept;
    const auto dropFreed = [&kept] { kept.remove_if([](const TKept& k) { return !k.Alive.Alive(); }); };
    if (manager && manager->HasNewItems()) {
      std::list<TKept> present;
      for (Integer i = 0; i < GetCount(); ++i) present.emplace_back(GetItem(i), AnsiString());
      for (auto p = present.rbegin(); p != present.rend(); ++p) {
        if (!p->Alive.Alive()) continue;
        TdxBarItemLink* link = p->Link;
        if (!manager->IsNewItem(link->GetItem())) {
          link->Free();
          if (!selfAlive.Alive()) return;
          continue;
        }
        link->FMergeSourceBar = nullptr;
        AnsiString previous;
        if (const Integer i = link->GetIndex(); i > 0)
          if (TdxBarItem* item = GetItem(i - 1)->GetItem()) previous = item->GetName();
        kept.emplace_front(link, previous);
      }
    } else {
      while (GetCount() > 0) {
        GetItem(GetCount() - 1)->Free();
        if (!selfAlive.Alive()) return;
      }
    }
    // Only the link sections that are there are read: a count larger than the store could hold
    // (a damaged number) is bounded by the number of its sections.
    const Integer count = std::min(std::max(0, source->ReadInteger(section, "ItemLinkCount", 0)), SectionCount(source));
    for (Integer n = count - 1; n >= 0; --n)
      if (source->SectionExists(LinkSection(section, kind, n))) {
        TdxBarItemLink* link = Insert(0);
        if (!selfAlive.Alive()) return;
        if (link) link->ReadLayout(source, section, kind, n);
        if (!selfAlive.Alive()) return;
      }
    // An item the stored links name was known to the stored layout, whatever its item list says.
    // The stored links come first, the kept ones after them.
    dropFreed();
    const Integer stored = GetCount() - Integer(kept.size());
    for (TKept& k : kept)
      for (Integer i = 0; i < stored && !k.Named; ++i) k.Named = GetItem(i)->GetItem() == k.Link->GetItem();
    for (TKept& k : kept)
      if (k.Named && k.Alive.Alive()) {
        k.Link->Free();
        if (!selfAlive.Alive()) return;
      }
    dropFreed();
    for (const TKept& k : kept) {
      if (!k.Alive.Alive()) continue;
      if (k.PreviousName.empty()) {
        k.Link->SetIndex(0);
        if (!selfAlive.Alive()) return;
        continue;
      }
      for (Integer i = 0; i < GetCount(); ++i)
        if (TdxBarItem* item = GetItem(i)->GetItem(); item && GetItem(i) != k.Link && SameText(item->GetName(), k.PreviousName)) {
          k.Link->SetIndex(k.Link->GetIndex() > i ? i + 1 : i);
          break;
        }
      if (!selfAlive.Alive()) return;
    }
    ApplyLoadedRecentData(true);
    CompactRecentList();
  } catch (...) {
    if (selfAlive.Alive()) EndUpdate();
    throw;
  }
  EndUpdate();
  RefreshLists();
}

void TdxBarItemLinks::WriteLayout(TCustomIniFile* destination, const AnsiString& section,
                                  TdxBarLayoutStoreKind kind) {
  Integer number = 0;
  for (Integer i = 0; i < GetCount(); ++i) {
    TdxBarItemLink* link = GetItem(i);
    TdxBarItem* item = link->GetItem();
    // Links a merge added belong to the merged bar's layout.
    if (!item || item->GetName().empty() || link->GetMergeSourceBar()) continue;
    link->WriteLayout(destination, section, kind, number++);
  }
  destination->WriteInteger(section, "ItemLinkCount", number);
}

void TdxBarItemLinks::ReadUsageData(TCustomIniFile* source, const AnsiString& section) {
  const Integer count = std::min(source->ReadInteger(section, "ItemLinkCount", 0), GetCount());
  for (Integer n = 0; n < count; ++n) GetItem(n)->ReadUsageData(source, section, n);
  for (Integer i = GetCount() - 1; i >= 0; --i)
    if (GetItem(i)->GetItem()) GetItem(i)->ResetUseCount();
  RefreshLists();
}

void TdxBarItemLinks::ApplyLoadedRecentData(Boolean applyVisible) {
  for (Integer i = GetCount() - 1; i >= 0; --i)
    if (GetItem(i)->GetItem()) GetItem(i)->ResetUseCount();
  if (applyVisible)
    for (Integer i = GetCount() - 1; i >= 0; --i) GetItem(i)->ApplyLoadedVisible();
  for (Integer index = 0; index < GetCount(); ++index)
    for (Integer i = 0; i < GetCount(); ++i) {
      TdxBarItemLink* link = GetItem(i);
      if (link->FLoadedRecentIndex != index) continue;
      link->FUseCount = link->FLoadedUseCount;
      link->SetRecentIndex(index);
      link->FLoadedRecentIndex = -1;
    }
  for (Integer i = 0; i < GetCount(); ++i) GetItem(i)->FLoadedRecentIndex = -1;
  RefreshLists();
  // A window showing the links gives the links read their controls.
  if (FBarControl) FBarControl->CreateItemControls();
}

void TdxBarItemLinks::CompactRecentList() {
  std::stable_partition(FRecent.begin(), FRecent.end(), [this](TdxBarItemLink* link) {
    return std::find(FCanVisible.begin(), FCanVisible.end(), link) != FCanVisible.end();
  });
  RefreshLists();
}

void TdxBarItemLinks::ResetItemsFromIniFile(TCustomIniFile* source, const AnsiString& baseSection) {
  // A menu's links read back run the program's handlers, which may free these links.
  orv::TObjectLinkGuard selfAlive(this);
  for (Integer i = 0; i < GetCount(); ++i) {
    if (TdxBarItem* item = GetItem(i)->GetItem()) item->ResetFromIniFile(source, baseSection);
    if (!selfAlive.Alive()) return;
  }
}

// ==== Sub items ===============================================================================

void TCustomdxBarSubItem::LoadFromIniFile(TCustomIniFile* source, const AnsiString& baseSection,
                                          TdxBarLayoutStoreKind kind) {
  if (GetName().empty()) return;
  const AnsiString x = baseSection + "SubItem_" + GetName();
  // A sub item the stored layout has no section for keeps its designed links.
  if (StoredLinkCount(source, x) >= 0) FItemLinks->ReadLayout(source, x, kind);
}

void TCustomdxBarSubItem::SaveToIniFile(TCustomIniFile* destination, const AnsiString& baseSection,
                                        TdxBarLayoutStoreKind kind) {
  if (GetName().empty()) return;
  FItemLinks->WriteLayout(destination, baseSection + "SubItem_" + GetName(), kind);
}

void TCustomdxBarSubItem::RestoreMostRecentFromIniFile(TCustomIniFile* source, const AnsiString& baseSection) {
  if (GetName().empty()) return;
  FItemLinks->ReadUsageData(source, baseSection + "SubItem_" + GetName());
}

void TCustomdxBarSubItem::ResetFromIniFile(TCustomIniFile* source, const AnsiString& baseSection) {
  auto& resetting = ResettingItems();
  if (!resetting.insert(this).second) return;
  // The program's handlers run as the links are read back may free this item.
  orv::TObjectLinkGuard self(this);
  try {
    LoadFromIniFile(source, baseSection, lskIniFile);
    if (!self.Alive()) {
      resetting.erase(this);
      return;
    }
    RestoreMostRecentFromIniFile(source, baseSection);
    FItemLinks->ResetItemsFromIniFile(source, baseSection);
  } catch (...) {
    resetting.erase(this);
    throw;
  }
  resetting.erase(this);
}

// ==== Bars ====================================================================================

void TdxBar::ReadLayout(TCustomIniFile* source, const AnsiString& baseSection, TdxBarLayoutStoreKind kind,
                        Integer index) {
  const AnsiString x = BarSection(baseSection, index);
  TdxBarManager* manager = GetBarManager();
  // The program's handlers run meanwhile (for links taken away and added, the bar hidden and
  // shown, its side changed) may free this bar, or the manager and so the bar: reading stops.
  orv::TObjectLinkGuard self(this);
  FItemLinks->ReadLayout(source, x, kind);
  if (!self.Alive()) return;
  // When the manager reads a stored layout as its loading ends, the bars are still marked as
  // loading: the values read apply at once all the same.
  // The place read replaces the place the window stands at: hiding stores nothing. Both flags
  // are put back on a bar that lives on.
  struct TPutBack {
    TdxBar* Bar;
    const orv::TObjectLinkGuard& Alive;
    Boolean Applying, Reading;
    ~TPutBack() {
      if (!Alive.Alive()) return;
      Bar->FApplyingLoadedValues = Applying;
      Bar->FReadingLayout = Reading;
    }
  } putBack{this, self, FApplyingLoadedValues, FReadingLayout};
  FApplyingLoadedValues = true;
  FReadingLayout = true;
  try {
    // Out of the row it stands in: the row read counts in the site read, not in this one.
    SetVisible(false);
    if (!self.Alive()) return;
    SetDockRow(nullptr);
    SetCaption(source->ReadString(x, "Caption", FCaption));
    SetDockedDockControl(FindDockControlByPath(manager, source->ReadString(x, "DockedDockControl", AnsiString())));
    SetDockedDockingStyle(ReadEnum(source, x, "DockedDockingStyle", FDockedDockingStyle, dsBottom));
    SetDockedLeft(source->ReadInteger(x, "DockedLeft", FDockedLeft));
    SetDockedTop(source->ReadInteger(x, "DockedTop", FDockedTop));
    SetOneOnRow(source->ReadBool(x, "OneOnRow", FOneOnRow));
    const Integer floatLeft = source->ReadInteger(x, "FloatLeft", FFloatLeft);
    const Integer floatTop = source->ReadInteger(x, "FloatTop", FFloatTop);
    const Integer floatWidth = source->ReadInteger(x, "FloatClientWidth", FFloatClientWidth);
    const Integer floatHeight = source->ReadInteger(x, "FloatClientHeight", FFloatClientHeight);
    auto applyFloat = [&] {
      SetFloatLeft(floatLeft);
      SetFloatTop(floatTop);
      SetFloatClientWidth(floatWidth);
      SetFloatClientHeight(floatHeight);
    };
    applyFloat();
    // A site that is no longer there (or none stored) leaves the bar at the form's edge of the
    // side stored, unless its current site keeps bars the layout does not place.
    if (TdxBarDockControl* site =
            FindDockControlByPath(manager, source->ReadString(x, "DockControl", AnsiString())))
      SetDockControl(site);
    else if (TdxBarDockControl* current = GetDockControl(); current && current->CanUndockOnLoad())
      SetDockControl(nullptr);
    if (!self.Alive()) return;
    SetDockingStyle(ReadEnum(source, x, "DockingStyle", GetDockingStyle(), dsBottom));
    if (!self.Alive()) return;
    SetRow(std::max(0, source->ReadInteger(x, "Row", FRow)));
    SetVisible(source->ReadBool(x, "Visible", false));
    if (!self.Alive()) return;
    // A floating window made just now reports the size it was made with: the stored place and
    // size stand.
    applyFloat();
    if (FMergeTarget) FMergeTarget->UnmergeFrom(this, false);
  } catch (const Exception&) {
    if (self.Alive()) SetVisible(true);
  }
}

void TdxBar::WriteLayout(TCustomIniFile* destination, const AnsiString& baseSection, TdxBarLayoutStoreKind kind,
                         Integer index) {
  const AnsiString x = BarSection(baseSection, index);
  TdxBarManager* manager = GetBarManager();
  destination->WriteString(x, "Caption", FCaption);
  if (const AnsiString path = DockControlPath(manager, GetDockControl()); !path.empty())
    destination->WriteString(x, "DockControl", path);
  if (const AnsiString path = DockControlPath(manager, FDockedDockControl); !path.empty())
    destination->WriteString(x, "DockedDockControl", path);
  destination->WriteInteger(x, "DockedDockingStyle", Integer(FDockedDockingStyle));
  destination->WriteInteger(x, "DockedLeft", FDockedLeft);
  destination->WriteInteger(x, "DockedTop", FDockedTop);
  destination->WriteInteger(x, "DockingStyle", Integer(GetDockingStyle()));
  destination->WriteInteger(x, "FloatClientHeight", FFloatClientHeight);
  destination->WriteInteger(x, "FloatClientWidth", FFloatClientWidth);
  destination->WriteInteger(x, "FloatLeft", FFloatLeft);
  destination->WriteInteger(x, "FloatTop", FFloatTop);
  destination->WriteBool(x, "OneOnRow", FOneOnRow);
  destination->WriteInteger(x, "Row", GetRow());
  const Boolean visible =
      FMergeTarget ? FVisibleBeforeMerge : GetVisible() || (manager && manager->IsBarRestoring(this));
  destination->WriteBool(x, "Visible", visible);
  FItemLinks->WriteLayout(destination, x, kind);
}

void TdxBar::ReadUsageData(TCustomIniFile* source, const AnsiString& baseSection, Integer index) {
  FItemLinks->ReadUsageData(source, BarSection(baseSection, index));
}

namespace {
Boolean gBarResetting = false;
}  // namespace

Boolean IsBarResetting() { return gBarResetting; }

void TdxBar::Reset() {
  TdxBarManager* manager = GetBarManager();
  TCustomIniFile* snapshot = manager ? manager->GetSnapshot() : nullptr;
  const Integer index = snapshot ? manager->FindBarIndexInSnapshot(FCaption) : -1;
  if (index < 0) return;
  // The program's handlers run by the reset may free this bar, or the manager (and so the bar,
  // and the snapshot): the update is closed only on a manager that lives on.
  orv::TObjectLinkGuard self(this), managerAlive(manager);
  manager->DoBarBeforeReset(this);
  if (!self.Alive()) return;
  const AnsiString base = manager->GetIniSectionBase();
  const auto endUpdate = [&] {
    if (managerAlive.Alive() && !manager->InDestruction()) manager->EndUpdate();
  };
  manager->BeginUpdate();
  try {
    orv::TFlagScope resetting(gBarResetting, true);
    ReadLayout(snapshot, base, lskIniFile, index);
    // A full reset also gives the sub items on the bar their designed links back.
    if (self.Alive() && manager->GetUseFullReset()) FItemLinks->ResetItemsFromIniFile(snapshot, base);
  } catch (...) {
    endUpdate();
    throw;
  }
  endUpdate();
  if (self.Alive()) manager->DoBarAfterReset(this);
}

void TdxBar::ResetWithConfirmation() {
  const AnsiString text = Format(GetLocalizedResourceString(&dxSBAR_WANTTORESETTOOLBAR), {FCaption});
  if (ShowApplicationMessageBox(text, MB_OKCANCEL | MB_ICONWARNING) == IDOK) Reset();
}

// ==== The manager =============================================================================

AnsiString TdxBarManager::GetIniSectionBase() const {
  AnsiString base = GetName() + ".";
  for (TComponent* owner = const_cast<TdxBarManager*>(this)->GetOwner(); owner && !owner->GetName().empty(); owner = owner->GetOwner()) {
    base = owner->GetName() + "." + base;
    if (dynamic_cast<TCustomForm*>(owner)) break;
  }
  return base;
}

Boolean TdxBarManager::IsNewItem(TdxBarItem* item) const {
  return FNewItems && item && std::find(FNewItems->begin(), FNewItems->end(), item) != FNewItems->end();
}

Boolean TdxBarManager::ReadLayout(TCustomIniFile* source, const AnsiString& baseSection, TdxBarLayoutStoreKind kind) {
  // A store without any section of this manager holds no layout of it: nothing changes.
  if (!HoldsLayout(source, baseSection)) return false;
  const AnsiString main = MainSection(baseSection, kind);
  std::vector<TdxBarItem*> newItems;
  // The program's handlers run as the bars and menus read their links and places may free a
  // toolbar, a menu, or this manager (and so every bar): each bar reads the section of the place
  // it had in the list, a bar freed is passed over and not made again, and reading stops with the
  // manager. The update is closed only on a manager that lives on.
  orv::TObjectLinkGuard self(this);
  const auto endUpdate = [&] {
    if (!self.Alive()) return;
    FNewItems = nullptr;
    if (!InDestruction()) EndUpdate();
  };
  struct THeld {
    explicit THeld(TObject* object) : Object(object), Alive(object) {}
    TObject* Object;
    orv::TObjectLinkGuard Alive;
  };
  BeginUpdate();
  try {
    if (SupportsRecentItems()) {
      SetMenusShowRecentItemsFirst(source->ReadBool(main, "MenusShowRecentItemsFirst", FMenusShowRecentItemsFirst));
      SetShowFullMenusAfterDelay(source->ReadBool(main, "ShowFullMenusAfterDelay", FShowFullMenusAfterDelay));
    }
    SetLargeIcons(source->ReadBool(main, "LargeIcons", GetLargeIcons()));
    SetMenuAnimations(ReadEnum(source, main, "MenuAnimations", FMenuAnimations, maFade));
    SetShowHint(source->ReadBool(main, "ShowHint", FShowHint));
    SetShowShortCutInHint(source->ReadBool(main, "ShowShortCutInHint", FShowShortCutInHint));
    const Integer barCount = source->ReadInteger(main, "BarCount", 0);
    const AnsiString itemsSection = baseSection + "Items";
    if (source->ReadInteger(itemsSection, "ItemCount", -1) >= 0) {
      for (Integer i = 0; i < GetItemCount(); ++i) {
        TdxBarItem* item = GetItem(i);
        if (item->GetName().empty() || !source->ReadBool(itemsSection, item->GetName(), false)) newItems.push_back(item);
      }
      FNewItems = &newItems;
    }
    // Each stored bar has a section: bars are made only as far as the store's sections could
    // hold them (a larger count is a damaged number).
    const Integer bars = std::min(barCount, std::max(GetBarCount(), SectionCount(source)));
    std::deque<THeld> present;
    for (Integer i = 0; i < GetBarCount(); ++i) present.emplace_back(GetBar(i));
    for (Integer i = 0; i < bars; ++i) {
      TdxBar* bar = nullptr;
      if (i < Integer(present.size())) {
        if (!present[size_t(i)].Alive.Alive()) continue;
        bar = static_cast<TdxBar*>(present[size_t(i)].Object);
      } else {
        bar = FBars->Add();
        if (!self.Alive()) return true;
      }
      bar->ReadLayout(source, baseSection, kind, i);
      if (!self.Alive()) return true;
    }
    std::deque<THeld> items;
    for (Integer i = 0; i < GetItemCount(); ++i) items.emplace_back(GetItem(i));
    for (const THeld& item : items)
      if (item.Alive.Alive()) {
        static_cast<TdxBarItem*>(item.Object)->LoadFromIniFile(source, baseSection, kind);
        if (!self.Alive()) return true;
      }
  } catch (...) {
    endUpdate();
    throw;
  }
  endUpdate();
  if (!self.Alive()) return true;
  TdxBarIniFileEventData data{source, kind == lskRegistry, baseSection, LayoutSeparator(kind)};
  GetIniFileReadHandlers()->InvokeAll(this, &data);
  return true;
}

void TdxBarManager::WriteLayout(TCustomIniFile* destination, const AnsiString& baseSection,
                                TdxBarLayoutStoreKind kind) {
  TStringList sections;
  destination->ReadSections(&sections);
  for (Integer i = 0; i < sections.GetCount(); ++i)
    if (sections.Get(i).compare(0, baseSection.size(), baseSection) == 0) destination->EraseSection(sections.Get(i));
  if (kind == lskRegistry) destination->EraseSection(baseSection);

  const AnsiString main = MainSection(baseSection, kind);
  destination->WriteInteger(main, "Version", kLayoutVersion);
  if (SupportsRecentItems()) {
    destination->WriteBool(main, "MenusShowRecentItemsFirst", FMenusShowRecentItemsFirst);
    destination->WriteBool(main, "ShowFullMenusAfterDelay", FShowFullMenusAfterDelay);
  }
  destination->WriteBool(main, "LargeIcons", GetLargeIcons());
  destination->WriteInteger(main, "MenuAnimations", Integer(FMenuAnimations));
  destination->WriteBool(main, "ShowHint", FShowHint);
  destination->WriteBool(main, "ShowShortCutInHint", FShowShortCutInHint);
  destination->WriteInteger(main, "BarCount", GetBarCount());

  const AnsiString itemsSection = baseSection + "Items";
  destination->WriteInteger(itemsSection, "ItemCount", GetItemCount());
  for (Integer i = 0; i < GetItemCount(); ++i)
    if (!GetItem(i)->GetName().empty()) destination->WriteBool(itemsSection, GetItem(i)->GetName(), true);
  for (Integer i = 0; i < GetBarCount(); ++i) GetBar(i)->WriteLayout(destination, baseSection, kind, i);
  for (Integer i = 0; i < GetItemCount(); ++i) GetItem(i)->SaveToIniFile(destination, baseSection, kind);

  TdxBarIniFileEventData data{destination, kind == lskRegistry, baseSection, LayoutSeparator(kind)};
  GetIniFileWriteHandlers()->InvokeAll(this, &data);
}

void TdxBarManager::WriteSnapshot() {
  if (!FSnapshot) return;
  orv::TFlagScope writing(FWritingSnapshot, true);
  WriteLayout(FSnapshot, GetIniSectionBase(), lskIniFile);
}

Boolean TdxBarManager::LoadFromRegistry(const AnsiString& registryPath) {
  const AnsiString path = NormalizedRegistryPath(registryPath);
  if (path.empty()) return false;
  TRegistryIniFile store(path);
  return ReadLayout(&store, path, lskRegistry);
}

void TdxBarManager::SaveToRegistry(const AnsiString& registryPath) {
  const AnsiString path = NormalizedRegistryPath(registryPath);
  if (path.empty()) return;
  TRegistryIniFile store(path);
  WriteLayout(&store, path, lskRegistry);
  store.UpdateFile();
}

Boolean TdxBarManager::LoadFromIniFile(const AnsiString& fileName) {
  if (fileName.empty()) return false;
  TMemIniFile store(fileName);
  const AnsiString base = GetIniSectionBase();
  if (!FileExists(fileName)) return false;
  return ReadLayout(&store, base, lskIniFile);
}

void TdxBarManager::SaveToIniFile(const AnsiString& fileName) {
  if (fileName.empty()) return;
  // The file may hold the layouts of other managers and other settings: they stay.
  TMemIniFile store(fileName);
  WriteLayout(&store, GetIniSectionBase(), lskIniFile);
  store.UpdateFile();
}

Boolean TdxBarManager::LoadFromStream(TStream* stream) {
  if (!stream) return false;
  AnsiString text;
  char buffer[4096];
  for (;;) {
    const Integer n = stream->Read(buffer, Integer(sizeof buffer));
    if (n <= 0) break;
    text.append(buffer, size_t(n));
  }
  TMemIniFile store{AnsiString()};
  store.SetText(text);
  return ReadLayout(&store, GetIniSectionBase(), lskIniFile);
}

void TdxBarManager::SaveToStream(TStream* stream) {
  if (!stream) return;
  TMemIniFile store{AnsiString()};
  WriteLayout(&store, GetIniSectionBase(), lskIniFile);
  const AnsiString text = store.GetText();
  if (!text.empty()) stream->WriteBuffer(text.data(), Integer(text.size()));
}

Integer TdxBarManager::FindBarIndexInSnapshot(const AnsiString& caption) {
  if (!FSnapshot) return -1;
  const AnsiString base = GetIniSectionBase();
  const Integer count = FSnapshot->ReadInteger(MainSection(base, lskIniFile), "BarCount", 0);
  for (Integer i = 0; i < count; ++i)
    if (FSnapshot->ReadString(BarSection(base, i), "Caption", AnsiString()) == caption) return i;
  return -1;
}

void TdxBarManager::ResetUsageData() {
  if (!FSnapshot) return;
  const AnsiString base = GetIniSectionBase();
  BeginUpdate();
  try {
    for (Integer i = 0; i < GetItemCount(); ++i) GetItem(i)->RestoreMostRecentFromIniFile(FSnapshot, base);
    for (Integer i = 0; i < GetBarCount(); ++i)
      if (const Integer index = FindBarIndexInSnapshot(GetBar(i)->GetCaption()); index >= 0)
        GetBar(i)->ReadUsageData(FSnapshot, base, index);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TdxBarManager::ResetUsageDataWithConfirmation() {
  const AnsiString text = GetLocalizedResourceString(&dxSBAR_WANTTORESETUSAGEDATA);
  if (ShowApplicationMessageBox(text, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES) ResetUsageData();
}
