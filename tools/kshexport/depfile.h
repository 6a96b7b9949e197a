// The dependency file of one export, in the Make syntax that compilers write
// for build systems (Make's include, Ninja's `depfile`): the files written
// are the targets of one rule, every file the export read its prerequisites.
// A build that reads it reconverts a scene when the scene, one of its object
// files, an image one of their surfaces names or the plug-in file changes.
#pragma once

#include "headless/host.h"

#include <filesystem>
#include <string>
#include <vector>

// One rule: "target ...: prerequisite ...", each name escaped, one
// prerequisite a line. Empty, with `problem` set, when a name cannot be
// written in the syntax (it holds a line break).
std::string dependencyRule(const std::vector<std::string>& targets,
                           const std::vector<std::string>& prerequisites, std::string& problem);

// What the export read, each file once: the plug-in files, the scene and
// object files the loaders opened, then the image files the scene's
// surfaces name that are there (found as the host finds an object file,
// from the folder of the surface's object file or the content folder).
std::vector<std::string> exportPrerequisites(const headless::Host& host,
                                             const std::filesystem::path& contentFolder);

// Writes the rule to `path` through the one safe writer; false with
// `problem` set when it cannot.
bool writeDependencyFile(const std::string& path, const std::vector<std::string>& targets,
                         const std::vector<std::string>& prerequisites, std::string& problem);

// kshexport's --depfile after a successful export: the files `written` made
// from what `host` read. False, with the reason on standard error, when the
// file cannot be written.
bool writeExportDepfile(const headless::Host& host, const std::string& depfile,
                        const std::vector<std::string>& written, const std::string& contentFolder);
