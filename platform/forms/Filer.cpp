/*
 * Turns parsed form descriptions into live component trees and component trees back into
 * descriptions. TReader::ReadRootComponent and TWriter::WriteRootComponent start at the root and
 * call ReadState or WriteState; the hooks installed by EnsureStreaming lead from there to ReadData
 * and WriteData, which handle a component's properties first and then its children. The current
 * description node travels between these calls in the FNode member. While reading, references to
 * other components are queued as fixups and assigned once the whole tree exists, and only then
 * does Loaded run. Two process-wide tables support this: form texts by class name, and named roots
 * already loaded, which references from other forms can reach.
 */
#include "platform/forms/Filer.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "platform/forms/StoredStrings.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

using orv::BoundProperty;
using orv::CollectionRef;
using orv::FormItem;
using orv::FormObject;
using orv::FormProperty;
using orv::FormValue;
using orv::FormValueKind;
using orv::Instance;
using orv::PropKind;

namespace {

// The collection object behind a collection property, when it is a TCollection: its own
// published properties are stored beside its items. Lists of plain records have none.
TPersistent* CollectionObject(const CollectionRef& ref) {
  // Comparing the address of the access table is the type test that makes the cast below valid,
  // since List itself carries no type.
  if (!ref.List || ref.Access != &orv::CollectionItemsAccess()) return nullptr;
  return static_cast<TCollection*>(ref.List);
}

// ---- Values that runtime classes store themselves ----

// A component that is not a control keeps its position on the designer's surface in
// DesignInfo (Left in the low word, Top in the high word), stored as "Left" and "Top".
struct DesignInfoFiler {
  TComponent* Component;

  // The cast to SmallInt brings the sign back: a low word of 0xFFFF reads as -1.
  SmallInt Left() const { return static_cast<SmallInt>(Component->GetDesignInfo() & 0xFFFF); }
  SmallInt Top() const { return static_cast<SmallInt>((Component->GetDesignInfo() >> 16) & 0xFFFF); }
  // Each half passes through Word first, so a negative left cannot spread its sign bits into the
  // top half: left -1 and top 2 give 0x0002FFFF.
  void Set(SmallInt left, SmallInt top) {
    Component->SetDesignInfo(static_cast<LongInt>((static_cast<LongWord>(static_cast<Word>(top)) << 16) |
                                                  static_cast<Word>(left)));
  }
  // Reading one coordinate keeps the other half as it is, so the two may come in either order, or
  // one may be missing.
  void ReadLeft(TReader* reader) { Set(ToSmall(reader->ReadInteger()), Top()); }
  void ReadTop(TReader* reader) { Set(Left(), ToSmall(reader->ReadInteger())); }
  void WriteLeft(TWriter* writer) { writer->WriteInteger(Left()); }
  void WriteTop(TWriter* writer) { writer->WriteInteger(Top()); }
  // Checks the range before narrowing, so 40000 raises an error and does not wrap to -25536.
  // TReader::DefineProperty turns this EConvertError into a read error that names the place.
  static SmallInt ToSmall(Integer v) {
    if (v < -32768 || v > 32767) throw EConvertError("Invalid property value " + std::to_string(v));
    return static_cast<SmallInt>(v);
  }
};

// The callbacks point at f on this stack frame. That works because reader and writer run them
// inside DefineProperty and do not keep them. A coordinate of zero passes false for hasData and is
// not written.
void DefineDesignInfo(TPersistent* instance, TFiler* filer) {
  DesignInfoFiler f{static_cast<TComponent*>(instance)};
  filer->DefineProperty("Left", TReaderProc(&f, &DesignInfoFiler::ReadLeft),
                        TWriterProc(&f, &DesignInfoFiler::WriteLeft), f.Left() != 0);
  filer->DefineProperty("Top", TReaderProc(&f, &DesignInfoFiler::ReadTop),
                        TWriterProc(&f, &DesignInfoFiler::WriteTop), f.Top() != 0);
}

// A string list stores its lines as "Strings", a list of strings.
struct StringsFiler {
  TStrings* Strings;

  void Read(TReader* reader) {
    // Every path out of here must reach EndUpdate once, so the catch block repeats it before
    // passing the error on.
    Strings->BeginUpdate();
    try {
      // The description replaces the lines the list had. If a later value is not a string, the
      // lines added up to that point stay.
      Strings->Clear();
      reader->ReadListBegin();
      while (!reader->EndOfList()) Strings->Add(reader->ReadString());
      reader->ReadListEnd();
    } catch (...) {
      Strings->EndUpdate();
      throw;
    }
    Strings->EndUpdate();
  }
  void Write(TWriter* writer) {
    writer->WriteListBegin();
    // A list that implements IStoredStrings supplies the lines to store itself; other lists are
    // written line by line as Get returns them.
    if (const auto* stored = dynamic_cast<const IStoredStrings*>(Strings)) {
      for (const AnsiString& s : stored->GetStoredStrings()) writer->WriteString(s);
    } else {
      for (Integer i = 0; i < Strings->GetCount(); ++i) writer->WriteString(Strings->Get(i));
    }
    writer->WriteListEnd();
  }
};

void DefineStrings(TPersistent* instance, TFiler* filer) {
  StringsFiler f{static_cast<TStrings*>(instance)};
  // With no lines, nothing is written, not even an empty list.
  filer->DefineProperty("Strings", TReaderProc(&f, &StringsFiler::Read),
                        TWriterProc(&f, &StringsFiler::Write), f.Strings->GetCount() > 0);
}

void ReadComponentState(TReader* reader, TComponent* component) { reader->ReadData(component); }
void WriteComponentState(TWriter* writer, TComponent* component) { writer->WriteData(component); }

// Installs the streaming routines and the runtime classes' own values, once.
void EnsureStreaming() {
  // The initializer of a local static runs once, at the first call. Both the TReader and the
  // TWriter constructor call this function, so the hooks are in place before any streaming starts.
  static const bool installed = [] {
    orv::SetComponentStreaming(&ReadComponentState, &WriteComponentState);
    orv::RegisterDefineProperties(TComponent::StaticClass(), &DefineDesignInfo);
    orv::RegisterDefineProperties(TStrings::StaticClass(), &DefineStrings);
    return true;
  }();
  (void)installed;
}

// ---- Loaded roots by name ----

// Hears when a known root is freed, and forgets it.
class TGlobalRoots : public TComponent {
  ORV_CLASS(TGlobalRoots, TComponent)
 public:
  // Has no owner, so no other component frees it along with itself.
  TGlobalRoots() : TComponent(nullptr) {}
  // In order of registration, oldest first; FindGlobalComponent relies on this by searching from
  // the end. The list does not own the components.
  std::vector<TComponent*> Roots;

