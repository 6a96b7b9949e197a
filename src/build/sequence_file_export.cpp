#include "build/sequence_file_export.h"

#include "build/sequence_sampling.h"
#include "exporter_texts.h"
#include "host/progress.h"
#include "settings/node_list.h"
#include "shape/sequence_file.h"

#include <cstdio>
#include <utility>

namespace {

void monitorStep(const std::string& text) {
    stepProgress(1, text.c_str());
}

void monitorLine(const std::string& text) {
    stepProgress(0, text.c_str());
}

// The file holds this one sequence, so its keys start at 0 in every list.
KSH::SequenceEntry sequenceEntry(const CLWData& data, const SequenceInfo& seq, KSH::SequenceFile& file) {
    KSH::SequenceEntry entry;
    entry.name = seq.Name;
    KSH::Sequence& record = entry.sequence;
    record = sequenceRecord(seq);
    if (seq.Cyclic == 1)
        monitorLine("-- Sequence is cyclic");
    if (seq.Blend == 1)
        monitorLine("-- Sequence is blended");
    if (seq.UseGroundTransform == 1) {
        monitorLine("-- Sequence has a simple ground transform");
        record.groundKeyCount = 1;
        record.firstGroundKey = static_cast<std::int32_t>(file.groundTranslations.size());
        // Unlike the shape file, the sequence file keeps the host's axes here.
        const auto& g = seq.GroundTranslation;
        file.addGroundTranslation(g[0], g[1], g[2]);
        file.addGroundRotation(0.0f, 0.0f, 0.0f, 1.0f);
    }
    if (!seq.Triggers.empty())
        monitorLine("-- Sequence requires pathing");
    for (const TriggerInfo& trigger : seq.Triggers)
        file.triggers.push_back(triggerWord(seq, trigger));

    NodeKeys keys = sampleNodeKeys(data, seq, false);
    record.translationNodes = std::move(keys.translationNodes);
    record.rotationNodes = std::move(keys.rotationNodes);
    record.scaleNodes = std::move(keys.scaleNodes);
    file.nodeTranslations = std::move(keys.translations);
    file.nodeRotations = std::move(keys.rotations);
    file.nodeUniformScales = std::move(keys.uniformScales);
    file.nodeAlignedScales = std::move(keys.alignedScales);

    char text[80];
    std::snprintf(text, sizeof text, "%i nodes are animated in this sequence", keys.animatedNodes);
    monitorStep(text);
    return entry;
}

} // namespace

bool exportSequenceFile(CLWData& data, int sequenceIndex) {
    std::string problem;
    return exportSequenceFile(data, sequenceIndex, problem);
}

bool exportSequenceFile(CLWData& data, int sequenceIndex, std::string& problem) {
    problem.clear();
    const SequenceInfo* seq = sequenceAt(data.SequenceList, sequenceIndex);
    if (seq == nullptr) {
        problem = "there is no sequence " + std::to_string(sequenceIndex);
        monitorStep(kestrel_texts::kSequenceFileNotSaved);
        monitorLine(problem);
        return false;
    }

    // The shape export's settings check keeps such sequences out of a shape;
    // here they would give a file with a keyframe count it cannot have.
    if (keyCount(*seq) < 1 || seq->FPS < 1) {
        problem = "The sequence " + seq->Name +
                  (seq->FPS < 1 ? " has less than 1 FPS." : " doesn't have at least one frame.");
        monitorStep(kestrel_texts::kSequenceFileNotSaved);
        monitorLine(problem);
        return false;
    }

    KSH::SequenceFile file(seq->KAMFileName);
    monitorStep("Building nodes");
    NodeListHold nodes(data);
    for (const NodeInfo& node : data.NodeList)
        file.addNodeName(node.Name);

    monitorStep("Building each frame for IK");
    runIKPass();

    monitorStep("Building KAM sequence");
    file.addSequence(sequenceEntry(data, *seq, file));
    nodes.release();

    monitorStep("Saving KAM file...");
    monitorLine(seq->KAMFileName);
    // Only a file written whole counts as saved: a refused file or a failed
    // write after the open is as much a failure as one that cannot be opened.
    if (file.writeSequenceFile() != KSH::SequenceFile::Written) {
        problem = "The sequence " + seq->Name + " was not saved: " + file.lastError();
        monitorStep(kestrel_texts::kSequenceFileNotSaved);
        monitorLine(problem);
        return false;
    }
    monitorStep("KAM file saved.");
    return true;
}
