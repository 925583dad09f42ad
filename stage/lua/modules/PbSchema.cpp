/*
 * Turns descriptor-set bytes into types and fields, and answers look-ups of them by name, number
 * or reference. Load hands the bytes to DescriptorReader, which walks files, messages, enums and
 * extensions and registers what it finds through Declare and AddField. Names between types are
 * kept as text and resolved on first use, which is why load order matters little. Whatever changes
 * the set of types goes by one order: KeepPlans, the change together with a generation step, then
 * Collect if no codec call holds the schema. Replaced types and fields wait in the gone lists
 * until then, because running calls may still point at them.
 */
#include "stage/lua/modules/PbSchema.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "stage/lua/modules/PbWire.h"

namespace Stage::Lua::Pb {
namespace {

// Indexed by the FieldType number, so the order must follow the enum: "sint64" sits at 18. The
// empty entry 0 stands for None.
constexpr std::array<std::string_view, 19> kTypeNames = {
    "",      "double",  "float", "int64",  "uint64", "int32",    "fixed64",  "fixed32", "bool",   "string",
    "group", "message", "bytes", "uint32", "enum",   "sfixed32", "sfixed64", "sint32",  "sint64",
};

}  // namespace

std::string_view FieldTypeName(FieldType type) {
  // A negative value wraps to a huge index here, so the one bounds check below covers both ends.
  const auto i = static_cast<std::size_t>(type);
  return i < kTypeNames.size() ? kTypeNames[i] : "";
}

std::optional<FieldType> FieldTypeNamed(std::string_view name) {
  // Starts at 1 so that an empty name gives nullopt and not None.
  for (std::size_t i = 1; i < kTypeNames.size(); ++i)
    if (kTypeNames[i] == name) return static_cast<FieldType>(i);
  return std::nullopt;
}

bool IsPackable(FieldType type) {
  switch (type) {
    case FieldType::String:
    case FieldType::Bytes:
    case FieldType::Message:
    case FieldType::Group:
    // None means the type could not be determined, so nothing says its values are scalars.
    case FieldType::None: return false;
    default: return true;
  }
}

// The map is keyed by std::string, so each call builds a temporary string for the look-up.
const Field* Type::FieldNamed(std::string_view n) const {
  const auto it = fieldsByName.find(std::string(n));
  return it == fieldsByName.end() ? nullptr : it->second;
}

const Field* Type::FieldNumbered(std::int32_t n) const {
  const auto it = fieldsByNumber.find(n);
  return it == fieldsByNumber.end() ? nullptr : it->second;
}

namespace {

// Moves the fields `which` picks from `fields` to `gone`.
template <class Which>
void TakeFields(std::vector<std::unique_ptr<Field>>& fields, std::vector<std::unique_ptr<Field>>& gone, Which which) {
  // The partition is stable because `fields` must stay in declaration order. It calls the
  // predicate exactly once per field, which lets ReadMessage erase index entries from inside it.
  const auto kept =
      std::stable_partition(fields.begin(), fields.end(), [&](const std::unique_ptr<Field>& f) { return !which(*f); });
  // The fields are moved out and not destroyed, since plans in use hold raw pointers to them. The
  // erase then drops the emptied pointers left at the tail.
  std::move(kept, fields.end(), std::back_inserter(gone));
  fields.erase(kept, fields.end());
}

}  // namespace

// Takes ownership of the field and keeps the list and both indexes in step. The new field can
// clash with two old ones, one by number and one by name: with a=1 and b=2 present, adding b=1
// removes both and leaves one field.
Field& Type::AddField(std::unique_ptr<Field> field, std::vector<std::unique_ptr<Field>>& replaced) {
  field->owner = this;
  // Taken before the pointer is moved into the list; the object itself does not move, so the
  // reference stays good.
  Field& f = *field;
  // A field declared again (a set loaded twice) replaces the old one.
  if (const auto old = fieldsByNumber.find(f.number); old != fieldsByNumber.end()) {
    Field* previous = old->second;
    // The number entry can stay, as it is overwritten below. When the old field has the same name
    // too, this erase makes the name look-up that follows miss, so it is not taken out twice.
    fieldsByName.erase(previous->name);
    TakeFields(fields, replaced, [&](const Field& x) { return &x == previous; });
  }
  if (const auto old = fieldsByName.find(f.name); old != fieldsByName.end()) {
    Field* previous = old->second;
    // This field has a different number from the new one, or the branch above would have taken it,
    // so its number entry must be erased explicitly.
    fieldsByNumber.erase(previous->number);
    TakeFields(fields, replaced, [&](const Field& x) { return &x == previous; });
  }
  fieldsByName[f.name] = &f;
  fieldsByNumber[f.number] = &f;
  fields.push_back(std::move(field));
  return f;
}

// Reads FileDescriptorSet bytes into a schema. Each Read… returns false on malformed input
// with the reader left where the bad value began.
class DescriptorReader {
 public:
  explicit DescriptorReader(Schema& schema) : schema_(schema) {}