  void Notification(TComponent* component, TOperation operation) override {
    // The pointer is only compared, never followed, because the component is already on its way
    // out.
    if (operation == opRemove) std::erase(Roots, component);
    inherited::Notification(component, operation);
  }
};

TGlobalRoots& GlobalRoots() {
  // Never freed: roots may outlive static destruction order.
  static TGlobalRoots* roots = new TGlobalRoots;
  return *roots;
}

// Keys are upper-cased by the functions that use the map, which makes class names match regardless
// of case. A map keeps its entries in place, so adding one leaves pointers to other texts valid.
std::map<AnsiString, std::string>& Descriptions() {
  static std::map<AnsiString, std::string> descriptions;
  return descriptions;
}


}  // namespace

// The platform's component publishes its Tag; its Name is the description's object name.
ORV_PUBLISH(TComponent) { p.Property("Tag", &TComponent::GetTag, &TComponent::SetTag).Default(0); }

// ==== TReader ===================================================================================

struct TReader::Fixup {
  // Carries the csFixups state from the moment the reference is queued until all references are
  // resolved.
  TComponent* Holder;
  std::vector<void*> Lists;  // the collections whose items hold the property, outermost first
  // Holds the property together with the object it belongs to, so the later assignment needs no
  // second lookup by name.
  BoundProperty Property;
  AnsiString Name;
  // This name, the path and the line record where the reference stood. By the time it is resolved
  // the reader has moved on, and an error must still point at the right place.
  AnsiString ComponentName;
  AnsiString PropertyPath;
  Integer Line;
};

TReader::TReader(const FormObject& description, AnsiString formName)
    : FDescription(description), FFormName(std::move(formName)) {
  EnsureStreaming();
  // Without a form name, error messages use the class name of the description's root.
  if (FFormName.empty()) FFormName = description.ClassName;
}

TReader::~TReader() = default;

void TReader::Annotate(Exception& e) {
  if (FAnnotated) return;
  FAnnotated = true;
  AnsiString where = "Error reading form " + FFormName;
  if (!FComponentName.empty()) where += ", component " + FComponentName;
  if (!FPropertyPath.empty()) where += ", property " + FPropertyPath;
  if (FLine > 0) where += " (line " + std::to_string(FLine) + ")";
  e.SetMessage(where + ": " + e.GetMessage());
}

// Always throws, and callers depend on that: they go on to use pointers that would be null if this
// returned. The message gets its place here, so the handlers further out leave it alone.
void TReader::Fail(bool classError, const AnsiString& message) {
  if (classError) {
    EClassNotFound e(message);
    Annotate(e);
    throw e;
  }
  EReadError e(message);
  Annotate(e);
  throw e;
}

// Fills the given root, or creates one under owner when root is null. The order is fixed: read the
// whole tree, resolve the references, then call Loaded on each component.
TComponent* TReader::ReadRootComponent(TComponent* root, TComponent* owner) {
  FAnnotated = false;
  FComponentName = FDescription.Name;
  FLine = FDescription.Line;
  bool created = false;
  if (!root) {
    // Only registered classes can be found at this point. The fallback in FindComponentClass looks
    // at the root's fields and so needs a root.
    TClass cls = GetClass(FDescription.ClassName);
    if (!cls) Fail(true, "Class " + FDescription.ClassName + " not found");
    if (!cls->InheritsFrom(TComponent::StaticClass()) || cls->IsAbstract())
      Fail(true, "Cannot create a component of class " + FDescription.ClassName);
    root = TComponentClass(cls).Create(owner);
    created = true;
  }
  FRoot = root;
  try {
    // csReading ends once a component's own data has been read; csLoading lasts until its Loaded
    // method has returned.
    IncludeComponentState(root, TComponentState{csLoading, csReading});
    FLoaded.push_back(root);
    if (!FDescription.Name.empty() && root->GetName().empty()) {
      // A second instance of a form gets a name of its own: Name_1, Name_2 ...
      AnsiString name = FDescription.Name;
      // Stops at the first free name: with Main and Main_1 already loaded, the new root becomes
      // Main_2.
      for (int i = 1; orv::FindGlobalComponent(name); ++i) name = FDescription.Name + "_" + std::to_string(i);
      root->SetName(name);
    }
    FOwner = root;
    FParent = root;
    // ReadData takes its node from here, so this must be set before ReadState is called.
    FNode = &FDescription;
    root->ReadState(this);
    ExcludeComponentState(root, TComponentState{csReading});
    // Must follow the whole read, because a reference may name a component that comes later in the
    // text, and must precede Loaded, so that Loaded finds component properties already assigned.
    ResolveFixups();
    // Components were added before their children were read, so Loaded runs on the root first and
    // on a parent's description before the nodes nested in it. Path and line are cleared because
    // an error in Loaded belongs to no single property.
    for (std::size_t i = 0; i < FLoaded.size(); ++i) {
      TComponent* c = FLoaded[i];
      FComponentName = c->GetName();
      FPropertyPath.clear();
      FLine = 0;
      c->Loaded();
      ExcludeComponentState(c, TComponentState{csLoading});
    }
  } catch (Exception& e) {
    // After a failure no component may keep a loading state. A root created here is freed, while a
    // root passed in stays with the caller, holding whatever was read before the error.
    for (TComponent* c : FLoaded) ExcludeComponentState(c, TComponentState{csLoading, csReading, csFixups});
    Annotate(e);
    FLoaded.clear();
    if (created) root->Free();
    throw;
  } catch (...) {
    for (TComponent* c : FLoaded) ExcludeComponentState(c, TComponentState{csLoading, csReading, csFixups});
    FLoaded.clear();
    if (created) root->Free();
    throw;
  }
  FLoaded.clear();
  // Registered only after a successful read, so other forms cannot find a half-loaded root. A root
  // without a name could not be looked up and is left out.
  if (!root->GetName().empty()) orv::AddGlobalRoot(root);
  return root;
}

