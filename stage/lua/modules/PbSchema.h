#pragma once
// The protobuf types a "pb" state knows: messages, enums and their fields, read from
// descriptor sets (FileDescriptorSet bytes) with no help from a protobuf library, so sets
// from any compiler load, in any order, dependencies or not.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "stage/lua/modules/PbPlan.h"

namespace Stage::Lua::Pb {

// Field types by their descriptor numbers.
enum class FieldType : int {
  None = 0,
  Double = 1,
  Float = 2,
  Int64 = 3,
  UInt64 = 4,
  Int32 = 5,
  Fixed64 = 6,
  Fixed32 = 7,
  Bool = 8,
  String = 9,
  Group = 10,
  Message = 11,
  Bytes = 12,
  UInt32 = 13,
  Enum = 14,
  SFixed32 = 15,
  SFixed64 = 16,
  SInt32 = 17,
  SInt64 = 18,
};
enum class Label : int { Optional = 1, Required = 2, Repeated = 3 };

[[nodiscard]] std::string_view FieldTypeName(FieldType type);
[[nodiscard]] std::optional<FieldType> FieldTypeNamed(std::string_view name);
// Types whose repeated values may be packed.
[[nodiscard]] bool IsPackable(FieldType type);

struct Type;

struct Field {
  std::string name;
  std::int32_t number = 0;
  FieldType type = FieldType::None;
  Label label = Label::Optional;
  std::string typeName;  // of a message or enum field, as the descriptor wrote it
  std::string scope;     // the full name the field was declared in, to resolve relative names
  std::optional<std::string> defaultText;
  bool packed = false;
  bool packedSet = false;  // [packed=…] written: otherwise proto3 packs by default
  bool proto3Optional = false;
  int oneofIndex = -1;
  std::string oneofName;
  Type* owner = nullptr;
  bool extension = false;            // added to its message by an extension declaration
  mutable Type* resolved = nullptr;  // the message or enum type, found on first use
  mutable std::uint64_t resolvedGeneration = 0;

  [[nodiscard]] bool repeated() const { return label == Label::Repeated; }
};

struct EnumValue {
  std::string name;
  std::int32_t number = 0;
};

struct Type {
  std::string fullName;  // with the leading dot
  std::string name;      // the last part
  bool isEnum = false;
  bool isMap = false;  // a map entry message
  bool proto3 = false;
  // Fields in declaration order; look-ups by name and number.
  std::vector<std::unique_ptr<Field>> fields;
  std::unordered_map<std::string, Field*> fieldsByName;
  std::map<std::int32_t, Field*> fieldsByNumber;
  std::vector<std::string> oneofs;
  // Enums: values in declaration order; a number declared twice (an alias) decodes to the
  // name declared last.
  std::vector<EnumValue> values;
  std::unordered_map<std::string, std::int32_t> valuesByName;
  std::unordered_map<std::int32_t, std::string> namesByNumber;

  [[nodiscard]] const Field* FieldNamed(std::string_view n) const;
  [[nodiscard]] const Field* FieldNumbered(std::int32_t n) const;
  // The kind pb.type reports: "message", "enum" or "map".
  [[nodiscard]] const char* kind() const { return isEnum ? "enum" : isMap ? "map" : "message"; }
  // A field declared again replaces the old one, which goes to `replaced`.
  Field& AddField(std::unique_ptr<Field> field, std::vector<std::unique_ptr<Field>>& replaced);

  // Its place in the state's keys table, which holds its field names as Lua strings.
  int id = 0;
  // The codec's layout of the fields (see PlanOf).
  mutable std::shared_ptr<Plan> plan;
};

class Schema {
 public:
  // Reads a descriptor set. On malformed bytes returns false with the offset reached;
  // the types read before stay.
  bool Load(std::string_view bytes, std::size_t& failedAt);

  // By name with or without the leading dot.
  [[nodiscard]] Type* Find(std::string_view name) const;
  // Find, remembering the last type found: scripts name the same type call after call.
  [[nodiscard]] Type* FindAgain(std::string_view name) const;
  // The message or enum type a field names (relative names resolved outward from the
  // field's scope); null when no such type is loaded.
  [[nodiscard]] Type* Resolve(const Field& field) const;
  // The field's type with a missing descriptor type filled in from the named type.
  [[nodiscard]] FieldType TypeOf(const Field& field) const;

  void Clear();
  void Remove(std::string_view name);
  [[nodiscard]] const std::vector<Type*>& types() const { return order_; }
  // Changes whenever types come, change or go, so cached look-ups and plans start again.
  [[nodiscard]] std::uint64_t generation() const { return generation_; }
  // Plans made for an older generation are made again.
  [[nodiscard]] std::uint64_t planGeneration() const { return users_ ? callGeneration_ : generation_; }

  // The holds of the calls under way, and their count put back to what it was before a
  // call: one that an error ended past its clean-up (out of memory, say) left its hold.
  [[nodiscard]] int users() const { return users_; }
  void ReleaseTo(int users) const {
    if (users_ <= users) return;
    users_ = users;
    if (users_ == 0) Collect();
  }

  // Held by each codec call: a hook may clear or load types while the call still reads
  // them. The call goes on with the types as it found them: their plans are kept, and types
  // and fields that go stay until the outermost call is over.
  class InUse {
   public:
    explicit InUse(const Schema& schema) : schema_(schema) {
      if (schema_.users_++ == 0) schema_.callGeneration_ = schema_.generation_;
    }
    ~InUse() {
      if (--schema_.users_ == 0) schema_.Collect();
    }
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;

   private:
    const Schema& schema_;
  };

 private:
  Type& Declare(const std::string& fullName);
  // Before types change under a call: every type gets the plan the call would have made.
  void KeepPlans() const;
  // Frees what went while no call was using it.
  void Collect() const;

  std::unordered_map<std::string, std::unique_ptr<Type>> types_;
  std::vector<Type*> order_;
  std::uint64_t generation_ = 1;
  int lastId_ = 0;
  mutable std::string key_;
  mutable std::string lastName_;
  mutable Type* last_ = nullptr;
  mutable std::uint64_t lastGeneration_ = 0;
  mutable int users_ = 0;
  mutable std::uint64_t callGeneration_ = 0;
  mutable std::vector<std::unique_ptr<Type>> goneTypes_;
  mutable std::vector<std::unique_ptr<Field>> goneFields_;
  friend class DescriptorReader;
};

}  // namespace Stage::Lua::Pb
