#pragma once
// The engine as a start-up download runs on it, for benchmarks that drive the resource manager
// in-process: a real clock at 60 frames a second, the frame thread bound, the routine scheduler on
// its boot object and the download queue running (a real start-up queues its bundles from the
// loading screen's routine, with the queue's first pass done).
#include <memory>
#include <string>

#include "engine/application.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/object.h"
#include "res/res_manager.h"
#include "sched/coroutine_manager.h"

namespace bench {

inline void StartEngineForDownloads(const std::string& folder) {
  engine::log::SetConsole(false);
  engine::FrameLoop::SetClock(std::make_unique<engine::RealClock>());
  engine::Application::Facts facts;
  facts.packageFolder = folder;
  facts.dataFolder = folder;
  engine::Application::Configure(facts);
  engine::Application::SetTargetFrameRate(60);
  engine::MainThread::BindToCurrentThread();
  engine::SceneObject::Create("Boot")->AddComponent<CoroutineManager>();
  engine::FrameLoop::Step();
  ResManager::Init();
  engine::FrameLoop::Step();
}

}  // namespace bench