// Reads the node in FNode into the instance. The node is kept in a local because reading the
// children moves FNode.
void TReader::ReadData(TComponent* instance) {
  const FormObject* node = FNode;
  if (!node) throw EReadError("No form description is being read");
  TComponent* oldCurrent = FCurrent;
  // References found in these properties record this component as their holder.
  FCurrent = instance;
  for (const FormProperty& p : node->Properties)
    ReadProperty(Instance::Of(instance), p, p.Name);
  FCurrent = oldCurrent;
  TComponent* oldOwner = FOwner;
  TComponent* oldParent = FParent;
  // A component may choose who owns and who contains its children. Without an owner of its own
  // choice the root owns them; the parent may be null, which ReadComponent checks before ordering
  // children.
  FOwner = instance->GetChildOwner();
  if (!FOwner) FOwner = FRoot;
  FParent = instance->GetChildParent();
  for (const FormObject& child : node->Children) ReadComponent(child);
  FOwner = oldOwner;
  FParent = oldParent;
  FNode = node;
}

// Looks among the registered classes first, then through the published fields of the root's class
// and its ancestors, most derived class first. Returns null if neither knows the name.
TClass TReader::FindComponentClass(const AnsiString& className) const {
  if (TClass c = GetClass(className)) return c;
  // The classes of the root's component fields need no registration.
  for (TClass c = FRoot->ClassType(); c; c = c->ClassParent())
    if (const orv::PropertyList* list = orv::FindPublished(c))
      for (const orv::FieldInfo& f : list->GetFields())
        if (f.FieldClass->ClassNameIs(className)) return f.FieldClass;
  return nullptr;
}

// Reads one child node. Only the normal path restores the saved place; after an error the members
// keep naming this component, which is what Annotate needs.
void TReader::ReadComponent(const FormObject& node) {
  const AnsiString oldName = FComponentName;
  const FormObject* oldNode = FNode;
  FComponentName = node.Name;
  FPropertyPath.clear();
  FLine = node.Line;
  try {
    TComponent* component = nullptr;
    // An inherited node changes a component that already exists, made earlier for example by the
    // ancestor's description, so it is looked up by name in the current owner and not created.
    if (node.Kind == orv::FormObjectKind::Inherited) {
      component = FOwner->FindComponent(node.Name);
      if (!component) Fail(false, "Component " + node.Name + " not found");
    } else {
      TClass cls = FindComponentClass(node.ClassName);
      if (!cls) Fail(true, "Class " + node.ClassName + " not found");
      if (!cls->InheritsFrom(TComponent::StaticClass()) || cls->IsAbstract())
        Fail(true, "Cannot create a component of class " + node.ClassName);
      component = TComponentClass(cls).Create(FOwner);
    }
    IncludeComponentState(component, TComponentState{csLoading, csReading});
    FLoaded.push_back(component);
    if (node.Kind != orv::FormObjectKind::Inherited) component->SetName(node.Name);
    // Only components owned directly by the root fill its published fields. A component of the
    // same name inside a nested owner leaves the root's field alone.
    if (!node.Name.empty() && component->GetOwner() == FRoot) {
      if (const orv::FieldInfo* field = orv::FindPublishedField(FRoot, node.Name)) {
        // The field has a fixed class, so a component of an unrelated class must be refused before
        // its pointer is stored there.
        if (!component->InheritsFrom(field->FieldClass))
          Fail(false, "Component " + node.Name + " of class " + component->ClassName() +
                          " does not fit the field of class " + field->FieldClass->ClassName());
        field->Assign(FRoot, component);
      }
    }
    // The parent is set before the component's own properties and children are read.
    if (component->HasParent()) component->SetParentComponent(FParent);
    // A negative position means that the description gives none.
    if (node.ChildPos >= 0 && FParent) FParent->SetChildOrder(component, node.ChildPos);
    FNode = &node;
    component->ReadState(this);
    ExcludeComponentState(component, TComponentState{csReading});
  } catch (Exception& e) {
    Annotate(e);
    throw;
  }
  FNode = oldNode;
  FComponentName = oldName;
  FPropertyPath.clear();
}

// Keeps the place for error messages while one property is read. The path can be longer than the
// name: for an item of a collection it is of the form "Columns[0].Width" while the name is
// "Width".
void TReader::ReadProperty(const Instance& instance, const FormProperty& property,
                           const AnsiString& path) {
  const AnsiString oldPath = FPropertyPath;
  const Integer oldLine = FLine;
  FPropertyPath = path;
  FLine = property.Line;
  try {
    ReadValue(instance, property.Name, property.Value, path);
  } catch (Exception& e) {
    Annotate(e);
    throw;
  }
  FPropertyPath = oldPath;
  FLine = oldLine;
}

