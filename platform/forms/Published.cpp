/*
 * Holds the program-wide registries behind published properties, and converts scalar values to and
 * from FormValue. Other units register enumeration names, integer kinds, value converters and
 * classes; a class's property list is built only when a lookup first needs it. Lookups walk from
 * an object's class to its ancestors and pair the property found with the object cast to the
 * publishing class, because the accessors expect that pointer. Property lookups are cached by
 * class and lower-cased name, so the functions that change a class registration empty the cache
 * before they touch the entries it points to.
 */
#include "platform/forms/Published.h"

#include <algorithm>
#include <map>

#include "platform/runtime/Persistent.h"
#include "platform/runtime/SysUtils.h"

namespace orv {

namespace {

// A static inside a function is built on first use, so a static EnumNames in another unit can
// register whatever the initialization order. It is complete before that first registrar's
// constructor ends, hence destroyed after it. The EnumInfo objects are not owned.
std::map<std::type_index, const EnumInfo*>& Enums() {
  static std::map<std::type_index, const EnumInfo*> enums;
  return enums;
}

// Idents stays empty for a kind registered with its own converters; IdentToInt and IntToIdent then
// find nothing for it.
struct NamedKind {
  IntegerKind Kind;
  std::vector<IdentMapEntry> Idents;
};

std::map<AnsiString, NamedKind>& IntegerKinds() {
  static std::map<AnsiString, NamedKind> kinds;
  return kinds;
}

std::map<std::type_index, std::unique_ptr<detail::ValueKindBase>>& ValueKinds() {
  static std::map<std::type_index, std::unique_ptr<detail::ValueKindBase>> kinds;
  return kinds;
}

// An entry exists while the class has a Publish function, a Hook or both; the unregister functions
// erase it when the second of them goes.
struct ClassEntry {
  CastFunction Cast = nullptr;
  PublishFunction Publish;
  // Null until ListOf first runs Publish, and again after a registration changes.
  std::unique_ptr<PropertyList> List;
  DefinePropertiesHook Hook = nullptr;
};

std::map<TClass, ClassEntry>& Classes() {
  static std::map<TClass, ClassEntry> classes;
  return classes;
}

// The pointer stays good while other classes are registered, because a std::map does not move its
// nodes; erasing this class ends it.
ClassEntry* FindEntry(TClass c) {
  auto it = Classes().find(c);
  return it == Classes().end() ? nullptr : &it->second;
}

// Gives nullptr for an entry that has only a hook. The list is stored after Publish returns, so if
// Publish throws, no half-filled list remains and the next call starts over.
const PropertyList* ListOf(ClassEntry& entry) {
  if (!entry.Publish) return nullptr;
  if (!entry.List) {
    auto list = std::make_unique<PropertyList>();
    entry.Publish(*list);
    entry.List = std::move(list);
  }
  return entry.List.get();
}

}  // namespace

// ---- Enumerations ---------------------------------------------------------------------------------

const AnsiString* EnumInfo::NameOf(Int64 ordinal) const {
  // With two names, ordinals 0 and 1 give a name, while -1 and 2 give nullptr. The pointer leads
  // into FNames and lives as long as this EnumInfo.
  if (ordinal < 0 || ordinal >= static_cast<Int64>(FNames.size())) return nullptr;
  return &FNames[static_cast<std::size_t>(ordinal)];
}

// The index in FNames is the ordinal. If a name occurs twice the lower ordinal wins; on failure
// `ordinal` is left as it was.
bool EnumInfo::OrdinalOf(const AnsiString& name, Int64& ordinal) const {
  for (std::size_t i = 0; i < FNames.size(); ++i) {
    if (SameText(FNames[i], name)) {
      ordinal = static_cast<Int64>(i);
      return true;
    }
  }
  return false;
}

void RegisterEnumInfo(std::type_index type, const EnumInfo* info) { Enums()[type] = info; }

// Erases only its own registration: if a second EnumNames for the same type has replaced the
// first, destroying the first leaves the second in place.
void UnregisterEnumInfo(std::type_index type, const EnumInfo* info) {
  auto it = Enums().find(type);
  if (it != Enums().end() && it->second == info) Enums().erase(it);
}

const EnumInfo* FindEnumInfo(std::type_index type) {
  auto it = Enums().find(type);
  return it == Enums().end() ? nullptr : it->second;
}

// ---- Kinds --------------------------------------------------------------------------------------

void RegisterIntegerKind(const AnsiString& name, IntegerKind kind) {
  // Keys are upper-cased here and in each lookup, so "TColor" and "tcolor" are one kind.
  // Registering again replaces the converters and drops an earlier identifier table.
  IntegerKinds()[UpperCase(name)] = NamedKind{std::move(kind), {}};
}

void UnregisterIntegerKind(const AnsiString& name) { IntegerKinds().erase(UpperCase(name)); }

// The pointer leads into the registry: registering the name again changes what it points to, and
// unregistering it leaves the pointer dangling.
const IntegerKind* FindIntegerKind(const AnsiString& name) {
  auto it = IntegerKinds().find(UpperCase(name));
  return it == IntegerKinds().end() ? nullptr : &it->second.Kind;
}

// An unknown kind and an unknown identifier both answer false, with `value` untouched.
bool IdentToInt(const AnsiString& kind, const AnsiString& ident, Int64& value) {
  auto it = IntegerKinds().find(UpperCase(kind));
  if (it == IntegerKinds().end()) return false;
  for (const IdentMapEntry& e : it->second.Idents) {
    if (SameText(e.Name, ident)) {
      value = e.Value;
      return true;
    }
  }
  return false;
}

// Where several identifiers share a value, the first in the table is the one written, though
// IdentToInt reads them all.
bool IntToIdent(const AnsiString& kind, Int64 value, AnsiString& ident) {
  auto it = IntegerKinds().find(UpperCase(kind));
  if (it == IntegerKinds().end()) return false;
  for (const IdentMapEntry& e : it->second.Idents) {
    if (e.Value == value) {
      ident = e.Name;
      return true;
    }
  }
  return false;
}

void RegisterIntegerIdents(const AnsiString& name, std::vector<IdentMapEntry> table) {
  IntegerKind kind;
  // The converters capture the kind's name, not the table, and look the table up on each call.
  // With a table holding only 5, Write(5) gives its identifier and Write(6) the number 6.
  kind.Write = [name](Int64 value) {
    AnsiString ident;
    return IntToIdent(name, value, ident) ? FormValue::Ident(ident) : FormValue::Int(value);
  };
  kind.Read = [name](const FormValue& value) -> Int64 {
    Int64 n = 0;
    // A number is taken even if the table lacks it. No range is checked here; Scalar<V>::Read
    // checks the result against the property's type.
    if (value.Kind == FormValueKind::Integer) return value.IntValue;
    if (value.Kind == FormValueKind::Ident && IdentToInt(name, value.Text, n)) return n;
    detail::BadValue(value);
  };
  IntegerKinds()[UpperCase(name)] = NamedKind{std::move(kind), std::move(table)};
}

namespace detail {

// Takes ownership. Replacing a converter destroys the former one, so pointers from FindValueKind
// must not be kept across registrations.
void RegisterValueKind(std::type_index type, std::unique_ptr<ValueKindBase> kind) {
  ValueKinds()[type] = std::move(kind);
}

const ValueKindBase* FindValueKind(std::type_index type) {
  auto it = ValueKinds().find(type);
  return it == ValueKinds().end() ? nullptr : it->second.get();
}

const IntegerKind* ResolveIntegerKind(const AnsiString& name) { return FindIntegerKind(name); }

void NoKind(const char* typeName) {
  throw EPropertyError(AnsiString("No form-description kind is registered for the type ") + typeName);
}

void BadValue(const FormValue& value) {
  throw EConvertError("Invalid property value " + value.Describe());
}

// Both bounds are inclusive: for -128 to 127, the value 127 passes and 128 raises EConvertError,
// as does a value that is not an integer.
Int64 ReadInteger(const FormValue& value, Int64 min, Int64 max) {
  if (value.Kind != FormValueKind::Integer || value.IntValue < min || value.IntValue > max)
    BadValue(value);
  return value.IntValue;
}

UInt64 ReadUnsigned(const FormValue& value, UInt64 max) {
  // The sign is tested before the cast; otherwise -1 would turn into the largest UInt64 and pass
  // when max is that large. Since IntValue is signed, 2^63 - 1 is the largest value that can be
  // read.
  if (value.Kind != FormValueKind::Integer || value.IntValue < 0 ||
      static_cast<UInt64>(value.IntValue) > max)
    BadValue(value);
  return static_cast<UInt64>(value.IntValue);
}

double ReadFloat(const FormValue& value) {
  if (value.Kind == FormValueKind::Float) return value.FloatValue;
  // The grammar reads "2" as an integer and only "2.0" or "2e0" as a float, so a float property
  // has to accept both.
  if (value.Kind == FormValueKind::Integer) return static_cast<double>(value.IntValue);
  BadValue(value);
}

// Only the two identifiers count, in any ASCII case; the numbers 0 and 1 are refused.
bool ReadBoolean(const FormValue& value) {
  if (value.IsIdent("True")) return true;
  if (value.IsIdent("False")) return false;
  BadValue(value);
}

AnsiString ReadString(const FormValue& value) {
  if (value.Kind != FormValueKind::String) BadValue(value);
  return value.Text;
}

// Falls back to the number when the enumeration has no registered names or the ordinal has none.
FormValue WriteEnum(const EnumInfo* info, Int64 ordinal) {
  if (info)
    if (const AnsiString* name = info->NameOf(ordinal)) return FormValue::Ident(*name);
  return FormValue::Int(ordinal);
}

Int64 ReadEnum(const EnumInfo* info, const FormValue& value, Int64 min, Int64 max) {
  Int64 ordinal = 0;
  // An identifier that names no member falls through to ReadInteger, which raises because the
  // value is not an integer. Without registered names, numbers from min to max are accepted.
  if (value.Kind == FormValueKind::Ident && info && info->OrdinalOf(value.Text, ordinal))
    return ordinal;
  // A number must name a member too: any other value of the underlying type is no value of
  // the enumeration, and code that switches over its members would meet it unprepared.
  const Int64 number = ReadInteger(value, min, max);
  if (info && !info->NameOf(number)) BadValue(value);
  return number;
}

// Bit i stands for ordinal i: bits 5 (binary 101) give the names of ordinals 0 and 2, in that
// order.
FormValue WriteSet(const EnumInfo* info, UInt64 bits) {
  std::vector<AnsiString> names;
  for (int i = 0; i < 64; ++i) {
    if (!(bits & (UInt64{1} << i))) continue;
    const AnsiString* name = info ? info->NameOf(i) : nullptr;
    // The grammar allows only identifiers in a set, so an element without a name cannot fall back
    // to a number as WriteEnum does.
    if (!name) throw EWriteError("Set element " + std::to_string(i) + " has no name");
    names.push_back(*name);
  }
  return FormValue::SetOf(std::move(names));
}

UInt64 ReadSet(const EnumInfo* info, const FormValue& value) {
  if (value.Kind != FormValueKind::Set) BadValue(value);
  UInt64 bits = 0;
  for (const AnsiString& name : value.Names) {
    Int64 ordinal = 0;
    // An ordinal of 64 or more must be stopped before the shift below, which would be undefined
    // for it. The error shows the offending element, not the whole set.
    if (!info || !info->OrdinalOf(name, ordinal) || ordinal >= 64) BadValue(FormValue::Ident(name));
    // Combining with OR makes the order of names irrelevant and a repeated name harmless; an empty
    // set gives 0.
    bits |= UInt64{1} << ordinal;
  }
  return bits;
}

// The exact variant type is not kept: a varByte 5 is written as 5 and ReadVariant makes an int of
// it. Types not listed are written as strings if VarIsStr says so, otherwise as floats.
FormValue WriteVariant(const Variant& value) {
  switch (value.GetType()) {
    case varNull: return FormValue::Ident("Null");
    case varBoolean: return FormValue::Bool(value.AsBoolean());
    case varShortInt: case varByte: case varSmallint: case varWord: case varInteger:
    case varLongWord: case varInt64:
      return FormValue::Int(value.AsInt64());
    case varString: return FormValue::Str(value.AsString());
    default:
      if (VarIsStr(value)) return FormValue::Str(value.AsString());
      return FormValue::Float(value.AsDouble());
  }
}

Variant ReadVariant(const FormValue& value) {
  switch (value.Kind) {
    case FormValueKind::Integer:
      // 2147483647 becomes an int and 2147483648 a long long. The lower bound is spelled as a
      // subtraction because 2147483648 does not fit an int literal.
      if (value.IntValue >= -2147483647 - 1 && value.IntValue <= 2147483647)
        return Variant(static_cast<int>(value.IntValue));
      return Variant(static_cast<long long>(value.IntValue));
    case FormValueKind::Float: return Variant(value.FloatValue);
    case FormValueKind::String: return Variant(value.Text);
    case FormValueKind::Ident:
      if (value.IsIdent("Null")) return Null();
      // Besides Null, only True and False are accepted; ReadBoolean raises for other identifiers.
      return Variant(ReadBoolean(value));
    default: BadValue(value);
  }
}

}  // namespace detail

// ---- Property descriptions ----------------------------------------------------------------------

FormValue PropInfo::GetValue(void* self) const { return FormValue(); }

// The fallback for kinds that take no scalar value; only ScalarProp overrides it.
void PropInfo::SetValue(void* self, const FormValue& value) const { detail::BadValue(value); }

namespace detail {

// `value` is the address of the bool that the Accessor holds as its callable, so the rule gives
// the same answer whatever the instance.
bool StoredConstant(const void* value, void* self) { return *static_cast<const bool*>(value); }

ObjectProp::ObjectProp(AnsiString name, Accessor<TPersistent*> get)
    : PropInfo(std::move(name), PropKind::Object), FGet(std::move(get)) {}
TPersistent* ObjectProp::GetObject(void* self) const { return FGet(self); }
// An empty rule means "stored". It has to be tested first, since calling an empty Accessor would
// call a null function pointer.
bool ObjectProp::IsStored(void* self) const { return !FStored || FStored(self); }

ComponentProp::ComponentProp(AnsiString name, TClass componentClass, Accessor<TComponent*> get,
                             Accessor<void, TComponent*> set)
    : PropInfo(std::move(name), PropKind::Component), FComponentClass(componentClass),
      FGet(std::move(get)), FSet(std::move(set)) {}
TClass ComponentProp::GetComponentClass() const { return FComponentClass; }
TComponent* ComponentProp::GetComponent(void* self) const { return FGet(self); }
// For properties built by Published, FSet does a static_cast to the referred class. The caller
// must therefore pass a component of GetComponentClass() or nil.
void ComponentProp::SetComponent(void* self, TComponent* value) const { FSet(self, value); }
bool ComponentProp::IsStored(void* self) const { return !FStored || FStored(self); }

// The access is not owned and must outlive the property.
CollectionProp::CollectionProp(AnsiString name, Accessor<void*> get, const CollectionAccess* access)
    : PropInfo(std::move(name), PropKind::Collection), FGet(std::move(get)), FAccess(access) {}
// The list travels as void*, so it must be paired with the access that casts it back to its real
// type.
CollectionRef CollectionProp::GetCollection(void* self) const { return {FGet(self), FAccess}; }
bool CollectionProp::IsStored(void* self) const { return !FStored || FStored(self); }

}  // namespace detail

PropertyList::PropertyList() = default;
PropertyList::~PropertyList() = default;

const PropInfo* PropertyList::FindProperty(const AnsiString& name) const {
  for (const auto& p : FProperties)
    if (SameText(p->GetName(), name)) return p.get();
  return nullptr;
}

const MethodInfo* PropertyList::FindMethod(const AnsiString& name) const {
  for (const auto& m : FMethods)
    if (SameText(m->GetName(), name)) return m.get();
  return nullptr;
}

const FieldInfo* PropertyList::FindField(const AnsiString& name) const {
  for (const FieldInfo& f : FFields)
    if (SameText(f.Name, name)) return &f;
  return nullptr;
}

// A replaced property keeps its position, so the published order does not change, but the old
// PropInfo is destroyed and pointers to it dangle. `raw` is taken first because `info` is empty
// after the move.
PropInfo* PropertyList::AddProperty(std::unique_ptr<PropInfo> info) {
  PropInfo* raw = info.get();
  for (auto& p : FProperties) {
    if (SameText(p->GetName(), raw->GetName())) {
      p = std::move(info);
      return raw;
    }
  }
  FProperties.push_back(std::move(info));
  return raw;
}

void PropertyList::AddMethod(std::unique_ptr<MethodInfo> info) {
  for (auto& m : FMethods) {
    if (SameText(m->GetName(), info->GetName())) {
      m = std::move(info);
      return;
    }
  }
  FMethods.push_back(std::move(info));
}

void PropertyList::AddField(FieldInfo info) {
  for (FieldInfo& f : FFields) {
    if (SameText(f.Name, info.Name)) {
      f = std::move(info);
      return;
    }
  }
  FFields.push_back(std::move(info));
}

namespace {

// Each `list` must have been a TCollection* when it became void*, as GetCollectionAs ensures; a
// pointer to a derived class could differ under multiple inheritance. The class has no state, so
// one object serves all collections.
class TCollectionAccess : public CollectionAccess {
 public:
  Integer Count(void* list) const override { return Coll(list)->GetCount(); }
  Instance Item(void* list, Integer index) const override {
    return Instance::Of(Coll(list)->GetItem(index));
  }
  Instance Add(void* list) const override { return Instance::Of(Coll(list)->Add()); }
  void Clear(void* list) const override { Coll(list)->Clear(); }
  void BeginUpdate(void* list) const override { Coll(list)->BeginUpdate(); }
  void EndUpdate(void* list) const override { Coll(list)->EndUpdate(); }
  bool IsStored(void* list, Integer index) const override {
    return Coll(list)->IsItemStored(Coll(list)->GetItem(index));
  }

