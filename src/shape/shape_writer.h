// Shape file writer: one KSH::Shape to a binary stream as a Kestrel
// shape file (version 24).
//
// Before writing a single byte the writer checks the whole shape against the
// limits of the format and against the invariants the serialisation trusts
// where breaking them would make it read past a list or write a file that no
// reader can parse. It then refuses with a message naming the record and the
// limit, e.g. "mesh 3: 70000 vertices, more than 65535 a 16-bit index can
// address" or "material 2: name of 300 bytes, longer than 255". Write errors
// (full disk, closed or failed stream) are reported too.
#pragma once

#include "shape/shape.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace KSH {

struct WriteResult {
    bool ok = true;
    std::string message; // empty when ok; otherwise one line for the user

    explicit operator bool() const { return ok; }
};

// Every limit or invariant the shape breaks, one message each, in list order
// (empty when the shape can be written). Checked:
//  - restRotations or restTranslations shorter than nodes;
//  - nodeOrientedScaleRotations / nodeOrientedScaleFactors and groundRotations /
//    groundTranslations of different lengths;
//  - a name of the string table containing a zero byte;
//  - per mesh (other than null meshes): checkMesh;
//  - a material name of 256 bytes or more;
//  - a sequence member set of more than 1024 members.
std::vector<std::string> checkShape(const Shape& shape);

// The problems of one mesh, each prefixed "mesh <index>: " (empty when fine):
// more than 65535 vertices or indices, a primitive start or count beyond 16 bits,
// texCoords, normals or encodedNormals not one per vertex, and for skin meshes
// boneIndices / weights not one per vertexIndices entry and bindTransforms not
// one per nodeIndices entry. Null meshes (type 4) write only their type and
// always pass.
std::vector<std::string> checkMesh(const Mesh& mesh, std::size_t index);

// Checks the shape (refusing with the first problem, "... (and N more problems)"
// when there are several, without touching the stream), checks that the stream
// is usable, writes the file and flushes the stream. ok is false with a message
// when the shape was refused or the stream failed (then the file is incomplete).
WriteResult writeShape(const Shape& shape, std::ostream& output);

} // namespace KSH
