// The names the reports show for a shape's records, looked up without
// trusting that the reader's indices were checked.
#pragma once

#include "file_info.h"

#include "base/escaped_text.h"

#include <cstdint>
#include <string>

namespace kshinfo {

// Names come from the file: show control bytes escaped rather than raw.
inline std::string quoted(const std::string& text) {
    // The quote and the backslash are passed as extra characters to escape, so a name that
    // contains a quote cannot look as if it ended early.
    return "\"" + base::escapedText(text, "\"\\") + "\"";
}

// Holds a reference, not a copy, so the shape must outlive this object.
struct ShapeNames {
    const ShapeFileInfo& shape;

    std::string name(std::int32_t index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= shape.names.size()) {
            return "(no name)";
        }
        return quoted(shape.names[static_cast<std::size_t>(index)]);
    }
    // Gives the name without quotes or escapes, and an empty string when the index is out of
    // range.
    std::string raw(std::int32_t index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= shape.names.size()) {
            return "";
        }
        return shape.names[static_cast<std::size_t>(index)];
    }
    // Looks up in two steps, record then name. The number is shown in each case: 3 "arm" for a
    // named node, 3 (no name) if its name index is bad, and plain 3 if there is no such node.
    std::string node(std::int32_t index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= shape.nodes.size()) {
            return std::to_string(index);
        }
        return std::to_string(index) + " " + name(shape.nodes[static_cast<std::size_t>(index)].nameIndex);
    }
    std::string object(std::int32_t index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= shape.objects.size()) {
            return std::to_string(index);
        }
        return std::to_string(index) + " " + name(shape.objects[static_cast<std::size_t>(index)].nameIndex);
    }
    std::string ifl(std::int32_t index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= shape.iflMaterials.size()) {
            return std::to_string(index);
        }
        return std::to_string(index) + " " +
               name(shape.iflMaterials[static_cast<std::size_t>(index)].nameIndex);
    }
};

} // namespace kshinfo
