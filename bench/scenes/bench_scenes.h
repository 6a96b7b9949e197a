// Scenes for measuring the exporter at scale, made in code and written as
// real object and scene files with the project's own writers, so that the
// benchmarks and the tests that guard their output read the same bytes.
//
// A mesh scene of N triangles spreads them over objects of at most
// kMaxObjectTriangles exported triangles (the shape's 16-bit indices hold
// 21 845 triangles of one mesh). Every object is a bumpy grid of triangles
// with a UV map in which half the points also carry polygon-specific values
// (so they split into two exported vertices), a smoothed surface, a
// double-sided surface on every tenth polygon (which also exports its back
// face, so an object's triangles count both sides) and two bones whose
// weight maps fade across the grid.
//
// A sequence scene holds small objects in a tree, every one of them moving
// over the scene's frames, and one sequence over every node.
//
// The same seed gives the same bytes on every run and machine: the numbers
// come from a generator written here, not from a library distribution.
#pragma once

#include "headless/lwo2/lwo2_model.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace KestrelBench {

inline constexpr int kMaxObjectTriangles = 20000;

// The sequence the sequence scene's settings hold.
inline constexpr char kSequenceName[] = "walk";

// One object of the mesh scene with `triangles` exported triangles (front
// faces and the back faces of its double-sided polygons); `seed` shapes its
// bumps, `offset` moves it along x so that objects do not overlap.
headless::lwo2::Object meshObject(int triangles, std::uint32_t seed, float offset = 0.0f);

// Polygons of a mesh object with that many exported triangles.
int polygonsFor(int triangles);

struct SceneFiles {
    std::filesystem::path scene;
    std::vector<std::filesystem::path> objects;
    std::string error; // "" when every file was written

    bool ok() const { return error.empty(); }
    // Bytes of the scene file and every object file.
    std::uintmax_t inputBytes() const;
};

// Writes FOLDER/NAME.lws and FOLDER/objects/*.lwo, the scene's exporter
// block holding a save set that exports every object to NAME.ksh.
SceneFiles writeMeshScene(const std::filesystem::path& folder, const std::string& name, int triangles,
                          std::uint32_t seed);

// `objects` small objects over frames 0 to `frames`, each the child of an
// earlier one (three children a parent), and the sequence kSequenceName
// over those frames moving and turning every node.
SceneFiles writeSequenceScene(const std::filesystem::path& folder, const std::string& name, int objects,
                              int frames, std::uint32_t seed);

} // namespace KestrelBench
