// Sequence files: any bytes through the inspector's reader; a file it
// accepts is described the ways the command line does, as text and as
// JSON (with and without every value), and imported as `kshimport --kam`
// imports it onto a shape whose nodes carry the file's node names, so that
// every key is used.
#include "full_json.h"
#include "headless/lws/lws_reader.h"
#include "import_plan.h"
#include "report.h"
#include "scene_text.h"
#include "sequence_file_reader.h"
#include "settings_block.h"

#include <cstdint>
#include <span>

namespace {

kshinfo::ShapeFileInfo shapeOfNodes(const std::vector<std::string>& names) {
    kshinfo::ShapeFileInfo shape;
    for (const std::string& name : names) {
        shape.nodes.push_back({static_cast<std::int32_t>(shape.names.size()), -1, -1, -1, -1});
        shape.names.push_back(name);
        shape.restRotations.push_back({0, 0, 0, 32767});
        shape.restTranslations.push_back({});
    }
    return shape;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto result = kshinfo::readSequenceFile(std::span<const std::uint8_t>(data, size));
    if (!result.file)
        return 0;
    (void)kshinfo::sequenceFileSummary(*result.file);
    (void)kshinfo::sequenceFileJson(*result.file)
        .dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    (void)kshinfo::sequenceFileJsonFull(*result.file)
        .dump(2, ' ', false, nlohmann::json::error_handler_t::replace);

    const kshinfo::ShapeFileInfo shape = shapeOfNodes(result.file->nodeNames);
    kshimport::Plan plan =
        kshimport::planImport(shape, {{"file.kam", std::move(*result.file)}}, "o", "shape.ksh");
    kshimport::numberItems(plan);
    (void)headless::lws::readLws(kshimport::sceneText(plan), "shape.lws");
    headless::SaveStream settings(headless::Encoding::Text);
    kshimport::saveSettings(plan, settings);
    return 0;
}
