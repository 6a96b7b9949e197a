// Shared by the file-loading tests: a fresh host, its services as the module
// sees them, sample paths and a folder for files made by the tests.
#pragma once

#include "headless/files/object_loader.h"
#include "headless/files/scene_loader.h"
#include "headless/host.h"
#include "lw_services.h"
#include "support/samples.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace files_test {

namespace fs = std::filesystem;

inline fs::path sample(const std::string& relative) { return kestrel_test::samplePath(relative); }

inline std::string readText(const fs::path& path) { return kestrel_test::readFixtureText(path); }

// Binary mode keeps the bytes of object files as they are, zero bytes included. The stream is a
// temporary, so the file is closed before the function returns and can be read at once.
inline void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

struct Box {
    std::array<double, 3> min{}, max{};
};

// Making a host also makes it the current one, which tests rely on when they declare a fresh host.
// The scene member stays bound to the fixture's own host.
class FilesTest : public ::testing::Test {
protected:
    // The process id and the test's name keep tests that run side by side apart. Leftovers under
    // the same name are removed first.
    FilesTest() {
        folder =
            fs::path(KESTREL_TEST_TMP) / ("files_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~FilesTest() override { fs::remove_all(folder); }

    // Looks the service up again on each call, so that the accessors below follow a fresh host.
    // The cast is unchecked: T has to be the type that belongs to the name.
    template <typename T> static const T* service(const char* name) {
        return static_cast<const T*>(headless::Host::global()(name, 0));
    }
    const LWItemInfo& items() const { return *service<LWItemInfo>(LWSVC_ITEM_INFO); }
    const LWObjectInfo& objects() const { return *service<LWObjectInfo>(LWSVC_OBJECT_INFO); }
    const LWSurfaceFuncs& surfaces() const { return *service<LWSurfaceFuncs>(LWSVC_SURFACES); }
    const LWTextureFuncs& textures() const { return *service<LWTextureFuncs>(LWSVC_TEXTURES); }
    const LWImageList& images() const { return *service<LWImageList>(LWSVC_IMAGES); }
    const LWSceneObjects& sceneObjects() const { return *service<LWSceneObjects>(LWSVC_SCENE_OBJECTS); }

    // Loads one object file into the current host (a test may make fresh
    // ones), failing the test when it cannot.
    LWItemID loadObject(const fs::path& path, int layer = -1) {
        headless::files::ObjectLoader loader(*headless::Host::current());
        std::string error;
        LWItemID item = loader.load({path, layer, "", 0}, error);
        EXPECT_NE(item, 0u) << error;
        // Replaces the notes of the load before, so noted() speaks of the latest load.
        notes = loader.notes();
        return item;
    }

    // The bounds of the object's base positions, read through its mesh.
    Box bounds(LWItemID object) const {
        // The scan's callback is a plain function pointer and cannot capture, so its state travels
        // through the void pointer.
        struct Scan {
            LWMeshInfo* mesh;
            Box box;
            bool first = true;
        } scan{objects().meshInfo(object, 1), {}};
        EXPECT_NE(scan.mesh, nullptr);
        if (scan.mesh == nullptr)
            return {};
        scan.mesh->scanPoints(
            scan.mesh,
            [](void* data, LWPntID point) {
                Scan& s = *static_cast<Scan*>(data);
                LWFVector p;
                s.mesh->pntBasePos(s.mesh, point, p);
                for (int i = 0; i < 3; ++i) {
                    // The first point sets both ends. Starting from the zeroed box would pull the
                    // origin into the bounds of an object that lies away from it.
                    s.box.min[i] = s.first ? p[i] : std::min<double>(s.box.min[i], p[i]);
                    s.box.max[i] = s.first ? p[i] : std::max<double>(s.box.max[i], p[i]);
                }
                s.first = false;
                // Zero lets the scan go on to the next point.
                return 0;
            },
            &scan);
        scan.mesh->release(scan.mesh);
        return scan.box;
    }

    // Surfaces are found by the object's file name, in a list that ends with a null entry.
    std::vector<LWSurfaceID> surfacesOf(LWItemID object) const {
        std::vector<LWSurfaceID> list;
        for (const LWSurfaceID* s = surfaces().byObject(objects().filename(object)); s && *s; ++s)
            list.push_back(*s);
        return list;
    }

    bool noted(const std::string& part) const {
        for (const std::string& n : notes)
            if (n.find(part) != std::string::npos)
                return true;
        return false;
    }

    headless::Host host;
    // Has to stay after host, because members are initialised in the order they are declared.
    headless::Scene& scene = host.scene();
    headless::files::Notes notes;
    fs::path folder;
};

} // namespace files_test
