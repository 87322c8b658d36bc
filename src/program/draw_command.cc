// Drawing the historiograph of a finished run into a picture file.
#include "program/draw_command.h"

#include <string>

#include "program/historiograph.h"
#include "program/historiograph_svg.h"
#include "program/run_direction.h"
#include "program/run_results.h"
#include "program/whole_file.h"

namespace zephranol {

namespace {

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
  std::optional<std::string> picture = historiographPicture(plan, *format, problem);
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
