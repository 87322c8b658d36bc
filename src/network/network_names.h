// The names the network phases use: files, slots, fields and report marks.
// The line table sits in slot 1 throughout; the value table and the
// transition table take the next slots, so that a table reopened by a later
// phase always lands in the slot that already holds it.
#pragma once

namespace zephranol::network {

inline constexpr const char* kNetworkFile = "histcite.net";
inline constexpr const char* kStructureTable = "temp";
inline constexpr const char* kStructureFile = "temp.dbf";
inline constexpr const char* kLineTable = "line";
inline constexpr const char* kLineFile = "line.dbf";
inline constexpr const char* kTransitionTable = "triangle";
inline constexpr const char* kTransitionFile = "triangle.dbf";
inline constexpr const char* kIndexName = "citing";
inline constexpr const char* kIndexKeyText = "-nciting";
// Not the index file: a text file of that name is removed on every run.
inline constexpr const char* kStrayCitingText = "citing.txt";
inline constexpr const char* kWeightedNetworkFile = "hist2.txt";
inline constexpr const char* kAllTransitionsReport = "arcvals1.txt";
inline constexpr const char* kRevisedPathsReport = "arcvals2.txt";

inline constexpr long long kLineSlot = 1;
inline constexpr long long kWeightingValueSlot = 2;
inline constexpr long long kTransitionSlot = 2;
inline constexpr long long kTransitionValueSlot = 3;

inline constexpr const char* kLineField = "LINE";
inline constexpr int kLineLength = 254;
inline constexpr const char* kArcsHeader = "*Arcs";
inline constexpr const char* kReportHeaderEnd = "*Arc";

inline constexpr const char* kCitingField = "CITING";
inline constexpr const char* kCitedField = "CITED";
inline constexpr const char* kNCitedField = "NCITED";
inline constexpr const char* kNCitingField = "NCITING";
inline constexpr const char* kValueField = "VALUE";
inline constexpr const char* kFirstLegField = "VAL2";
inline constexpr const char* kSecondLegField = "VAL3";
inline constexpr const char* kRevisionField = "REVISION";

}  // namespace zephranol::network
