#include "build/export_command.h"

#include "base/safe_output.h"
#include "build/shape_builder.h"
#include "host/progress.h"
#include "host/services.h"
#include "settings/validation.h"
#include "shape/shape_writer.h"

#include <string>

namespace {

// Review when done, update at once.
constexpr unsigned int kMonitorFlags = LWLMON_REVIEW | LWLMON_IMMEDIATE;

void showError(const std::string& line1, const std::string& line2) {
    if (const LWMessageFuncs* messages = hostServices().messages)
        messages->error(line1.c_str(), line2.c_str());
}

unsigned int sceneObjectCount() {
    const LWItemInfo* items = hostServices().items;
    unsigned int count = 0;
    if (items)
        for (LWItemID item = items->first(LWI_OBJECT, 0); item; item = items->next(item))
            ++count;
    return count;
}

// The monitor closes before the message, so the message is not hidden behind it.
ExportResult fail(base::SafeOutput& file, const std::string& line1, const std::string& line2) {
    file.abandon();
    closeProgress();
    showError(line1, line2);
    return ExportResult::Failed;
}

} // namespace

ExportResult exportShapeFile(CLWData& data) {
    return exportShapeFile(data, modulePreferences());
}

ExportResult exportShapeFile(CLWData& data, const Preferences& prefs) {
    if (!validate(data))
        return ExportResult::NotValid;

    const std::string path = data.KSHFileName;
    base::SafeOutput file(path);
    if (!file.open()) {
        // The host's own words, then where and why: the user can act on that.
        showError("Error openning KSH file for writing.", path + ": " + file.error());
        return ExportResult::CannotOpen;
    }

    openProgress("KSH file export", kMonitorFlags, sceneObjectCount() + 5, "Starting...");
    CLWShapeBuilder builder(data, prefs);
    if (!builder.build())
        return fail(file, builder.refusalLine1(), builder.refusalLine2());

    stepProgress(1, "Saving KSH file...");
    stepProgress(0, path.c_str());
    KSH::WriteResult written = KSH::writeShape(builder.shape(), file.stream());
    if (!written.ok) {
        // A refused shape never reaches the stream; anything else is a failed write.
        if (file.stream().good())
            return fail(file, "The shape cannot be written as a KSH file.", written.message);
        return fail(file, "Error writing KSH file.", path + ": " + written.message);
    }
    std::string problem;
    if (!file.commit(problem)) {
        closeProgress();
        showError("Error writing KSH file.", path + ": " + problem);
        return ExportResult::Failed;
    }
    closeProgress();
    return ExportResult::Written;
}
