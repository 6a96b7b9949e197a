/*
 * Decides whether a save set can be exported and reports the first mistake found.
 * findValidationFailure only reads the data and returns the message; validate asks it and passes a
 * failure on to the host's message functions. The checks run in order, file name, collision
 * object, then sequences, so an early failure hides later ones.
 */
#include "settings/validation.h"

#include "host/services.h"

#include <algorithm>

std::optional<ValidationFailure> findValidationFailure(const CLWData& data) {
    if (data.KSHFileName.empty())
        return ValidationFailure{"You must provide a KSH filename.", ""};

    bool hasCollisionObject =
        std::any_of(data.ObjectInfoList.begin(), data.ObjectInfoList.end(),
                    [](const auto& record) { return record->ExportType == kExportCollisionMesh; });
    if (data.CollisionType == kCollisionUseMesh && !hasCollisionObject)
        return ValidationFailure{"When a collision type of Mesh is selected, an object must be selected to "
                                 "export as a collision object.",
                                 "Please select an object and change its export type to collision, or change "
                                 "the collision type."};

    // Sequences are checked even when they are not exported.
    for (const auto& seq : data.SequenceList) {
        // Subtracting as long long keeps extreme frame numbers from overflowing. Start 5 and end 5
        // give 0 and fail; end 6 passes.
        if (static_cast<long long>(seq->EndFrame) - seq->StartFrame < 1)
            return ValidationFailure{
                "The following sequence doesn't have at least one frame, which is required to export:",
                seq->Name};
        if (seq->FPS < 1)
            return ValidationFailure{
                "The following sequence has less than 1 FPS, which must be corrected to export:", seq->Name};
    }
    return std::nullopt;
}

bool validate(const CLWData& data) {
    std::optional<ValidationFailure> failure = findValidationFailure(data);
    if (!failure)
        return true;
    // Without message functions the failure goes unshown, but the export is still refused.
    if (const LWMessageFuncs* messages = hostServices().messages)
        messages->error(failure->Line1.c_str(), failure->Line2.c_str());
    return false;
}
