/*
 * Cuts texts to a caller's limit and turns numbers into decimal text.
 */
#include "settings/text.h"

void setText(std::string& field, std::string_view value, std::size_t limit) {
    field.assign(value.substr(0, limit));
}

std::string decimalText(std::int32_t value) {
    return std::to_string(value);
}