// Sets one value by name. A dotted name is followed one step per call, a plain name is tried as a
// published property, and what is left is offered to the properties the object defines in code.
void TReader::ReadValue(const Instance& instance, const AnsiString& name, const FormValue& value,
                        const AnsiString& path) {
  // For "Font.Size" the head "Font" is looked up here, and the call below reads "Size" into the
  // object it holds.
  const std::size_t dot = name.find('.');
  if (dot != AnsiString::npos) {
    const AnsiString head = name.substr(0, dot);
    BoundProperty bp;
    if (!orv::FindProperty(instance, head, bp)) Fail(false, "Property " + head + " does not exist");
    TPersistent* object = nullptr;
    if (bp.Info->GetKind() == PropKind::Object) {
      object = bp.Info->GetObject(bp.Self);
    } else if (bp.Info->GetKind() == PropKind::Component) {
      TComponent* c = bp.Info->GetComponent(bp.Self);
      // Only a subcomponent is entered. Any other component is merely referred to, and its
      // properties are not set through the reference.
      if (c && c->GetComponentStyle().Contains(csSubComponent)) object = c;
    } else if (bp.Info->GetKind() == PropKind::Collection) {
      // A collection's own published properties (the texts of a summary item list, say).
      object = CollectionObject(bp.Info->GetCollection(bp.Self));
    }
    if (!object) Fail(false, "Property " + head + " holds no object");
    ReadValue(Instance::Of(object), name.substr(dot + 1), value, path);
    return;
  }
  BoundProperty bp;
  if (orv::FindProperty(instance, name, bp)) {
    const orv::PropInfo& info = *bp.Info;
    switch (info.GetKind()) {
      case PropKind::Scalar:
        try {
          info.SetValue(bp.Self, value);
        } catch (EConvertError& e) {
          // Raised again as a read error carrying component, property and line.
          Fail(false, e.GetMessage());
        }
        return;
      case PropKind::Component:
        if (value.IsIdent("nil")) {
          info.SetComponent(bp.Self, nullptr);
        } else if (value.Kind == FormValueKind::Ident) {
          // The target may not exist yet, so the reference is only queued. A nil needs no target
          // and is assigned at once.
          TComponent* holder = FCurrent ? FCurrent : FRoot;
          IncludeComponentState(holder, TComponentState{csFixups});
          // The copy of FLists notes which collections are open, so ReadItems can drop this entry
          // if one of them is cleared again.
          FFixups.push_back(Fixup{holder, FLists, bp, value.Text, FComponentName, FPropertyPath, FLine});
        } else {
          Fail(false, "Invalid property value " + value.Describe());
        }
        return;
      case PropKind::Event: {
        if (value.IsIdent("nil")) {
          info.SetEvent(bp.Self, nullptr, FRoot);
          return;
        }
        if (value.Kind != FormValueKind::Ident) Fail(false, "Invalid property value " + value.Describe());
        // Event methods belong to the root, whichever component or nested object has the event.
        const orv::MethodInfo* method = orv::FindPublishedMethod(FRoot, value.Text);
        if (!method) Fail(false, "Method " + value.Text + " not found in " + FRoot->ClassName());
        if (!info.SetEvent(bp.Self, method, FRoot))
          Fail(false, "Method " + value.Text + " does not fit the event " + info.GetName());
        return;
      }
      case PropKind::Collection:
        if (value.Kind != FormValueKind::Collection) Fail(false, "Invalid property value " + value.Describe());
        ReadItems(info.GetCollection(bp.Self), value, path);
        return;
      case PropKind::Object:
        // An object property has no value of its own; it is set only through dotted names. Fail
        // throws, so the case does not run on.
        Fail(false, "Invalid property value " + value.Describe());
    }
  }
  // Objects that are not TPersistent, such as plain record items, have no properties defined in
  // code.
  if (auto* persistent = dynamic_cast<TPersistent*>(instance.Object))
    if (ReadDefined(persistent, name, value)) return;
  Fail(false, "Property " + name + " does not exist");
}

void TReader::ReadItems(const CollectionRef& collection, const FormValue& value,
                        const AnsiString& path) {
  if (!collection.List || !collection.Access) Fail(false, "Property holds no collection");
  const orv::CollectionAccess& access = *collection.Access;
  // References read into the items about to be freed (the collection given twice) go with them.
  std::erase_if(FFixups, [&](const Fixup& f) {
    return std::find(f.Lists.begin(), f.Lists.end(), collection.List) != f.Lists.end();
  });
  // Pushed before any item is read, so that references inside the items record this list. Both
  // ways out pop it again and end the update.
  FLists.push_back(collection.List);
  access.BeginUpdate(collection.List);
  try {
    // The description replaces the items; it does not add to them.
    access.Clear(collection.List);
    for (std::size_t i = 0; i < value.Items.size(); ++i) {
      const FormItem& item = value.Items[i];
      const Instance target = access.Add(collection.List);
      // None when code the new item's constructor ran freed it: its properties go unread.
      if (!target) continue;
      // The index is the position in the description, so it stays right in messages even after an
      // item was skipped.
      const AnsiString itemPath = path + "[" + std::to_string(i) + "]";
      for (const FormProperty& p : item.Properties) ReadProperty(target, p, itemPath + "." + p.Name);
    }
  } catch (...) {
    FLists.pop_back();
    access.EndUpdate(collection.List);
    throw;
  }
  FLists.pop_back();
  access.EndUpdate(collection.List);
}

// Has the instance define its properties with this reader as the filer. DefineProperty is then
// called for one name after another and acts only on the wanted one; the result tells whether any
// name matched.
bool TReader::ReadDefined(TPersistent* instance, const AnsiString& name, const FormValue& value) {
  const AnsiString* oldName = FDefinedName;
  const FormValue* oldValue = FDefinedValue;
  const bool oldFound = FDefinedFound;
  FDefinedName = &name;
  FDefinedValue = &value;
  FDefinedFound = false;
  try {
    orv::CallDefineProperties(instance, this);
  } catch (...) {
    FDefinedName = oldName;
    FDefinedValue = oldValue;
    FDefinedFound = oldFound;
    throw;
  }
  const bool found = FDefinedFound;
  FDefinedName = oldName;
  FDefinedValue = oldValue;
  FDefinedFound = oldFound;
  return found;
}

