// The detail lists of the "Global" and "Objects" tabs against the 32-entry
// detail arrays: a scene's level count is limited where it is loaded, and no
// row of either list, nor any editor acting on it, reaches past the arrays.
#include "panel_user_fixture.h"

#include "headless/state.h"
#include "settings/object_list.h"
#include "settings/persistence.h"

#include <array>
#include <string>
#include <vector>

namespace {

using namespace headless::act;

// Every per-level value the two lists' editors can write, as it stands.
struct DetailArrays {
    std::array<std::int32_t, kMaxDetailLevels> pixels, billboard, equator, polar, poles, level, texture;
    std::array<float, kMaxDetailLevels> angle;
    std::array<LWItemID, kMaxDetailLevels> object;
    std::array<std::string, kMaxDetailLevels> file;
    std::array<std::int32_t, kMaxDetailLevels> rotation;

    DetailArrays(const CLWData& s, const ObjectInfo& o)
        : pixels(s.DetailPixelSize), billboard(s.DetailIsBillboard), equator(s.BillboardEquatorSteps),
          polar(s.BillboardPolarSteps), poles(s.BillboardIncludePoles), level(s.BillboardDetailLevel),
          texture(s.BillboardTextureSize), angle(s.BillboardPolarAngle), object(o.DetailObject),
          file(o.DetailObjectFile), rotation(o.DetailRotation) {}

    // The levels whose values differ from `other`'s.
    std::vector<int> changedFrom(const DetailArrays& other) const {
        std::vector<int> changed;
        for (int d = 0; d < kMaxDetailLevels; ++d) {
            if (pixels[d] != other.pixels[d] || billboard[d] != other.billboard[d] ||
                equator[d] != other.equator[d] || polar[d] != other.polar[d] || poles[d] != other.poles[d] ||
                level[d] != other.level[d] || texture[d] != other.texture[d] || angle[d] != other.angle[d] ||
                object[d] != other.object[d] || file[d] != other.file[d] || rotation[d] != other.rotation[d])
                changed.push_back(d);
        }
        return changed;
    }
};

class DetailRowsTest : public PanelUserTest {
protected:
    DetailRowsTest() {
        body = addMesh("Body");
        sail = addMesh("Sail");
        refreshObjects(settings());
    }

    ObjectInfo& bodyRecord() { return *objectRecord(settings(), body); }

    // Saves the module's settings and loads them back, as a scene file does.
    void saveAndLoad() {
        headless::SaveStream out(headless::Encoding::Text);
        saveSettings(out.state());
        moduleSaveSets().destroyAll();
        moduleSaveSets().create();
        headless::LoadStream in(headless::Encoding::Text, out.bytes());
        loadSettings(in.state());
        refreshObjects(settings());
    }

    // A click on row `row` of both lists, then every editor of each.
    std::vector<headless::Action> editRow(int row) {
        return {select("Global LOD List", row),
                set("LOD Pixel Size:", 25),
                set("This is a billboard detail (ksLastDetail)", 1),
                set("No. of Equator Steps:", 16),
                set("No. of Polar Steps:", 4),
                set("Polar Angle:", 30.5),
                set("Include poles", 0),
                choose("Render textures at this dimension:", "32x32"),
                choose("Render using this detail level:", "Detail-3"),
                tab("Objects"),
                select("Mesh List", 0),
                select("LOD List", row),
                choose("Obj:", "Sail"),
                choose({"Rotate As:", 1}, "BillboardZ")};
    }

    LWItemID body = 0, sail = 0;
};

TEST_F(DetailRowsTest, ASceneOfFortyLevelsLoadsAsThirtyTwo) {
    settings().TotalLevelsOfDetail = 39; // 40 levels
    saveAndLoad();
    EXPECT_EQ(settings().TotalLevelsOfDetail, 31);
    run({tab("Objects"), select("Mesh List", 0)});
    EXPECT_EQ(control("LOD List").rows.size(), 32u);
    run({});
    EXPECT_EQ(control("Global LOD List").rows.size(), 32u);
}

// Even with a level count that did not come through loading, the lists stop
// at the arrays' end: a click on the last row edits the last level, and one
// past it edits nothing.
TEST_F(DetailRowsTest, NoRowReachesPastTheDetailArrays) {
    struct Case {
        int row;
        std::vector<int> changed;
    };
    for (const Case& c : {Case{31, {31}}, Case{32, {}}, Case{35, {}}, Case{39, {}}, Case{40, {}}}) {
        SCOPED_TRACE(c.row);
        settings().TotalLevelsOfDetail = 40;
        const DetailArrays before(settings(), bodyRecord());
        run(editRow(c.row));
        EXPECT_EQ(DetailArrays(settings(), bodyRecord()).changedFrom(before), c.changed);
        EXPECT_EQ(control("LOD List").rows.size(), 32u);
        // Undo the edit of the last level for the next case.
        moduleSaveSets().destroyAll();
        moduleSaveSets().create();
        refreshObjects(settings());
    }
}

} // namespace