  // Each file is applied as soon as it is read, so files before a malformed one remain loaded.
  bool ReadSet(Reader& r) {
    std::uint32_t number = 0;
    WireType type{};
    while (!r.AtEnd()) {
      if (!r.Tag(number, type)) return false;
      if (number == 1 && type == kBytes) {
        std::string_view file;
        if (!r.Bytes(file)) return false;
        Reader sub = r.Sub(file);
        if (!ReadFile(sub)) return Fail(r, sub);
      } else if (!r.Skip(type, number)) {
        return false;
      }
    }
    return true;
  }

  [[nodiscard]] std::size_t failedAt() const { return failedAt_; }

 private:
  struct Pending {  // a piece to read once the file's package and syntax are known
    int kind;       // 4 message, 5 enum, 7 extension
    std::string_view bytes;
    std::size_t base;
  };

  bool Fail(Reader& outer, Reader& inner) {
    failedAt_ = inner.Offset();
    (void)outer;
    return false;
  }

  bool ReadFile(Reader& r) {
    std::string package;
    bool proto3 = false;
    // Messages are field 4 and syntax is field 12, so a writer going in number order puts the
    // syntax after the messages that depend on it. The pieces are views into the input and copy
    // nothing. As they wait for the end of this loop, a bad tag at file level declares nothing
    // from the file.
    std::vector<std::pair<int, Reader>> pieces;
    std::uint32_t number = 0;
    WireType type{};
    while (!r.AtEnd()) {
      if (!r.Tag(number, type)) return Mark(r);
      std::string_view bytes;
      if (type == kBytes && (number == 2 || number == 12 || number == 4 || number == 5 || number == 7)) {
        if (!r.Bytes(bytes)) return Mark(r);
        if (number == 2)
          package = std::string(bytes);
        else if (number == 12)
          proto3 = bytes == "proto3";
        else
          pieces.emplace_back(static_cast<int>(number), r.Sub(bytes));
      } else if (!r.Skip(type, number)) {
        return Mark(r);
      }
    }
    // Package "a.b" gives ".a.b", so message M becomes ".a.b.M"; with no package it is ".M".
    // Either way full names start with a dot, as Find expects.
    const std::string scope = package.empty() ? "" : "." + package;
    for (auto& [kind, sub] : pieces) {
      const bool ok = kind == 4   ? ReadMessage(sub, scope, proto3)
                      : kind == 5 ? ReadEnum(sub, scope)
                                  : ReadExtension(sub, scope);
      if (!ok) return false;
    }
    return true;
  }

  bool Mark(const Reader& r) {
    failedAt_ = r.Offset();
    return false;
  }

