// A frame of an unchanged screen allocates nothing once it is warm: neither the frame loop with
// the null back end (the user interface laid out, collected and listed for drawing) nor the
// window back end drawing it. Allocations are counted by this program's own operator new, on
// the test's thread only (the log writer and the workers may allocate as they like), and
// outside SDL (whose own allocations and its drivers' are not the back end's).
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "UiFixture.h"
#include "stage/render/SdlRenderBackend.h"
#include "stage/ui/Button.h"
#include "stage/ui/CanvasGroup.h"
#include "stage/ui/InputField.h"
#include "stage/ui/RectMask2D.h"
#include "stage/ui/ScrollRect.h"
#include "stage/ui/Text.h"
#include "tests/support/WindowFixture.h"

namespace {

thread_local bool counting = false;
thread_local bool inspecting = false;
thread_local long allocations = 0;

// SDL and the display's drivers below it allocate as they please (a software GL driver
// compiles with its own C++ code); what they allocate is theirs, not the frame's.
bool MadeInsideSdl() {
  void* frames[96];
  const int count = backtrace(frames, 96);
  for (int i = 2; i < count; ++i) {
    Dl_info info;
    if (dladdr(frames[i], &info) != 0 && info.dli_fname && std::strstr(info.dli_fname, "libSDL2")) return true;
  }
  return false;
}

void* Allocate(std::size_t size, std::size_t alignment = 0) {
  if (counting && !inspecting) {
    inspecting = true;  // the stack's walk may allocate itself
    if (!MadeInsideSdl()) ++allocations;
    inspecting = false;
  }
  if (size == 0) size = 1;
  void* p = nullptr;
  if (alignment > alignof(std::max_align_t)) {
    if (posix_memalign(&p, alignment, size) != 0) p = nullptr;
  } else {
    p = std::malloc(size);
  }
  return p;
}

// Allocations made by what runs inside, on this thread.
template <class Work>
long CountAllocations(Work&& work) {
  allocations = 0;
  counting = true;
  work();
  counting = false;
  return allocations;
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  if (void* p = Allocate(size, static_cast<std::size_t>(alignment))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  if (void* p = Allocate(size, static_cast<std::size_t>(alignment))) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace UiTest;

std::shared_ptr<Texture2D> Checks() {
  ImageData image{.width = 8, .height = 8, .rgba = {}};
  for (int i = 0; i < 64; ++i)
    for (std::uint8_t c : {std::uint8_t(i * 4), std::uint8_t(255 - i * 4), std::uint8_t(128), std::uint8_t(255)})
      image.rgba.push_back(c);
  return std::make_shared<Texture2D>("checks", std::move(image));
}

// A screen as the game shows one: pictures, plain and styled labels longer than a short
// string holds, a button, an input field, a faded group and a masked, scrolled list.
struct FrameAllocationTest : UiFixture {
  std::shared_ptr<Texture2D> texture = Checks();
  Canvas& canvas = MakeCanvas("Canvas of the level list");

  FrameAllocationTest() {
    auto sprite = Sprite::Covering(texture);
    Image& background = Make("Background picture of the screen", canvas.transform(), {0, 0}, {720, 1280});
    background.sprite = sprite;
    Text& title = Make<Text>("Title label of the level list", canvas.transform(), {40, 1150}, {640, 80});
    title.text = "Choose a level to play 选择关卡";
    title.fontSize = 40;
    Text& styled = Make<Text>("Styled label", canvas.transform(), {40, 1060}, {640, 80});
    styled.text = "<b>Stars</b> collected: <color=#ffcc00>twelve of thirty</color>";
    Image& button = Make("Play button", canvas.transform(), {260, 60}, {200, 80}, {0.2f, 0.6f, 0.2f, 1});
    button.sceneObject().AddComponent<Button>();
    Image& box = Make("Name box", canvas.transform(), {100, 180}, {520, 60});
    Text& label = Make<Text>("Name label", box.transform(), {0, 0}, {520, 60});
    label.text = "Player one of the game";
    box.sceneObject().AddComponent<InputField>().textComponent = Ref<Text>(label);
    Image& faded = Make("Faded panel", canvas.transform(), {40, 300}, {200, 200}, {1, 0, 0, 1});
    faded.sceneObject().AddComponent<CanvasGroup>().alpha = 0.5f;
    Image& window = Make("List window", canvas.transform(), {260, 300}, {400, 600});
    window.sceneObject().AddComponent<RectMask2D>();
    auto& list = window.sceneObject().AddComponent<ScrollRect>();
    auto& column = SceneObject::Create("List column", window.transform()).AddComponent<RectTransform>();
    column.setAnchorMin({0, 1});
    column.setAnchorMax({0, 1});
    column.setPivot({0, 1});
    column.setSizeDelta({400, 2000});
    list.content = Ref<RectTransform>(column);
    for (int i = 0; i < 20; ++i) {
      Image& row =
          Make("List row " + std::to_string(i), column, {0, 2000 - 100.0f * static_cast<float>(i + 1)}, {400, 90});
      row.sprite = sprite;
      Text& number = Make<Text>("Row number label " + std::to_string(i), row.transform(), {10, 10}, {380, 70});
      number.text = "Level number " + std::to_string(i + 1);
    }
  }
};

TEST_F(FrameAllocationTest, AFrameOfAnUnchangedScreenAllocatesNothing) {
  input.MouseMove(400, 500);  // a mouse resting over the list: hit-tested every frame
  for (int i = 0; i < 5; ++i) app.Step(1.0 / 60);
  EXPECT_GT(screen.lastFrame().items.size(), 15u);
  const long counted = CountAllocations([&] {
    for (int i = 0; i < 10; ++i) app.Step(1.0 / 60);
  });
  EXPECT_EQ(counted, 0) << "allocations in 10 frames";
  // The count sees allocations: a frame that builds something new does allocate.
  EXPECT_GT(CountAllocations([&] { (void)app.Module<RenderSystem>().BuildFrame(); }), 0);
}

struct WindowFrameAllocationTest : WindowTest::DisplaySuite {};

TEST_F(WindowFrameAllocationTest, DrawingAnUnchangedFrameInTheWindowAllocatesNothing) {
  auto window = OpenWindow(360, 640);
  ASSERT_TRUE(window);
  SdlRenderBackend backend(std::move(window));
  auto texture = Checks();
  auto frame = std::make_shared<DrawList>();
  frame->width = 360;
  frame->height = 640;
  for (int i = 0; i < 50; ++i) {
    DrawItem& item = frame->items.emplace_back();
    const auto x = static_cast<float>(i % 5 * 70), y = static_cast<float>(i / 5 * 60);
    item.screen = {Vector2{x, y}, Vector2{x, y + 50}, Vector2{x + 60, y + 50}, Vector2{x + 60, y}};
    item.texture = i % 2 ? texture : nullptr;
    item.color = {1, 1, 1, 0.9f};
    if (i % 7 == 0) {
      item.kind = DrawKind::Text;
      item.text = "Label number " + std::to_string(i) + " 关卡";
      item.fontSize = 14;
      item.caretIndex = 3;
    }
    if (i % 9 == 0) item.clip = {x, y, 30, 30};
  }
  for (int i = 0; i < 3; ++i) backend.Present(frame);
  const long counted = CountAllocations([&] {
    for (int i = 0; i < 10; ++i) backend.Present(frame);
  });
  EXPECT_EQ(counted, 0) << "allocations in 10 presents";
}

}  // namespace
