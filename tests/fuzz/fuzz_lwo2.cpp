// LWO2 object files: any bytes through the reader. An object it accepts is
// written back, and when the writer takes the model the file it makes must
// read back into an equal object (a layer without a stored BBOX gets its
// points' bounds, which the writer stores), so the writer meets every model
// the reader can produce.
#include "headless/lwo2/lwo2_reader.h"
#include "headless/lwo2/lwo2_writer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace headless::lwo2;
    const ReadResult read = readLwo2(std::span<const std::uint8_t>(data, size), "input.lwo");
    if (!read.ok())
        return 0;
    const WriteResult written = writeLwo2(read.object);
    if (!written.ok())
        return 0;
    const ReadResult again = readLwo2(written.bytes, "written.lwo");
    if (!again.ok()) {
        std::fprintf(stderr, "an object written from a read one does not read back: %s\n",
                     again.error.c_str());
        std::abort();
    }
    Object expected = read.object;
    for (Layer& layer : expected.layers)
        if (!layer.bbox)
            layer.bbox = bounds(layer);
    if (!(again.object == expected)) {
        std::fprintf(stderr, "an object written from a read one reads back different\n");
        std::abort();
    }
    return 0;
}
