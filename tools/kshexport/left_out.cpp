/*
 * Turns the lines of the host's recorded monitors into warnings in the order they were recorded,
 * passing over lines of neither known form.
 */
#include "left_out.h"

#include "base/escaped_text.h"
#include "exporter_texts.h"

#include <regex>

std::vector<std::string> leftOutWarnings(const headless::Host& host) {
    // The exporter's monitor line: "-- Object NAME, detail level N is left out: WHY".
    static const std::regex leftOut(R"(^-- Object (.*, detail level \d+ is left out: .*)$)");
    const std::string noMesh = kestrel_texts::kNoMeshPrefix;
    std::vector<std::string> warnings;
    for (const headless::MonitorRecord& monitor : host.monitors()) {
        for (const std::string& line : monitor.lines()) {
            // The capture starts at the name: "-- Object Hull, detail level 2 is left out: too
            // small" yields "Hull, detail level 2 is left out: too small".
            std::smatch m;
            if (std::regex_match(line, m, leftOut))
                warnings.push_back("warning: object " + base::escapedText(m[1].str()));
            else if (line.compare(0, noMesh.size(), noMesh) == 0)
                warnings.push_back("warning: the shape holds no mesh: " + line.substr(noMesh.size()));
        }
    }
    return warnings;
}
