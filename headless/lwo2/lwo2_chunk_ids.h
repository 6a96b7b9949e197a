// The chunk and sub-chunk names that the reader and the writer both spell,
// kept in one place so that the two sides cannot drift apart. The names a
// model's user meets (surface channels, polygon types) stand in ids::.
#pragma once

#include "headless/lwo2/iff_id.h"

namespace headless::lwo2::chunk_ids {

// Chunks of the form.
inline constexpr Id TAGS = toId("TAGS"), LAYR = toId("LAYR"), PNTS = toId("PNTS"), BBOX = toId("BBOX");
inline constexpr Id VMPA = toId("VMPA"), VMAP = toId("VMAP"), VMAD = toId("VMAD"), POLS = toId("POLS");
inline constexpr Id PTAG = toId("PTAG"), ENVL = toId("ENVL"), CLIP = toId("CLIP");

// Sub-chunks of surfaces and their blocks.
inline constexpr Id BLOK = toId("BLOK"), SMAN = toId("SMAN"), SIDE = toId("SIDE"), RFOP = toId("RFOP");
inline constexpr Id TROP = toId("TROP"), RIMG = toId("RIMG"), TIMG = toId("TIMG"), GLOW = toId("GLOW");
inline constexpr Id LINE = toId("LINE"), ALPH = toId("ALPH"), VCOL = toId("VCOL"), CHAN = toId("CHAN");
inline constexpr Id ENAB = toId("ENAB"), OPAC = toId("OPAC"), AXIS = toId("AXIS"), NEGA = toId("NEGA");
inline constexpr Id TMAP = toId("TMAP"), CNTR = toId("CNTR"), SIZE = toId("SIZE"), ROTA = toId("ROTA");
inline constexpr Id OREF = toId("OREF"), FALL = toId("FALL"), CSYS = toId("CSYS"), PROJ = toId("PROJ");
inline constexpr Id IMAG = toId("IMAG"), WRAP = toId("WRAP"), WRPW = toId("WRPW"), WRPH = toId("WRPH");
inline constexpr Id FUNC = toId("FUNC");

} // namespace headless::lwo2::chunk_ids
