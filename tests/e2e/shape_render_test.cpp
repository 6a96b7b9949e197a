// The shape preview in process: shapes made with the shape library, written
// to bytes, read back by the inspector's reader and drawn. The pictures are
// left in the test folder for a look.
#include "picture/font.h"
#include "picture/png_writer.h"
#include "render/shape_render.h"
#include "shape/primitives.h"
#include "shape/shape_writer.h"
#include "shape_file_reader.h"
#include "support/format_sample.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace render = kshinfo::render;
using picture::Image;
using picture::Rgb;

// Draws shapes with the renderer and checks the pixels against geometry worked out here. A shape
// goes through readBack, so the renderer gets what the file reader found; cameraFor then supplies
// the camera with which the tests project box corners and build the outline or the edges the
// picture must show. Label strips are drawn a second time and compared pixel by pixel. The later
// tests use the shared format sample for several views, repeatable bytes, posed frames and node
// names.
constexpr float kPi = 3.14159265f;

// Writes the shape to memory and parses those bytes again. The checks are EXPECT and not ASSERT
// because GoogleTest's ASSERT macros need a function returning void; when reading fails the
// failure is recorded and the caller goes on with an empty ShapeFileInfo.
kshinfo::ShapeFileInfo readBack(const KSH::Shape& shape) {
    std::ostringstream out(std::ios::binary);
    const KSH::WriteResult written = KSH::writeShape(shape, out);
    EXPECT_TRUE(written.ok) << written.message;
    const std::string text = out.str();
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    kshinfo::ReadResult<kshinfo::ShapeFileInfo> read = kshinfo::readShapeFile(bytes);
    EXPECT_TRUE(read.file.has_value()) << read.error;
    return read.file ? *read.file : kshinfo::ShapeFileInfo{};
}

// A picture that cannot be written fails the test, but the checks after it still run.
void keep(const Image& image, const std::string& name) {
    std::filesystem::create_directories(KESTREL_TEST_TMP);
    std::string error;
    EXPECT_TRUE(picture::writePng(image, std::string(KESTREL_TEST_TMP) + "/" + name, error)) << error;
}

// A box of the shape library on the root node, with a material, in one detail
// of size 64; with `collision`, a box collision object in a detail of size -1
// as the builder makes it (a null mesh at the visible level).
KSH::Shape boxShape(const KSH::Box& box, const std::optional<KSH::Box>& collision = std::nullopt) {
    // Nodes and their rest rotations and translations are parallel lists, and so are objects and
    // their states: an entry added to one needs its partner in the other at the same index.
    KSH::Shape shape;
    KSH::Node root;
    root.nameIndex = shape.addName("Root");
    shape.nodes.push_back(root);
    shape.restRotations.push_back(KSH::kIdentityQuaternion);
    shape.restTranslations.push_back({});
    KSH::Material paint;
    paint.name = "paint";
    shape.materials.push_back(paint);

    KSH::Object object;
    object.nameIndex = shape.addName("Box");
    // One mesh, for detail 0; firstMesh keeps its default, and the box is the first mesh in the
    // list.
    object.meshCount = 1;
    object.nodeIndex = 0;
    shape.objects.push_back(object);
    shape.objectStates.push_back({});
    KSH::Mesh mesh = KSH::BoxMesh(box);
    mesh.setMaterial(0);
    shape.meshes.push_back(mesh);

    KSH::Detail detail;
    detail.nameIndex = shape.addName("Detail-1");
    detail.size = 64;
    detail.polygonCount = mesh.triangleCount();
    shape.details.push_back(detail);

    if (collision) {
        KSH::Detail level;
        level.nameIndex = shape.addName("Collision-1");
        // Picks the second mesh of an object for this level, which is why the collision object
        // below has two meshes.
        level.objectDetailIndex = 1;
        level.size = -1;
        shape.details.push_back(level);
        KSH::Object col;
        col.nameIndex = shape.addName("Col");
        col.meshCount = 2;
        // Taken before the object's meshes are added, so it is the index of the first of them.
        // With the box at 0 the null mesh becomes 1 and the collision box 2.
        col.firstMesh = static_cast<int32_t>(shape.meshes.size());
        col.nodeIndex = 0;
        shape.objects.push_back(col);
        shape.objectStates.push_back({});
        shape.meshes.push_back(KSH::Mesh(KSH::Mesh::NullType));
        shape.meshes.push_back(KSH::BoxMesh(*collision));
    }

    KSH::SubShape sub;
    sub.nodeCount = 1;
    // Counts the collision object too when there is one, so the subshape is made after all objects
    // are in.
    sub.objectCount = static_cast<int32_t>(shape.objects.size());
    shape.subShapes.push_back(sub);
    // These calls follow the last mesh, the collision box included; a mesh added after them would
    // not be taken into account.
    shape.computeBounds();
    shape.computeCenter();
    shape.computeRadius();
    shape.computeCylinderRadius();
    shape.setSmallestSize(1);
    return shape;
}

