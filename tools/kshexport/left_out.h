// What the exporter left out of the shape it wrote, as the monitor named it:
// each becomes a "warning:" line at the end of the run, so that a file that
// was written without some of the scene's geometry does not pass unnoticed.
#pragma once

#include "headless/host.h"

#include <string>
#include <vector>

// "warning: ..." lines, one for each detail level the export left out, in
// the order of the monitor.
std::vector<std::string> leftOutWarnings(const headless::Host& host);