 private:
  static TCollection* Coll(void* list) { return static_cast<TCollection*>(list); }
};

}  // namespace

const CollectionAccess& CollectionItemsAccess() {
  static const TCollectionAccess access;
  return access;
}

// ---- Registry -----------------------------------------------------------------------------------

namespace {

// Where a class's property of a name was found (nil: nowhere in its chain). A form's description
// names the same few properties of the same classes hundreds of times, and each lookup walked the
// class chain comparing names; any change of the registrations forgets what was found.
struct FoundProperty {
  // The entry of the class that publishes Info; its Cast makes the `self` that Info expects. Both
  // are null when the name was not found.
  ClassEntry* Entry = nullptr;
  const PropInfo* Info = nullptr;
};

std::map<std::pair<TClass, AnsiString>, FoundProperty>& FoundProperties() {
  // Never destroyed: registrations made by static objects are withdrawn as the program ends.
  static auto* found = new std::map<std::pair<TClass, AnsiString>, FoundProperty>;
  return *found;
}

// Makes the cache key match the case-insensitive comparison, so "Caption" and "caption" share one
// entry. Bytes outside A to Z are left alone, whatever the locale.
AnsiString LowerAscii(AnsiString name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return name;
}

}  // namespace

// The cache goes first: it may point into the list reset below, or remember that a descendant
// lacks a name this class now publishes. Hook is left alone, so the two kinds of registration can
// come in either order.
void RegisterPublished(TClass c, CastFunction cast, PublishFunction publish) {
  FoundProperties().clear();
  ClassEntry& entry = Classes()[c];
  entry.Cast = cast;
  entry.Publish = std::move(publish);
  entry.List.reset();
}

void UnregisterPublished(TClass c) {
  FoundProperties().clear();
  ClassEntry* entry = FindEntry(c);
  if (!entry) return;
  entry->Publish = nullptr;
  entry->List.reset();
  // A remaining hook keeps the entry, now without a list, so lookups pass over it.
  if (!entry->Hook) Classes().erase(c);
}

void RegisterDefineProperties(TClass c, DefinePropertiesHook hook) {
  FoundProperties().clear();
  // May create an entry without Publish; ListOf gives nullptr for it and property lookups go on to
  // the parent class.
  Classes()[c].Hook = hook;
}

void UnregisterDefineProperties(TClass c) {
  FoundProperties().clear();
  ClassEntry* entry = FindEntry(c);
  if (!entry) return;
  entry->Hook = nullptr;
  if (!entry->Publish) Classes().erase(c);
}

// Looks at this class alone; callers that want inherited members walk ClassParent themselves.
const PropertyList* FindPublished(TClass c) {
  ClassEntry* entry = FindEntry(c);
  return entry ? ListOf(*entry) : nullptr;
}

bool FindProperty(const Instance& instance, const AnsiString& name, BoundProperty& result) {
  // A plain record has no class chain, so its one list is searched directly and nothing is cached.
  if (instance.Plain) {
    const PropInfo* p = instance.PlainProperties ? instance.PlainProperties->FindProperty(name) : nullptr;
    if (!p) return false;
    result = {p, instance.Plain};
    return true;
  }
  if (!instance.Object) return false;
  const TClass type = instance.Object->ClassType();
  auto key = std::make_pair(type, LowerAscii(name));
  auto it = FoundProperties().find(key);
  if (it == FoundProperties().end()) {
    FoundProperty look;
    // Stops at the first hit, so a name published by both a class and its ancestor resolves to the
    // class nearest the object.
    for (TClass c = type; c && !look.Info; c = c->ClassParent()) {
      ClassEntry* entry = FindEntry(c);
      if (!entry) continue;
      const PropertyList* list = ListOf(*entry);
      if (!list) continue;
      if (const PropInfo* p = list->FindProperty(name)) look = {entry, p};
    }
    // A miss is cached too, with a null Info, so asking again for an unknown name does not walk
    // the chain.
    it = FoundProperties().emplace(std::move(key), look).first;
  }
  const FoundProperty& found = it->second;
  if (!found.Info) return false;
  // Only the class-dependent part is cached; the cast is made on each call because its result
  // belongs to this instance.
  result = {found.Info, found.Entry->Cast(instance.Object)};
  return true;
}

std::vector<BoundProperty> GetPublishedProperties(const Instance& instance) {
  std::vector<BoundProperty> props;
  if (instance.Plain) {
    if (instance.PlainProperties)
      for (const auto& p : instance.PlainProperties->GetProperties()) props.push_back({p.get(), instance.Plain});
    return props;
  }
  if (!instance.Object) return props;
  std::vector<TClass> chain;
  for (TClass c = instance.Object->ClassType(); c; c = c->ClassParent()) chain.push_back(c);
  // The chain was gathered from derived to base and is walked backwards to put the base's
  // properties first.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    ClassEntry* entry = FindEntry(*it);
    if (!entry) continue;
    const PropertyList* list = ListOf(*entry);
    if (!list) continue;
    void* self = entry->Cast(instance.Object);
    for (const auto& p : list->GetProperties()) {
      // A descendant that publishes a name again takes the place of its ancestor's property.
      auto same = std::find_if(props.begin(), props.end(), [&](const BoundProperty& b) {
        return SameText(b.Info->GetName(), p->GetName());
      });
      // The replacement keeps the ancestor's position: if the base publishes A and B and the
      // descendant B and C, the result is A, the descendant's B, then C.
      if (same != props.end()) *same = {p.get(), self};
      else props.push_back({p.get(), self});
    }
  }
  return props;
}

// The most derived class that publishes the name wins. Nothing is cached here; each call walks the
// chain.
const MethodInfo* FindPublishedMethod(TObject* root, const AnsiString& name) {
  if (!root) return nullptr;
  for (TClass c = root->ClassType(); c; c = c->ClassParent())
    if (const PropertyList* list = FindPublished(c))
      if (const MethodInfo* m = list->FindMethod(name)) return m;
  return nullptr;
}

const FieldInfo* FindPublishedField(TObject* root, const AnsiString& name) {
  if (!root) return nullptr;
  for (TClass c = root->ClassType(); c; c = c->ClassParent())
    if (const PropertyList* list = FindPublished(c))
      if (const FieldInfo* f = list->FindField(name)) return f;
  return nullptr;
}

// The walk meets derived classes first, so the hooks are gathered and then called in reverse.
// `instance` must not be nil.
void CallDefineProperties(TPersistent* instance, TFiler* filer) {
  std::vector<DefinePropertiesHook> hooks;
  for (TClass c = instance->ClassType(); c; c = c->ClassParent())
    if (ClassEntry* entry = FindEntry(c))
      if (entry->Hook) hooks.push_back(entry->Hook);
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)(instance, filer);
  instance->DefineProperties(filer);
}

}  // namespace orv
