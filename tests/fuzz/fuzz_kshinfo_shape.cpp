// Shape files: any bytes through the inspector's reader; a file it accepts
// is described both ways the command line does, as text and as JSON, and
// imported as kshimport imports it (its plan, scene text, object files and
// settings), so that whatever the reader lets through the importer takes.
#include "headless/lwo2/lwo2_writer.h"
#include "headless/lws/lws_reader.h"
#include "import_plan.h"
#include "report.h"
#include "scene_text.h"
#include "settings_block.h"
#include "shape_file_reader.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = kshinfo::readShapeFile(std::span<const std::uint8_t>(data, size));
    if (!result.file)
        return 0;
    (void)kshinfo::shapeSummary(*result.file);
    (void)kshinfo::shapeJson(*result.file).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);

    kshimport::Plan plan = kshimport::planImport(*result.file, {}, "shape-objects", "shape.ksh");
    kshimport::numberItems(plan);
    for (const kshimport::ObjectFile& object : plan.objectFiles)
        (void)headless::lwo2::writeLwo2(object.object);
    (void)headless::lws::readLws(kshimport::sceneText(plan), "shape.lws");
    headless::SaveStream settings(headless::Encoding::Text);
    kshimport::saveSettings(plan, settings);
    return 0;
}
