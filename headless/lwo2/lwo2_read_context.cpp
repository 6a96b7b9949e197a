#include "headless/lwo2/lwo2_read_context.h"

namespace headless::lwo2 {

std::string ReadContext::pathText() const {
    std::string text;
    for (Id id : path_)
        text += (text.empty() ? "" : ".") + idText(id);
    return text;
}

bool ReadContext::failAt(const std::string& path, size_t offset, const std::string& text) {
    if (error_.empty())
        error_ = std::string(fileName_) + ": " + path + " at byte " + std::to_string(offset) + ": " + text;
    return false;
}

void ReadContext::noteAt(const std::string& path, size_t offset, const std::string& text) {
    notes_.push_back(std::string(fileName_) + ": " + path + " at byte " + std::to_string(offset) + ": " +
                     text);
}

uint16_t ReadContext::checked(uint16_t value, uint16_t last, uint16_t fallback, size_t offset,
                              const char* what) {
    if (value <= last)
        return value;
    note(offset, std::string(what) + " " + std::to_string(value) + " is out of range; using " +
                     std::to_string(fallback));
    return fallback;
}

} // namespace headless::lwo2
