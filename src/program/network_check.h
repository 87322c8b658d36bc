// The network file read line by line as a run reads it, each line after the
// arcs line taken apart into its two node numbers as a run takes it.
#pragma once

#include <string>

#include "core/file_system.h"
#include "program/check_report.h"

namespace zephranol {

// `name` is the file a run opens; `matrices` the number of matrices a run
// has (0 when none: node numbers are then not checked).
void checkNetwork(FileSystem& files, const std::string& name, long matrices, CheckReport& report);

}  // namespace zephranol
