/*
 * Draws a shape as a row of panels, one for each detail level meant to be seen, with collision
 * details as a wireframe over the first. renderShape() sorts the details, computes the pose once,
 * and then gives each panel its own camera and rasterizer. Within a panel the order matters:
 * solids come first, then the wireframe and node axes, whose lines ignore depth and so show
 * through, then text. The camera is fitted to all details together, so the same shape keeps one
 * scale across the panels.
 */
#include "render/shape_render.h"

#include "picture/font.h"
#include "render/rasterizer.h"
#include "render/shape_geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>

namespace kshinfo::render {
namespace {

// From the right front and above, as the camera looks: the three sides of a
// box the camera sees get three different shades.
constexpr Vec3 kLight{0.4f, -0.6f, 0.7f};
// Ambient and diffuse add up to 1, so light runs from 0.3 on a surface turned away to 1.0 on one
// facing the light, within the range the rasterizer keeps.
constexpr float kAmbient = 0.3f;
constexpr float kDiffuse = 0.7f;
constexpr float kAxisPixels = 18;
constexpr int kInset = 4;
// Faces meeting at an edge at less than about 2.5 degrees show no edge in
// a wireframe.
constexpr float kFlatEdge = 0.999f;
// The reset value of an empty box is 1e31; nothing real is that far out.
constexpr float kFar = 1e30f;

// In the order x, y, z, matching the axes array in drawNodes().
constexpr picture::Rgb kAxisColours[] = {{235, 70, 70}, {80, 210, 90}, {90, 140, 255}};

// Without a precision, to_chars writes the shortest text that reads back as the same float, so
// 2.0f gives "2". It adds no terminator, so the string is built from the end pointer.
std::string sizeText(float size) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, size);
    return std::string(buffer, result.ptr);
}

// The flag is tested before the material bits so that it wins over whatever they hold. The palette
// repeats: with n colours, material n gets colour 0 again.
picture::Rgb surfaceColour(std::uint32_t primitiveType) {
    if (primitiveType & kPrimitiveNoMaterial) {
        return kNoMaterial;
    }
    constexpr std::size_t n = sizeof kMaterialColours / sizeof kMaterialColours[0];
    return kMaterialColours[(primitiveType & kPrimitiveMaterialMask) % n];
}

// A box grown point by point. It starts inside out, with min above max, which is how empty() knows
// that no point has been accepted.
struct Extent {
    Vec3 min{kFar, kFar, kFar};
    Vec3 max{-kFar, -kFar, -kFar};

    bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    void add(Vec3 p) {
        // One bad coordinate drops the whole point, so a NaN or a reset value can't stretch the
        // box on a single axis.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || std::fabs(p.x) >= kFar ||
            std::fabs(p.y) >= kFar || std::fabs(p.z) >= kFar) {
            return;
        }
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
};

std::vector<PlacedMesh> meshesOf(const ShapeFileInfo& shape, const Pose& pose,
                                 const std::vector<std::size_t>& details) {
    std::vector<PlacedMesh> all;
    for (std::size_t d : details) {
        for (PlacedMesh& m : placedMeshes(shape, pose, d)) {
            all.push_back(std::move(m));
        }
    }
    return all;
}

// Two-sided lighting: each triangle is lit on the side the viewer sees, so
// the winding and the direction of the stored normals do not matter.
int drawSolid(Rasterizer& raster, const ViewCamera& camera, const std::vector<PlacedMesh>& meshes) {
    const Vec3 light = normalized(kLight);
    const Vec3 toViewer = camera.towardViewer();
    int drawn = 0;
    for (const PlacedMesh& mesh : meshes) {
        for (const Triangle& t : mesh.triangles) {
            const Vec3 p0 = mesh.positions[t.corners[0]];
            Vec3 face =
                normalized(cross(mesh.positions[t.corners[1]] - p0, mesh.positions[t.corners[2]] - p0));
            // Turns the face normal toward the viewer; the vertex normals below are then brought
            // to the same side.
            if (dot(face, toViewer) < 0) {
                face = -face;
            }
            ShadedPoint corners[3];
            for (int i = 0; i < 3; ++i) {
                const std::uint16_t v = t.corners[static_cast<std::size_t>(i)];
                Vec3 n = normalized(mesh.normals[v]);
                // normalized() leaves a zero vector as it is, so a vertex without a normal takes
                // the face normal and is shaded flat.
                if (length(n) == 0) {
                    n = face;
                } else if (dot(n, face) < 0) {
                    n = -n;
                }
                // A normal with a dot product of 0.5 to the light gives 0.3 + 0.7 * 0.5 = 0.65.
                // Surfaces facing away stop at the ambient 0.3.
                corners[i] = {camera.project(mesh.positions[v]),
                              kAmbient + kDiffuse * std::max(0.0f, dot(n, light))};
            }
            raster.triangle(corners[0], corners[1], corners[2], surfaceColour(t.primitiveType));
            // Counts triangles handed over, even those that end up covering no pixel.
            // renderShape() uses a count of 0 to decide on a note.
            ++drawn;
        }
    }
    return drawn;
}

