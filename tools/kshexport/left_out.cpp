#include "left_out.h"

#include <regex>

std::vector<std::string> leftOutWarnings(const headless::Host& host) {
    // The exporter's monitor line: "-- Object NAME, detail level N is left out: WHY".
    static const std::regex leftOut(R"(^-- Object (.*, detail level \d+ is left out: .*)$)");
    std::vector<std::string> warnings;
    for (const headless::MonitorRecord& monitor : host.monitors()) {
        for (const std::string& line : monitor.lines()) {
            std::smatch m;
            if (std::regex_match(line, m, leftOut))
                warnings.push_back("warning: object " + m[1].str());
        }
    }
    return warnings;
}
