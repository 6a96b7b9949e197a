// Where the tools find the exporter's plug-in file when the command line
// names none: beside the program, where an install puts it
// (PREFIX/bin/TOOL, PREFIX/lib/kestrel/), else the one the build made.
#pragma once

#include <string>

inline constexpr char kPluginFileName[] = "KestrelKSHExporter.p";

// `requested` when it is not empty.
std::string exporterPluginFile(const std::string& requested);
