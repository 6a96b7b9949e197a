#pragma once

#include "settings/clw_data.h"

#include <optional>
#include <string>

// The first mistake that makes an export of the save set meaningless.
struct ValidationFailure {
    std::string Line1;
    std::string Line2;
};

std::optional<ValidationFailure> findValidationFailure(const CLWData& data);

// True when the save set may be exported; otherwise the user has been shown
// the failure as an error message.
bool validate(const CLWData& data);