// A place in the picture in pixels with fractions. Pixel (x, y) covers x to x + 1 and y to y + 1,
// so its middle is what centre() gives.
struct P2 {
    float x, y;
};

// The bits of the index choose the side: 1 for x, 2 for y, 4 for z, set meaning max. Corner 5 is
// max x, min y, max z. Two corners whose indices differ in one bit share an edge, and the
// wireframe test builds its edges from that.
std::array<render::Vec3, 8> corners(const KSH::Box& b) {
    std::array<render::Vec3, 8> c;
    for (int i = 0; i < 8; ++i) {
        c[static_cast<std::size_t>(i)] = {i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y,
                                          i & 4 ? b.max.z : b.min.z};
    }
    return c;
}

// Keeps the order of corners(), so point i is still corner i.
std::vector<P2> projected(const render::ViewCamera& camera, const KSH::Box& box) {
    std::vector<P2> points;
    for (const render::Vec3& c : corners(box)) {
        const render::ScreenPoint s = camera.project(c);
        points.push_back({s.x, s.y});
    }
    return points;
}

// Twice the signed area of the triangle o, a, b: zero when the three are in line, and the sign
// tells on which side of o to a the point b lies. For (0,0), (1,0), (0,1) it is 1. convexHull and
// insideBy must agree on this sign.
float crossOf(P2 o, P2 a, P2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Counter-clockwise on the screen, by the monotone chain.
std::vector<P2> convexHull(std::vector<P2> p) {
    // Both passes rely on the points being ordered by x, with ties broken by y. The list must not
    // be empty, as p.size() - 1 would wrap around below.
    std::sort(p.begin(), p.end(), [](P2 a, P2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Each pass adds a point at most once, so twice the number of points is room enough.
    std::vector<P2> hull(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // Dropping a point at zero as well removes duplicates and points lying on an edge, so the
        // size of the result counts true corners.
        while (k >= 2 && crossOf(hull[k - 2], hull[k - 1], p[i]) <= 0) {
            --k;
        }
        hull[k++] = p[i];
    }
    // The way back starts at the last but one point, as the last is already in. The limit t keeps
    // this pass from taking away points of the first chain.
    for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && crossOf(hull[k - 2], hull[k - 1], p[i - 1]) <= 0) {
            --k;
        }
        hull[k++] = p[i - 1];
    }
    // The way back ends on the starting point, which is in the list already, so the last entry is
    // cut off.
    hull.resize(k - 1);
    return hull;
}

float segmentDistance(P2 p, P2 a, P2 b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    // The place of the nearest point along the segment, held between its ends. For p (3,4), a
    // (0,0), b (2,0) it is 6 / 4 = 1.5, held to 1, and the distance is taken to b. When a and b
    // coincide t is 0, which avoids dividing by zero.
    const float t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Positive inside the hull, negative outside: the distance to its outline.
float insideBy(const std::vector<P2>& hull, P2 p) {
    float nearest = 1e30f;
    bool inside = true;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const P2 a = hull[i], b = hull[(i + 1) % hull.size()];
        nearest = std::min(nearest, segmentDistance(p, a, b));
        // Needs the point order convexHull gives: an inner point then has a cross product of zero
        // or more with every edge, and one negative result puts it outside.
        inside = inside && crossOf(a, b, p) >= 0;
    }
    return inside ? nearest : -nearest;
}

P2 centre(int x, int y) {
    return {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
}

// Looks at a square of 2 * reach + 1 pixels a side, 9 pixels for a reach of 1. Places off the
// picture are passed over before they are read.
bool near(const Image& image, int x, int y, Rgb colour, int reach) {
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            if (image.contains(x + dx, y + dy) && image.at(x + dx, y + dy) == colour) {
                return true;
            }
        }
    }
    return false;
}

