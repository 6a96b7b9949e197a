#pragma once

#include "build_fixture.h"

#include "settings/sequence_info.h"
#include "shape/math.h"
#include "support/ik_channel_creator_server.h"

#include <cstdio>
#include <string>

// A build test with sequences: items that are nodes of their own, sequences
// added to the save set with ExportSequences on, and the IK channel creator
// registered with the host.
class SequenceTest : public BuildTest {
protected:
    SequenceTest() { registerIKChannelCreatorServer(host); }

    // A null object exported as a node, under `parent` when one is given.
    LWItemID addNodeItem(const std::string& name, LWItemID parent = 0) {
        LWItemID item = scene.addObject(name);
        if (parent != 0)
            scene.setParent(item, parent);
        exportAs(item, kExportMeshOrNode);
        return item;
    }

    SequenceInfo& addSequence(const std::string& name, std::int32_t start, std::int32_t end,
                              std::int32_t fps = 30) {
        data.ExportSequences = 1;
        SequenceInfo& seq = *sequenceAt(data.SequenceList, newSequence(data.SequenceList));
        seq.Name = name;
        setStartFrame(seq, start);
        setEndFrame(seq, end);
        setFPS(seq, fps);
        return seq;
    }

    void applyIKChannelCreator(LWItemID item) {
        char select[32];
        std::snprintf(select, sizeof select, "SelectItem %x", item);
        ASSERT_TRUE(host.runCommand(select));
        ASSERT_TRUE(host.runCommand("ApplyServer ItemMotionHandler KestrelKSH_IKChannelCreator"));
    }

    std::vector<std::string> goToFrameCommands() const {
        std::vector<std::string> out;
        for (const headless::CommandRecord& c : host.commands())
            if (c.text.rfind("GoToFrame", 0) == 0)
                out.push_back(c.text);
        return out;
    }
};

// The rotation key of heading, pitch and bank as the sequences store it.
inline KSH::Quaternion keyOf(float heading, float pitch, float bank) {
    return KSH::fromEuler(pitch, bank, heading);
}

inline ::testing::AssertionResult nearRotation(const KSH::Quaternion& a, const KSH::Quaternion& b,
                                               float tolerance = 1e-5f) {
    if (std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
        std::abs(a.z - b.z) <= tolerance && std::abs(a.w - b.w) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") is not near (" << b.x << ", "
           << b.y << ", " << b.z << ", " << b.w << ")";
}

inline std::vector<bool> members(std::initializer_list<int> present, std::size_t size) {
    std::vector<bool> set(size, false);
    for (int i : present)
        set[static_cast<std::size_t>(i)] = true;
    return set;
}
