#include "loading/loading.h"

#include "engine/scene.h"

engine::Routine Loading::Run() { co_return; }

void Loading::ShowError(const std::string& message) { errorText_ = message; }

void RegisterLoadingComponents() { engine::components::Register<Loading>("Loading"); }
