// What kshexport was given to export, known from the file's first bytes
// rather than its name: a scene file starts with "LWSC", an object file with
// an IFF form of type "LWO2".
#pragma once

#include <string>

enum class InputKind { Scene, Object, Other };

// Other with `problem` set when the file cannot be read or is neither kind
// (naming what it starts with).
InputKind inputKind(const std::string& path, std::string& problem);
