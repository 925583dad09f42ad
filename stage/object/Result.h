#pragma once
// What a reader of outside input hands back: the value read, or a text saying what is wrong
// with the input (naming the file and the place in it where it can).
//
//   Result<Versions> read = Versions::Read(bytes, false);
//   if (!read) return Log::Error(read.error());
//   use(*read);
#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace Stage {

// The failed side, convertible to a Result of any type: `return Failure{"cut short"};`.
struct Failure {
  std::string error;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}           // NOLINT: a value reads as success
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {  // NOLINT
    assert(!std::get<1>(state_).error.empty() && "a failure says what failed");
  }

  [[nodiscard]] bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  [[nodiscard]] T& value() & { return Get(); }
  [[nodiscard]] const T& value() const& { return Get(); }
  [[nodiscard]] T&& value() && { return std::move(Get()); }
  T& operator*() & { return Get(); }
  const T& operator*() const& { return Get(); }
  T&& operator*() && { return std::move(Get()); }
  T* operator->() { return &Get(); }
  const T* operator->() const { return &Get(); }

  // Empty on success.
  [[nodiscard]] const std::string& error() const {
    static const std::string none;
    return ok() ? none : std::get<1>(state_).error;
  }
  // The failure, to pass on from a reader to its caller.
  [[nodiscard]] Failure failure() const { return Failure{error()}; }

 private:
  T& Get() {
    assert(ok() && "value() of a failed read");
    return std::get<0>(state_);
  }
  const T& Get() const {
    assert(ok() && "value() of a failed read");
    return std::get<0>(state_);
  }

  std::variant<T, Failure> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : error_(std::move(failure.error)) {  // NOLINT
    assert(!error_.empty() && "a failure says what failed");
  }

  [[nodiscard]] bool ok() const { return error_.empty(); }
  explicit operator bool() const { return ok(); }
  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] Failure failure() const { return Failure{error_}; }

 private:
  std::string error_;
};

}  // namespace Stage
