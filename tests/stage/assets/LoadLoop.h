#pragma once
// Steps the manual clock until an operation is done. Workers run on real threads, so the
// number of frames varies; the cap only stops a hung test.
#include <thread>

#include "stage/routine/Wait.h"
#include "stage/time/App.h"

namespace Testing {

template <class Op>
bool StepUntilDone(Stage::App& app, const Op& op, int maxFrames = 200000) {
  for (int i = 0; i < maxFrames && !Stage::IsDone(op); ++i) {
    app.Step(1.0 / 30.0);
    std::this_thread::yield();
  }
  return Stage::IsDone(op);
}

}  // namespace Testing
