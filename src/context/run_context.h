// RunContext: the one runtime context of a run. It owns the services every
// part of the program uses (errors, run variables, table slots, transcript,
// console, prompts) and is passed explicitly to the run sequence and the
// phases; there are no globals behind it.
#pragma once

#include <string>
#include <vector>

#include "console/answer_prompt.h"
#include "console/console.h"
#include "console/console_backend.h"
#include "console/given_answers.h"
#include "console/transcript.h"
#include "context/run_figures.h"
#include "core/error_channel.h"
#include "core/file_system.h"
#include "core/run_settings.h"
#include "core/run_variables.h"
#include "core/worker_pool.h"
#include "tables/table_slots.h"
#include "values/evaluate_answer.h"

namespace zephranol {

struct RunContext {
  // Installs defaultErrorHandler (answering as `given` says) and the
  // unrecoverable-failure end.
  // `settings` as the program read them at its start (by default, from the
  // environment now).
  RunContext(FileSystem& fileSystem, ConsoleBackend& backend, GivenAnswers given = {},
             RunSettings settings = RunSettings::fromEnvironment());
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  FileSystem& files;
  const RunSettings settings;
  ErrorChannel errors;
  RunVariables vars;
  TableSlots tables;
  Transcript transcript;
  Console console;
  AnswerPrompt prompts;
  // The answers given before the run, taken by the questions and dialogs.
  const GivenAnswers given;
  // What the run tells of itself at its end.
  RunFigures figures;
  // The worker threads of every phase, as many as the settings say.
  WorkerPool pool;

  // Called by the phases in their loops, as often as they like: looks for
  // a cancel key now and then (see ErrorChannel::pollCancel).
  void pollCancel() { errors.pollCancel(); }

  // Names at the prompts: a field of the current table, else a run variable.
  NameResolver nameResolver();
};

// The outputs given up with Default (a Create or Write error), less those
// named as in use or as removed while written.
std::vector<std::string> outputsNotWritten(const ErrorChannel& errors);

// The end of the run: closes all tables and the transcript file (with its
// end mark), names on standard error the files given up as in use by
// another program (the status is then at least 1) and the outputs given up
// with Default (the status stays as the answers left it), gives the console
// back, and returns the exit status.
int endRun(RunContext& ctx);

}  // namespace zephranol