void TReader::DefineProperty(const AnsiString& name, TReaderProc readData, TWriterProc writeData,
                             bool hasData) {
  // Does nothing outside ReadDefined, after a first match, or for another name. Case is ignored.
  if (!FDefinedName || FDefinedFound || !SameText(name, *FDefinedName)) return;
  FDefinedFound = true;
  // The name counts as known even without a read routine, so its value is passed over without an
  // error.
  if (!readData) return;
  std::vector<Cursor> saved;
  saved.swap(FCursors);
  // Wrapping the value in a list of one lets Peek and Take treat it like any list element.
  FTopValue.assign(1, *FDefinedValue);
  FCursors.push_back(Cursor{&FTopValue, 0});
  try {
    readData(this);
    // The routine must have taken the one value and closed each list it opened. A missing
    // ReadListEnd leaves two cursors; a routine that reads nothing leaves the index at 0.
    if (FCursors.size() != 1 || FCursors[0].Index != 1)
      Fail(false, "The value of " + name + " was not read completely");
  } catch (EConvertError& e) {
    FCursors.swap(saved);
    Fail(false, e.GetMessage());
  } catch (...) {
    FCursors.swap(saved);
    throw;
  }
  FCursors.swap(saved);
}

void TReader::DefineBinaryProperty(const AnsiString& name, TStreamProc readData,
                                   TStreamProc writeData, bool hasData) {
  if (!FDefinedName || FDefinedFound || !SameText(name, *FDefinedName)) return;
  FDefinedFound = true;
  if (!readData) return;
  if (FDefinedValue->Kind != FormValueKind::Binary) Fail(false, "Binary data expected");
  TMemoryStream stream;
  const AnsiString& bytes = FDefinedValue->Text;
  // The stream takes its size as an Integer, so anything above 2147483647 bytes cannot be passed
  // on.
  if (bytes.size() > 0x7FFFFFFF) Fail(false, "Binary data too large");
  stream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  // Writing left the position at the end, where the routine would find nothing to read.
  stream.SetPosition(0);
  readData(&stream);
}

// Returns the next value without moving on. Having no value open and being at the end of the list
// are separate errors.
const FormValue& TReader::Peek() const {
  if (FCursors.empty()) throw EReadError("No property value is being read");
  const Cursor& c = FCursors.back();
  if (c.Index >= c.Values->size()) throw EReadError("Read past the end of a list");
  return (*c.Values)[c.Index];
}

const FormValue& TReader::Take() {
  // Peek throws before the index moves, so a failed read does not skip anything.
  const FormValue& v = Peek();
  ++FCursors.back().Index;
  return v;
}

// Names the type of the next value without taking it; at the end of a list it gives vaNull and
// does not throw. Integers get the smallest type that holds them: 127 is vaInt8, 128 is vaInt16
// and 40000 is vaInt32.
TValueType TReader::NextValue() const {
  if (FCursors.empty() || EndOfList()) return vaNull;
  const FormValue& v = Peek();
  switch (v.Kind) {
    case FormValueKind::Integer:
      if (v.IntValue >= -128 && v.IntValue <= 127) return vaInt8;
      if (v.IntValue >= -32768 && v.IntValue <= 32767) return vaInt16;
      // The lowest 32-bit number is written as a subtraction because 2147483648 does not fit an
      // int before the minus sign is applied.
      if (v.IntValue >= -2147483647 - 1 && v.IntValue <= 2147483647) return vaInt32;
      return vaInt64;
    case FormValueKind::Float: return vaExtended;
    case FormValueKind::String: return vaString;
    case FormValueKind::Ident:
      if (v.IsIdent("True")) return vaTrue;
      if (v.IsIdent("False")) return vaFalse;
      if (v.IsIdent("nil")) return vaNil;
      return vaIdent;
    case FormValueKind::Set: return vaSet;
    case FormValueKind::List: return vaList;
    case FormValueKind::Binary: return vaBinary;
    case FormValueKind::Collection: return vaCollection;
  }
  return vaNull;
}

bool TReader::EndOfList() const {
  // Reports the end when nothing is open, so a loop that runs until the end of the list stops at
  // once.
  if (FCursors.empty()) return true;
  const Cursor& c = FCursors.back();
  return c.Index >= c.Values->size();
}

void TReader::ReadListBegin() {
  // Take moves the outer cursor past the whole list first, so ReadListEnd only has to drop the
  // inner one.
  const FormValue& v = Take();
  if (v.Kind != FormValueKind::List) orv::detail::BadValue(v);
  FCursors.push_back(Cursor{&v.Values, 0});
}

void TReader::ReadListEnd() {
  // The bottom cursor belongs to DefineProperty, so a list is open only when there are at least
  // two. Values left unread are an error, not skipped.
  if (FCursors.size() < 2) throw EReadError("No list is being read");
  if (!EndOfList()) throw EReadError("The list holds more values");
  FCursors.pop_back();
}

Integer TReader::ReadInteger() {
  return static_cast<Integer>(orv::detail::ReadInteger(Take(), -2147483647 - 1, 2147483647));
}

Int64 TReader::ReadInt64() {
  return orv::detail::ReadInteger(Take(), INT64_MIN, INT64_MAX);
}

bool TReader::ReadBoolean() { return orv::detail::ReadBoolean(Take()); }
double TReader::ReadFloat() { return orv::detail::ReadFloat(Take()); }
AnsiString TReader::ReadString() { return orv::detail::ReadString(Take()); }

// True, False and nil are stored as identifiers too, so they are accepted and returned as text.
AnsiString TReader::ReadIdent() {
  const FormValue& v = Take();
  if (v.Kind != FormValueKind::Ident) orv::detail::BadValue(v);
  return v.Text;
}

