// What the exporter left out of the shape it wrote, as the monitor named it:
// each becomes a "warning:" line at the end of the run, so that a file that
// was written without some of the scene's geometry does not pass unnoticed.
#pragma once

#include "headless/host.h"

#include <string>
#include <vector>

// "warning: ..." lines in the order of the monitor: one for each detail
// level the export left out, and one when the shape holds no mesh at all.
std::vector<std::string> leftOutWarnings(const headless::Host& host);