  bool ReadMessage(Reader& r, const std::string& scope, bool proto3) {
    std::string name;
    bool mapEntry = false;
    // Held back until the whole message is read: the pieces need its full name and the fields need
    // the oneof names, and the bytes may bring those in any order.
    std::vector<Reader> fieldPieces, nested, enums, extensions;
    std::vector<std::string> oneofs;
    std::uint32_t number = 0;
    WireType type{};
    while (!r.AtEnd()) {
      if (!r.Tag(number, type)) return Mark(r);
      if (type != kBytes) {
        if (!r.Skip(type, number)) return Mark(r);
        continue;
      }
      std::string_view bytes;
      if (!r.Bytes(bytes)) return Mark(r);
      switch (number) {
        case 1: name = std::string(bytes); break;
        case 2: fieldPieces.push_back(r.Sub(bytes)); break;
        case 3: nested.push_back(r.Sub(bytes)); break;
        case 4: enums.push_back(r.Sub(bytes)); break;
        case 6: extensions.push_back(r.Sub(bytes)); break;
        case 7: {  // MessageOptions: map_entry = 7
          Reader options = r.Sub(bytes);
          std::uint64_t v = 0;
          // Stays 0, so not a map entry, when the option is absent.
          if (!ReadBoolOption(options, 7, v)) return false;
          mapEntry = v != 0;
          break;
        }
        case 8: {  // OneofDescriptorProto: name = 1
          Reader oneof = r.Sub(bytes);
          std::string oneofName;
          if (!ReadName(oneof, oneofName)) return false;
          oneofs.push_back(oneofName);
          break;
        }
        default: break;
      }
    }
    const std::string fullName = scope + "." + name;
    // Returns the existing object when the name is known, perhaps one made by an earlier
    // extension. Pointers to the type therefore survive a reload, and the attributes below must
    // all be set again.
    Type& t = schema_.Declare(fullName);
    t.isEnum = false;
    t.isMap = mapEntry;
    t.proto3 = proto3;
    t.oneofs = oneofs;
    // Loading the type again starts its own fields afresh; extensions stay.
    TakeFields(t.fields, schema_.goneFields_, [&](const Field& f) {
      // Extensions come from other declarations, which this message's bytes do not repeat, so
      // dropping them here would lose them.
      if (f.extension) return false;
      t.fieldsByName.erase(f.name);
      t.fieldsByNumber.erase(f.number);
      return true;
    });
    for (Reader& piece : fieldPieces) {
      auto field = std::make_unique<Field>();
      if (!ReadField(piece, fullName, *field)) return false;
      // The index comes from the input, so it is checked against the list first. A proto3 optional
      // field sits in a oneof made up just to record presence, so it gets no oneof name.
      if (field->oneofIndex >= 0 && static_cast<std::size_t>(field->oneofIndex) < oneofs.size() &&
          !field->proto3Optional)
        field->oneofName = oneofs[static_cast<std::size_t>(field->oneofIndex)];
      t.AddField(std::move(field), schema_.goneFields_);
    }
    for (Reader& piece : nested)
      if (!ReadMessage(piece, fullName, proto3)) return false;
    for (Reader& piece : enums)
      if (!ReadEnum(piece, fullName)) return false;
    for (Reader& piece : extensions)
      if (!ReadExtension(piece, fullName)) return false;
    return true;
  }

  bool ReadName(Reader& r, std::string& name) {
    std::uint32_t number = 0;
    WireType type{};
    while (!r.AtEnd()) {
      if (!r.Tag(number, type)) return Mark(r);
      if (number == 1 && type == kBytes) {
        std::string_view bytes;
        if (!r.Bytes(bytes)) return Mark(r);
        name = std::string(bytes);
      } else if (!r.Skip(type, number)) {
        return Mark(r);
      }
    }
    return true;
  }

  // Leaves `value` untouched when the option is absent, so the caller's starting value tells "not
  // written" from a written one. If the option occurs twice, the last one wins.
  bool ReadBoolOption(Reader& r, std::uint32_t wanted, std::uint64_t& value) {
    std::uint32_t number = 0;
    WireType type{};
    while (!r.AtEnd()) {
      if (!r.Tag(number, type)) return Mark(r);
      if (number == wanted && type == kVarint) {
        if (!r.Varint(value)) return Mark(r);
      } else if (!r.Skip(type, number)) {
        return Mark(r);
      }
    }
    return true;
  }

