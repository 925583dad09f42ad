/*
 * Turns drags, wheel turns, scroll bar changes and elapsed time into an anchored position for the
 * content, measuring edges in the viewport's local space. The pointer handlers place the content
 * at once; LateUpdate springs or glides it while no drag is on, samples the velocity during one,
 * then refreshes the bars and reports changes. Drag, wheel and frame steps share CalculateOffset
 * to learn how far an edge was passed. The previous position must be refreshed after the velocity
 * is sampled, since the sample is the distance from it.
 */
#include "stage/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "stage/core/SceneObject.h"
#include "stage/math/SmoothDamp.h"
#include "stage/time/Time.h"
#include "stage/ui/RectTransformUtility.h"

namespace Stage {

namespace {

// This overload lets a component be assigned; the one below serves const vectors and temporaries
// such as size(). Axis 0 is x, 1 is y.
float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

}  // namespace

void ScrollRect::Reflect(TypeBuilder<ScrollRect>& t) {
  t.Base<Behaviour>()
      .Field("content", &ScrollRect::content)
      .Field("horizontal", &ScrollRect::horizontal)
      .Field("vertical", &ScrollRect::vertical)
      .Field("movementType", &ScrollRect::movementType)
      .Field("elasticity", &ScrollRect::elasticity)
      .Field("inertia", &ScrollRect::inertia)
      .Field("decelerationRate", &ScrollRect::decelerationRate)
      .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
      .Field("viewport", &ScrollRect::viewport)
      .Field("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
      .Field("verticalScrollbar", &ScrollRect::verticalScrollbar)
      .Field("horizontalScrollbarVisibility", &ScrollRect::horizontalScrollbarVisibility)
      .Field("verticalScrollbarVisibility", &ScrollRect::verticalScrollbarVisibility)
      .Property("normalizedPosition", &ScrollRect::normalizedPosition, &ScrollRect::setNormalizedPosition)
      .Property("velocity", &ScrollRect::velocity, &ScrollRect::setVelocity)
      .Method("StopMovement", &ScrollRect::StopMovement);
}

float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  // A pull of 100 in a view of 200 gives 100 * 0.55 / 200 = 0.275, then (1 - 1 / 1.275) * 200,
  // about 43. The sign follows the pull.
  return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return sceneObject().rectTransform();
}

Bounds2 ScrollRect::viewBounds() const {
  const RectTransform* view = viewRect();
  if (!view) return {};
  const Rect r = view->rect();
  return {r.min(), r.max()};
}

Bounds2 ScrollRect::contentBounds() const {
  const RectTransform* c = content.get();
  const RectTransform* view = viewRect();
  if (!c || !view) return {};
  // Starts inside out so that the first corner sets both ends. Taking the corners one by one gives
  // an upright box even for rotated content.
  Bounds2 b{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
  for (const Vector3& corner : c->GetWorldCorners()) {
    const Vector3 p = view->InverseTransformPoint(corner);
    b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
    b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
  }
  // Content smaller than the viewport is taken as the viewport's size, placed by its pivot.
  const Bounds2 viewB = viewBounds();
  for (int axis = 0; axis < 2; ++axis) {
    const float excess = At(viewB.size(), axis) - At(b.size(), axis);
    if (excess <= 0) continue;
    const float pivot = At(c->pivot(), axis);
    // The pivot shares out the missing length: content 60 long in a view of 100 lacks 40, which
    // pivot 1 puts wholly below it and pivot 0 wholly above.
    At(b.min, axis) -= excess * pivot;
    At(b.max, axis) += excess * (1 - pivot);
  }
  return b;
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (movementType == MovementType::Unrestricted || !content) return offset;
  const Bounds2 view = viewBounds();
  const Bounds2 c = contentBounds();
  for (int axis = 0; axis < 2; ++axis) {
    if (!Scrollable(axis)) continue;
    const float min = At(c.min, axis) + At(delta, axis);
    const float max = At(c.max, axis) + At(delta, axis);
    // With the view at 0 to 100 and content at -50 to 150, a delta of 80 puts min at 30, hence an
    // offset of -30. One test excludes the other because contentBounds makes the content at least
    // as long as the view.
    if (min > At(view.min, axis))
      At(offset, axis) = At(view.min, axis) - min;
    else if (max < At(view.max, axis))
      At(offset, axis) = At(view.max, axis) - max;
  }
  return offset;
}

float ScrollRect::NormalizedPosition(int axis) const {
  if (!content) return 0;
  const Bounds2 view = viewBounds();
  const Bounds2 c = contentBounds();
  const float hidden = At(c.size(), axis) - At(view.size(), axis);
  if (hidden <= 0) return At(view.min, axis) > At(c.min, axis) ? 1.0f : 0.0f;
  // View 0 to 100 and content -50 to 250 hide 200, giving 50 / 200 = 0.25. The result is not
  // clamped: content pulled past an edge reads below 0 or above 1.
  return (At(view.min, axis) - At(c.min, axis)) / hidden;
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
  RectTransform* c = content.get();
  if (!c) return;
  const Bounds2 view = viewBounds();
  const Bounds2 bounds = contentBounds();
  const float hidden = At(bounds.size(), axis) - At(view.size(), axis);
  // The inverse of NormalizedPosition: 0.25 of 200 hidden units puts the low edge at -50, and the
  // content shifts by the difference from its present edge.
  const float wantedMin = At(view.min, axis) - value * hidden;
  Vector2 position = c->anchoredPosition();
  const float target = At(position, axis) + wantedMin - At(bounds.min, axis);
  // A smaller move is skipped and leaves the velocity alone; a larger one ends the glide on this
  // axis. The position is written directly, so the axis moves even when its scroll flag is off.
  if (std::fabs(target - At(position, axis)) > 0.01f) {
    At(position, axis) = target;
    c->setAnchoredPosition(position);
    At(velocity_, axis) = 0;
  }
}

// A locked axis keeps its present value, so callers can compute both components freely.
void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  RectTransform* c = content.get();
  if (!c) return;
  const Vector2 now = c->anchoredPosition();
  if (!horizontal) position.x = now.x;
  if (!vertical) position.y = now.y;
  c->setAnchoredPosition(position);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& /*event*/) { velocity_ = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& event) {
  const RectTransform* view = viewRect();
  if (!content || !view || !isActiveAndEnabled()) return;
  pointerStartLocalCursor_ = {};
  (void)RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, event.position, event.pressEventCamera(),
                                                                 pointerStartLocalCursor_);
  // With both starting points kept, OnDrag works out the position from the whole pointer travel,
  // and rounding does not add up from event to event.
  contentStartPosition_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& event) {
  const RectTransform* view = viewRect();
  if (!dragging_ || !content || !view || !isActiveAndEnabled()) return;
  Vector2 cursor;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, event.position, event.pressEventCamera(),
                                                                cursor))
    return;
  Vector2 position = contentStartPosition_ + (cursor - pointerStartLocalCursor_);
  // contentBounds measures the content where it stands now, so the delta is taken from the present
  // position, not from the start of the drag.
  const Vector2 offset = CalculateOffset(position - content->anchoredPosition());
  position += offset;
  if (movementType == MovementType::Elastic) {
    const Bounds2 view_ = viewBounds();
    // The offset has put the content back at the edge; this lets it out again by the damped
    // amount. Pulled 100 past the low edge of a 200 view, it moves by -100 and then about +43.
    for (int axis = 0; axis < 2; ++axis)
      if (At(offset, axis) != 0) At(position, axis) -= RubberDelta(At(offset, axis), At(view_.size(), axis));
  }
  SetContentAnchoredPosition(position);
}

