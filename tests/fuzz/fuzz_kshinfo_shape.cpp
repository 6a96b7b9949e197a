// Shape files: any bytes through the inspector's reader; a file it accepts
// is described every way the command line does: as text, as JSON with and
// without every value, and as glTF.
#include "full_json.h"
#include "gltf/gltf_export.h"
#include "report.h"
#include "shape_file_reader.h"

#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = kshinfo::readShapeFile(std::span<const std::uint8_t>(data, size));
    if (!result.file)
        return 0;
    (void)kshinfo::shapeSummary(*result.file);
    (void)kshinfo::shapeJson(*result.file).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    (void)kshinfo::shapeJsonFull(*result.file).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string error;
    (void)kshinfo::gltf::glbBytes(*result.file, error);
    return 0;
}
