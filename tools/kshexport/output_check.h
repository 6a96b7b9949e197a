// The files of one run that must not be one and the same: an output that is
// an input (the scene, an object file it loads, the plug-in file) would be
// destroyed by the export, and two outputs naming one file would leave only
// the last write. Files are compared by identity (device and inode), so
// "./x", "../dir/x" and a link to x are x; an output that does not exist yet
// is compared by the path the writer would create, links followed.
#pragma once

#include <string>
#include <vector>

struct RunFile {
    std::string role; // how the command line or the scene names it: "-o", "the scene", ...
    std::string path;
};

// Empty when every output is a file of its own, else the problem, naming both.
std::string clashingFiles(const std::vector<RunFile>& outputs, const std::vector<RunFile>& inputs);
