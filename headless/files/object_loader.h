// Objects from LWO2 files into the headless scene, as the host loads them:
// each object item takes one layer's points, polygons (faces and subpatch
// cages) and vertex maps, and the first item of a file brings the file's
// surfaces, with their texture layers, images and shaders, into the scene.
//
// A file is read once per loader, however many items load it. What the
// reader or the loader leaves out or repairs is kept in `notes()`, each
// naming the file and what: polygon types other than FACE and PTCH, clips
// that are not still images, shaders nobody registered, polygons without a
// surface, and the like.
#pragma once

#include "headless/host.h"
#include "headless/lwo2/lwo2_model.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace headless::files {

using Notes = std::vector<std::string>;

struct ObjectRequest {
    std::filesystem::path path; // the file to read
    int layer = -1;             // its LWO2 layer number (the interface's layer 1 is 0); -1 the first
    std::string name;           // the item's name; "" the file's name without folders and extension
    LWItemID number = 0;        // the item's number; 0 the next free one
};

class ObjectLoader {
public:
    explicit ObjectLoader(Host& host) : m_Host(host) {}

    // The new object item, or 0 with `error` naming the file and the place.
    // The item's file name (and its surfaces' object file) is the path as
    // given, in its generic form.
    LWItemID load(const ObjectRequest& request, std::string& error);
    // The same for an object already read, known to the host as `fileName`.
    LWItemID load(const lwo2::Object& object, const std::string& fileName, const ObjectRequest& request,
                  std::string& error);

    const Notes& notes() const { return m_Notes; }

private:
    void addGeometry(LWItemID item, const lwo2::Object& object, const lwo2::Layer& layer,
                     const std::string& fileName);

    // Items that load one file share nothing but its surfaces, so the
    // geometry of all items together is bounded.
    static constexpr size_t kMaxGeometry = size_t{1} << 24;

    Host& m_Host;
    size_t m_Loaded = 0;                         // points, polygons, corners and map values given to items
    std::map<std::string, lwo2::Object> m_Files; // read so far, by file name
    std::set<std::string> m_WithSurfaces;        // files whose surfaces are in the scene
    Notes m_Notes;
};

// An object item's name: the file's, with the layer's after a colon when
// the file has several layers ("Ship:Hull", or "Ship:Layer 2" for an
// unnamed one).
std::string objectItemName(const std::string& fileStem, const lwo2::Object& object, const lwo2::Layer& layer);

} // namespace headless::files
