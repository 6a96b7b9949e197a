// The sequence display's stored data: any stream of typed values, through
// both load states, into an instance. What it then saves must load into a
// fresh instance as the same settings (the distances as the floats the
// scene keeps).
#include "load_states.h"
#include "plugins/sequence_display.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

bool sameSettings(const CLWACOData& a, const CLWACOData& b) {
    return a.m_iJustification == b.m_iJustification &&
           fuzz::sameValue(static_cast<float>(a.m_dTextPosition), static_cast<float>(b.m_dTextPosition)) &&
           fuzz::sameValue(static_cast<float>(a.m_dLineSpacing), static_cast<float>(b.m_dLineSpacing));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (headless::Encoding encoding : fuzz::kEncodings) {
        CLWACOData loaded;
        headless::LoadStream in(encoding, fuzz::bytesOf(data, size));
        loaded.load(*in.state());
        headless::SaveStream out(encoding);
        loaded.save(*out.state());

        CLWACOData again;
        headless::LoadStream back(encoding, out.bytes());
        again.load(*back.state());
        if (!sameSettings(loaded, again)) {
            std::fprintf(stderr, "saved sequence display settings load back different\n");
            std::abort();
        }
    }
    return 0;
}
