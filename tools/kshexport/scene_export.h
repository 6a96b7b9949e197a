// kshexport on a scene file: the scene loaded into the headless host as the
// host loads it, the module's save sets read from the exporter's block (a
// text load state over the block's lines, as the host hands the master
// handler its data), and the scene written back with the block the module's
// save sets make now.
#pragma once

#include "headless/host.h"
#include "headless/lws/lws_model.h"
#include "settings/clw_data.h"

#include <string>
#include <vector>

class SceneFile {
public:
    // Registers the shaders whose data object files carry, loads the scene
    // and its objects, and gives the module its save sets: those stored in
    // the scene, else one with default settings. The module's services must
    // have been acquired. Answers the error, "" when the scene is in;
    // `notes` gets what the loaders left out.
    std::string load(headless::Host& host, const std::string& path, const std::string& contentFolder,
                     std::vector<std::string>& notes);

    bool hadExporterData() const { return m_HadExporterData; }
    // The scene's file name without folders and extension, and ".ksh".
    std::string defaultOutput() const;

    // Writes the scene as it was read, with the exporter's block holding the
    // module's save sets. Answers the error, "" when written.
    std::string writeWithSettings(const std::string& path) const;

private:
    std::string m_Path;
    headless::lws::Scene m_File;
    bool m_HadExporterData = false;
};

// Every object of the save set becomes "Mesh or Node".
void exportEveryObject(CLWData& data);
