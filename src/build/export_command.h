// The "Export KSH File" command: checks the save set, builds the shape and
// writes it to the save set's KSHFileName.
#pragma once

#include "settings/clw_data.h"
#include "settings/preferences.h"

enum class ExportResult {
    Written,
    NotValid,   // the settings failed validation; nothing was touched
    CannotOpen, // the output file could not be opened or created
    Failed,     // the shape was refused or could not be written; the old file stays
};

// Every outcome but Written has been told to the user through the host's
// messages. The panel ignores the result; the command-line tools use it.
ExportResult exportShapeFile(CLWData& data, const Preferences& prefs);
ExportResult exportShapeFile(CLWData& data);
