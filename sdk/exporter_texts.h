// Texts the exporter shows that programs driving it recognise, declared once
// so that both sides change together: the panel's labels and the names of
// its tabs and choices, which a driver clicks by, and the monitor texts it
// reads an outcome from.
#pragma once

namespace kestrel_texts {

// The monitor line of an export whose shape ends up without a single mesh;
// the reason follows the prefix.
constexpr char kNoMeshPrefix[] = "-- The shape holds no mesh: ";
constexpr char kNoObjectMarked[] = "no object with polygons is marked for export";
constexpr char kEveryObjectLeftOut[] = "every object marked for export was left out";

// The main panel's tabs.
constexpr char kGlobalTab[] = "Global";
constexpr char kObjectsTab[] = "Objects";
constexpr char kNodesTab[] = "Nodes";
constexpr char kAnimationTab[] = "Animation";
constexpr char kPreferencesTab[] = "Preferences";

// The main panel's buttons, below every tab.
constexpr char kExportShapeButton[] = "Export KSH File";
constexpr char kCloseButton[] = "Close";

// The file to write: the shape's on the "Global" tab, a sequence file's in
// its export dialog.
constexpr char kSaveAsField[] = "Save As:";

// The "Objects" tab: the list of scene objects and how the selected one is
// exported.
constexpr char kMeshList[] = "Mesh List";
constexpr char kExportAsPopup[] = "Export As:";
constexpr char kExportAsMeshOrNode[] = "Mesh or Node";

// The "Animation" tab: the sequences and the fields of the selected one.
constexpr char kExportSequencesToggle[] = "Export animation sequences";
constexpr char kNewSequenceButton[] = "New Seq";
constexpr char kAnimationList[] = "Animation List";
constexpr char kSequenceNameField[] = "Seq Name:";
constexpr char kExportSequenceFileButton[] = "Export as KAM";
constexpr char kStartFrameField[] = "Start Frame:";
constexpr char kEndFrameField[] = "End Frame:";
// The tab's first sub-page. Its name is padded so that its tab is as wide as
// the panel lays it out; tabs are matched without the padding.
constexpr char kSequenceNodesSubPage[] = "Nodes       ";
constexpr char kAddAllNodesButton[] = "Add All Nodes";

// The channel dialog "Add All Nodes" opens: which channels the nodes add.
constexpr char kPositionChannelToggle[] = "Position Channel";
constexpr char kRotationChannelToggle[] = "Rotation Channel";

// The sequence file export dialog and its monitor. The monitor's step
// kSequenceFileNotSaved is followed by a line saying why.
constexpr char kWriteSequenceFileButton[] = "Export KAM File";
constexpr char kSequenceFileMonitorTitle[] = "Exporting KAM File";
constexpr char kSequenceFileNotSaved[] = "ERROR SAVING KAM FILE!";

} // namespace kestrel_texts
