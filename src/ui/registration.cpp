/*
 * Ties each UI helper component's class to its type name; the two scroll views' strings equal
 * their typeName().
 */
#include "ui/registration.h"

#include "engine/scene.h"
#include "ui/custom_scroll_rect.h"
#include "ui/horizontal_scroll_rect.h"
#include "ui/ui_event_listener.h"

void RegisterUiHelperComponents() {
  engine::components::Register<UIEventListener>("UIEventListener");
  engine::components::Register<CustomScrollRect>("CustomScrollRect");
  engine::components::Register<HorizontalScrollRect>("HorizontalScrollRect");
}
