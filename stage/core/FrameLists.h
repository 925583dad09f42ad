#pragma once
// The behaviours the frame loop calls: those waiting for Start, and per hook those that
// override it. Removal leaves a hole, so a list can change while it is being walked.
#include <cstdint>
#include <vector>

namespace Stage {

class Behaviour;

class FrameLists {
 public:
  // A behaviour that went live: Start first if it never ran, else straight to its hooks.
  void Add(Behaviour& b);
  void Remove(Behaviour& b);

  void RunStarts();
  void RunFixedUpdate() { Run(kFixed); }
  void RunUpdate() { Run(kUpdate); }
  void RunLateUpdate() { Run(kLate); }
  [[nodiscard]] std::size_t liveCount() const;

 private:
  enum List { kUpdate = 0, kLate = 1, kFixed = 2, kStart = 3, kListCount = 4 };
  void Insert(List list, Behaviour& b);
  void Erase(List list, Behaviour& b);
  void Run(List list);
  template <void (Behaviour::*Hook)()>
  void Walk(List list, const char* hook);
  void Compact(List list);

  std::vector<Behaviour*> lists_[kListCount];
  std::uint32_t holes_[kListCount] = {};
  int walking_[kListCount] = {};
};

}  // namespace Stage
