#pragma once

#include "lw_types.h"
#include "settings/material_key.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Bits of a node's flags in a sequence; objects use the visibility bit.
inline constexpr std::int32_t kNodePosition = 1;
inline constexpr std::int32_t kNodeRotation = 2;
inline constexpr std::int32_t kNodeScale = 4;
inline constexpr std::int32_t kObjectVisibility = 1;

struct TriggerInfo {
    std::int32_t TriggerNumber = 0;
    std::string TriggerNumberText = "0";
    std::int32_t Frame = 0;
    std::string FrameText = "0";
    std::int32_t State = 0;
    std::int32_t InvertOnReverse = 0;
};

// Numbers that have a text beside them are set through the setters below so
// that the text the panel lists show never goes stale.
struct SequenceInfo {
    std::string Name = "new";
    std::int32_t StartFrame = 0;
    std::string StartFrameText = "0";
    std::int32_t EndFrame = 0;
    std::string EndFrameText = "0";
    std::int32_t FPS = 30;
    std::string FPSText = "30";
    std::int32_t Priority = 1;
    std::string PriorityText = "1";
    std::int32_t Cyclic = 0;
    std::int32_t Blend = 0;
    std::int32_t BlendReferenceFrame = 0;
    std::int32_t ScaleType = 1;
    std::int32_t LegacyValue = 0;
    std::string LegacyValueText = "0";
    std::vector<LWItemID> NodeIDs;
    std::vector<std::int32_t> NodeFlags;
    std::vector<LWItemID> ObjectIDs;
    std::vector<std::int32_t> ObjectFlags;
    std::vector<TriggerInfo> Triggers;
    std::vector<MaterialKey> IFLMaterials;
    std::int32_t UseGroundTransform = 0;
    std::array<float, 3> GroundTranslation{};
    std::string KAMFileName;
};

// Records are owned through pointers so that texts handed out stay put while
// the list grows or is reordered.
using SequenceInfoList = std::vector<std::unique_ptr<SequenceInfo>>;

void setStartFrame(SequenceInfo& seq, std::int32_t frame);
void setEndFrame(SequenceInfo& seq, std::int32_t frame);
void setFPS(SequenceInfo& seq, std::int32_t fps);
void setPriority(SequenceInfo& seq, std::int32_t priority);
void setLegacyValue(SequenceInfo& seq, std::int32_t value);

// " ", "P", "R", "P,R", "S", "P,S", "R,S", "P,R,S" for the position, rotation
// and scale bits.
const char* nodeFlagText(std::int32_t flags);

// Sequence list.
int sequenceCount(const SequenceInfoList& list);
int newSequence(SequenceInfoList& list);
void deleteSequence(SequenceInfoList& list, int i);
void moveSequenceUp(SequenceInfoList& list, int i);
void moveSequenceDown(SequenceInfoList& list, int i);
SequenceInfo* sequenceAt(const SequenceInfoList& list, int i);
const SequenceInfo* sequenceCoveringFrame(const SequenceInfoList& list, std::int32_t frame);

struct SequenceLabel {
    std::string Name;
    std::string Start;
    std::string End;
};
// Name and frame texts of the sequence covering a frame; "No Sequence", "-"
// and "-" when no sequence covers it.
SequenceLabel sequenceLabelAtFrame(const SequenceInfoList& list, std::int32_t frame);

// Nodes of a sequence.
bool hasNode(const SequenceInfo& seq, LWItemID item);
std::int32_t nodeFlags(const SequenceInfo& seq, LWItemID item);
bool setNodeFlags(SequenceInfo& seq, LWItemID item, std::int32_t flags);
int nodeCount(const SequenceInfo& seq);
bool addNode(SequenceInfo& seq, LWItemID item, std::int32_t flags);
void removeNode(SequenceInfo& seq, LWItemID item);
void setNodeBits(SequenceInfo& seq, LWItemID item, std::int32_t bits);
bool clearNodeBits(SequenceInfo& seq, LWItemID item, std::int32_t bits);
bool anyNodeHasFlags(const SequenceInfo& seq, std::int32_t bits);

// Objects of a sequence.
bool hasObject(const SequenceInfo& seq, LWItemID item);
std::int32_t objectFlags(const SequenceInfo& seq, LWItemID item);
bool setObjectFlags(SequenceInfo& seq, LWItemID item, std::int32_t flags);
int objectCount(const SequenceInfo& seq);
bool addObject(SequenceInfo& seq, LWItemID item, std::int32_t flags);
void removeObject(SequenceInfo& seq, LWItemID item);
void setObjectBits(SequenceInfo& seq, LWItemID item, std::int32_t bits);
bool clearObjectBits(SequenceInfo& seq, LWItemID item, std::int32_t bits);

// Triggers of a sequence.
int triggerCount(const SequenceInfo& seq);
bool triggerIndexValid(const SequenceInfo& seq, int i);
int addTrigger(SequenceInfo& seq, std::int32_t number, std::int32_t frame, std::int32_t state,
               std::int32_t invertOnReverse);
bool setTrigger(SequenceInfo& seq, int i, std::int32_t number, std::int32_t frame, std::int32_t state,
                std::int32_t invertOnReverse);
const TriggerInfo* triggerAt(const SequenceInfo& seq, int i);
std::int32_t triggerState(const SequenceInfo& seq, int i);
std::int32_t triggerInvertOnReverse(const SequenceInfo& seq, int i);
bool deleteTrigger(SequenceInfo& seq, int i);

// IFL materials of a sequence.
bool hasIflMaterial(const SequenceInfo& seq, const MaterialKey& key);
int iflMaterialCount(const SequenceInfo& seq);
bool iflMaterialAt(const SequenceInfo& seq, int i, MaterialKey& key);
bool addIflMaterial(SequenceInfo& seq, const MaterialKey& key);
bool removeIflMaterial(SequenceInfo& seq, const MaterialKey& key);