// The edges of the outline and the creases: edges with one face, with more
// than two, or between faces that are not flat against each other.
void drawWireframe(Rasterizer& raster, const ViewCamera& camera, const std::vector<PlacedMesh>& meshes,
                   picture::Rgb colour) {
    for (const PlacedMesh& mesh : meshes) {
        // The smaller index comes first in the key, so (7, 4) from one triangle and (4, 7) from
        // its neighbour fall into one entry. Edges are matched by index, not by position: vertices
        // stored twice in one place make two separate edges.
        std::map<std::pair<std::uint16_t, std::uint16_t>, std::vector<Vec3>> faces;
        for (const Triangle& t : mesh.triangles) {
            const Vec3 p0 = mesh.positions[t.corners[0]];
            const Vec3 n =
                normalized(cross(mesh.positions[t.corners[1]] - p0, mesh.positions[t.corners[2]] - p0));
            for (int i = 0; i < 3; ++i) {
                const std::uint16_t a = t.corners[static_cast<std::size_t>(i)];
                const std::uint16_t b = t.corners[static_cast<std::size_t>((i + 1) % 3)];
                faces[{std::min(a, b), std::max(a, b)}].push_back(n);
            }
        }
        for (const auto& [edge, normals] : faces) {
            // The absolute value makes opposite normals count as flat too, so neighbours with
            // different winding don't produce a false crease.
            if (normals.size() == 2 && std::fabs(dot(normals[0], normals[1])) >= kFlatEdge) {
                continue;
            }
            raster.line(camera.project(mesh.positions[edge.first]),
                        camera.project(mesh.positions[edge.second]), colour);
        }
    }
}

// The space a node name takes, one text line high. The comparisons are strict, so boxes that
// merely touch do not overlap.
struct TextBox {
    int x, y, w;

    bool overlaps(const TextBox& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + picture::kLineHeight &&
               o.y < y + picture::kLineHeight;
    }
};

void drawNodes(picture::Image& image, Rasterizer& raster, const ViewCamera& camera,
               const ShapeFileInfo& shape, const Pose& pose, const Viewport& area) {
    // Dividing by the scale gives a length in shape units that spans 18 pixels when the axis lies
    // across the view, however large the shape is.
    const float axisLength = kAxisPixels / camera.pixelsPerUnit();
    const Vec3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<TextBox> names;
    for (std::size_t i = 0; i < pose.nodes.size(); ++i) {
        const NodeTransform& node = pose.nodes[i];
        const ScreenPoint origin = camera.project(node.translation);
        for (int a = 0; a < 3; ++a) {
            const Vec3 tip = node.translation + rotate(node.rotation, axes[a]) * axisLength;
            raster.line(origin, camera.project(tip), kAxisColours[a]);
        }
        // raster.line() ignores such points by itself, but the name position below is converted to
        // int and needs a finite value.
        if (!std::isfinite(origin.x) || !std::isfinite(origin.y)) {
            continue;
        }
        const std::int32_t nameIndex = shape.nodes[i].nameIndex;
        const std::string name = nameIndex >= 0 && static_cast<std::size_t>(nameIndex) < shape.names.size()
                                     ? shape.names[static_cast<std::size_t>(nameIndex)]
                                     : "node " + std::to_string(i);
        // Stays in float until the area check has passed, so that a node far outside is never
        // converted to int.
        const float x = std::floor(origin.x) + 4, y = std::floor(origin.y) + 3;
        if (x < static_cast<float>(area.x) || y < static_cast<float>(area.y) ||
            x >= static_cast<float>(area.x + area.width) || y >= static_cast<float>(area.y + area.height)) {
            continue;
        }
        // Nodes in one place list their names one below the other.
        TextBox place{static_cast<int>(x), static_cast<int>(y), picture::textWidth(name)};
        // After each move down, all earlier names are tested again, since the new place may hit
        // another one. The loop ends because y only grows and the list is finite.
        while (std::any_of(names.begin(), names.end(), [&](const TextBox& b) { return b.overlaps(place); })) {
            place.y += picture::kLineHeight;
        }
        // A name that would cross the bottom is left out and takes no space in the list; its axes
        // are drawn all the same.
        if (place.y + picture::kGlyphHeight <= area.y + area.height) {
            picture::drawText(image, place.x, place.y, name, kNodeName, picture::kAdvance,
                              area.x + area.width);
            names.push_back(place);
        }
    }
}