// The label strip of view `panel` as the renderer should have written it.
Image expectedLabel(const render::RenderOptions& options, int panel, const std::string& title,
                    const std::string& legend) {
    // Uses the same drawText as the library, so a comparison with it checks the wording, place and
    // colour of a label and not the form of the letters.
    Image strip(options.panelWidth, render::kLabelHeight, render::kBackground);
    picture::drawText(strip, 4, 4, title, render::kLabelText);
    if (!legend.empty()) {
        picture::drawText(strip, 4, 4 + picture::kLineHeight, legend, render::kCollision);
    }
    // Drawn last, so the line lies over the text. The first view has nothing to its left and gets
    // none.
    if (panel > 0) {
        picture::fillRect(strip, 0, 0, 1, strip.height, render::kSeparator);
    }
    return strip;
}

// The strip is compared whole, background included, so stray paint in the label fails too. View 1
// of width 240 is compared with columns 240 to 479.
bool labelIs(const Image& image, const render::RenderOptions& options, int panel, const std::string& title,
             const std::string& legend = "") {
    const Image strip = expectedLabel(options, panel, title, legend);
    for (int y = 0; y < strip.height; ++y) {
        for (int x = 0; x < strip.width; ++x) {
            if (!(image.at(panel * options.panelWidth + x, y) == strip.at(x, y))) {
                return false;
            }
        }
    }
    return true;
}

// Reads without a bounds check, so the area must lie within the picture.
int countColour(const Image& image, const render::Viewport& area, Rgb colour) {
    int n = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            n += image.at(x, y) == colour;
        }
    }
    return n;
}

// Decodes with libpng's simplified interface and not with the project's own code. A failure
// returns a default Image, which then differs from the picture it is compared with.
Image decodePng(const std::vector<std::uint8_t>& bytes) {
    png_image png{};
    // libpng checks this field and refuses the structure when it is not set before the first call.
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        return {};
    }
    // Set between the two calls: the header has been read by now, and finish_read converts the
    // pixels to this layout of three bytes each.
    png.format = PNG_FORMAT_RGB;
    Image image(static_cast<int>(png.width), static_cast<int>(png.height), {});
    // A row stride of 0 means rows packed without padding, as the rgb buffer is compared whole by
    // the caller.
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        return {};
    }
    return image;
}

// Sides of 2, 1 and 1 along x, y and z. The aspect check in the first test has these lengths
// written out as factors, so the two must change together.
const KSH::Box kBox{{-1.0f, -0.5f, 0.0f}, {1.0f, 0.5f, 1.0f}};

