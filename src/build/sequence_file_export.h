// The sequence file export: one sequence of a save set written to its own
// KAM file (the sequence's KAMFileName) with the names of every node of the
// node list, sampled as the shape's sequence phase samples it. The caller
// opens and closes the progress monitor around it.
#pragma once

#include "settings/clw_data.h"

#include <string>

// True when the file was written. Otherwise the monitor shows
// "ERROR SAVING KAM FILE!" and a line with the reason, which is also left in
// `problem`.
bool exportSequenceFile(CLWData& data, int sequenceIndex, std::string& problem);
bool exportSequenceFile(CLWData& data, int sequenceIndex);