Variant TReader::ReadVariant() { return orv::detail::ReadVariant(Take()); }

// Goes through ReadItems, so the items the collection had before are cleared.
void TReader::ReadCollection(TCollection* collection) {
  const FormValue& v = Take();
  if (v.Kind != FormValueKind::Collection) orv::detail::BadValue(v);
  ReadItems(CollectionRef{collection, &orv::CollectionItemsAccess()}, v, FPropertyPath);
}

// Unlike ReadCollection, clears and adds nothing: the caller supplies the object for each index,
// and a null leaves that item unread.
void TReader::ReadCollectionInto(const std::function<TPersistent*(Integer index)>& target) {
  const FormValue& v = Take();
  if (v.Kind != FormValueKind::Collection) orv::detail::BadValue(v);
  const AnsiString path = FPropertyPath;
  for (std::size_t i = 0; i < v.Items.size(); ++i) {
    TPersistent* object = target(Integer(i));
    if (!object) continue;
    const AnsiString itemPath = path + "[" + std::to_string(i) + "]";
    for (const FormProperty& p : v.Items[i].Properties) ReadProperty(Instance::Of(object), p, itemPath + "." + p.Name);
  }
}

// Assigns references in the order they were read, so if a property was given twice the later one
// wins.
void TReader::ResolveFixups() {
  for (const Fixup& f : FFixups) {
    // Brings back the place where the reference stood, so that errors below name it.
    FComponentName = f.ComponentName;
    FPropertyPath = f.PropertyPath;
    FLine = f.Line;
    TComponent* target = FindReference(f.Name);
    if (!target) Fail(false, "Component " + f.Name + " not found");
    TClass expected = f.Property.Info->GetComponentClass();
    // The property expects a certain class, so the target's class must be checked before the
    // pointer is assigned.
    if (!target->InheritsFrom(expected))
      Fail(false, "Invalid property value " + f.Name + ": " + target->ClassName() + " is not a " +
                      expected->ClassName());
    try {
      f.Property.Info->SetComponent(f.Property.Self, target);
    } catch (Exception& e) {
      Annotate(e);
      throw;
    }
  }
  // Done after all assignments, because one component can hold several references.
  for (const Fixup& f : FFixups) ExcludeComponentState(f.Holder, TComponentState{csFixups});
  FFixups.clear();
}

// The first part of the name is looked up as the root itself, then among the root's components,
// then among the other loaded roots; a local name thus hides a global one. Further parts go down
// through owned components, and null at any step ends the search.
TComponent* TReader::FindReference(const AnsiString& name) const {
  std::size_t dot = name.find('.');
  const AnsiString head = name.substr(0, dot);
  TComponent* c = nullptr;
  if (SameText(head, FRoot->GetName())) c = FRoot;
  if (!c) c = FRoot->FindComponent(head);
  if (!c) c = orv::FindGlobalComponent(head);
  while (c && dot != AnsiString::npos) {
    const std::size_t next = name.find('.', dot + 1);
    // For "A.B.C" the first dot is at 1 and the next at 3, so the length is 3 - 1 - 1 = 1 and the
    // part is "B". The last part runs to the end of the name.
    c = c->FindComponent(name.substr(dot + 1, next == AnsiString::npos ? AnsiString::npos : next - dot - 1));
    dot = next;
  }
  return c;
}

// ==== TWriter ===================================================================================

TWriter::TWriter() { EnsureStreaming(); }
TWriter::~TWriter() = default;

// The root is also the measure for the rest of the writing: references are named relative to it,
// and event methods are looked for in its class.
FormObject TWriter::WriteRootComponent(TComponent* root) {
  FRoot = root;
  FormObject node;
  WriteComponent(root, node);
  return node;
}

void TWriter::WriteComponent(TComponent* component, FormObject& node) {
  node.Kind = orv::FormObjectKind::Object;
  node.Name = component->GetName();
  node.ClassName = component->ClassName();
  orv::FormObject* oldNode = FNode;
  // WriteState takes no node, so WriteData finds it here. Both ways out restore the outer node and
  // clear csWriting.
  FNode = &node;
  IncludeComponentState(component, TComponentState{csWriting});
  try {
    component->WriteState(this);
  } catch (...) {
    ExcludeComponentState(component, TComponentState{csWriting});
    FNode = oldNode;
    throw;
  }
  ExcludeComponentState(component, TComponentState{csWriting});
  FNode = oldNode;
}

void TWriter::WriteData(TComponent* instance) {
  if (!FNode) throw EWriteError("No form description is being written");
  // Bound once, because writing the children moves FNode.
  FormObject& node = *FNode;
  WriteProperties(Instance::Of(instance), AnsiString(), node.Properties);
  auto add = [&](TComponent* child) {
    // A transient child is left out together with everything below it.
    if (child->GetComponentStyle().Contains(csTransient)) return;
    // The new element is filled in place. Deeper levels add to their own Children, so this vector
    // does not grow, and the reference stays valid, while the child is written.
    node.Children.emplace_back();
    WriteComponent(child, node.Children.back());
  };
  instance->GetChildren(TGetChildProc::Callable(add), FRoot);
}

