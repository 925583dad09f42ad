#include "stage/ui/EventSystem.h"

#include <algorithm>

#include "stage/core/Behaviour.h"
#include "stage/core/RectTransform.h"
#include "stage/physics/Collider2D.h"
#include "stage/physics/Physics2D.h"
#include "stage/time/Time.h"
#include "stage/ui/Canvas.h"
#include "stage/ui/Graphic.h"
#include "stage/ui/RectTransformUtility.h"
#include "stage/ui/UiSystem.h"

namespace Stage {

namespace {

// A component takes events while it is alive and, for behaviours, active and enabled.
bool Listening(const Component& c) {
  if (!c.IsAlive()) return false;
  if (const auto* b = dynamic_cast<const Behaviour*>(&c)) return b->isActiveAndEnabled();
  return c.sceneObject().activeInHierarchy();
}

// Components that are not listening do not count, which lets the search in FindReceiver carry on
// to a parent.
template <class Receiver>
bool HasReceiver(const SceneObject& object) {
  for (const auto& c : object.components())
    if (dynamic_cast<Receiver*>(c.get()) && Listening(*c)) return true;
  return false;
}

// Calls every receiver on the object; true when there was one.
template <class Receiver>
bool Deliver(SceneObject* object, void (Receiver::*call)(PointerEventData&), PointerEventData& data) {
  if (!object || !object->IsAlive()) return false;
  // Receivers may add or destroy components while they run.
  std::vector<Ref<Component>> receivers;
  for (const auto& c : object->components())
    if (dynamic_cast<Receiver*>(c.get()) && Listening(*c)) receivers.emplace_back(c.get());
  // The second Listening check skips a component that an earlier receiver in this loop destroyed
  // or disabled.
  for (const auto& ref : receivers)
    if (ref && Listening(*ref)) (dynamic_cast<Receiver*>(ref.get())->*call)(data);
  return !receivers.empty();
}

// The object itself or its nearest parent with a receiver of this kind.
template <class Receiver>
SceneObject* FindReceiver(SceneObject* object) {
  for (SceneObject* o = object; o; o = o->parent())
    if (HasReceiver<Receiver>(*o)) return o;
  return nullptr;
}

template <class Receiver>
SceneObject* DeliverUp(SceneObject* object, void (Receiver::*call)(PointerEventData&), PointerEventData& data) {
  SceneObject* receiver = FindReceiver<Receiver>(object);
  if (receiver) Deliver(receiver, call, data);
  return receiver;
}

bool IsAncestorOrSelf(const SceneObject* ancestor, const SceneObject* object) {
  for (const SceneObject* o = object; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

}  // namespace

EventSystem::EventSystem(App& app) : app_(app), input_(app.Module<Input>()), ui_(app.Module<UiSystem>()) {}

// Clearing drops presses and hovers without sending up, exit or end-drag events. A finger still
// down afterwards has no record, so Handle ignores it until its next press.
void EventSystem::setEnabled(bool enabled) {
  if (enabled_ && !enabled) pointers_.clear();
  enabled_ = enabled;
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPoint) const {
  std::vector<RaycastResult> hits;
  RaycastAll(screenPoint, hits);
  return hits;
}

void EventSystem::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& hits) const {
  hits.clear();
  std::vector<GraphicEntry> own;
  std::vector<GraphicEntry>& entries = raycasting_ ? own : entries_;
  ++raycasting_;
  ui_.CollectInDrawOrder(entries);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const GraphicEntry& entry = entries[i];
    Graphic& graphic = *entry.graphic;
    if (!graphic.raycastTarget || !entry.blocksRaycasts) continue;
    const RectTransform* rect = graphic.rectTransform();
    if (!rect) continue;
    if (entry.camera && !entry.camera->pixelRect().Contains(screenPoint)) continue;
    if (entry.clipped && !entry.clip.Contains(screenPoint)) continue;  // masked off
    Vector3 world;
    if (!RectTransformUtility::ScreenPointToWorldPointInRectangle(*rect, screenPoint, entry.camera, world)) continue;
    const Vector3 local = rect->InverseTransformPoint(world);
    if (!rect->rect().Contains({local.x, local.y})) continue;
    if (entry.camera && entry.camera->WorldToCameraPoint(world).z < entry.camera->nearClipPlane) continue;
    if (!graphic.Raycast(screenPoint, entry.camera)) continue;
    hits.push_back({.object = Ref<SceneObject>(graphic.sceneObject()),
                    .graphic = Ref<Graphic>(graphic),
                    .camera = Ref<Camera>(entry.camera),
                    .screenPosition = screenPoint,
                    .worldPosition = world,
                    .depth = static_cast<int>(i),
                    .sortingOrder = entry.canvas->sortingOrder,
                    .interactable = entry.interactable});
  }
  --raycasting_;
  std::reverse(hits.begin(), hits.end());  // topmost first
  AppendColliderHits(screenPoint, hits);
}

// The user interface is drawn over the world, so colliders come after every graphic: the
// cameras drawn last first, and through each camera the nearest collider first.
void EventSystem::AppendColliderHits(Vector2 screenPoint, std::vector<RaycastResult>& hits) const {
  const Physics2D& physics = app_.Module<Physics2D>();
  std::vector<Camera*> own;
  std::vector<Camera*>& cameras = raycasting_ ? own : cameras_;
  app_.Module<RenderSystem>().cameras(cameras);
  for (auto it = cameras.rbegin(); it != cameras.rend(); ++it) {
    Camera& camera = **it;
    if (!camera.pixelRect().Contains(screenPoint)) continue;
    const Ray ray = camera.ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
    for (const RaycastHit2D& hit :
         physics.GetRayIntersectionAll(ray, camera.farClipPlane - camera.nearClipPlane, camera.cullingMask)) {
      const Collider2D* collider = hit.collider.get();
      if (!collider) continue;
      hits.push_back({.object = Ref<SceneObject>(collider->sceneObject()),
                      .collider = hit.collider,
                      .camera = Ref<Camera>(camera),
                      .screenPosition = screenPoint,
                      .worldPosition = hit.point,
                      .distance = hit.distance});
    }
  }
}

RaycastResult EventSystem::RaycastTop(Vector2 screenPoint) const {
  if (raycasting_) {
    const std::vector<RaycastResult> hits = RaycastAll(screenPoint);
    return hits.empty() ? RaycastResult{} : hits.front();
  }
  RaycastAll(screenPoint, hits_);
  return hits_.empty() ? RaycastResult{} : hits_.front();
}

// Answers from the last hover update, not a new raycast; an unknown pointer id gives false, as
// does a touch already lifted.
bool EventSystem::IsPointerOverObject(int pointerId) const {
  const PointerEventData* data = GetPointerData(pointerId);
  return data && data->pointerEnter;
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
  for (const auto& data : pointers_)
    if (data->pointerId == pointerId) return data.get();
  return nullptr;
}

std::shared_ptr<PointerEventData> EventSystem::Hold(int pointerId) const {
  for (const auto& data : pointers_)
    if (data->pointerId == pointerId) return data;
  return nullptr;
}

PointerEventData& EventSystem::DataFor(const PointerInput& event) {
  if (PointerEventData* data = Find(event.pointerId)) return *data;
  auto data = std::make_shared<PointerEventData>();
  data->pointerId = event.pointerId;
  data->kind = event.kind;
  data->position = event.position;
  pointers_.push_back(std::move(data));
  return *pointers_.back();
}

void EventSystem::Forget(int pointerId) {
  std::erase_if(pointers_, [pointerId](const auto& d) { return d->pointerId == pointerId; });
}

void EventSystem::Process() {
  if (!enabled_) return;
  std::vector<int>& seen = seen_;
  seen.clear();
  for (const PointerInput& event : input_.frameEvents()) {
    seen.push_back(event.pointerId);
    Handle(event);
  }
  // Things move under a pointer that stands still: held touches and the mouse re-check
  // what they are over every frame.
  std::vector<int>& idle = idle_;
  idle.clear();
  for (const auto& data : pointers_)
    if (std::find(seen.begin(), seen.end(), data->pointerId) == seen.end()) idle.push_back(data->pointerId);
  for (int id : idle) {
    PointerEventData* data = Find(id);
    if (!data) continue;
    data->pointerCurrentRaycast = RaycastTop(data->position);
    data->delta = {};
    UpdateHover(id, data->pointerCurrentRaycast.object.get());
  }
}

PointerEventData* EventSystem::Find(int pointerId) {
  for (auto& data : pointers_)
    if (data->pointerId == pointerId) return data.get();
  return nullptr;
}

// Receivers run any code, the event system's own switches included, so whether the pointer
// is still tracked is asked again after every delivery; the record itself is held while it
// is delivered.
void EventSystem::Handle(const PointerInput& event) {
  const int id = event.pointerId;
  if (!Find(id) && event.kind == PointerKind::Touch && event.action != PointerAction::Press) return;
  PointerEventData& data = DataFor(event);
  data.delta = event.position - data.position;
  data.scrollDelta = {};
  data.position = event.position;
  data.pointerCurrentRaycast = RaycastTop(event.position);
  SceneObject* over = data.pointerCurrentRaycast.object.get();

  switch (event.action) {
    case PointerAction::Press:
      UpdateHover(id, over);
      Press(id);
      break;
    case PointerAction::Move:
      UpdateHover(id, over);
      Drag(id);
      break;
    case PointerAction::Scroll: {
      UpdateHover(id, over);
      const auto wheel = Hold(id);
      if (!wheel) break;
      wheel->scrollDelta = event.scrollDelta;
      DeliverUp(wheel->pointerCurrentRaycast.object.get(), &ScrollReceiver::OnScroll, *wheel);
      break;
    }
    case PointerAction::Release:
    case PointerAction::Cancel: {
      const bool cancelled = event.action == PointerAction::Cancel;
      Release(data, cancelled);
      PointerEventData* d = Find(id);
      if (!d) break;
      if (d->kind == PointerKind::Touch || cancelled) {
        UpdateHover(id, nullptr);  // a lifted finger is over nothing
        Forget(id);
      } else {
        UpdateHover(id, d->pointerCurrentRaycast.object.get());
      }
      break;
    }
  }
}

void EventSystem::UpdateHover(int pointerId, SceneObject* target) {
  PointerEventData* data = Find(pointerId);
  if (!data || (target && data->pointerEnter.get() == target)) return;
  std::vector<Ref<SceneObject>> leaving, entering;
  if (!target) {
    // Everything is left, the hit first and then up its parents.
    for (SceneObject* o = data->pointerEnter.get(); o; o = o->parent()) leaving.emplace_back(o);
    for (auto& h : data->hovered)
      if (h && std::find(leaving.begin(), leaving.end(), h) == leaving.end()) leaving.push_back(h);
    data->hovered.clear();
    data->pointerEnter.reset();
  } else {
    // Objects holding both the old and the new hit stay entered.
    SceneObject* common = nullptr;
    for (SceneObject* o = data->pointerEnter.get(); o && !common; o = o->parent())
      if (IsAncestorOrSelf(o, target)) common = o;
    for (SceneObject* o = data->pointerEnter.get(); o && o != common; o = o->parent()) leaving.emplace_back(o);
    std::erase_if(data->hovered, [&](const Ref<SceneObject>& h) {
      return !h || std::find(leaving.begin(), leaving.end(), h) != leaving.end();
    });
    for (SceneObject* o = target; o && o != common; o = o->parent()) entering.emplace_back(o);
    data->pointerEnter = Ref<SceneObject>(target);
    for (auto& o : entering) data->hovered.push_back(o);
  }
  for (auto& object : leaving)
    if (const auto d = Hold(pointerId); d && object) Deliver(object.get(), &PointerExitReceiver::OnPointerExit, *d);
  for (auto& object : entering)
    if (const auto d = Hold(pointerId); d && object) Deliver(object.get(), &PointerEnterReceiver::OnPointerEnter, *d);
}

void EventSystem::Press(int pointerId) {
  const auto record = Hold(pointerId);
  if (!record) return;
  PointerEventData& data = *record;
  data.eligibleForClick = true;
  data.delta = {};
  data.dragging = false;
  data.useDragThreshold = true;
  data.pressPosition = data.position;
  data.pointerPressRaycast = data.pointerCurrentRaycast;
  // A hit inside a group that is not interactable swallows the press: it still covers what
  // lies below, but nothing on it or above it is pressed, clicked or dragged.
  SceneObject* hit = data.pointerCurrentRaycast.interactable ? data.pointerCurrentRaycast.object.get() : nullptr;

  // A press goes to the nearest down receiver; without one, the object a click would reach
  // counts as pressed.
  SceneObject* clickReceiver = FindReceiver<PointerClickReceiver>(hit);
  SceneObject* pressed = FindReceiver<PointerDownReceiver>(hit);
  if (!pressed) pressed = clickReceiver;
  const double now = Time::unscaledTime();
  if (pressed && pressed == data.pointerClick.get() && now - data.clickTime < multiClickSeconds)
    ++data.clickCount;
  else
    data.clickCount = 1;
  data.clickTime = now;
  data.pointerPress = Ref<SceneObject>(pressed);
  data.rawPointerPress = Ref<SceneObject>(hit);
  data.pointerClick = Ref<SceneObject>(clickReceiver);
  data.pointerDrag = Ref<SceneObject>(FindReceiver<DragReceiver>(hit));

  if (pressed) Deliver(pressed, &PointerDownReceiver::OnPointerDown, data);
  if (SceneObject* drag = data.pointerDrag.get())
    Deliver(drag, &PotentialDragReceiver::OnInitializePotentialDrag, data);
}

// The receivers of a release see the press it ends, while the record is already clean: they
// get a copy taken before it was cleared.
void EventSystem::Release(PointerEventData& data, bool cancelled) {
  PointerEventData event = data;
  // The press is over before any receiver runs: one that starts a new press finds a clean state.
  data.pointerPress.reset();
  data.rawPointerPress.reset();
  data.pointerDrag.reset();
  data.dragging = false;
  data.eligibleForClick = false;

  Deliver(event.pointerPress.get(), &PointerUpReceiver::OnPointerUp, event);
  // Released over something that is not interactable (now): no click and no drop.
  SceneObject* over = event.pointerCurrentRaycast.interactable ? event.pointerCurrentRaycast.object.get() : nullptr;
  SceneObject* clickReceiver = FindReceiver<PointerClickReceiver>(over);
  if (!cancelled && event.eligibleForClick && event.pointerClick && event.pointerClick.get() == clickReceiver)
    Deliver(clickReceiver, &PointerClickReceiver::OnPointerClick, event);
  if (!cancelled && event.dragging) DeliverUp(over, &DropReceiver::OnDrop, event);
  if (event.dragging) Deliver(event.pointerDrag.get(), &EndDragReceiver::OnEndDrag, event);
}

void EventSystem::Drag(int pointerId) {
  const auto record = Hold(pointerId);
  if (!record || !record->pointerDrag) return;
  PointerEventData& data = *record;
  SceneObject* drag = data.pointerDrag.get();
  auto tracked = [&] { return Find(pointerId) == &data && data.pointerDrag; };
  if (!data.dragging) {
    const float moved = Vector2::Distance(data.position, data.pressPosition);
    if (data.useDragThreshold && moved < static_cast<float>(pixelDragThreshold)) return;
    data.dragging = true;
    Deliver(drag, &BeginDragReceiver::OnBeginDrag, data);
    if (!tracked()) return;
  }
  // Once a drag runs, a press on another receiver is over: it gets its up event, no click.
  if (data.pointerPress.get() != drag) {
    SceneObject* pressed = data.pointerPress.get();
    data.pointerPress.reset();
    data.rawPointerPress.reset();
    data.eligibleForClick = false;
    Deliver(pressed, &PointerUpReceiver::OnPointerUp, data);
    if (!tracked()) return;
  }
  Deliver(drag, &DragReceiver::OnDrag, data);
}

}  // namespace Stage
