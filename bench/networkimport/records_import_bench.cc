// --network on the records of an export at the size of a large study: ten
// files of Web of Science's plain-text export, 1,000 full records each
// (authors, a title over two lines, an abstract, addresses) with 40 cited
// references each, 400,000 references in all, a tenth of them to records
// of the set (half by DOI, half by author, year, volume and page); the
// files read, the records matched, the network shaped (--top 2046, as a
// run holds no more) and written as bytes. The goal is under two seconds
// for the whole, with memory proportional to the records.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "networkimport/network_files.h"
#include "networkimport/network_shape.h"
#include "networkimport/record_matching.h"
#include "networkimport/wos_reader.h"

namespace zephranol {
namespace {

constexpr int kFiles = 10;
constexpr int kRecordsPerFile = 1000;
constexpr int kReferences = 40;
constexpr int kFirstYear = 1980;
constexpr int kYears = 40;
constexpr long kKept = 2046;

int yearOf(int record) { return kFirstYear + record * kYears / (kFiles * kRecordsPerFile); }

std::string reference(int record, std::mt19937& random) {
  const int kind = std::uniform_int_distribution<int>(0, 19)(random);
  if (kind < 2 && record > 0) {
    // A record of the set, earlier than the citing one.
    const int cited = std::uniform_int_distribution<int>(0, record - 1)(random);
    std::string text = "Author" + std::to_string(cited) + " A, " + std::to_string(yearOf(cited)) +
                       ", J EXAMPLE SCI, V" + std::to_string(cited % 90 + 1) + ", P" +
                       std::to_string(cited);
    if (kind == 0) text += ", DOI 10.9999/example." + std::to_string(cited);
    return text;
  }
  const int other = std::uniform_int_distribution<int>(0, 1 << 24)(random);
  return "Outside" + std::to_string(other) + " B, " + std::to_string(1900 + other % 120) +
         ", J ELSEWHERE, V" + std::to_string(other % 300) + ", P" + std::to_string(other % 997) +
         ", DOI 10.1111/elsewhere." + std::to_string(other);
}

std::vector<std::string> exportFiles() {
  std::mt19937 random(31);
  std::vector<std::string> files;
  int record = 0;
  for (int f = 0; f < kFiles; ++f) {
    std::string text = "\xEF\xBB\xBF" "FN Clarivate Analytics Web of Science\r\nVR 1.0\r\n";
    for (int r = 0; r < kRecordsPerFile; ++r, ++record) {
      const std::string n = std::to_string(record);
      text += "PT J\r\nAU Author" + n + ", A\r\n   Second, B\r\n   Third, C\r\n";
      text += "AF Author" + n + ", Alice\r\n   Second, Bob\r\n   Third, Carol\r\n";
      text += "TI A study of the diffusion of ideas in a field of science, number " + n +
              "\r\n   with a title long enough to continue on a second line\r\n";
      text += "SO JOURNAL OF EXAMPLE SCIENCE\r\nLA English\r\nDT Article\r\n";
      text += "AB " + std::string(900, 'a') + "\r\n   " + std::string(300, 'b') + "\r\n";
      text += "C1 [Author" + n + ", A] Univ Example, Dept Informat Sci, Example City, Country.\r\n";
      for (int k = 0; k < kReferences; ++k) {
        text += (k == 0 ? "CR " : "   ") + reference(record, random) + "\r\n";
      }
      text += "NR " + std::to_string(kReferences) + "\r\nTC 12\r\nZ9 14\r\nJ9 J EXAMPLE SCI\r\n";
      text += "JI J. Example Sci.\r\nPY " + std::to_string(yearOf(record)) + "\r\nVL " +
              std::to_string(record % 90 + 1) + "\r\nBP " + n + "\r\nEP " + n + "9\r\n";
      text += "DI 10.9999/example." + n + "\r\nUT WOS:" + std::string(15 - n.size(), '0') + n +
              "\r\nER\r\n\r\n";
    }
    text += "EF\r\n";
    files.push_back(std::move(text));
  }
  return files;
}

void BM_RecordsImport(benchmark::State& state) {
  const std::vector<std::string> files = exportFiles();
  std::size_t arcs = 0;
  for (auto _ : state) {
    std::vector<ExportRecord> records;
    for (const std::string& file : files) {
      std::vector<ExportRecord> some = readWosPlainText(file, "savedrecs.txt");
      records.insert(records.end(), std::make_move_iterator(some.begin()),
                     std::make_move_iterator(some.end()));
    }
    const ExportNetwork network = matchRecords(std::move(records), ExportSource::WebOfScience);
    const ShapedNetwork shaped = shapeNetwork(network.graph, {false, kKept, {}, {}});
    benchmark::DoNotOptimize(histciteNetBytes(network.graph, shaped).data());
    benchmark::DoNotOptimize(papersCsvBytes(network.graph, shaped).data());
    arcs = network.graph.links.size();
  }
  state.counters["arcs"] = static_cast<double>(arcs);
  state.counters["refs/s"] = benchmark::Counter(
      static_cast<double>(kFiles * kRecordsPerFile * kReferences) *
          static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecordsImport)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zephranol
