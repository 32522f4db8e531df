// A real thread for Platform::worker_start: wakes every period, runs the work, stops and is
// joined when destroyed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/audio.h"

namespace vostel {

std::unique_ptr<WorkerThread> real_worker_start(uint32_t period_ms, std::function<void()> work);

}  // namespace vostel
