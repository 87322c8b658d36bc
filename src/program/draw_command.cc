// Drawing the historiograph of a finished run into historiograph.svg.
#include "program/draw_command.h"

#include <cstring>
#include <string>

#include "program/historiograph.h"
#include "program/historiograph_svg.h"
#include "program/run_results.h"

namespace zephranol {

namespace {

std::string osProblem(const std::string& operation, int err) {
  return std::string(kHistoriographFile) + ": cannot " + operation + ": " + std::strerror(err);
}

// The whole text, or the problem; a file half written is removed.
std::optional<std::string> writeWhole(FileSystem& files, const std::string& text) {
  int err = 0;
  auto file = files.open(kHistoriographFile, OpenMode::CreateExclusive, err);
  if (!file) return osProblem("create", err);
  IoStatus status = file->writeAt(0, text.data(), text.size());
  const IoStatus closed = file->close();
  if (status.ok()) status = closed;
  if (status.ok()) return std::nullopt;
  files.remove(kHistoriographFile);
  return osProblem("write", status.err);
}

std::string summary(const Historiograph& plan) {
  std::size_t revised = 0;
  for (const DrawnArc& arc : plan.arcs) revised += arc.revised ? 1 : 0;
  std::string line = std::string(kHistoriographFile) + ": " +
                     std::to_string(plan.papers.size()) + " papers, " +
                     std::to_string(plan.arcs.size()) + " arcs, " + std::to_string(revised) +
                     " of them revised";
  if (!plan.years.empty()) {
    line += ", " + std::to_string(plan.years.front()) + " to " + std::to_string(plan.years.back());
  }
  return line + "\n";
}

}  // namespace

int drawHistoriograph(FileSystem& files, std::ostream& out, std::ostream& err) {
  std::string problem;
  const std::optional<RunResults> results = readRunResults(files, problem);
  if (!results) {
    err << "zephranol: " << problem << "\n";
    return 1;
  }
  const Historiograph plan = planHistoriograph(*results);
  std::optional<std::string> svg = historiographSvg(plan, problem);
  if (!svg) {
    err << "zephranol: " << problem << "\n";
    return 1;
  }
  if (auto failure = writeWhole(files, *svg)) {
    err << "zephranol: " << *failure << "\n";
    return 1;
  }
  out << summary(plan);
  return 0;
}

}  // namespace zephranol