  // Fills the field from its descriptor; an extendee, if there is one, goes to `extendee_` for
  // ReadExtension to pick up.
  bool ReadField(Reader& r, const std::string& scope, Field& f) {
    f.scope = scope;
    std::uint32_t number = 0;
    WireType type{};
    while (!r.AtEnd()) {
      if (!r.Tag(number, type)) return Mark(r);
      if (type == kVarint) {
        std::uint64_t v = 0;
        if (!r.Varint(v)) return Mark(r);
        switch (number) {
          case 3: f.number = static_cast<std::int32_t>(v); break;
          case 4: f.label = static_cast<Label>(v); break;
          case 5: f.type = static_cast<FieldType>(v); break;
          case 9: f.oneofIndex = static_cast<int>(v); break;
          case 17: f.proto3Optional = v != 0; break;
          default: break;
        }
      } else if (type == kBytes) {
        std::string_view bytes;
        if (!r.Bytes(bytes)) return Mark(r);
        switch (number) {
          case 1: f.name = std::string(bytes); break;
          case 2: extendee_ = std::string(bytes); break;
          case 6: f.typeName = std::string(bytes); break;
          case 7: f.defaultText = std::string(bytes); break;
          case 8: {  // FieldOptions: packed = 2
            Reader options = r.Sub(bytes);
            // 2 marks "not written": a written false or true replaces it with 0 or 1, and then
            // packedSet records that the proto3 default must not apply.
            std::uint64_t packed = 2;
            if (!ReadBoolOption(options, 2, packed)) return false;
            if (packed != 2) f.packed = packed != 0, f.packedSet = true;
            break;
          }
          default: break;
        }
      } else if (!r.Skip(type, number)) {
        return Mark(r);
      }
    }
    // Numbers outside the known ranges are normalised: a bad label reads as Optional, and a bad
    // type as None, which TypeOf later tries to fill in from the type name.
    if (f.label < Label::Optional || f.label > Label::Repeated) f.label = Label::Optional;
    if (static_cast<int>(f.type) < 0 || static_cast<int>(f.type) > 18) f.type = FieldType::None;
    return true;
  }

  bool ReadEnum(Reader& r, const std::string& scope) {
    std::string name;
    std::vector<EnumValue> values;
    std::uint32_t number = 0;
    WireType type{};
    while (!r.AtEnd()) {
      if (!r.Tag(number, type)) return Mark(r);
      if (type == kBytes && (number == 1 || number == 2)) {
        std::string_view bytes;
        if (!r.Bytes(bytes)) return Mark(r);
        if (number == 1) {
          name = std::string(bytes);
          continue;
        }
        Reader value = r.Sub(bytes);
        EnumValue v;
        std::uint32_t n = 0;
        WireType t{};
        while (!value.AtEnd()) {
          if (!value.Tag(n, t)) return Mark(value);
          std::string_view text;
          std::uint64_t x = 0;
          if (n == 1 && t == kBytes) {
            if (!value.Bytes(text)) return Mark(value);
            v.name = std::string(text);
          } else if (n == 2 && t == kVarint) {
            if (!value.Varint(x)) return Mark(value);
            // Negative numbers arrive as ten-byte varints sign-extended to 64 bits; the cast keeps
            // the low 32 bits, so 0xFFFFFFFFFFFFFFFF becomes -1.
            v.number = static_cast<std::int32_t>(x);
          } else if (!value.Skip(t, n)) {
            return Mark(value);
          }
        }
        values.push_back(std::move(v));
      } else if (!r.Skip(type, number)) {
        return Mark(r);
      }
    }
    // Declared after all values were read, so a malformed enum neither adds a type nor alters one
    // already loaded.
    Type& t = schema_.Declare(scope + "." + name);
    t.isEnum = true;
    t.values = values;
    // The indexes are rebuilt from nothing, or names dropped by a newer declaration would still be
    // found.
    t.valuesByName.clear();
    t.namesByNumber.clear();
    for (const EnumValue& v : values) {
      t.valuesByName[v.name] = v.number;
      t.namesByNumber[v.number] = v.name;
    }
    return true;
  }

  bool ReadExtension(Reader& r, const std::string& scope) {
    auto field = std::make_unique<Field>();
    // The member is shared by all fields read, so a name left by an earlier one must not leak into
    // this one.
    extendee_.clear();
    if (!ReadField(r, scope, *field)) return false;
    if (extendee_.empty()) return true;
    field->extension = true;
    // The extendee is named as a type reference: resolve it like one.
    Field probe;
    probe.typeName = extendee_;
    probe.scope = scope;
    Type* target = schema_.Resolve(probe);
    // When the extendee is not loaded yet, an empty type is declared to carry the field. Loading
    // the message ".a.M" later fills that same type and keeps the extension.
    Type& extended = target ? *target : schema_.Declare(extendee_[0] == '.' ? extendee_ : "." + extendee_);
    extended.AddField(std::move(field), schema_.goneFields_);
    return true;
  }

