#pragma once
// A multicast event: handlers run in subscription order; adding or removing handlers while
// the event is being raised is safe (changes apply from the next raise), and so is a handler
// that destroys the event's owner: the raise then ends without touching the event again.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Stage {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = std::uint64_t;

  Event() = default;
  // Copies take the handlers, never the state of a raise in progress.
  Event(const Event& other) : handlers_(other.handlers_), lastToken_(other.lastToken_) {}
  Event& operator=(const Event& other) {
    if (this != &other) {
      handlers_ = other.handlers_;
      lastToken_ = other.lastToken_;
      Compact();
    }
    return *this;
  }
  ~Event() {
    if (destroyed_) *destroyed_ = true;
  }

  Token Add(Handler handler) {
    const Token token = ++lastToken_;
    handlers_.push_back({token, std::move(handler)});
    return token;
  }
  void Remove(Token token) {
    for (auto& h : handlers_)
      if (h.token == token) h.handler = nullptr;
    Compact();
  }
  void Clear() {
    for (auto& h : handlers_) h.handler = nullptr;
    Compact();
  }
  [[nodiscard]] bool empty() const {
    for (const auto& h : handlers_)
      if (h.handler) return false;
    return true;
  }
  [[nodiscard]] std::size_t size() const {
    std::size_t n = 0;
    for (const auto& h : handlers_)
      if (h.handler) ++n;
    return n;
  }

  void Invoke(Args... args) {
    bool destroyed = false;
    bool* const outer = std::exchange(destroyed_, &destroyed);
    ++raising_;
    const std::size_t count = handlers_.size();
    for (std::size_t i = 0; i < count; ++i)
      if (handlers_[i].handler) {
        auto handler = handlers_[i].handler;  // survives removal inside the call
        handler(args...);
        if (destroyed) {
          if (outer) *outer = true;  // an enclosing raise of this event stops too
          return;
        }
      }
    destroyed_ = outer;
    --raising_;
    Compact();
  }
  void operator()(Args... args) { Invoke(std::forward<Args>(args)...); }

 private:
  struct Entry {
    Token token;
    Handler handler;
  };
  void Compact() {
    if (raising_ > 0) return;
    std::erase_if(handlers_, [](const Entry& e) { return !e.handler; });
  }
  std::vector<Entry> handlers_;
  Token lastToken_ = 0;
  int raising_ = 0;
  bool* destroyed_ = nullptr;  // set by the innermost raise in progress
};

}  // namespace Stage
