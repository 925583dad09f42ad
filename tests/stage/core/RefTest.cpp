/*
 * Checks what dereferencing a Ref does: a live handle yields its object through * and ->, while an
 * empty handle, or one whose object is gone, ends the process with the text in kBroken. Each dead
 * handle comes from a lambda, so it is made fresh in the loop.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "stage/core/Destroy.h"
#include "stage/core/SceneObject.h"
#include "stage/time/App.h"

using namespace Stage;

namespace {

constexpr const char* kBroken = "Ref dereferenced while null or after its object was destroyed";

struct RefTest : ::testing::Test {
  App app;
};

TEST_F(RefTest, ALiveHandleReadsItsObjectThroughEitherOperator) {
  auto& object = SceneObject::Create("Live");
  const Ref<SceneObject> handle(object);
  EXPECT_EQ(&*handle, &object);
  EXPECT_EQ(handle->name(), "Live");
}

TEST_F(RefTest, ReadingThroughADeadHandleStopsWithTheBrokenInvariant) {
  // Runs each death check in a newly started copy of the test binary, since a bare fork is
  // unreliable once other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    std::string what;
    std::function<Ref<SceneObject>()> handle;
  };
  const Case cases[] = {
      {"null", [] { return Ref<SceneObject>(); }},
      {"destroyed now",
       [] {
         Ref<SceneObject> handle(SceneObject::Create("Gone"));
         DestroyImmediate(*handle);
         return handle;
       }},
      {"destroyed at the end of the frame",
       [this] {
         Ref<SceneObject> handle(SceneObject::Create("Later"));
         Destroy(*handle);
         // Destroy waits for the end of the frame, so one has to run before the handle reads as
         // dead.
         app.Step(0.02);
         return handle;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Ref<SceneObject> handle = c.handle();
    ASSERT_FALSE(handle);
    EXPECT_EQ(handle.get(), nullptr) << "get() still answers null without stopping";
    EXPECT_DEATH((void)handle->name(), kBroken);
    EXPECT_DEATH((void)&*handle, kBroken);
  }
}

}  // namespace