  Schema& schema_;
  std::string extendee_;
  std::size_t failedAt_ = 0;
};

Type& Schema::Declare(const std::string& fullName) {
  auto& slot = types_[fullName];
  if (!slot) {
    slot = std::make_unique<Type>();
    slot->fullName = fullName;
    // Ids only grow, even across Clear and Remove, so a type declared again under an old name gets
    // a fresh place in the keys table.
    slot->id = ++lastId_;
    const auto dot = fullName.rfind('.');
    slot->name = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    order_.push_back(slot.get());
  }
  return *slot;
}

bool Schema::Load(std::string_view bytes, std::size_t& failedAt) {
  Reader r(bytes);
  DescriptorReader reader(*this);
  // Must come before ReadSet: it replaces fields in place, and a plan first made after that would
  // show a running call the new layout.
  KeepPlans();
  ++generation_;  // fields and the types they name may change, even by a load that fails
  const bool ok = reader.ReadSet(r);
  // When a hook loads during a codec call, the replaced fields wait for the end of that call.
  if (users_ == 0) Collect();
  if (ok) return true;
  failedAt = std::max(reader.failedAt(), r.Offset());
  return false;
}

Type* Schema::Find(std::string_view name) const {
  if (name.empty()) return nullptr;
  // One key buffer for all look-ups: no allocation per call once it has grown.
  key_.clear();
  if (name[0] != '.') key_.push_back('.');
  key_.append(name);
  const auto it = types_.find(key_);
  return it == types_.end() ? nullptr : it->second.get();
}

Type* Schema::FindAgain(std::string_view name) const {
  // The generation is compared because the type behind `last_` may have been removed or freed
  // since. Misses are not remembered, so they go through Find each time.
  if (last_ && lastGeneration_ == generation_ && name == lastName_) return last_;
  Type* found = Find(name);
  if (found) {
    lastName_.assign(name);
    last_ = found;
    lastGeneration_ = generation_;
  }
  return found;
}

Type* Schema::Resolve(const Field& field) const {
  // A pointer from an older generation may lead to a freed type, so it is ignored and looked up
  // anew.
  if (field.resolved && field.resolvedGeneration == generation_) return field.resolved;
  Type* found = nullptr;
  const std::string& name = field.typeName;
  if (name.empty()) return nullptr;
  if (name[0] == '.') {
    found = Find(name);
  } else {
    // Relative: the innermost enclosing scope that has it.
    std::string scope = field.scope;
    for (;;) {
      // For "B" in scope ".a.M" this tries ".a.M.B", then ".a.B", then ".B". The last comes from
      // the empty scope, which has no dot left and ends the loop.
      if ((found = Find(scope + "." + name))) break;
      const auto dot = scope.rfind('.');
      if (dot == std::string::npos) break;
      scope.resize(dot);
    }
  }
  // Only a hit is kept: a type loaded later may still answer a miss.
  if (found) {
    field.resolved = found;
    field.resolvedGeneration = generation_;
  }
  return found;
}

// A type written in the descriptor wins without a look-up. None comes back when the named type is
// not loaded, and since that miss is not cached, a later load can change the answer.
FieldType Schema::TypeOf(const Field& field) const {
  if (field.type != FieldType::None) return field.type;
  const Type* t = Resolve(field);
  if (!t) return FieldType::None;
  return t->isEnum ? FieldType::Enum : FieldType::Message;
}

void Schema::Clear() {
  KeepPlans();
  // The types move to the gone list with their plans and fields, so clearing the map below
  // destroys none that a call is reading.
  for (auto& [name, type] : types_) goneTypes_.push_back(std::move(type));
  types_.clear();
  order_.clear();
  ++generation_;
  if (users_ == 0) Collect();
}

// Takes away just the named type; types nested in it are entries of their own and stay. An unknown
// name changes nothing, not even the generation.
void Schema::Remove(std::string_view name) {
  Type* t = Find(name);
  if (!t) return;
  KeepPlans();
  std::erase(order_, t);
  // Looked up by the full name, since `name` may come without its leading dot.
  const auto it = types_.find(t->fullName);
  goneTypes_.push_back(std::move(it->second));
  types_.erase(it);
  ++generation_;
  if (users_ == 0) Collect();
}

void Schema::KeepPlans() const {
  if (users_ == 0) return;
  // Covers all message types and not just those already used, because the running call may still
  // reach any of them. Enums have no fields to lay out.
  for (const Type* t : order_)
    if (!t->isEnum) PlanOf(*this, *t);
}

// To be called only with `users_` at 0, as it destroys objects that plans in use point to. It is
// const, over mutable lists, because InUse and ReleaseTo hold a const schema.
void Schema::Collect() const {
  goneTypes_.clear();
  goneFields_.clear();
}

}  // namespace Stage::Lua::Pb
