/*
 * Reads motion from the line cursor into envelopes, whichever form the revision uses. Newer scenes
 * go through readChannels, which calls readEnvelope for each channel; the older key lists go
 * through readKeyLists, which picks one of two readers. All of them share the cursor's position
 * c.at and leave it after the last line they used, so the caller can go on from there. Keys from
 * every form pass through append, which keeps times ascending. The code after a c.fail call relies
 * on that call not returning.
 */
#include "headless/lws/lws_motion.h"

#include <numbers>

namespace headless::lws {

namespace {

constexpr int kMaxShape = 5;     // 2D Bezier
constexpr int kMaxBehaviour = 5; // linear
// Only a ceiling that fits an int. The key lists are held to the lines left by checkCount, while
// readEnvelope compares the count with the keys it found.
constexpr int kMaxCount = 1 << 30;

void append(Cursor& c, const Line& l, Envelope& env, const Key& k) {
    // Equal times fail too: after keys at 0 and 1, another at 1 is refused. The test is per
    // envelope, so channels may reuse each other's times.
    if (!env.keys.empty() && k.time <= env.keys.back().time) {
        c.fail(l, "key times must increase");
    }
    env.keys.push_back(k);
}

void readKey(Cursor& c, const Line& l, Envelope& env) {
    // The upper bound of nine also protects params: value, time and shape take three places,
    // leaving at most six for p - 3 to index. Parameters not written stay 0.
    const auto t = c.args(l, 3, 9);
    Key k;
    k.value = c.number(l, t[0]);
    k.time = c.number(l, t[1]);
    k.shape = c.integerIn(l, t[2], 0, kMaxShape);
    for (size_t p = 3; p < t.size(); ++p) {
        k.params[p - 3] = c.number(l, t[p]);
    }
    append(c, l, env, k);
}

double fromDegrees(double value, bool angles, int channel) {
    // With angles set, 180 on channel 3, 4 or 5 becomes about 3.14159; on channel 0 it stays 180.
    return angles && channel >= Heading && channel <= Bank ? value * (std::numbers::pi / 180.0) : value;
}

void checkCount(Cursor& c, const Line& countLine, int count, size_t linesPerKey) {
    // Dividing the lines left avoids the overflow that multiplying the count could cause: with 5
    // lines left and 2 per key, 2 keys pass and 3 fail. The count must not be negative, which the
    // callers' range check ensures. Failing here names the count line, not the end of the file.
    if (static_cast<size_t>(count) > c.linesLeft() / linesPerKey) {
        c.fail(countLine.number, counted(count, "key") + " announced, but the file ends " +
                                     counted(c.linesLeft(), "line") + " later");
    }
}

// Revision 1: values per key, key count, then per key a line of values and
// a line `frame linear tension continuity bias`; an optional `EndBehavior`
// (0 reset, 1 stop, 2 repeat) follows.
void readFirstRevision(Cursor& c, const Line& owner, Channels& out, bool angles) {
    const Line& valuesLine = c.nextData(owner, "the number of values per key");
    const int values = c.integerIn(valuesLine, valuesLine.text, 1, ChannelCount);
    const Line& countLine = c.nextData(owner, "the key count");
    const int count = c.integerIn(countLine, countLine.text, 0, kMaxCount);
    checkCount(c, countLine, count, 2);
    std::array<Envelope, ChannelCount> envelopes;
    for (int k = 0; k < count; ++k) {
        const Line& v = c.nextData(owner, "a key's values");
        // One token more than needed is asked for, so that a line with too many values shows up as
        // a wrong size instead of being cut short unnoticed.
        const std::vector<std::string_view> vt = tokens(v.text, values + 1);
        if (vt.size() != static_cast<size_t>(values)) {
            c.fail(v.number, "expected " + std::to_string(values) + " key values, found " + quote(v.text));
        }
        const Line& s = c.nextData(owner, "a key's frame and spline values");
        const std::vector<std::string_view> st = tokens(s.text, 6);
        if (st.size() != 5) {
            c.fail(s.number, "expected 'frame linear tension continuity bias', found " + quote(s.text));
        }
        // One key line pair feeds all channels: each gets its own value from v, but the same time,
        // shape and spline parameters from s. The reference v must therefore stay valid after the
        // nextData call that returned s.
        for (int ch = 0; ch < values; ++ch) {
            Key key;
            key.value = fromDegrees(c.number(v, vt[ch]), angles, ch);
            key.time = c.number(s, st[0]);
            key.shape = c.number(s, st[1]) == 1.0 ? 3 : 0; // linear, else TCB
            for (int p = 0; p < 3; ++p) {
                key.params[p] = c.number(s, st[2 + p]);
            }
            append(c, s, envelopes[ch], key);
        }
    }
    int post = 1;
    // The line is only peeked at, since it may belong to whatever follows the motion; c.at moves
    // on only if it is used. Codes 0 to 2 mean the same in Envelope::post, so they need no
    // conversion.
    if (const Line* e = c.peekData(); e != nullptr && e->keyword == "EndBehavior") {
        post = c.integerIn(*e, c.args(*e, 1, 1)[0], 0, 2);
        ++c.at;
    }
    for (int ch = 0; ch < values; ++ch) {
        // The behaviour comes after the keys, which is why the envelopes are collected locally
        // first. A count of 0 still gives each channel an envelope, without keys; channels from
        // values upward are left as they were.
        envelopes[ch].post = post;
        out[ch] = std::move(envelopes[ch]);
    }
}

// Revision 2: channel count, then per channel a key count and one line per
// key `value time 2 tension continuity bias`; an optional `Pre/PostBehavior`
// line with two codes per channel follows.
void readSecondRevision(Cursor& c, const Line& owner, Channels& out, bool angles) {
    const Line& channelsLine = c.nextData(owner, "the channel count");
    const int channels = c.integerIn(channelsLine, channelsLine.text, 1, ChannelCount);
    for (int ch = 0; ch < channels; ++ch) {
        const Line& countLine = c.nextData(owner, "a channel's key count");
        const int count = c.integerIn(countLine, countLine.text, 0, kMaxCount);
        checkCount(c, countLine, count, 1);
        Envelope env;
        for (int k = 0; k < count; ++k) {
            const Line& l = c.nextData(owner, "a key");
            const std::vector<std::string_view> t = tokens(l.text, 7);
            if (t.size() != 6) {
                c.fail(l.number, "expected 'value time 2 tension continuity bias', found " + quote(l.text));
            }
            Key key;
            key.value = fromDegrees(c.number(l, t[0]), angles, ch);
            key.time = c.number(l, t[1]);
            // Parsed only so that a word that is not a number fails; the result is dropped and the
            // key keeps shape 0, TCB.
            c.number(l, t[2]); // always 2, meaning unknown
            for (int p = 0; p < 3; ++p) {
                key.params[p] = c.number(l, t[3 + p]);
            }
            append(c, l, env, key);
        }
        out[ch] = std::move(env);
    }
    if (const Line* b = c.peekData(); b != nullptr && b->keyword == "Pre/PostBehavior") {
        const auto t = c.args(*b, 2 * channels, 2 * channels);
        for (int ch = 0; ch < channels; ++ch) {
            // The codes come in pairs, so channel 1 takes t[2] and t[3]. The loop above has filled
            // out[ch] for each of these channels, so it can be dereferenced.
            out[ch]->pre = c.integerIn(*b, t[2 * ch], 0, kMaxBehaviour);
            out[ch]->post = c.integerIn(*b, t[2 * ch + 1], 0, kMaxBehaviour);
        }
        ++c.at;
    }
}

} // namespace

Envelope readEnvelope(Cursor& c, const Line& owner) {
    const Line* open = c.peekData();
    if (open == nullptr || !isOpener(*open) ||
        tokens(open->text.substr(1), 2) != std::vector<std::string_view>{"Envelope"}) {
        c.fail(owner, "expected '{ Envelope' on the next line, found " +
                          (open ? quote(open->text) : std::string("the end of the file")));
    }
    const int openLine = open->number;
    ++c.at;
    Envelope env;
    std::optional<int> announced;
    while (true) {
        if (c.at >= c.lines.size()) {
            c.fail(openLine, "'{ Envelope' is never closed");
        }
        const Line& l = c.lines[c.at];
        if (l.text.empty()) {
            ++c.at;
        } else if (isCloser(l)) {
            ++c.at;
            break;
        } else if (isOpener(l) || startsRawRegion(l)) {
            // A channel filter's block, say: kept as written.
            const size_t end = isOpener(l) ? c.blockEnd(c.at) : c.rawRegionEnd(c.at);
            for (; c.at <= end; ++c.at) {
                env.otherLines.push_back(c.raw(c.at));
            }
        } else if (l.keyword == "Key") {
            if (!announced) {
                c.fail(l, "comes before the envelope's key count");
            }
            readKey(c, l, env);
            ++c.at;
        } else if (l.keyword == "Behaviors") {
            const auto t = c.args(l, 2, 2);
            env.pre = c.integerIn(l, t[0], 0, kMaxBehaviour);
            env.post = c.integerIn(l, t[1], 0, kMaxBehaviour);
            ++c.at;
        } else if (!announced && toInt(l.text)) {
            announced = c.integerIn(l, l.text, 0, kMaxCount);
            ++c.at;
        } else {
            env.otherLines.push_back(c.raw(c.at));
            ++c.at;
        }
    }
    if (!announced) {
        c.fail(openLine, "the envelope has no key count");
    }
    // A wrong count is only a warning: the keys actually read are kept, and nothing is cut or
    // filled up.
    if (static_cast<size_t>(*announced) != env.keys.size()) {
        c.warn(openLine, "the envelope announces " + counted(*announced, "key") + ", but has " +
                             std::to_string(env.keys.size()));
    }
    return env;
}

void readChannels(Cursor& c, const Line& motionLine, Channels& out) {
    const Line& countLine = c.nextData(motionLine, "NumChannels");
    if (countLine.keyword != "NumChannels") {
        c.fail(motionLine, "expected NumChannels on the next line, found " + quote(countLine.text));
    }
    const int announced = c.integerIn(countLine, c.args(countLine, 1, 1)[0], 0, ChannelCount);
    int found = 0;
    // Peeks again after each envelope and stops at the first line that is not a Channel, leaving
    // it for the caller.
    for (const Line* l = c.peekData(); l != nullptr && l->keyword == "Channel"; l = c.peekData()) {
        ++c.at;
        const int ch = c.integerIn(*l, c.args(*l, 1, 1)[0], 0, ChannelCount - 1);
        // An envelope already in out counts as given, so the caller must pass channels that are
        // still empty.
        if (out[ch]) {
            c.fail(*l, "channel " + std::to_string(ch) + " is given twice");
        }
        out[ch] = readEnvelope(c, *l);
        ++found;
    }
    if (found != announced) {
        c.warn(countLine.number, "NumChannels " + std::to_string(announced) + ", but the motion has " +
                                     counted(found, "channel"));
    }
}

void readKeyLists(Cursor& c, int revision, const Line& owner, Channels& out, bool angles) {
    // Revisions other than 1 are all read as revision 2, so the caller must send newer ones to
    // readChannels.
    if (revision == 1) {
        readFirstRevision(c, owner, out, angles);
    } else {
        readSecondRevision(c, owner, out, angles);
    }
}

} // namespace headless::lws
