// Wiring the services of a run together, and its orderly end.
#include "context/run_context.h"

#include <algorithm>

#include "console/error_handler.h"
#include "console/run_reports.h"
#include "console/unrecoverable_failure.h"
#include "tables/named_fields.h"

namespace zephranol {

RunContext::RunContext(FileSystem& fileSystem, ConsoleBackend& backend, GivenAnswers givenAnswers,
                       RunSettings runSettings)
    : files(fileSystem),
      settings(std::move(runSettings)),
      tables(errors, fileSystem),
      transcript(errors, fileSystem),
      console(backend, errors, transcript),
      prompts(console, errors),
      given(std::move(givenAnswers)),
      pool(settings.threads) {
  installDefaultErrorHandler(errors, console, given.onError);
  installUnrecoverableEnd(errors, console, transcript, files);
  errors.installCancelPoll([this] { console.pollKeyboard(); });
}

NameResolver RunContext::nameResolver() {
  return [this](const std::string& name) { return resolveName(tables, vars, errors, name); };
}

std::vector<std::string> outputsNotWritten(const ErrorChannel& errors) {
  std::vector<std::string> missing;
  for (const std::string& name : errors.filesNotWritten()) {
    const auto named = [&](const std::vector<std::string>& list) {
      return std::find(list.begin(), list.end(), name) != list.end();
    };
    if (!named(errors.filesInUse()) && !named(errors.filesLost())) missing.push_back(name);
  }
  return missing;
}

int endRun(RunContext& ctx) {
  ctx.tables.closeAllTables();
  ctx.transcript.closeFile();
  // A file given up without a dialog may have left the run with nothing to
  // compute: the run does not end as a success without naming it.
  if (const auto& inUse = ctx.errors.filesInUse(); !inUse.empty()) {
    ctx.console.printError(filesInUseReport(inUse));
    ctx.errors.raiseExitStatus(1);
  }
  // So may a result whose name led elsewhere when it was closed.
  if (const auto& lost = ctx.errors.filesLost(); !lost.empty()) {
    ctx.console.printError(filesLostReport(lost));
    ctx.errors.raiseExitStatus(1);
  }
  // An output given up with Default: the answer lets the run end as it
  // would, but never without saying which of its files are not whole.
  if (const auto missing = outputsNotWritten(ctx.errors); !missing.empty()) {
    ctx.console.printError(filesNotWrittenReport(missing));
  }
  ctx.console.restore();
  return ctx.errors.exitStatus();
}

}  // namespace zephranol