// Nested objects are flattened into the same list with a dotted prefix: "Font." and "Size" give
// "Font.Size", the form that ReadValue takes apart again.
void TWriter::WriteProperties(const Instance& instance, const AnsiString& prefix,
                              std::vector<FormProperty>& out) {
  for (const BoundProperty& bp : orv::GetPublishedProperties(instance)) {
    const orv::PropInfo& info = *bp.Info;
    // A property that is not stored is dropped along with all that is nested in it.
    if (!info.IsStored(bp.Self)) continue;
    const AnsiString name = prefix + info.GetName();
    switch (info.GetKind()) {
      case PropKind::Scalar:
        // A value equal to the default is left out, so after reading, the property keeps what the
        // constructor gave it. The line is 0 because the value comes from no text.
        if (!info.IsDefault(bp.Self)) out.push_back(FormProperty{name, info.GetValue(bp.Self), 0});
        break;
      case PropKind::Object:
        if (TPersistent* object = info.GetObject(bp.Self))
          WriteProperties(Instance::Of(object), name + ".", out);
        break;
      case PropKind::Component:
        // A subcomponent is written out property by property, any other component as a name. If no
        // name can be formed, the reference is left out.
        if (TComponent* c = info.GetComponent(bp.Self)) {
          AnsiString ref;
          if (c->GetComponentStyle().Contains(csSubComponent))
            WriteProperties(Instance::Of(c), name + ".", out);
          else if (ReferenceName(c, ref))
            out.push_back(FormProperty{name, FormValue::Ident(ref), 0});
        }
        break;
      case PropKind::Collection: {
        const CollectionRef ref = info.GetCollection(bp.Self);
        // The collection's own published properties go ahead of its items, as nested ones.
        if (TPersistent* object = CollectionObject(ref)) WriteProperties(Instance::Of(object), name + ".", out);
        if (ref.List) {
          FormValue items = WriteItems(ref);
          // A collection with no stored items writes no entry.
          if (!items.Items.empty()) out.push_back(FormProperty{name, std::move(items), 0});
        }
        break;
      }
      case PropKind::Event:
        if (!info.IsEventAssigned(bp.Self)) break;
        // An event is written as the name of a published method, so the method is searched for
        // from the root's class upward. The inner break ends the search within a class, the outer
        // one the walk; if nothing matches, the event is not written.
        for (TClass c = FRoot->ClassType(); c; c = c->ClassParent()) {
          const orv::PropertyList* list = orv::FindPublished(c);
          if (!list) continue;
          const orv::MethodInfo* found = nullptr;
          for (const auto& m : list->GetMethods())
            if (info.EventIs(bp.Self, m.get(), FRoot)) {
              found = m.get();
              break;
            }
          if (found) {
            out.push_back(FormProperty{name, FormValue::Ident(found->GetName()), 0});
            break;
          }
        }
        break;
    }
  }
  if (auto* persistent = dynamic_cast<TPersistent*>(instance.Object)) {
    // DefineProperty has no parameter for the target list or the prefix, so they are passed in
    // members. A write routine may write a collection, which comes back here for its items, so the
    // outer values are saved and restored.
    std::vector<FormProperty>* oldOut = FDefinedOut;
    const AnsiString oldPrefix = FDefinedPrefix;
    FDefinedOut = &out;
    FDefinedPrefix = prefix;
    try {
      orv::CallDefineProperties(persistent, this);
    } catch (...) {
      FDefinedOut = oldOut;
      FDefinedPrefix = oldPrefix;
      throw;
    }
    FDefinedOut = oldOut;
    FDefinedPrefix = oldPrefix;
  }
}

// Item properties get no prefix, as their names are relative to the item. Skipped items leave no
// gap: if only items 0 and 2 are stored, they become 0 and 1.
FormValue TWriter::WriteItems(const CollectionRef& collection) {
  std::vector<FormItem> items;
  const Integer count = collection.Access->Count(collection.List);
  for (Integer i = 0; i < count; ++i) {
    if (!collection.Access->IsStored(collection.List, i)) continue;
    FormItem item;
    WriteProperties(collection.Access->Item(collection.List, i), AnsiString(), item.Properties);
    items.push_back(std::move(item));
  }
  return FormValue::CollectionOf(std::move(items));
}

// Forms the name that FindReference resolves: the plain name for the root and what it owns,
// otherwise "Owner.Name" with one level of owner. Returns false, leaving name alone, if the
// component or the needed owner has no name.
bool TWriter::ReferenceName(TComponent* component, AnsiString& name) const {
  if (component->GetName().empty()) return false;
  if (component == FRoot || component->GetOwner() == FRoot) {
    name = component->GetName();
    return true;
  }
  TComponent* owner = component->GetOwner();
  if (!owner || owner->GetName().empty()) return false;
  name = owner->GetName() + "." + component->GetName();
  return true;
}

void TWriter::DefineProperty(const AnsiString& name, TReaderProc readData, TWriterProc writeData,
                             bool hasData) {
  if (!FDefinedOut || !hasData || !writeData) return;
  std::vector<std::vector<FormValue>> saved;
  // The routine starts with an empty stack, so its values cannot end up in a list that an outer
  // routine has open.
  saved.swap(FLists);
  FLists.emplace_back();
  try {
    writeData(this);
  } catch (...) {
    FLists.swap(saved);
    throw;
  }
  // The routine must leave exactly one value and no open list. Several values have to be wrapped
  // in a list, as StringsFiler::Write does.
  if (FLists.size() != 1 || FLists[0].size() != 1) {
    FLists.swap(saved);
    throw EWriteError("Property " + name + " wrote " + (FLists.size() != 1 ? "an open list" : "no single value"));
  }
  // Moved out before the swap, which puts the outer stack back in place of this one.
  FormValue value = std::move(FLists[0][0]);
  FLists.swap(saved);
  FDefinedOut->push_back(FormProperty{FDefinedPrefix + name, std::move(value), 0});
}

void TWriter::DefineBinaryProperty(const AnsiString& name, TStreamProc readData,
                                   TStreamProc writeData, bool hasData) {
  if (!FDefinedOut || !hasData || !writeData) return;
  TMemoryStream stream;
  writeData(&stream);
  // The length is given explicitly, so zero bytes inside the data are kept.
  AnsiString bytes(static_cast<const char*>(stream.GetMemory()), static_cast<std::size_t>(stream.GetSize()));
  FDefinedOut->push_back(FormProperty{FDefinedPrefix + name, FormValue::Bytes(std::move(bytes)), 0});
}