// The velocity is kept, so LateUpdate can glide on with it.
void ScrollRect::OnEndDrag(PointerEventData& /*event*/) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& event) {
  if (!content || !isActiveAndEnabled()) return;
  Vector2 delta = event.scrollDelta;
  delta.y *= -1;  // turned away from the user, the content comes down: the top shows
  // One scrollable axis takes whichever way the wheel turned most.
  if (vertical && !horizontal) {
    // A wheel turn of (3, 1) is (3, -1) after the flip and leaves here as (0, 3).
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  Vector2 position = content->anchoredPosition() + delta * scrollSensitivity;
  // Elastic content may pass the edge here; LateUpdate springs it back.
  if (movementType == MovementType::Clamped) position += CalculateOffset(position - content->anchoredPosition());
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEnable() {
  // Makes the next LateUpdate with content report the position even if nothing moved.
  hasPrev_ = false;
  LinkScrollbars();
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = {};
  // The listeners capture this object, so they must not stay on the bars.
  UnlinkScrollbars();
}

void ScrollRect::LinkScrollbars() {
  const Ref<Scrollbar> bars[2] = {horizontalScrollbar, verticalScrollbar};
  for (int axis = 0; axis < 2; ++axis) {
    BarLink& link = links_[axis];
    // Skips a bar already listened to, and an unset one. A set bar with token 0 has no listener
    // yet, so it goes on.
    if (link.bar == bars[axis] && (link.token != 0 || !link.bar)) continue;
    if (Scrollbar* old = link.bar.get(); old && link.token) old->onValueChanged.Remove(link.token);
    link = {bars[axis], 0};
    if (Scrollbar* bar = link.bar.get())
      link.token = bar->onValueChanged.Add([this, axis](float value) {
        if (!updatingBars_) SetNormalizedPosition(value, axis);
      });
  }
}

void ScrollRect::UnlinkScrollbars() {
  for (BarLink& link : links_) {
    if (Scrollbar* bar = link.bar.get(); bar && link.token) bar->onValueChanged.Remove(link.token);
    link = {};
  }
}

void ScrollRect::UpdateScrollbars(Vector2 offset) {
  const Bounds2 view = viewBounds();
  const Bounds2 bounds = contentBounds();
  const ScrollbarVisibility visibility[2] = {horizontalScrollbarVisibility, verticalScrollbarVisibility};
  for (int axis = 0; axis < 2; ++axis) {
    Scrollbar* bar = links_[axis].bar.get();
    if (!bar) continue;
    // Small content is measured at the view's size, so the two lengths are often equal; the margin
    // keeps rounding from showing the bar.
    if (visibility[axis] == ScrollbarVisibility::AutoHide)
      bar->sceneObject().SetActive(At(bounds.size(), axis) > At(view.size(), axis) + 0.01f);
    const float contentSize = At(bounds.size(), axis);
    // A view of 100 pulled 20 past an edge, over content of 400, gives 80 / 400 = 0.2.
    const float shown = At(view.size(), axis) - std::fabs(At(offset, axis));
    // Without the flag the bar's event would return through SetNormalizedPosition, which could
    // shift the content to the bar's rounded step and clear its velocity.
    updatingBars_ = true;
    bar->setSize(contentSize > 0 ? std::clamp(shown / contentSize, 0.0f, 1.0f) : 1.0f);
    bar->setValue(NormalizedPosition(axis));
    updatingBars_ = false;
  }
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  LinkScrollbars();
  const float dt = Time::unscaledDeltaTime();
  const Vector2 offset = CalculateOffset({});
  if (!dragging_ && dt > 0 && (offset != Vector2{} || velocity_ != Vector2{})) {
    Vector2 position = c->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      float& v = At(velocity_, axis);
      if (movementType == MovementType::Elastic && At(offset, axis) != 0) {
        // SmoothDamp reads and updates v, so a glide that crosses an edge enters the spring with
        // its speed.
        At(position, axis) = SmoothDamp(At(position, axis), At(position, axis) + At(offset, axis), v, elasticity, dt);
        if (std::fabs(v) < 1) v = 0;
      } else if (inertia) {
        // The power of dt makes the decay independent of frame rate: from 1000 units a second, a
        // dt of 0.02 at the default rate leaves about 961.
        v *= std::pow(decelerationRate, dt);
        if (std::fabs(v) < 1) v = 0;
        At(position, axis) += v * dt;
      } else {
        v = 0;
      }
    }
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
    SetContentAnchoredPosition(position);
  }
  if (dragging_ && inertia && dt > 0) {
    const Vector2 moved = (c->anchoredPosition() - prevPosition_) / dt;
    // At a dt of 0.02 the velocity closes a fifth of the gap, so holding the pointer still before
    // the release lets the speed die away.
    velocity_ = Vector2::Lerp(velocity_, moved, std::min(1.0f, dt * 10));
  }
  const Bounds2 view = viewBounds();
  const Bounds2 bounds = contentBounds();
  // The bars every frame: their settings may change while the content stands still.
  if (links_[0].bar || links_[1].bar) UpdateScrollbars(CalculateOffset({}));
  if (!hasPrev_ || view != prevViewBounds_ || bounds != prevContentBounds_ || c->anchoredPosition() != prevPosition_) {
    // Stored before listeners run, so content that a listener moves counts as changed in the next
    // frame.
    UpdatePrevData();
    onValueChanged(normalizedPosition());
  }
}

void ScrollRect::UpdatePrevData() {
  if (const RectTransform* c = content.get()) prevPosition_ = c->anchoredPosition();
  prevViewBounds_ = viewBounds();
  prevContentBounds_ = contentBounds();
  hasPrev_ = true;
}

}  // namespace Stage
