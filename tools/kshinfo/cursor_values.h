// The compound values both file kinds store, read from a cursor: a point as
// three floats, a rotation as four signed 16-bit values.
#pragma once

#include "byte_cursor.h"
#include "file_info.h"

namespace kshinfo {

inline Point readPoint(ByteCursor& cursor) {
    Point p;
    p.x = cursor.f32();
    p.y = cursor.f32();
    p.z = cursor.f32();
    return p;
}

inline Quat16 readQuat16(ByteCursor& cursor) {
    Quat16 q;
    q.x = static_cast<std::int16_t>(cursor.u16());
    q.y = static_cast<std::int16_t>(cursor.u16());
    q.z = static_cast<std::int16_t>(cursor.u16());
    q.w = static_cast<std::int16_t>(cursor.u16());
    return q;
}

} // namespace kshinfo