// Falls back to the index when there is no usable name. `detail` must be a valid index into the
// shape's details.
std::string detailName(const ShapeFileInfo& shape, std::size_t detail) {
    const std::int32_t n = shape.details[detail].nameIndex;
    return n >= 0 && static_cast<std::size_t>(n) < shape.names.size()
               ? shape.names[static_cast<std::size_t>(n)]
               : "detail " + std::to_string(detail);
}

// Uses the same range test as poseOf(), so the caption is empty exactly when the pose is the rest
// pose.
std::string frameText(const ShapeFileInfo& shape, const std::optional<FramePick>& frame) {
    if (!frame || frame->sequence < 0 ||
        static_cast<std::size_t>(frame->sequence) >= shape.sequences.size()) {
        return {};
    }
    return shape.sequences[static_cast<std::size_t>(frame->sequence)].name + " key " +
           std::to_string(frame->key);
}

void drawCentred(picture::Image& image, const Viewport& area, const std::string& text, picture::Rgb colour) {
    // Text 80 wide in an area 200 wide starts 60 in. Text too wide to centre starts at the inset
    // instead of left of the area, and is limited on the right.
    const int x = area.x + std::max(kInset, (area.width - picture::textWidth(text)) / 2);
    const int y = area.y + (area.height - picture::kGlyphHeight) / 2;
    picture::drawText(image, x, y, text, colour, picture::kAdvance, area.x + area.width - kInset);
}

} // namespace

// A detail with size 0 or more gets a panel; a negative size marks it as collision. Both lists
// keep the shape's order and hold indices into its details.
ViewPlan planViews(const ShapeFileInfo& shape) {
    ViewPlan plan;
    for (std::size_t d = 0; d < shape.details.size(); ++d) {
        (shape.details[d].size >= 0 ? plan.views : plan.collision).push_back(d);
    }
    return plan;
}

// The panel without its label strip: with panels 400 wide, panel 2 starts at x 800, and y starts
// below the strip.
Viewport drawingArea(int panel, const RenderOptions& options) {
    return {panel * options.panelWidth, kLabelHeight, options.panelWidth, options.panelHeight - kLabelHeight};
}

// Fits the camera to the file's bounds joined with the vertices of all view and collision details
// in this pose. The extent doesn't depend on `panel`, which only moves the drawing area. Animated
// parts that leave the stored bounds still fit in the picture.
ViewCamera cameraFor(const ShapeFileInfo& shape, const Pose& pose, int panel, const RenderOptions& options) {
    Extent extent;
    const Bounds& b = shape.bounds;
    Extent fileBounds;
    fileBounds.add(toVec3(b.min));
    fileBounds.add(toVec3(b.max));
    // The raw corners are compared as well because add() sorts coordinates: swapped corners would
    // otherwise look like a good box.
    if (!fileBounds.empty() && b.min.x <= b.max.x && b.min.y <= b.max.y && b.min.z <= b.max.z) {
        extent = fileBounds;
    }
    const ViewPlan plan = planViews(shape);
    for (const auto* details : {&plan.views, &plan.collision}) {
        for (const PlacedMesh& mesh : meshesOf(shape, pose, *details)) {
            for (const Vec3& p : mesh.positions) {
                extent.add(p);
            }
        }
    }
    // With no bounds and no vertices, a cube from -1 to 1 gives the camera a box with some size to
    // fit.
    if (extent.empty()) {
        extent.add({-1, -1, -1});
        extent.add({1, 1, 1});
    }
    return ViewCamera::fit(extent.min, extent.max, drawingArea(panel, options));
}

