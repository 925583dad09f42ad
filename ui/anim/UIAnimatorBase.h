#pragma once
// The animator a view carries on its root object. The view manager knows only this base: it
// hands over four callbacks when the view arrives (Init) and asks it to play out when the view
// closes (Release).
#include <functional>

#include "stage/core/Behaviour.h"
#include "stage/core/Event.h"
#include "stage/reflect/TypeRegistry.h"

class UIAnimatorBase : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "UIAnimatorBase";
  static void Reflect(Stage::TypeBuilder<UIAnimatorBase>& t);

  using Callback = std::function<void()>;
  using CallbackList = Stage::Event<>;
  using Token = CallbackList::Token;

  // Adds and removes handlers of one callback field, beside what Init stored there.
  class CallbackAccess {
   public:
    explicit CallbackAccess(CallbackList& list) : list_(list) {}
    Token Add(Callback callback) { return callback ? list_.Add(std::move(callback)) : 0; }
    void Remove(Token token) { list_.Remove(token); }

   private:
    CallbackList& list_;
  };

  [[nodiscard]] CallbackAccess onEnterAnimEnter() { return CallbackAccess(onEnterAnimEnter_); }
  [[nodiscard]] CallbackAccess onEnterAnimExit() { return CallbackAccess(onEnterAnimExit_); }
  [[nodiscard]] CallbackAccess onExitAnimEnter() { return CallbackAccess(onExitAnimEnter_); }
  [[nodiscard]] CallbackAccess onExitAnimExit() { return CallbackAccess(onExitAnimExit_); }
  [[nodiscard]] CallbackAccess onIdleAnimEnter() { return CallbackAccess(onIdleAnimEnter_); }
  [[nodiscard]] CallbackAccess onIdleAnimExit() { return CallbackAccess(onIdleAnimExit_); }

  // Stores the four callbacks (enter start, enter end, exit start, exit end), replacing what
  // the fields held; an empty callback leaves its field empty.
  virtual void Init(Callback enter1, Callback enter2, Callback exit1, Callback exit2);
  // Plays out, calls the exit callbacks, then `callback`.
  virtual void Release(Callback callback) = 0;
  // Each calls the field of the same name when it holds anything.
  virtual void OnEnterAnimEnter();
  virtual void OnEnterAnimExit();
  virtual void OnExitAnimEnter();
  virtual void OnExitAnimExit();
  virtual void OnIdleAnimEnter();
  virtual void OnIdleAnimExit();
  virtual void DoAnim() {}
  // Stores the two idle callbacks, then starts the idle animation.
  virtual void PlayIdleAnima(Callback idleEnter, Callback idleExit);

 protected:
  // Calls a field's handlers; safe when one of them destroys this component.
  static void Raise(const CallbackList& list);
  static void Store(CallbackList& list, Callback callback);

 private:
  CallbackList onEnterAnimEnter_;
  CallbackList onEnterAnimExit_;
  CallbackList onExitAnimEnter_;
  CallbackList onExitAnimExit_;
  CallbackList onIdleAnimEnter_;
  CallbackList onIdleAnimExit_;
};
