// A run's services on a test console and the faulty file system, with the
// recording error handler installed, for tests and benchmarks that drive
// the phases.
#pragma once

#include <utility>

#include "context/run_context.h"
#include "support/faulty_file_system.h"
#include "support/recording_handler.h"

namespace zephranol::testsupport {

// The settings of a run other than those of the environment.
struct WithSettings {
  RunSettings settings;
};

template <typename Backend>
class RecordingRun : public RecordingHandler {
 public:
  template <typename... BackendArgs>
  explicit RecordingRun(BackendArgs&&... args)
      : backend(std::forward<BackendArgs>(args)...), ctx(files, backend) {
    install(ctx.errors, Keeps::Asked);
  }
  template <typename... BackendArgs>
  explicit RecordingRun(WithSettings with, BackendArgs&&... args)
      : backend(std::forward<BackendArgs>(args)...), ctx(files, backend, {}, std::move(with.settings)) {
    install(ctx.errors, Keeps::Asked);
  }

  FaultyFileSystem files;
  Backend backend;
  RunContext ctx;
};

}  // namespace zephranol::testsupport
