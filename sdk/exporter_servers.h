// The names the exporter's plug-in file registers its servers under, as a
// host and the scene files it saves know them; declared once for the module
// and for the programs that name its servers without linking it.
#pragma once

namespace kestrel_servers {

// The master handler that holds the save sets, and its interface.
inline constexpr char kExporter[] = "KestrelKSHExporter";
// The surface shader that carries a material's own options.
inline constexpr char kMaterialAttributes[] = "KestrelKSH_MaterialAttributes";

} // namespace kestrel_servers
