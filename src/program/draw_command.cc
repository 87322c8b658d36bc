// Drawing the historiograph of a finished run into a picture file.
#include "program/draw_command.h"

#include <chrono>
#include <string>

#include "program/child_process.h"
#include "program/historiograph.h"
#include "program/historiograph_svg.h"
#include "program/run_direction.h"
#include "program/run_results.h"
#include "core/whole_file.h"

namespace zephranol {

namespace {

// The largest drawing: a few thousand papers, and arcs as many as a browser
// still draws in a few seconds and Graphviz renders in a minute or so.
constexpr std::size_t kMostPapersDrawn = 5000;
constexpr std::size_t kMostArcsDrawn = 15000;
// Rendering the largest drawing takes a minute or two on a slow machine.
constexpr std::chrono::seconds kDrawingTimeLimit{600};

std::string summary(const std::string& file, const Historiograph& plan) {
  std::size_t revised = 0;
  for (const DrawnArc& arc : plan.arcs) revised += arc.revised ? 1 : 0;
  std::string line = file + ": " + plan.caption + ", " + std::to_string(revised) + " of them revised";
  if (!plan.years.empty()) {
    line += ", " + std::to_string(plan.years.front()) + " to " + std::to_string(plan.years.back());
  }
  return line + "\n";
}

}  // namespace

int drawHistoriograph(FileSystem& files, const DrawRequest& request, std::ostream& out,
                      std::ostream& err) {
  const std::optional<PictureFormat> format = pictureFormatOf(request.file);
  if (!format) {
    err << "zephranol: " << request.file << ": not a picture format --draw writes (.svg, .pdf or .png)\n";
    return 1;
  }
  std::string problem;
  const std::optional<RunResults> results = readRunResults(files, problem);
  if (!results) {
    err << "zephranol: " << problem << "\n";
    return 1;
  }
  std::optional<std::string> direction;
  if (const auto found = runDirection(files, *results)) direction = directionText(*found);
  const Historiograph plan = planHistoriograph(*results, request.choice, direction);
  if (plan.papers.size() > kMostPapersDrawn || plan.arcs.size() > kMostArcsDrawn) {
    err << "zephranol: " << plan.papers.size() << " papers and " << plan.arcs.size()
        << " arcs are more than a drawing takes (at most " << kMostPapersDrawn << " papers and "
        << kMostArcsDrawn << " arcs); draw the papers that matter most with --top N, or use "
        << "--export for the whole network\n";
    return 1;
  }
  // Graphviz lays out and renders in a child process: a crash or an abort
  // of the library (its font libraries under a small memory limit) is one
  // line here, and a drawing that runs too long is stopped.
  const ChildWork drawing = [&](std::string& why) {
    return historiographPicture(plan, *format, why);
  };
  std::optional<std::string> picture =
      inChildProcess(drawing, kDrawingTimeLimit, "Graphviz's library, drawing the picture,", problem);
  if (!picture) {
    err << "zephranol: " << problem << "\n";
    return 1;
  }
  if (auto failure = writeFileWhole(files, request.file, *picture)) {
    err << "zephranol: " << *failure << "\n";
    return 1;
  }
  out << summary(request.file, plan);
  return 0;
}

}  // namespace zephranol