TEST(ShapeRender, BoxSilhouetteCoversItsProjectionWithinAPixel) {
    const kshinfo::ShapeFileInfo info = readBack(boxShape(kBox));
    const render::RenderOptions options;
    const Image image = render::renderShape(info, options);
    keep(image, "render_box.png");
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 240);

    const render::Viewport area = render::drawingArea(0, options);
    // The camera for view 0 in the rest pose, with the same options as the picture; other options
    // would put the outline elsewhere.
    const render::ViewCamera camera = render::cameraFor(info, render::poseOf(info, std::nullopt), 0, options);
    const std::vector<P2> hull = convexHull(projected(camera, kBox));
    ASSERT_EQ(hull.size(), 6u) << "a box seen from above and aside shows a hexagon";

    // The extents start inside out, so the first painted pixel sets all four.
    int left = area.x + area.width, right = -1, top = area.y + area.height, bottom = -1;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            const float inside = insideBy(hull, centre(x, y));
            const bool background = image.at(x, y) == render::kBackground;
            // Within one pixel of the outline either result is accepted, since how an edge pixel
            // is filled depends on rounding.
            if (inside > 1.0f) {
                ASSERT_FALSE(background) << "a hole in the box at " << x << ", " << y;
            } else if (inside < -1.0f) {
                ASSERT_TRUE(background) << "paint outside the box at " << x << ", " << y;
            }
            if (!background) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    }
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (const P2& p : hull) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    EXPECT_NEAR(left, minX, 1.0f);
    // right is the index of a pixel and the outline is an edge position: pixels 10 to 19 reach
    // from 10 to 20. The same goes for bottom.
    EXPECT_NEAR(right + 1, maxX, 1.0f);
    EXPECT_NEAR(top, minY, 1.0f);
    EXPECT_NEAR(bottom + 1, maxY, 1.0f);

    // The camera is fitted to the box: centred, and touching the margins
    // across the width or the height.
    const float cx = static_cast<float>(area.x) + static_cast<float>(area.width) / 2;
    const float cy = static_cast<float>(area.y) + static_cast<float>(area.height) / 2;
    EXPECT_NEAR((minX + maxX) / 2, cx, 0.5f);
    EXPECT_NEAR((minY + maxY) / 2, cy, 0.5f);
    const float room = static_cast<float>(area.width - 2 * render::kFitMargin);
    const float roomY = static_cast<float>(area.height - 2 * render::kFitMargin);
    // One direction fills its room and the other may fall short, depending on the shape's
    // proportions; the next two checks keep both from going over.
    EXPECT_TRUE(std::fabs(maxX - minX - room) < 0.5f || std::fabs(maxY - minY - roomY) < 0.5f);
    EXPECT_LE(maxX - minX, room + 0.5f);
    EXPECT_LE(maxY - minY, roomY + 0.5f);

    // Seen from 35 degrees right of -y and 25 degrees up: the box's width on
    // the screen against its height.
    const float az = 35 * kPi / 180, el = 25 * kPi / 180;
    // The side of 2 along x and that of 1 along y, each foreshortened by the turn: 2 * 0.819 +
    // 0.574 = 2.212.
    const float across = 2.0f * std::cos(az) + 1.0f * std::sin(az);
    // The box's height seen at a slant plus its depth tilted into view: 0.906 + 1.966 * 0.423 =
    // 1.737. The expected ratio is then about 1.273, and the zoom cancels out of it.
    const float upright = 1.0f * std::cos(el) + (2.0f * std::sin(az) + 1.0f * std::cos(az)) * std::sin(el);
    EXPECT_NEAR((maxX - minX) / (maxY - minY), across / upright, 0.01f);

    EXPECT_TRUE(labelIs(image, options, 0, "Detail-1  size 64"));
}

