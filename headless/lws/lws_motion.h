// Reading motion and envelopes: the `{ Envelope` block and the NumChannels
// form of revisions 3 to 5, and the key lists of revisions 1 and 2 turned
// into the same envelopes.
#pragma once

#include "headless/lws/lws_cursor.h"
#include "headless/lws/lws_model.h"

namespace headless::lws {

// The `{ Envelope` block that must come next; `owner` is the line it
// belongs to (`Channel 3`, `ObjectDissolve (envelope)`).
Envelope readEnvelope(Cursor& c, const Line& owner);

// `NumChannels n` and its `Channel i` + envelope pairs, after `motionLine`.
void readChannels(Cursor& c, const Line& motionLine, Channels& out);

// The key lists after `owner` in revision 1 or 2. Revision 1 key times are
// left in frames. With `angles`, channels 3 to 5 are turned from degrees
// into radians.
void readKeyLists(Cursor& c, int revision, const Line& owner, Channels& out, bool angles);

} // namespace headless::lws
