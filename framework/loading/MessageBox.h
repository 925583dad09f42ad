/*
 * Ties four text references to the field names used in template data, so code that has the
 * component can reach the labels directly.
 */
#pragma once
// A dialog template's four labels; neither class has behaviour of its own.
#include "stage/core/Behaviour.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/ui/Text.h"

namespace Game::Gadget {

class MessageBox {};

class MessageBoxMono : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "MessageBoxMono";
  static void Reflect(Stage::TypeBuilder<MessageBoxMono>& t) {
    // The strings are the keys stored data is matched by, so renaming one breaks existing
    // templates.
    t.Base<Stage::Behaviour>()
        .Field("confirmBtn", &MessageBoxMono::confirmBtn)
        .Field("cancelBtn", &MessageBoxMono::cancelBtn)
        .Field("content", &MessageBoxMono::content)
        .Field("title", &MessageBoxMono::title);
  }

  // Refers to a text, not a clickable control, despite its name; `cancelBtn` is the same.
  Stage::Ref<Stage::Text> confirmBtn;
  Stage::Ref<Stage::Text> cancelBtn;
  Stage::Ref<Stage::Text> content;
  Stage::Ref<Stage::Text> title;
};

}  // namespace Game::Gadget
