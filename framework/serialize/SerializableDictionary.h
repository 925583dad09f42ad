/*
 * Pairs live in a vector that fixes their order, and a hash map from key to position makes lookups
 * fast. The two public lists are a separate stored form: OnBeforeSerialize fills them from the
 * pairs, and OnAfterDeserialize rebuilds pairs and map from them. The codec at the end runs both
 * steps itself, so storing works on a copy and loading replaces the target only on success.
 */
#pragma once
// A dictionary that mirrors itself into a key list and a value list, so templates and data
// assets store it and rebuild it on load. Enumerates in insertion order.
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "stage/log/Log.h"
#include "stage/reflect/Codec.h"

namespace Framework::Serizalize {

template <class TKey, class TValue>
class SerializableDictionary {
 public:
  using Entry = std::pair<TKey, TValue>;

  // False, changing nothing, when the key is already there.
  bool Add(const TKey& key, TValue value) {
    if (index_.contains(key)) return false;
    // The size before the append is the new pair's position: with two pairs stored, the key maps
    // to 2.
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
    return true;
  }
  // A missing key is inserted with a default value. The reference holds only until the next
  // insertion or removal, since the vector may move its pairs.
  TValue& operator[](const TKey& key) {
    if (auto it = index_.find(key); it != index_.end()) return entries_[it->second].second;
    Add(key, TValue{});
    return entries_.back().second;
  }
  [[nodiscard]] const TValue* TryGetValue(const TKey& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  [[nodiscard]] bool ContainsKey(const TKey& key) const { return index_.contains(key); }
  bool Remove(const TKey& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Erasing shifts every later pair down: removing B from A, B, C moves C from 2 to 1, so its
    // old position would be wrong.
    Reindex();
    return true;
  }
  void Clear() {
    entries_.clear();
    index_.clear();
  }
  [[nodiscard]] std::size_t Count() const { return entries_.size(); }
  [[nodiscard]] auto begin() const { return entries_.begin(); }
  [[nodiscard]] auto end() const { return entries_.end(); }

  // The stored lists, as last filled by OnBeforeSerialize or a load; not live views.
  [[nodiscard]] const std::vector<TKey>& Keys() const { return _keys; }
  [[nodiscard]] const std::vector<TValue>& Values() const { return _values; }

  void OnBeforeSerialize() {
    _keys.clear();
    _values.clear();
    _keys.reserve(entries_.size());
    _values.reserve(entries_.size());
    for (const auto& [key, value] : entries_) {
      _keys.push_back(key);
      _values.push_back(value);
    }
  }
  // Surplus entries of the longer list are ignored; a repeated key is logged and skipped.
  void OnAfterDeserialize() {
    // Pairs from before the load must go first, or their keys would count as repeats.
    Clear();
    // Three keys with two values give two pairs. For keys a, b, a with three values, the first a
    // wins and index 2 is logged.
    const std::size_t n = std::min(_keys.size(), _values.size());
    for (std::size_t i = 0; i < n; ++i)
      if (!Add(_keys[i], _values[i]))
        Stage::Log::Error("SerializableDictionary: repeated key at index " + std::to_string(i));
  }

  [[nodiscard]] std::string ToString() const {
    std::ostringstream out;
    out << "count:" << entries_.size() << "\n";
    for (const auto& [key, value] : entries_) out << key << ":" << value << "\n";
    return out.str();
  }

  std::vector<TKey> _keys;
  std::vector<TValue> _values;

 private:
  void Reindex() {
    index_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
  }
  std::vector<Entry> entries_;
  // For each position i, index_ maps entries_[i].first to i; any change to entries_ must restore
  // this.
  std::unordered_map<TKey, std::size_t> index_;
};

}  // namespace Framework::Serizalize

// Stored as its two lists, through the same registry that stores every field.
template <class K, class V>
struct Stage::Codec<Framework::Serizalize::SerializableDictionary<K, V>> {
  using Dictionary = Framework::Serizalize::SerializableDictionary<K, V>;
  static const ValueType& Type() {
    // Static because the type below keeps a pointer to it. The field names must match those used
    // in To and From.
    static const StructInfo info = [] {
      StructInfo s{.name = "SerializableDictionary"};
      s.fields.push_back({.name = "_keys", .type = &Codec<std::vector<K>>::Type()});
      s.fields.push_back({.name = "_values", .type = &Codec<std::vector<V>>::Type()});
      return s;
    }();
    static const ValueType type{.kind = ValueKind::Struct, .name = "SerializableDictionary", .structInfo = &info};
    return type;
  }
  static Value To(const Dictionary& d) {
    // The source is const and its lists may be stale, so a copy fills its own.
    Dictionary copy = d;
    copy.OnBeforeSerialize();
    return ValueMap{{"_keys", Codec<std::vector<K>>::To(copy._keys)},
                    {"_values", Codec<std::vector<V>>::To(copy._values)}};
  }
  // Returns an empty string on success, else the reason, with out untouched. An absent list stays
  // empty, which yields an empty dictionary.
  static std::string From(const Value& v, Dictionary& out) {
    const auto* map = v.Get<ValueMap>();
    if (!map) return "expected an object with _keys and _values";
    Dictionary result;
    for (const auto& [key, member] : *map) {
      std::string error;
      if (key == "_keys")
        error = Codec<std::vector<K>>::From(member, result._keys);
      else if (key == "_values")
        error = Codec<std::vector<V>>::From(member, result._values);
      else
        error = "unknown field \"" + key + "\"";
      if (!error.empty()) return key + ": " + error;
    }
    result.OnAfterDeserialize();
    out = std::move(result);
    return {};
  }
};
