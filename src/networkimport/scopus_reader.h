// Scopus's CSV export read into records. The header row names the columns
// (any order; a byte-order mark before it): Authors, Title, Year, Source
// title, Volume, Page start, DOI, References, EID, and where present
// Abbreviated Source Title and Cited by. Fields are quoted as RFC 4180
// quotes them (csv_walk.h); the cited references of a record are separated
// by "; ".
//
// What a record takes: EID (its id); the first author of Authors, which
// Scopus writes "Thompson E., Varela F.J." or, lately, "Thompson, E.;
// Varela, F.J."; Year; the abbreviated source title in capitals without
// its periods, else the source title in capitals, cut to 29 bytes as J9 is;
// Volume, Page start, DOI, Title, Cited by and the References.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "networkimport/export_record.h"

namespace zephranol {

// Whether the header row names Authors, Title, Year and EID.
bool isScopusCsv(std::string_view bytes);

// Throws NetworkInputError, naming `name`, for a header without the columns
// a record needs.
std::vector<ExportRecord> readScopusCsv(std::string_view bytes, const std::string& name);

}  // namespace zephranol
