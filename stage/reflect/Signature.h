/*
 * Takes a callable's type apart at compile time; the specialisations forward to the function
 * pointer form, which defines Result and Params.
 */
#pragma once
// Return and parameter types of functions, member functions and lambdas.
#include <tuple>

namespace Stage::detail {

// Lambdas land here; their operator() must be neither overloaded nor a template.
template <class F>
struct Signature : Signature<decltype(&F::operator())> {};
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using Result = R;
  using Params = std::tuple<A...>;
};
template <class R, class... A>
struct Signature<R(A...)> : Signature<R (*)(A...)> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...)> : Signature<R (*)(A...)> {
  using Class = C;
};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (*)(A...)> {
  using Class = C;
};
// noexcept is part of the function type, so these members need their own match.
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) noexcept> : Signature<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (C::*)(A...) const> {};

}  // namespace Stage::detail