// Adds to the innermost open list, or to the outermost level, which DefineProperty takes as the
// property's value.
void TWriter::Put(FormValue value) {
  if (FLists.empty()) throw EWriteError("No property value is being written");
  FLists.back().push_back(std::move(value));
}

void TWriter::WriteListBegin() {
  if (FLists.empty()) throw EWriteError("No property value is being written");
  FLists.emplace_back();
}

void TWriter::WriteListEnd() {
  // The bottom level belongs to DefineProperty and is not a list the routine opened.
  if (FLists.size() < 2) throw EWriteError("No list is being written");
  std::vector<FormValue> values = std::move(FLists.back());
  // The inner list must be gone before Put, which would otherwise add the finished list to the
  // wrong level.
  FLists.pop_back();
  Put(FormValue::ListOf(std::move(values)));
}

void TWriter::WriteInteger(Int64 value) { Put(FormValue::Int(value)); }
void TWriter::WriteBoolean(bool value) { Put(FormValue::Bool(value)); }
void TWriter::WriteFloat(double value) { Put(FormValue::Float(value)); }
void TWriter::WriteString(const AnsiString& value) { Put(FormValue::Str(value)); }
void TWriter::WriteIdent(const AnsiString& value) { Put(FormValue::Ident(value)); }
void TWriter::WriteVariant(const Variant& value) { Put(orv::detail::WriteVariant(value)); }

void TWriter::WriteCollection(TCollection* collection) {
  Put(WriteItems(CollectionRef{collection, &orv::CollectionItemsAccess()}));
}

// ==== Entry points ==============================================================================

namespace orv {

namespace {

// Parsing happens before there is a TReader to annotate errors, so the form name is put in front
// of the message here.
FormObject Parse(std::string_view text, const AnsiString& formName) {
  try {
    return ParseFormText(text);
  } catch (EParserError& e) {
    e.SetMessage("Error reading form" + (formName.empty() ? AnsiString() : " " + formName) + ": " +
                 e.GetMessage());
    throw;
  }
}

}  // namespace

void ReadComponentFromText(TComponent* root, std::string_view text, const AnsiString& formName) {
  const FormObject description = Parse(text, formName);
  TReader reader(description, formName);
  reader.ReadRootComponent(root);
}

// Reads the first form in the text and returns the length the parser reported, once the component
// has been read; an error in either step throws and gives no length.
std::size_t ReadFirstComponentFromText(TComponent* root, std::string_view text, const AnsiString& formName) {
  std::size_t length = 0;
  FormObject description;
  try {
    description = ParseFirstFormText(text, length);
  } catch (EParserError& e) {
    e.SetMessage("Error reading form" + (formName.empty() ? AnsiString() : " " + formName) + ": " +
                 e.GetMessage());
    throw;
  }
  TReader reader(description, formName);
  reader.ReadRootComponent(root);
  return length;
}

// The root's class must be registered, since there is no existing root to take it from. With a
// null owner the caller has to free the result.
TComponent* CreateComponentFromText(std::string_view text, TComponent* owner) {
  const FormObject description = Parse(text, AnsiString());
  TReader reader(description);
  return reader.ReadRootComponent(nullptr, owner);
}

std::string WriteComponentToText(TComponent* root) {
  TWriter writer;
  return PrintFormText(writer.WriteRootComponent(root));
}

void RegisterFormDescription(const AnsiString& className, std::string text) {
  // A second registration for the same class, in any case of letters, replaces the first text.
  Descriptions()[UpperCase(className)] = std::move(text);
}

void UnregisterFormDescription(const AnsiString& className) {
  Descriptions().erase(UpperCase(className));
}

// Returns null for an unknown class. The pointer leads into the map: it is valid until the class
// is unregistered, and registering the class again changes the text behind it.
const std::string* FindFormDescription(const AnsiString& className) {
  auto it = Descriptions().find(UpperCase(className));
  return it == Descriptions().end() ? nullptr : &it->second;
}

// Applies the registered descriptions of the instance's class and its ancestors below
// rootAncestor, which is itself excluded. Classes without a description are passed over; the
// result is false if none had one.
bool InitInheritedComponent(TComponent* instance, TClass rootAncestor) {
  std::vector<TClass> chain;
  for (TClass c = instance->ClassType(); c && c != rootAncestor; c = c->ClassParent()) chain.push_back(c);
  bool found = false;
  // The chain was built from the most derived class upward, so it is walked backwards. An
  // ancestor's description must create its components before a derived one can change them through
  // inherited nodes. Each description is a full read, so Loaded runs on the instance once for
  // each.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (const std::string* text = FindFormDescription((*it)->ClassName())) {
      ReadComponentFromText(instance, *text, (*it)->ClassName());
      found = true;
    }
  }
  return found;
}

TComponent* FindGlobalComponent(const AnsiString& name) {
  if (name.empty()) return nullptr;
  const auto& roots = GlobalRoots().Roots;
  // The newest root wins when several have the same name.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it)
    if (SameText((*it)->GetName(), name)) return *it;
  return nullptr;
}

void AddGlobalRoot(TComponent* root) {
  TGlobalRoots& roots = GlobalRoots();
  // A root read more than once, as InitInheritedComponent may do, is listed only once.
  if (std::find(roots.Roots.begin(), roots.Roots.end(), root) != roots.Roots.end()) return;
  roots.Roots.push_back(root);
  // Lets TGlobalRoots::Notification remove the root when it is freed; without this the list would
  // keep a dangling pointer.
  root->FreeNotification(&roots);
}

// Undoes both halves of AddGlobalRoot: the entry in the list and the request to be told when the
// root is freed.
void RemoveGlobalRoot(TComponent* root) {
  TGlobalRoots& roots = GlobalRoots();
  std::erase(roots.Roots, root);
  root->RemoveFreeNotification(&roots);
}

}  // namespace orv
