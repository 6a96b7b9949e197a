// Shape files: any bytes through the inspector's reader; a file it accepts
// is described both ways the command line does, as text and as JSON.
#include "report.h"
#include "shape_file_reader.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = kshinfo::readShapeFile(std::span<const std::uint8_t>(data, size));
    if (!result.file)
        return 0;
    (void)kshinfo::shapeSummary(*result.file);
    (void)kshinfo::shapeJson(*result.file).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return 0;
}
