// Putting the summary of a run together.
#include "program/run_summary.h"

#include <algorithm>

#include <chrono>
#include <cstdio>

#include "context/run_context.h"
#include "core/run_error.h"

namespace zephranol {

namespace {

// The files line is wrapped to stay within a terminal of 80 columns.
constexpr std::size_t kLineWidth = 78;
constexpr std::string_view kContinuation = "  ";

std::string plural(long long n, const char* thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

std::string seconds(std::chrono::steady_clock::duration d) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", std::chrono::duration<double>(d).count());
  return text;
}

std::string directionText(const std::string& code) {
  return (code == "D" ? "diffusion (" : "codification (") + code + ")";
}

// The text as lines of at most kLineWidth columns, broken at spaces, the
// lines after the first indented.
std::string wrapped(std::string_view text) {
  std::string out;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(at, end - at);
    if (!line.empty() && line.size() + 1 + word.size() > kLineWidth) {
      out += line + "\n";
      line = kContinuation;
    } else if (!line.empty()) {
      line += ' ';
    }
    line += word;
    at = end + 1;
  }
  return out + line + "\n";
}

}  // namespace

std::string runSummary(const RunFigures& f, long zeroCellDialogs,
                       const std::optional<RunResults>& results, const std::string& problem,
                       const std::vector<std::string>& filesWritten) {
  // An empty line sets the summary apart from the last lines of the run.
  std::string out = "\n";
  out += wrapped("Run done in " + seconds(f.phasesTime) + ", " + directionText(f.direction) + ".");
  out += wrapped("Matrices: " + std::to_string(f.matrices) + ", the first " +
                 plural(f.rows, "row") + " and " + plural(f.columns, "column") + " of each (" +
                 plural(f.matrices * f.rows * f.columns, "cell") + ").");
  if (results) {
    long revisedArcs = 0;
    for (const ResultArc& arc : results->arcs) revisedArcs += arc.revised ? 1 : 0;
    const long long n = results->transitionNodes;
    out += wrapped("Network: " + plural(static_cast<long long>(results->nodes.size()), "node") +
                   ", " + plural(static_cast<long long>(results->arcs.size()), "arc") + ".");
    out += wrapped("Transitions: " + std::to_string(n * n) + ", " +
                   std::to_string(results->revisedTransitions) + " revised, " +
                   std::to_string(revisedArcs) + " of them " +
                   (revisedArcs == 1 ? "an arc" : "arcs") + " of the network.");
  } else {
    out += wrapped("Network and transitions: not read back: " + problem + ".");
  }
  out += wrapped("Zero-cell dialogs answered (\"Data width error\"): " +
                 (zeroCellDialogs == 0 ? std::string("none") : std::to_string(zeroCellDialogs)) +
                 ".");
  std::string files = "Files written:";
  for (std::size_t i = 0; i < filesWritten.size(); ++i) {
    files += " " + filesWritten[i] + (i + 1 < filesWritten.size() ? "," : ".");
  }
  if (filesWritten.empty()) files += " none.";
  out += wrapped(files);
  return out;
}

std::string summaryOfRun(RunContext& ctx) {
  std::string problem;
  const std::optional<RunResults> results = readRunResults(ctx.files, problem);
  std::vector<std::string> written;
  // A file the run gave up with Default is not written, whatever stands
  // under its name (a folder, the file of an earlier run).
  const std::vector<std::string> missing = outputsNotWritten(ctx.errors);
  for (const char* name : kRunOutputs) {
    if (std::find(missing.begin(), missing.end(), name) != missing.end()) continue;
    if (ctx.files.exists(name)) written.emplace_back(name);
  }
  return runSummary(ctx.figures, ctx.errors.dialogsShown(gen::kDataWidth), results, problem,
                    written);
}

}  // namespace zephranol
