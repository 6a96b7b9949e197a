// Sequence files: any bytes through the inspector's reader; a file it
// accepts is described every way the command line does: as text and as
// JSON with and without every value.
#include "full_json.h"
#include "report.h"
#include "sequence_file_reader.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = kshinfo::readSequenceFile(std::span<const std::uint8_t>(data, size));
    if (!result.file)
        return 0;
    (void)kshinfo::sequenceFileSummary(*result.file);
    (void)kshinfo::sequenceFileJson(*result.file)
        .dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    (void)kshinfo::sequenceFileJsonFull(*result.file)
        .dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return 0;
}
