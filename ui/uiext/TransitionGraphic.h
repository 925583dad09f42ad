#pragma once
// One graphic that a button's extra transition restyles: its colours or sprites per state, and
// an event told whether the look is the disabled one.
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/ui/Graphic.h"
#include "stage/ui/Selectable.h"
#include "ui/uiext/StageEventBool.h"

namespace Framework::UIExt {

struct TransitionGraphic {
  Stage::Ref<Stage::Graphic> targetGraphic;
  Stage::ColorBlock m_Colors;
  Stage::SpriteState m_SpriteState;
  Stage::Transition m_Transition = Stage::Transition::ColorTint;
  StageEventBool eventTrasition;

  static void Reflect(Stage::StructBuilder<TransitionGraphic>& s) {
    s.Field("targetGraphic", &TransitionGraphic::targetGraphic)
        .Field("m_Colors", &TransitionGraphic::m_Colors)
        .Field("m_SpriteState", &TransitionGraphic::m_SpriteState)
        .Field("m_Transition", &TransitionGraphic::m_Transition)
        .Field("eventTrasition", &TransitionGraphic::eventTrasition);
  }
};

}  // namespace Framework::UIExt