TEST(ShapeRender, CollisionDetailIsAWireframeOverTheFirstView) {
    // Half a unit larger than kBox on all sides, so its edges stand clear of the visible box and
    // some of them run behind it.
    const KSH::Box collision{{-1.5f, -1.0f, -0.5f}, {1.5f, 1.0f, 1.5f}};
    const kshinfo::ShapeFileInfo info = readBack(boxShape(kBox, collision));
    const render::RenderOptions options;
    const Image image = render::renderShape(info, options);
    keep(image, "render_box_collision.png");
    ASSERT_EQ(image.width, 320) << "the collision detail has no view of its own";

    const render::Viewport area = render::drawingArea(0, options);
    const render::ViewCamera camera = render::cameraFor(info, render::poseOf(info, std::nullopt), 0, options);
    const std::vector<P2> c = projected(camera, collision);
    // The twelve edges of the collision box, hidden ones too.
    std::vector<std::pair<P2, P2>> edges;
    for (int i = 0; i < 8; ++i) {
        for (int bit : {1, 2, 4}) {
            // Goes from the corner with the bit clear to the one with it set, so an edge is listed
            // once: corner 0 gives three, corner 7 none, twelve in all.
            if (!(i & bit)) {
                edges.push_back({c[static_cast<std::size_t>(i)], c[static_cast<std::size_t>(i | bit)]});
            }
        }
    }
    for (const auto& [a, b] : edges) {
        // Samples along each edge show that it is there; the pixel loop further down shows the
        // reverse, that the colour is nowhere else. The reach of 1 allows for rounding to whole
        // pixels.
        for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            const P2 p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
            EXPECT_TRUE(near(image, static_cast<int>(p.x), static_cast<int>(p.y), render::kCollision, 1))
                << "no wireframe at " << p.x << ", " << p.y;
        }
    }
    int wire = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            if (!(image.at(x, y) == render::kCollision)) {
                continue;
            }
            ++wire;
            float nearest = 1e30f;
            for (const auto& [a, b] : edges) {
                nearest = std::min(nearest, segmentDistance(centre(x, y), a, b));
            }
            ASSERT_LE(nearest, 1.5f) << "collision colour away from its edges at " << x << ", " << y;
        }
    }
    EXPECT_GT(wire, 0);

    // The visible box is shaded under the wireframe, the corners are empty.
    const std::vector<P2> box = convexHull(projected(camera, kBox));
    float sx = 0, sy = 0;
    for (const P2& p : box) {
        // The mean of the corners of a convex outline lies inside it, so this pixel belongs to the
        // visible box.
        sx += p.x / static_cast<float>(box.size()), sy += p.y / static_cast<float>(box.size());
    }
    const Rgb middle = image.at(static_cast<int>(sx), static_cast<int>(sy));
    EXPECT_FALSE(middle == render::kBackground);
    EXPECT_FALSE(middle == render::kCollision);
    EXPECT_EQ(image.at(area.x + 1, area.y + 1), render::kBackground);
    EXPECT_EQ(image.at(area.x + area.width - 2, area.y + area.height - 2), render::kBackground);

    EXPECT_TRUE(labelIs(image, options, 0, "Detail-1  size 64", "+ Collision-1 (-1)"));
}

TEST(ShapeRender, DemoShapeHasAViewPerVisibleDetailAndTheSamePictureEachTime) {
    const kshinfo::ShapeFileInfo info = readBack(kestrel_test::buildFormatSample());
    render::RenderOptions options;
    options.panelWidth = 240;
    options.panelHeight = 180;
    const Image image = render::renderShape(info, options);
    keep(image, "render_format_sample.png");
    // Three details but two views: the one of negative size gets no panel of its own.
    ASSERT_EQ(image.width, 2 * 240) << "Detail-1 and Detail-2; Collision-1 is drawn over Detail-1";
    ASSERT_EQ(image.height, 180);

    EXPECT_TRUE(labelIs(image, options, 0, "Detail-1  size 64", "+ Collision-1 (-1)"));
    EXPECT_TRUE(labelIs(image, options, 1, "Detail-2  size 16"));

    const render::Viewport first = render::drawingArea(0, options);
    const render::Viewport second = render::drawingArea(1, options);
    EXPECT_GT(countColour(image, first, render::kCollision), 0);
    EXPECT_EQ(countColour(image, second, render::kCollision), 0);
    // Every object has a null mesh at the second level: nothing but the note.
    for (int y = second.y; y < second.y + second.height; ++y) {
        // Starts one column in, because the left column of a later view can hold the separator
        // line.
        for (int x = second.x + 1; x < second.x + second.width; ++x) {
            const Rgb p = image.at(x, y);
            ASSERT_TRUE(p == render::kBackground || p == render::kNoteText) << x << ", " << y;
        }
    }
    EXPECT_GT(countColour(image, second, render::kNoteText), 0);

    // Same file, same size: the same bytes; and the bytes decode to the picture.
    const std::vector<std::uint8_t> png = picture::encodePng(image);
    // Repeats the whole way from building the sample to encoding, so a difference at any stage
    // would show in the bytes.
    EXPECT_EQ(picture::encodePng(render::renderShape(readBack(kestrel_test::buildFormatSample()), options)),
              png);
    const Image decoded = decodePng(png);
    EXPECT_EQ(decoded.width, image.width);
    EXPECT_EQ(decoded.rgb, image.rgb);
}

