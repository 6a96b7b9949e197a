// Texts the exporter shows that programs driving it recognise, declared once
// so that both sides change together.
#pragma once

namespace kestrel_texts {

// The monitor line of an export whose shape ends up without a single mesh;
// the reason follows the prefix.
constexpr char kNoMeshPrefix[] = "-- The shape holds no mesh: ";
constexpr char kNoObjectMarked[] = "no object with polygons is marked for export";
constexpr char kEveryObjectLeftOut[] = "every object marked for export was left out";

} // namespace kestrel_texts
