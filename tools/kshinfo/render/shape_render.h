// The preview of a shape file: one view per visible detail level, side by
// side, each labelled with the detail's name and size. The collision
// details (negative sizes) are drawn as wireframes over the first view.
//
//   picture::Image image = renderShape(shape, {.panelWidth = 320, .panelHeight = 240});
//
// All views share one fixed camera (camera.h) fitted to the shape's bounds
// and a light fixed to the camera. The same file and options always give the
// same picture.
#pragma once

#include "file_info.h"
#include "picture/image.h"
#include "render/camera.h"
#include "render/shape_pose.h"

#include <optional>
#include <vector>

namespace kshinfo::render {

inline constexpr int kMinPanelSide = 32;
inline constexpr int kMaxPanelSide = 2048;
inline constexpr int kMaxPictureWidth = 16384;
// Two lines of text at the top of every view.
inline constexpr int kLabelHeight = 22;

inline constexpr picture::Rgb kBackground{40, 44, 54};
inline constexpr picture::Rgb kSeparator{80, 86, 100};
inline constexpr picture::Rgb kLabelText{230, 230, 230};
inline constexpr picture::Rgb kNoteText{150, 156, 170};
inline constexpr picture::Rgb kCollision{255, 140, 30};
inline constexpr picture::Rgb kNodeName{250, 230, 120};
// Surfaces without a material; those with one take kMaterialColours[index % size].
inline constexpr picture::Rgb kNoMaterial{190, 190, 190};
inline constexpr picture::Rgb kMaterialColours[] = {{214, 196, 160}, {140, 180, 220}, {200, 150, 150},
                                                    {150, 200, 150}, {210, 190, 110}, {180, 160, 210}};

struct RenderOptions {
    int panelWidth = 320; // of one view
    int panelHeight = 240;
    bool nodes = false;             // node axes (x red, y green, z blue) and names
    std::optional<FramePick> frame; // the rest pose without
};

// Details drawn in views of their own (size 0 or more), in file order, and
// the collision details drawn over the first view. A shape without visible
// details gets one view, for its collision details alone.
struct ViewPlan {
    std::vector<std::size_t> views;
    std::vector<std::size_t> collision;

    int panelCount() const { return views.empty() ? 1 : static_cast<int>(views.size()); }
};
ViewPlan planViews(const ShapeFileInfo& shape);

// The part of view `panel` below its label, where the shape is drawn.
Viewport drawingArea(int panel, const RenderOptions& options);

// The camera of view `panel`: the shape's bounds joined with everything the
// views draw in this pose, fitted to its drawing area.
ViewCamera cameraFor(const ShapeFileInfo& shape, const Pose& pose, int panel, const RenderOptions& options);

// The picture: panelCount() views of panelWidth x panelHeight, left to right.
// Options outside kMinPanelSide .. kMaxPanelSide, or wider than
// kMaxPictureWidth in all, are the caller's to refuse.
picture::Image renderShape(const ShapeFileInfo& shape, const RenderOptions& options);

} // namespace kshinfo::render