picture::Image renderShape(const ShapeFileInfo& shape, const RenderOptions& options) {
    const ViewPlan plan = planViews(shape);
    const int panels = plan.panelCount();
    picture::Image image(options.panelWidth * panels, options.panelHeight, kBackground);
    const Pose pose = poseOf(shape, options.frame);
    const std::string frame = frameText(shape, options.frame);
    // Built once ahead of the loop, as the pose is the same for all panels.
    const std::vector<PlacedMesh> collision = meshesOf(shape, pose, plan.collision);

    std::string legend;
    for (std::size_t d : plan.collision) {
        legend += (legend.empty() ? "+ " : ", ") + detailName(shape, d) + " (" +
                  sizeText(shape.details[d].size) + ")";
    }

    for (int panel = 0; panel < panels; ++panel) {
        const Viewport area = drawingArea(panel, options);
        const ViewCamera camera = cameraFor(shape, pose, panel, options);
        // A new rasterizer per panel starts with an empty depth buffer and keeps the drawing
        // inside this panel's area.
        Rasterizer raster(image, area);

        std::string title;
        std::string note;
        // Without view details there is nothing to index by panel, so only a title is chosen;
        // collision meshes can still be drawn below.
        if (plan.views.empty()) {
            title = plan.collision.empty() ? "no detail levels" : "collision only";
        } else {
            const std::size_t d = plan.views[static_cast<std::size_t>(panel)];
            title = detailName(shape, d) + "  size " + sizeText(shape.details[d].size);
            const bool billboard = shape.details[d].subShapeIndex < 0;
            if (billboard) {
                title += "  billboard";
            }
            // A billboard detail has no subshape, so placedMeshes() returns nothing for it, and
            // the count of 0 leads to the note.
            if (drawSolid(raster, camera, placedMeshes(shape, pose, d)) == 0) {
                note = billboard ? "(drawn from images by the engine)" : "(nothing at this level)";
            }
        }
        if (panel == 0) {
            drawWireframe(raster, camera, collision, kCollision);
        }
        if (options.nodes) {
            drawNodes(image, raster, camera, shape, pose, area);
        }
        if (!note.empty()) {
            drawCentred(image, area, note, kNoteText);
        }

        const int left = panel * options.panelWidth + kInset;
        const int right = (panel + 1) * options.panelWidth - kInset;
        picture::fillRect(image, panel * options.panelWidth, 0, options.panelWidth, kLabelHeight,
                          kBackground);
        picture::drawText(image, left, kInset, title, kLabelText, picture::kAdvance, right);
        const int secondLine = kInset + picture::kLineHeight;
        int legendRight = right;
        if (!frame.empty()) {
            // Aligns the caption to the right: with right at 396 and a text 60 wide, x is 336. A
            // caption that is too long starts at the left margin. The legend shares this line, so
            // its limit moves to one character before the caption.
            const int x = std::max(left, right - picture::textWidth(frame));
            picture::drawText(image, x, secondLine, frame, kNoteText, picture::kAdvance, right);
            legendRight = x - picture::kAdvance;
        }
        if (panel == 0 && !legend.empty()) {
            picture::drawText(image, left, secondLine, legend, kCollision, picture::kAdvance, legendRight);
        }
        // Drawn last, so the one-pixel line at the panel's left edge lies over the drawing and the
        // label strip.
        if (panel > 0) {
            picture::fillRect(image, panel * options.panelWidth, 0, 1, options.panelHeight, kSeparator);
        }
    }
    return image;
}

} // namespace kshinfo::render
