#pragma once
// A behaviour that writes every lifecycle call it gets into a shared journal.
#include <string>
#include <vector>

#include "stage/core/Behaviour.h"
#include "stage/core/SceneObject.h"

namespace StageTest {

struct Journal {
  std::vector<std::string> lines;
  void Add(const std::string& who, const char* what) { lines.push_back(who + "." + what); }
  void Clear() { lines.clear(); }
};

class Recorder : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "Test.Recorder";
  Journal* journal = nullptr;
  std::string who;
  int updates = 0;

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override {
    ++updates;
    Note("Update");
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }

 private:
  void Note(const char* what) {
    if (journal) journal->Add(who.empty() ? sceneObject().name() : who, what);
  }
};

// Adds a recorder to an inactive object so Awake is journaled too, then activates it.
inline Recorder& AddRecorder(Stage::SceneObject& object, Journal& journal) {
  const bool wasActive = object.activeSelf();
  object.SetActive(false);
  auto& r = object.AddComponent<Recorder>();
  r.journal = &journal;
  object.SetActive(wasActive);
  return r;
}

}  // namespace StageTest
