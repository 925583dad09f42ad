/*
 * Picks, for a parameter or result type A, how a Value becomes an argument. From() checks the
 * value and fills a Stored object, Use() then turns that object into an A for the call, and To()
 * maps a result back. The Stored object must outlive the call, because references, views and
 * pointers from Use() lead into it or to what it refers to. Use() is meant to follow a successful
 * From().
 */
#pragma once
// How the parameters and results of reflected methods and properties map to values: through
// their codecs, with object pointers and references held as handles until the call, views
// as strings, and optional parameters accepting null.
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "stage/reflect/Codec.h"

namespace Stage::detail {

template <class A>
struct Conversion {
  using Stored = std::remove_cvref_t<A>;
  static constexpr bool kOptional = false;
  static const ValueType& Type() { return Codec<Stored>::Type(); }
  static std::string From(const Value& v, Stored& out) { return Codec<Stored>::From(v, out); }
  // A parameter taken by value is moved out of `s`, so Use() can serve such an argument only once;
  // an lvalue reference binds to `s` itself.
  static A Use(Stored& s) {
    if constexpr (std::is_lvalue_reference_v<A>)
      return s;
    else
      return std::move(s);
  }
  static Value To(const Stored& v) { return Codec<Stored>::To(v); }
};

template <class A>
requires std::same_as<std::remove_cvref_t<A>, std::string_view>
struct Conversion<A> {
  using Stored = std::string;
  static constexpr bool kOptional = false;
  static const ValueType& Type() { return Codec<std::string>::Type(); }
  static std::string From(const Value& v, Stored& out) { return Codec<std::string>::From(v, out); }
  static std::string_view Use(Stored& s) { return s; }
  // Copies the characters, so the value does not depend on the buffer behind the view.
  static Value To(std::string_view v) { return std::string(v); }
};

// An object pointer: null is a value like any other.
template <class A>
requires(
    std::is_pointer_v<A>&& std::derived_from<std::remove_cv_t<std::remove_pointer_t<A>>, Object>) struct Conversion<A> {
  using O = std::remove_cv_t<std::remove_pointer_t<A>>;
  using Stored = Ref<O>;
  static constexpr bool kOptional = false;
  static const ValueType& Type() { return Codec<Ref<O>>::Type(); }
  static std::string From(const Value& v, Stored& out) { return Codec<Ref<O>>::From(v, out); }
  static A Use(Stored& s) { return s.get(); }
  // The handle type is not const, so a const pointer loses its constness here.
  static Value To(A p) { return Ref<Object>(const_cast<O*>(p)); }
};

// An object reference: null is an error.
template <class A>
requires(std::is_lvalue_reference_v<A>&& std::derived_from<std::remove_cvref_t<A>, Object>) struct Conversion<A> {
  using O = std::remove_cvref_t<A>;
  using Stored = Ref<O>;
  static constexpr bool kOptional = false;
  static const ValueType& Type() { return Codec<Ref<O>>::Type(); }
  static std::string From(const Value& v, Stored& out) {
    if (auto error = Codec<Ref<O>>::From(v, out); !error.empty()) return error;
    // The codec accepts null by clearing `out`, so emptiness is tested afterwards; Use()
    // dereferences without a check.
    return out ? std::string{} : Type().name + " expected, got nil";
  }
  static A Use(Stored& s) { return *s; }
  static Value To(A r) { return Ref<Object>(const_cast<O*>(&r)); }
};

// Having a value_type is not enough, as vectors and strings have one too; the second test admits
// only std::optional.
template <class A>
requires(requires { typename std::remove_cvref_t<A>::value_type; } &&
         std::same_as<std::remove_cvref_t<A>,
                      std::optional<typename std::remove_cvref_t<A>::value_type>>) struct Conversion<A> {
  using Inner = Conversion<typename std::remove_cvref_t<A>::value_type>;
  using Stored = std::optional<typename Inner::Stored>;
  static constexpr bool kOptional = true;
  static const ValueType& Type() { return Inner::Type(); }
  static std::string From(const Value& v, Stored& out) {
    // Null is caught before the inner conversion, so an optional object pointer becomes nullopt,
    // not an optional holding a null pointer.
    if (v.IsNull()) return out.reset(), std::string{};
    typename Inner::Stored inner{};
    if (auto error = Inner::From(v, inner); !error.empty()) return error;
    out = std::move(inner);
    return {};
  }
  static std::remove_cvref_t<A> Use(Stored& s) {
    if (!s) return std::nullopt;
    return Inner::Use(*s);
  }
};

}  // namespace Stage::detail
