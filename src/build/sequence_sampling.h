// Key sampling of one animation sequence, shared by the shape's sequence
// phase and the sequence file export: the sequence record's own values, the
// trigger words, the IK pass, and the node sets with their keys.
//
// A sequence from StartFrame to EndFrame has K = EndFrame - StartFrame keys
// per animated track; key j is sampled at host time (StartFrame + j) divided
// by the scene's frame rate, whatever the sequence's own FPS. EndFrame itself
// is never sampled.
#pragma once

#include "lw_types.h"
#include "settings/clw_data.h"
#include "settings/sequence_info.h"
#include "shape/math.h"
#include "shape/shape.h"

#include <cstdint>
#include <vector>

// Sequence flag bits.
inline constexpr std::uint32_t kSequenceUniformScale = 0x01;
inline constexpr std::uint32_t kSequenceAlignedScale = 0x02;
inline constexpr std::uint32_t kSequenceBlend = 0x08;
inline constexpr std::uint32_t kSequenceCyclic = 0x10;
inline constexpr std::uint32_t kSequenceTriggers = 0x20;

// Trigger word bits beside the trigger number.
inline constexpr std::uint32_t kTriggerOn = 0x80000000u;
inline constexpr std::uint32_t kTriggerInvertOnReverse = 0x40000000u;

int keyCount(const SequenceInfo& seq);
// Some node of the sequence has its scale bit.
bool scaleAnimated(const SequenceInfo& seq);
// Scale keys are one float per key (Uniform) rather than three (Aligned).
bool uniformScale(const SequenceInfo& seq);

// Host time of a frame on the scene's clock.
LWTime sceneTime(std::int32_t frame);

// The record with what the sequence settings give directly: flags,
// keyframeCount, duration, priority and triggerCount. Where its keys start,
// its ground keys, name and sets are the caller's.
KSH::Sequence sequenceRecord(const SequenceInfo& seq);

// The trigger word and its position within the sequence (0 at StartFrame).
KSH::Trigger triggerWord(const SequenceInfo& seq, const TriggerInfo& trigger);

// Steps the host through every frame of the preview range, so that the IK
// channel creator records the solved rotations. Leaves the host at the
// preview's end frame.
void runIKPass();

// The node sets of a sequence and its keys: for each track one block of K
// keys per member of the track's set, in node order.
struct NodeKeys {
    KSH::IntegerSet translationNodes;
    KSH::IntegerSet rotationNodes;
    KSH::IntegerSet scaleNodes; // sized only when scale is animated
    std::vector<KSH::Point> translations;
    std::vector<KSH::Quaternion> rotations;
    std::vector<float> uniformScales;
    std::vector<KSH::Point> alignedScales;
    int animatedNodes = 0; // nodes of the node list the sequence names
};

// Samples every node of the (held) node list that the sequence names.
// Translations and scales are in shape axes and multiplied by ScaleFactor;
// a blend sequence subtracts the values at its reference frame. With
// `showNodeLines`, each rotation member's "-- Exporting node" line is shown.
NodeKeys sampleNodeKeys(const CLWData& data, const SequenceInfo& seq, bool showNodeLines);
