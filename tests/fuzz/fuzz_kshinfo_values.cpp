// Shape files with every value: any bytes through the inspector's reader; a
// file it accepts is described as JSON with every value and written as
// binary glTF, as `kshinfo --json --full` and `kshinfo --gltf` do. A target
// of its own: both grow with the geometry and would slow the reader's.
#include "full_json.h"
#include "gltf/gltf_export.h"
#include "shape_file_reader.h"

#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = kshinfo::readShapeFile(std::span<const std::uint8_t>(data, size));
    if (!result.file)
        return 0;
    (void)kshinfo::shapeJsonFull(*result.file).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string error;
    (void)kshinfo::gltf::glbBytes(*result.file, error);
    return 0;
}
