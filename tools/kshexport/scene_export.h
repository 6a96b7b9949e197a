// kshexport on a scene file: the scene loaded into the headless host as the
// host loads it (its objects, their surfaces' shaders and its items'
// plug-ins, through the servers of the loaded plug-in files), the
// exporter's master created from the scene's exporter block (a text load
// state over the block's lines, as the host hands the master handler its
// data) or else added new, and the scene written back with the block the
// master saves now.
#pragma once

#include "headless/host.h"
#include "headless/lws/lws_model.h"

#include <string>
#include <vector>

class SceneFile {
public:
    // Loads the scene and its objects and makes master `server` of the
    // host's scene, from the scene's data when it has some. The host's
    // scene must be empty and the exporter's plug-in file loaded. Answers
    // the error, "" when the scene is in; `notes` gets what the loaders left
    // out.
    std::string load(headless::Host& host, const std::string& server, const std::string& path,
                     const std::string& contentFolder, std::vector<std::string>& notes);
    // The same for an object file opened on its own: a scene of its layers,
    // each at its pivot and parented as the layers are.
    std::string loadObject(headless::Host& host, const std::string& server, const std::string& path,
                           std::vector<std::string>& notes);

    bool hadExporterData() const { return m_HadExporterData; }
    // The scene's file name without folders and extension, and ".ksh".
    std::string defaultOutput() const;

    // Writes the scene as it was read, with the exporter's block holding
    // what master 0 saves, and its object paths made to resolve from the
    // folder it is written to. Answers the error, "" when written.
    std::string writeWithSettings(headless::Host& host, const std::string& path) const;

private:
    std::string addMaster(headless::Host& host, const std::string& server);

    std::string m_Path;
    std::string m_SceneFolder;
    std::string m_ContentFolder;
    std::string m_Server;
    headless::lws::Scene m_File;
    bool m_HadExporterData = false;
};
