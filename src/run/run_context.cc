// Wiring the services of a run together, and its orderly end.
#include "run/run_context.h"

#include "run/error_handler.h"
#include "run/unrecoverable_failure.h"
#include "tables/named_fields.h"

namespace zephranol {

RunContext::RunContext(FileSystem& fileSystem, ConsoleBackend& backend)
    : files(fileSystem),
      tables(errors, fileSystem),
      transcript(errors, fileSystem),
      console(backend, errors, transcript),
      prompts(console, errors) {
  // The handlers are installed in the body, when all the services they are given have been
  // constructed.
  installDefaultErrorHandler(errors, console);
  installUnrecoverableEnd(errors, console, transcript, files);
}

NameResolver RunContext::nameResolver() {
  // The resolver holds a pointer to this context and must not be used after the context is gone.
  return [this](const std::string& name) { return resolveName(tables, vars, errors, name); };
}

int endRun(RunContext& ctx) {
  ctx.tables.closeAllTables();
  ctx.transcript.closeFile();
  ctx.console.restore();
  // The status is read last, after the tables, transcript and console have been dealt with.
  return ctx.errors.exitStatus();
}

}  // namespace zephranol
