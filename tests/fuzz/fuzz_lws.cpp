// Scene files: any text through the reader. A scene it accepts is written
// back as read and with a master handler's block put in, at scene level and
// in the section of its first item; each written scene must read again.
#include "headless/lws/lws_reader.h"
#include "headless/lws/lws_writer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void mustRead(const std::string& text, const char* what) {
    const headless::lws::ReadResult again = headless::lws::readLws(text, "written.lws");
    if (!again.ok()) {
        std::fprintf(stderr, "%s does not read back: %s\n", what, again.error.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace headless::lws;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ReadResult read = readLws(text, "input.lws");
    if (!read.ok())
        return 0;
    const Scene& scene = *read.scene;
    mustRead(writeLws(scene), "a scene written as read");

    PluginBlock block;
    block.className = "MasterHandler";
    block.server = "KestrelFuzzMaster";
    block.lines = linesOfStateText("{ Version\n  17\n}\n1 0.5 \"name\"\n");
    const WriteResult master = writeLws(scene, block);
    if (master.ok())
        mustRead(master.text, "a scene with a master block put in");
    if (!scene.items.empty()) {
        block.className = "CustomObjHandler";
        const WriteResult item = writeLws(scene, block, scene.items.front().id);
        if (item.ok())
            mustRead(item.text, "a scene with an item's block put in");
    }
    return 0;
}
