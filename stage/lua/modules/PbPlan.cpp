/*
 * Turns a message type's fields into a plan: one slot per field, with its resolved type, wire
 * types and ready-made tag bytes, plus lists of pointers into those slots sorted by use. PlanOf is
 * the way in; it caches the plan on the type and rebuilds it once the schema's plan generation has
 * moved past the plan's stamp. The small predicates above it settle wire type, presence and
 * packing for each slot.
 */
#include "stage/lua/modules/PbPlan.h"

#include <algorithm>

#include "stage/lua/modules/PbSchema.h"
#include "stage/lua/modules/PbWire.h"

namespace Stage::Lua::Pb {

WireType WireOf(FieldType t) {
  switch (t) {
    case FieldType::Double:
    case FieldType::Fixed64:
    case FieldType::SFixed64: return kFixed64;
    case FieldType::Float:
    case FieldType::Fixed32:
    case FieldType::SFixed32: return kFixed32;
    case FieldType::String:
    case FieldType::Bytes:
    case FieldType::Message: return kBytes;
    case FieldType::Group: return kGroupStart;
    default: return kVarint;
  }
}

// Doesn't test for proto3 itself: the caller must combine it with the type's syntax, as MakePlan
// does.
bool ImplicitPresence(const Field& f, FieldType t) {
  return !f.repeated() && f.oneofName.empty() && !f.proto3Optional && t != FieldType::Message && t != FieldType::Group;
}

bool IsPacked(const Field& f, FieldType t) {
  if (!f.repeated() || !IsPackable(t)) return false;
  // An explicit packed option wins either way; without one, proto3 packs and proto2 doesn't.
  return f.packedSet ? f.packed : f.owner->proto3;
}

// Needs byNumber sorted by unsigned number, the order MakePlan's sort gives; null when no field
// has the number.
const Slot* Plan::Search(std::uint32_t number) const {
  const auto at = std::lower_bound(byNumber.begin(), byNumber.end(), number, [](const Slot* s, std::uint32_t n) {
    return static_cast<std::uint32_t>(s->field->number) < n;
  });
  return at != byNumber.end() && static_cast<std::uint32_t>((*at)->field->number) == number ? *at : nullptr;
}

namespace {

std::shared_ptr<Plan> MakePlan(const Schema& schema, const Type& type) {
  auto plan = std::make_shared<Plan>();
  plan->generation = schema.generation();
  // The lists below keep pointers into slots, so slots must not grow once they are filled.
  plan->slots.reserve(type.fields.size());
  int index = 0;
  for (const auto& f : type.fields) {
    Slot s;
    s.field = f.get();
    s.type = schema.TypeOf(*f);
    if (s.type == FieldType::Message || s.type == FieldType::Group || s.type == FieldType::Enum)
      s.sub = schema.Resolve(*f);
    s.repeated = f->repeated();
    s.packable = IsPackable(s.type);
    s.packed = IsPacked(*f, s.type);
    s.map = s.repeated && s.type == FieldType::Message && s.sub && s.sub->isMap;
    s.implicit = type.proto3 && ImplicitPresence(*f, s.type);
    s.oneof = !f->oneofName.empty();
    const WireType wire = WireOf(s.type);
    s.wire = static_cast<std::uint8_t>(wire);
    // A packed list is one length-delimited record, while s.wire keeps the wire type of a single
    // element.
    s.tagWire = static_cast<std::uint8_t>(s.packed || s.map ? kBytes : wire);
    // The tag is a varint, low seven bits first: field 16 with wire type 2 gives 130, stored as
    // 0x82 0x01.
    std::uint64_t tag = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(f->number)) << 3) | s.tagWire;
    while (tag >= 0x80 && s.tagSize < 4) {
      s.tag[s.tagSize++] = static_cast<char>((tag & 0x7F) | 0x80);
      tag >>= 7;
    }
    s.tag[s.tagSize++] = static_cast<char>(tag);
    s.index = ++index;
    plan->slots.push_back(s);
  }
  std::uint32_t highest = 0;
  for (const Slot& s : plan->slots) {
    plan->byNumber.push_back(&s);
    const auto number = static_cast<std::uint32_t>(s.field->number);
    if (number < Plan::kDirect) highest = std::max(highest, number);
    const FieldType t = s.type;
    const bool scalar = !s.repeated && t != FieldType::Message && t != FieldType::Group;
    // A proto3 field marked optional stays out, whereas a proto2 scalar outside a oneof goes in.
    if (scalar && (type.proto3 ? s.implicit : !s.oneof)) {
      plan->scalars.push_back(&s);
      plan->scalarSet.Mark(s.index);
      plan->scalarsTracked = plan->scalarsTracked && s.index <= Seen::kTracked;
    }
    if (s.repeated) plan->lists.push_back(&s);
    if (!s.repeated && t == FieldType::Message && !s.oneof) plan->messages.push_back(&s);
  }
  std::stable_sort(plan->byNumber.begin(), plan->byNumber.end(), [](const Slot* a, const Slot* b) {
    return static_cast<std::uint32_t>(a->field->number) < static_cast<std::uint32_t>(b->field->number);
  });
  // Sized by the highest number below kDirect, so one large field number can't inflate the table;
  // gaps stay null.
  plan->numbered.assign(plan->slots.empty() ? 0 : highest + 1, nullptr);
  for (const Slot& s : plan->slots) {
    const auto number = static_cast<std::uint32_t>(s.field->number);
    if (number < Plan::kDirect) plan->numbered[number] = &s;
  }
  return plan;
}

}  // namespace

// A rebuild replaces type.plan, so a reference from an earlier call may dangle afterwards.
const Plan& PlanOf(const Schema& schema, const Type& type) {
  if (!type.plan || type.plan->generation < schema.planGeneration()) type.plan = MakePlan(schema, type);
  return *type.plan;
}

}  // namespace Stage::Lua::Pb