// Compares the drawing areas and leaves the label strips out, so a label that differs with the
// chosen frame does not count. Both pictures must have been drawn with the panel sizes in options.
bool sameDrawing(const Image& a, const Image& b, const render::RenderOptions& options, int panels) {
    for (int panel = 0; panel < panels; ++panel) {
        const render::Viewport area = render::drawingArea(panel, options);
        for (int y = area.y; y < area.y + area.height; ++y) {
            for (int x = area.x; x < area.x + area.width; ++x) {
                if (!(a.at(x, y) == b.at(x, y))) {
                    return false;
                }
            }
        }
    }
    return true;
}

TEST(ShapeRender, FramePosesTheNodesByTheSequenceKeys) {
    const kshinfo::ShapeFileInfo info = readBack(kestrel_test::buildFormatSample());
    std::string error;
    ASSERT_FALSE(render::findFrame(info, "Wave:4", error)) << "the sequence has keys 0 to 3";
    // An unknown name has to produce an error that lists the sequence the file does have.
    ASSERT_FALSE(render::findFrame(info, "Walk:0", error));
    EXPECT_NE(error.find("\"Wave\""), std::string::npos) << error;
    // The name is matched without regard to case, and a number in its place picks the sequence by
    // index; both must lead to the same one.
    const std::optional<render::FramePick> byName = render::findFrame(info, "wave:3", error);
    const std::optional<render::FramePick> byIndex = render::findFrame(info, "0:3", error);
    ASSERT_TRUE(byName && byIndex);
    EXPECT_EQ(byName->sequence, byIndex->sequence);
    EXPECT_EQ(byName->key, 3);

    // Key 3 lifts the Body by 0.3 and turns the Arm by 0.6 about z.
    const render::Pose rest = render::poseOf(info, std::nullopt);
    const render::Pose posed = render::poseOf(info, byName);
    EXPECT_NEAR(rest.nodes[1].translation.z, 1.0f, 1e-4f);
    EXPECT_NEAR(posed.nodes[1].translation.z, 1.3f, 1e-4f);
    // Turns the x axis by both rotations. The results have length 1, so their dot product is the
    // cosine of the angle between them, cos 0.6 or about 0.825.
    const render::Vec3 armX = render::rotate(posed.nodes[2].rotation, {1, 0, 0});
    const render::Vec3 restX = render::rotate(rest.nodes[2].rotation, {1, 0, 0});
    EXPECT_NEAR(render::dot(armX, restX), std::cos(0.6f), 1e-3f);
    // Three keys on from full visibility: 1 - 3 * 0.25 = 0.25.
    EXPECT_NEAR(posed.visibility[0], 0.25f, 1e-6f) << "the crate fades by a quarter a key";

    render::RenderOptions options;
    const Image still = render::renderShape(info, options);
    // The frame is the one option that changes between the two pictures, so a difference in the
    // drawing comes from the pose.
    options.frame = byName;
    const Image moved = render::renderShape(info, options);
    keep(moved, "render_format_sample_wave3.png");
    EXPECT_FALSE(sameDrawing(still, moved, options, 2));
    // Key 0 is the rest pose of the demo.
    options.frame = render::findFrame(info, "Wave:0", error);
    EXPECT_TRUE(sameDrawing(still, render::renderShape(info, options), options, 2));
}

TEST(ShapeRender, NodesDrawTheirNamesOnRequest) {
    const kshinfo::ShapeFileInfo info = readBack(kestrel_test::buildFormatSample());
    render::RenderOptions options;
    const Image plain = render::renderShape(info, options);
    options.nodes = true;
    const Image withNodes = render::renderShape(info, options);
    keep(withNodes, "render_format_sample_nodes.png");
    EXPECT_EQ(countColour(plain, render::drawingArea(0, options), render::kNodeName), 0);
    EXPECT_GT(countColour(withNodes, render::drawingArea(0, options), render::kNodeName), 0);
    // The second view draws no mesh of this sample, yet the node names appear there as well.
    EXPECT_GT(countColour(withNodes, render::drawingArea(1, options), render::kNodeName), 0);
}

} // namespace
