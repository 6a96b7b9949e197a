/*
 * Numbers the items of an import plan and writes them out as scene text. numberItems has to run
 * first, since sceneText prints the stored ids both for the items and for their parents. An object
 * or null is written with its motion, parent and dissolve, followed by its own bones. Channels
 * pass through channelKeys, which orders the keys and adds a rest key, and then through envelope,
 * which turns frames into seconds.
 */
#include "scene_text.h"

#include "headless/lws/lws_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace kshimport {
namespace {

// Shortest text that reads back as the same double.
std::string number(double value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : "0";
}

std::string hexId(std::uint32_t id) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08X", id);
    return buffer;
}

double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

// Keys of one channel: the rest value at frame 0 unless a key is there, then
// the keys in frame order, one per frame (a later key of a frame wins).
std::vector<Key> channelKeys(double rest, const std::vector<Key>& keys) {
    // Starting with the rest key keeps the list non-empty, so back() is valid below. Rest 2 with
    // keys (5, 1), (3, 7), (5, 4) gives (0, 2), (3, 7), (5, 4).
    std::vector<Key> out{{0, rest}};
    for (const Key& key : keys) {
        // Sequences follow one another, so keys nearly always come in order.
        if (key.frame > out.back().frame) {
            out.push_back(key);
            continue;
        }
        // The list is sorted at this point, so the search finds either the key of the same frame,
        // whose value is replaced, or the place where the new key keeps the order.
        auto at = std::lower_bound(out.begin(), out.end(), key.frame,
                                   [](const Key& k, std::int32_t frame) { return k.frame < frame; });
        if (at != out.end() && at->frame == key.frame)
            at->value = key.value;
        else
            out.insert(at, key);
    }
    return out;
}

// A key line holds the value first and then the time in seconds: frame 15 at 30 frames per second
// becomes 0.5.
void envelope(std::string& out, const std::vector<Key>& keys, double fps) {
    out += "{ Envelope\n  " + std::to_string(keys.size()) + "\n";
    for (const Key& key : keys)
        out += "  Key " + number(key.value) + " " + number(key.frame / fps) + " 3 0 0 0 0 0 0\n";
    out += "  Behaviors 1 1\n}\n";
}

void motion(std::string& out, const Item& item, double fps) {
    // Channels 0 to 2 are position, 3 to 5 rotation and 6 to 8 scale, the layout the sequence
    // importer fills. Scale rests at 1, so an item without scale keys keeps its size.
    std::array<double, 9> rest{};
    for (std::size_t c = 0; c < 3; ++c) {
        rest[c] = item.restPosition[c];
        rest[3 + c] = item.restRotation[c];
        rest[6 + c] = 1.0;
    }
    out += "NumChannels 9\n";
    for (std::size_t c = 0; c < 9; ++c) {
        out += "Channel " + std::to_string(c) + "\n";
        envelope(out, channelKeys(rest[c], item.motion[c]), fps);
    }
}

} // namespace

void numberItems(Plan& plan) {
    std::uint32_t objects = 0;
    std::vector<std::uint32_t> bonesOf(plan.items.size(), 0);
    for (Item& item : plan.items)
        if (item.kind != kshimport::ItemKind::Bone)
            item.id = headless::lws::itemNumber(headless::lws::ItemKind::Object, objects++);
    // Bones take a second pass because their number includes the low 16 bits of the owner's id,
    // which must be set by then wherever the owner stands in the list.
    for (Item& item : plan.items) {
        if (item.kind != kshimport::ItemKind::Bone)
            continue;
        const Item& owner = plan.items[static_cast<std::size_t>(item.owner)];
        item.id =
            headless::lws::boneNumber(bonesOf[static_cast<std::size_t>(item.owner)]++, owner.id & 0xFFFFu);
    }
}

std::string sceneText(const Plan& plan) {
    const double fps = 30.0;
    std::string out = "LWSC\n5\n\n";
    out += "FirstFrame 1\nLastFrame " + std::to_string(plan.lastFrame) + "\nFrameStep 1\n";
    out +=
        "PreviewFirstFrame 0\nPreviewLastFrame " + std::to_string(plan.lastFrame) + "\nPreviewFrameStep 1\n";
    out += "CurrentFrame 0\nFramesPerSecond " + number(fps) + "\n";

    const auto parentLine = [&](const Item& item) {
        if (item.parent >= 0)
            out += "ParentItem " + hexId(plan.items[static_cast<std::size_t>(item.parent)].id) + "\n";
    };
    // Pointers into plan.items, in the order in which numberItems counted the bones of each owner.
    std::vector<std::vector<const Item*>> bonesOf(plan.items.size());
    for (const Item& item : plan.items)
        if (item.kind == kshimport::ItemKind::Bone)
            bonesOf[static_cast<std::size_t>(item.owner)].push_back(&item);
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
        const Item& item = plan.items[i];
        if (item.kind == kshimport::ItemKind::Bone)
            continue;
        out += "\n";
        if (item.kind == kshimport::ItemKind::Null)
            out += "AddNullObject " + hexId(item.id) + " " + item.name + "\n";
        else
            out += "LoadObjectLayer 1 " + hexId(item.id) + " " + item.file + "\n";
        out += "ObjectMotion\n";
        motion(out, item, fps);
        parentLine(item);
        // Without a key on frame 0 the dissolve starts at 0, which leaves the object fully visible
        // in the rest pose.
        if (!item.dissolve.empty()) {
            out += "ObjectDissolve (envelope)\n";
            envelope(out,
                     channelKeys(item.dissolve.front().frame == 0 ? item.dissolve.front().value : 0.0,
                                 item.dissolve),
                     fps);
        }
        // Its bones follow it.
        for (const Item* b : bonesOf[i]) {
            const Item& bone = *b;
            out += "\nAddBone " + hexId(bone.id) + "\nBoneName " + bone.name + "\n";
            // A bone directly under its own object gets no parent line; it already follows that
            // object in the text.
            if (bone.parent >= 0 && bone.parent != bone.owner)
                parentLine(bone);
            out += "BoneActive 1\n";
            out += "BoneRestPosition " + number(bone.restPosition[0]) + " " + number(bone.restPosition[1]) +
                   " " + number(bone.restPosition[2]) + "\n";
            // The rest direction is written in degrees, while the motion channels take the same
            // angles in radians.
            out += "BoneRestDirection " + number(degrees(bone.restRotation[0])) + " " +
                   number(degrees(bone.restRotation[1])) + " " + number(degrees(bone.restRotation[2])) + "\n";
            out += "BoneRestLength 1\nBoneWeightMapName " + bone.name + "\n";
            out += "BoneMotion\n";
            motion(out, bone, fps);
        }
    }
    return out;
}

} // namespace kshimport
