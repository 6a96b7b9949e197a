/*
 * Turns the text of a scene file into a Scene in one forward pass, then links its items by number.
 * After the two header lines, each line is offered in turn to the plug-in, block, scene,
 * declaration and item handlers, and the one that takes it moves the shared cursor past what it
 * read. A declaration makes its item the current one, and the item lines that follow fill that
 * item in. Parents, targets and goals may name items declared later, so they are queued and
 * resolved after the last line. Problems that stop the reading leave as exceptions, which readWith
 * turns into the result's error text.
 */
#include "headless/lws/lws_reader.h"

#include "headless/lws/lws_cursor.h"
#include "headless/lws/lws_motion.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <new>
#include <unordered_map>

namespace headless::lws {

namespace {

// The highest revision header() accepts. Its message spells out "1 to 5" by hand, so the two have
// to change together.
constexpr int kMaxRevision = 5;
// 268,435,456 bytes. readLwsFile compares the size on disk with it before it allocates anything
// for the text.
constexpr std::uintmax_t kMaxFileSize = 256u << 20;
// Many times the largest real scenes (baked motion of a hundred bones over
// thousands of frames), and a bound on what a file of empty lines costs.
constexpr size_t kMaxLines = size_t{1} << 23;
// 4096 bones for each of 65536 objects make 2^28 combinations, which is just what fits below the
// four bits that hold an item's kind.
constexpr uint32_t kMaxBonesPerObject = 0x1000;
constexpr uint32_t kMaxOrdinalObjects = 0x10000; // objects a bone number can name

// The words are made to follow "belongs to" and to take "'s" in the messages. The return after the
// switch serves a value that is none of the enumerators.
const char* kindName(ItemKind kind) {
    switch (kind) {
    case ItemKind::Object:
        return "an object";
    case ItemKind::Light:
        return "a light";
    case ItemKind::Camera:
        return "a camera";
    case ItemKind::Bone:
        return "a bone";
    }
    return "an item";
}

// Both slashes and the drive colon count as separators on every platform, since scenes come from
// other machines: `C:\Objects\Car.v2.lwo` gives `Car.v2`, and `C:car.lwo` gives `car`.
std::string stemOf(std::string_view path) {
    const size_t slash = path.find_last_of("/\\:");
    if (slash != std::string_view::npos) {
        path.remove_prefix(slash + 1);
    }
    // Only the last extension goes. A dot in first place is kept, so `.lwo` stays whole instead of
    // becoming an empty name.
    const size_t dot = path.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
        path = path.substr(0, dot);
    }
    return std::string(path);
}

// Per-channel keywords: "XController", "HLimits", ...
int channelOfPrefix(std::string_view prefix) {
    // The position in this list is the channel number that indexes an item's controllers and
    // limits: "H" gives 3, "SX" gives 6. Reordering the names would send values to the wrong
    // channel.
    static constexpr std::string_view names[ChannelCount] = {"X", "Y", "Z", "H", "P", "B", "SX", "SY", "SZ"};
    for (int c = 0; c < ChannelCount; ++c) {
        if (prefix == names[c]) {
            return c;
        }
    }
    return -1;
}

// Splits "HController" into "H" and the suffix and returns 3. The size test refuses a bare suffix
// such as "Limits", and an unknown prefix gives -1, so the keyword goes on to the later tests.
int channelOfSuffixed(std::string_view keyword, std::string_view suffix) {
    if (keyword.size() <= suffix.size() || !keyword.ends_with(suffix)) {
        return -1;
    }
    return channelOfPrefix(keyword.substr(0, keyword.size() - suffix.size()));
}

// Handler classes that live in an item's section; every other class is the
// scene's.
bool isItemClass(std::string_view cls) {
    return cls == "ItemMotionHandler" || cls == "CustomObjHandler" || cls == "ObjReplacementHandler" ||
           cls == "DisplacementHandler" || cls == "LightHandler" || cls == "CameraHandler";
}
// A subset of the item classes: found in a bone's section, these blocks go to the bone's object,
// while an ItemMotionHandler stays with the bone.
bool isObjectClass(std::string_view cls) {
    return cls == "CustomObjHandler" || cls == "ObjReplacementHandler" || cls == "DisplacementHandler";
}

// A reference read before every item is known.
struct Reference {
    // The field says which member of the item receives the result. The form says how the value is
    // looked up: an item number through index_, an ordinal by counting objects from 1, with 0 for
    // none.
    enum class Field { Parent, Target, Goal };
    enum class Form { ItemNumber, ObjectOrdinal };
    // An index into Scene::items and not a pointer, because the vector may move its items as it
    // grows.
    size_t item = 0;
    Field field = Field::Parent;
    Form form = Form::ItemNumber;
    uint32_t value = 0;
    // Kept with the keyword so that resolve() can still name the right line once the cursor has
    // reached the end.
    int line = 0;
    std::string keyword;
};

// Good for one run over one scene: the counters, the number index and the queued references start
// empty and are not reset.
class Reader {
public:
    // The scene holds its lines already (takeLines), for the cursor to look at.
    Reader(Scene& scene, std::string_view fileName)
        : scene_(scene), c_(scene_.lines, std::string(fileName), scene_.warnings) {}

    // The order matters. References need the full list of items, and the frame conversion needs
    // the final frame rate, which the file may state after the motions. The loop ends only because
    // every path through statement() moves c_.at forward or fails.
    void run() {
        header();
        while (c_.at < c_.lines.size()) {
            statement();
        }
        resolveReferences();
        if (scene_.revision == 1) {
            framesToSeconds();
        }
    }

    static void takeLines(Scene& scene, std::string_view text) {
        // Counts the line breaks before splitting, so a text with too many is refused before
        // memory is spent on its lines.
        if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= kMaxLines) {
            throw ParseError{static_cast<int>(kMaxLines + 1),
                             "a scene file has at most " + counted(kMaxLines, "line")};
        }
        SplitText split = splitText(text);
        scene.lines = std::move(split.lines);
        scene.crlf = split.crlf;
        scene.finalNewline = split.finalNewline;
    }

private:
    // ---- structure

    void header() {
        // An empty first line is reported like an empty file, since there is no text to quote.
        if (c_.lines.empty() || c_.lines[0].text.empty()) {
            c_.fail(1, "not a scene file: expected 'LWSC', found nothing");
        }
        if (c_.lines[0].text == "LWMO") {
            c_.fail(1, "a motion file (LWMO), not a scene file");
        }
        if (c_.lines[0].text != "LWSC") {
            c_.fail(1, "not a scene file: expected 'LWSC', found " + quote(c_.lines[0].text));
        }
        if (c_.lines.size() < 2) {
            c_.fail(2, "expected the revision number, found the end of the file");
        }
        const std::optional<int> revision = toInt(c_.lines[1].text);
        if (!revision) {
            c_.fail(2, "expected the revision number, found " + quote(c_.lines[1].text));
        }
        // The conversion and the range are tested apart, so text that is no number is quoted and a
        // number out of range is named.
        if (*revision < 1 || *revision > kMaxRevision) {
            c_.fail(2, "revision " + std::to_string(*revision) + " is not supported (1 to 5 are)");
        }
        scene_.revision = *revision;
        // The cursor is 0-based, so 2 is the first line after the signature and the revision.
        c_.at = 2;
    }

    // Plug-in data is taken first because its lines may look like keywords or braces. The three
    // handlers at the end return true only when they have consumed the line; if all return false,
    // the line is unknown and skipped alone.
    void statement() {
        const Line& l = c_.lines[c_.at];
        const std::string_view k = l.keyword;
        if (k.empty()) {
            ++c_.at;
        } else if (startsRawRegion(l)) {
            plugin();
        } else if (isOpener(l)) {
            // A block no keyword claimed (one after a line skipped as unknown).
            c_.at = c_.blockEnd(c_.at) + 1;
        } else if (isCloser(l)) {
            // Blocks are skipped together with their closing brace, so one that turns up here has
            // no opener.
            c_.fail(l.number, "'}' closes no block");
        } else if (!sceneKeyword(l) && !declaration(l) && !itemKeyword(l)) {
            ++c_.at;
        }
    }

    bool sceneKeyword(const Line& l) {
        static const std::map<std::string_view, int Scene::*> ints = {
            {"FirstFrame", &Scene::firstFrame},
            {"LastFrame", &Scene::lastFrame},
            {"FrameStep", &Scene::frameStep},
            {"PreviewFirstFrame", &Scene::previewFirstFrame},
            {"PreviewLastFrame", &Scene::previewLastFrame},
            {"PreviewFrameStep", &Scene::previewFrameStep},
            {"CurrentFrame", &Scene::currentFrame},
        };
        // The table maps a keyword to the member it fills, so a further integer setting needs just
        // one more row. On a false return the cursor has not moved and the next handler sees the
        // same line.
        if (const auto it = ints.find(l.keyword); it != ints.end()) {
            scene_.*(it->second) = c_.intArg(l);
        } else if (l.keyword == "FramesPerSecond") {
            const double fps = c_.numberArg(l);
            // framesToSeconds divides by this value, so zero has to be stopped here.
            if (fps <= 0.0) {
                c_.fail(l, "frames per second must be positive");
            }
            scene_.framesPerSecond = fps;
        } else {
            return false;
        }
        ++c_.at;
        return true;
    }

    // ---- plug-in blocks

    void plugin() {
        const Line& l = c_.lines[c_.at];
        PluginBlock block;
        // This header has neither class nor index: the rest of the line is the server name, and
        // the class name is supplied here so that later searches by class work.
        if (l.keyword == "AnimationSaver") {
            block.className = "AnimationSaver";
            block.server = c_.textArg(l);
        } else {
            // The server is cut from the line after two words and not taken from the third token,
            // so it may hold blanks: `ItemMotionHandler 1 My Server` gives "My Server".
            const std::vector<std::string_view> t = tokens(l.rest, 3);
            if (t.size() < 3) {
                c_.fail(l, "expected '<class> <index> <server>'");
            }
            block.className = std::string(t[0]);
            block.index = c_.integerIn(l, t[1], 0, 1 << 20);
            block.server = std::string(afterTokens(l.rest, 2));
        }
        // `end` is the closing line. The lines between it and the header are kept as raw text,
        // while the span takes in both, in 1-based numbers.
        const size_t end = c_.rawRegionEnd(c_.at);
        for (size_t i = c_.at + 1; i < end; ++i) {
            block.lines.push_back(c_.raw(i));
        }
        block.span = {l.number, c_.lines[end].number};
        c_.at = end + 1;

        // A block of an item class that comes before any item has no owner and stays with the
        // scene.
        if (isItemClass(block.className) && current_ != kNone) {
            Item& owner = isObjectClass(block.className) ? objectOrOwner() : scene_.items[current_];
            // The owner's span grows to include the block, because the writer places new text by
            // where the item ends.
            owner.span.last = std::max(owner.span.last, block.span.last);
            owner.plugins.push_back(std::move(block));
        } else {
            scene_.plugins.push_back(std::move(block));
        }
    }

    // ---- items

    static constexpr size_t kNone = static_cast<size_t>(-1);

    // From revision 4 on the item number is written in the line; before that declare() works it
    // out. The reference declare() returns points into the vector of items, so it is filled in at
    // once and not kept beyond the next declaration.
    bool declaration(const Line& l) {
        const std::string_view k = l.keyword;
        const bool baked = scene_.revision >= 4;
        if (k == "LoadObjectLayer") {
            const auto t = tokens(l.rest);
            if (t.size() < (baked ? 3u : 2u)) {
                c_.fail(l, baked ? "expected '<layer> <item number> <path>'" : "expected '<layer> <path>'");
            }
            const int layer = c_.integerIn(l, t[0], 1, 1 << 16);
            std::optional<uint32_t> id;
            if (baked) {
                id = c_.itemNumberOf(l, t[1]);
            }
            Item& item = declare(l, ItemKind::Object, id);
            item.layer = layer;
            item.path = std::string(afterTokens(l.rest, baked ? 2 : 1));
            item.name = stemOf(item.path);
        } else if (k == "LoadObject") {
            const auto t = tokens(l.rest);
            std::optional<uint32_t> id;
            // The number is optional here even in revision 4, so only eight hex digits with
            // something after them count as one. `10000002 car.lwo` is a number and a path, `car
            // 2.lwo` is all path, and a file called `deadbeef` with nothing after it is still a
            // path.
            if (baked && t.size() >= 2 && t[0].size() == 8 && toHex(t[0])) {
                id = toHex(t[0]);
            }
            Item& item = declare(l, ItemKind::Object, id);
            // Everything after the number is the path, blanks included.
            item.path = std::string(afterTokens(l.rest, id ? 1 : 0));
            if (item.path.empty()) {
                c_.fail(l, "expected a path, found nothing");
            }
            item.name = stemOf(item.path);
        } else if (k == "AddNullObject") {
            std::optional<uint32_t> id;
            if (baked) {
                const auto t = tokens(l.rest);
                if (t.empty()) {
                    c_.fail(l, "expected '<item number> <name>'");
                }
                id = c_.itemNumberOf(l, t[0]);
            }
            Item& item = declare(l, ItemKind::Object, id);
            item.null = true;
            item.name = std::string(afterTokens(l.rest, id ? 1 : 0));
        } else if (k == "AddBone" || k == "AddLight" || k == "AddCamera") {
            // For these three the number is optional in every revision.
            const auto t = c_.args(l, 0, 1);
            std::optional<uint32_t> id;
            if (!t.empty()) {
                id = c_.itemNumberOf(l, t[0]);
            }
            declare(l,
                    k == "AddBone"    ? ItemKind::Bone
                    : k == "AddLight" ? ItemKind::Light
                                      : ItemKind::Camera,
                    id);
        } else {
            return false;
        }
        ++c_.at;
        return true;
    }

    // Gives the item its number, registers it and makes it the current one. The counters advance
    // even when the number is written, so a third light without a number is numbered as the third,
    // whatever the first two carried.
    Item& declare(const Line& l, ItemKind kind, std::optional<uint32_t> given) {
        Item item;
        item.kind = kind;
        item.span = {l.number, l.number};
        uint32_t ordinalNumber = 0;
        if (kind == ItemKind::Bone) {
            if (object_ == kNone) {
                c_.fail(l, "a bone needs an object before it");
            }
            // This reference is used only up to the push_back below, which may move the items.
            const Item& owner = scene_.items[object_];
            uint32_t& bones = boneCounts_[object_];
            if (bones >= kMaxBonesPerObject) {
                c_.fail(l, "an object has at most " + std::to_string(kMaxBonesPerObject) + " bones");
            }
            // A written number gives its low 16 bits as the object's index; otherwise the place in
            // the order of objects is used. A bone with its own written number does not need the
            // index, so the limit below lets it pass.
            const uint32_t ownerIndex = owner.idWritten ? (owner.id & 0xFFFFu) : ordinal(owner);
            if (!given && ownerIndex >= kMaxOrdinalObjects) {
                c_.fail(l, "bones of an object after the 65536th cannot be numbered");
            }
            item.owner = owner.id;
            ordinalNumber = boneNumber(bones++, ownerIndex);
        } else {
            uint32_t& count = counts_[static_cast<int>(kind)];
            // The count has to fit in the 28 bits below the kind, or it would spill into the kind
            // itself.
            if (count > 0x0FFFFFFFu) {
                c_.fail(l, "too many items of one kind");
            }
            ordinalNumber = itemNumber(kind, count++);
        }
        // The top four bits, the first of eight hex digits, tell the kind, so a light that carries
        // an object's number is refused.
        if (given && (*given >> 28) != static_cast<uint32_t>(kind)) {
            c_.fail(l, "item number " + hexNumber(*given) + " is not " + kindName(kind) + "'s");
        }
        item.id = given.value_or(ordinalNumber);
        item.idWritten = given.has_value();
        // Checked before the item is stored: the 4096th is accepted and the 4097th fails.
        if (scene_.items.size() >= kMaxItems) {
            c_.fail(l, "a scene holds at most " + std::to_string(kMaxItems) + " items");
        }
        // The size before the push_back is the index the item is about to get. If the number is
        // taken, emplace leaves the old entry alone and returns it, which gives the line of the
        // first holder.
        if (const auto [it, fresh] = index_.emplace(item.id, scene_.items.size()); !fresh) {
            c_.fail(l, "item number " + hexNumber(item.id) + " is already used (line " +
                           std::to_string(scene_.items[it->second].span.first) + ")");
        }
        scene_.items.push_back(std::move(item));
        current_ = scene_.items.size() - 1;
        // Lights, cameras and bones leave object_ as it is, so a bone declared after a light still
        // belongs to the last object. Null objects come through here too and count in the
        // ordinals.
        if (kind == ItemKind::Object) {
            object_ = current_;
            objects_.push_back(current_);
            boneCounts_.emplace(current_, 0);
        }
        return scene_.items.back();
    }

    // Drops the four kind bits and leaves the 0-based count within the kind.
    uint32_t ordinal(const Item& object) const { return object.id & 0x0FFFFFFFu; }

    Item& current(const Line& l) {
        if (current_ == kNone) {
            c_.fail(l, "comes before any item");
        }
        return scene_.items[current_];
    }
    // Fails on a keyword in the wrong section, so a light's line after a camera is not stored in
    // the camera.
    Item& currentOf(const Line& l, ItemKind kind) {
        Item& item = current(l);
        if (item.kind != kind) {
            c_.fail(l, std::string("belongs to ") + kindName(kind) + ", but the current item is " +
                           kindName(item.kind));
        }
        return item;
    }
    // Object keywords in a bone's section are its object's.
    Item& objectOrOwner() {
        // The caller makes sure that there is a current item. A bone's object is object_, because
        // a new object would have become the current item itself. For a light or camera this
        // returns that item, so objectOf() checks the kind first.
        return scene_.items[scene_.items[current_].kind == ItemKind::Bone ? object_ : current_];
    }
    Item& objectOf(const Line& l) {
        const Item& item = current(l);
        if (item.kind != ItemKind::Object && item.kind != ItemKind::Bone) {
            c_.fail(l, std::string("belongs to an object, but the current item is ") + kindName(item.kind));
        }
        return objectOrOwner();
    }

    // Stores current_ as the item to change, so the callers first go through current(), which
    // fails when there is none.
    void reference(const Line& l, Reference::Field field, Reference::Form form, uint32_t value) {
        refs_.push_back({current_, field, form, value, l.number, std::string(l.keyword)});
    }

    // Most branches only set `touched`, and the shared end extends that item's span and steps one
    // line on; a branch that falls through to it without setting the pointer would crash there.
    // Branches that read several lines move the cursor themselves and return early.
    bool itemKeyword(const Line& l) {
        const std::string_view k = l.keyword;
        Item* touched = nullptr;
        if (k == "ObjectMotion" || k == "BoneMotion" || k == "LightMotion" || k == "CameraMotion") {
            const ItemKind kind = k == "ObjectMotion"  ? ItemKind::Object
                                  : k == "BoneMotion"  ? ItemKind::Bone
                                  : k == "LightMotion" ? ItemKind::Light
                                                       : ItemKind::Camera;
            // The kind is checked before the cursor moves. The motion readers then start on the
            // line after the keyword.
            Item& item = currentOf(l, kind);
            ++c_.at;
            if (scene_.revision >= 3) {
                readChannels(c_, l, item.motion);
            } else {
                readKeyLists(c_, scene_.revision, l, item.motion, true);
            }
            // The cursor now stands one past the motion, so the line before it is the last one
            // read.
            item.span.last = c_.lines[c_.at - 1].number;
            return true;
        }
        if (const int c = channelOfSuffixed(k, "Controller"); c >= 0) {
            touched = &current(l);
            touched->controllers[c] = c_.integerIn(l, c_.args(l, 1, 1)[0], 0, 6);
        } else if (const int c = channelOfSuffixed(k, "Limits"); c >= 0) {
            touched = &current(l);
            const auto t = c_.args(l, 2, 2);
            touched->limits[c] = {true, c_.number(l, t[0]), c_.number(l, t[1])};
        } else if (k == "ParentItem" || k == "TargetItem") {
            touched = &current(l);
            reference(l, k == "ParentItem" ? Reference::Field::Parent : Reference::Field::Target,
                      Reference::Form::ItemNumber, c_.itemNumberOf(l, c_.args(l, 1, 1)[0]));
        } else if (k == "ParentObject" || k == "TargetObject") {
            touched = &current(l);
            reference(l, k == "ParentObject" ? Reference::Field::Parent : Reference::Field::Target,
                      Reference::Form::ObjectOrdinal, c_.integerIn(l, c_.args(l, 1, 1)[0], 0, 1 << 30));
        } else if (k == "GoalObject") {
            touched = &current(l);
            const std::string_view t = c_.args(l, 1, 1)[0];
            if (scene_.revision >= 4) {
                // Revision 4 made this hex; small values are still ordinals.
                const uint32_t v = c_.itemNumberOf(l, t);
                // A value with a nonzero first digit of eight is an item number: `10000002` is
                // looked up in index_, while `00000002` means the second object.
                reference(l, Reference::Field::Goal,
                          v >= 0x10000000u ? Reference::Form::ItemNumber : Reference::Form::ObjectOrdinal, v);
            } else {
                reference(l, Reference::Field::Goal, Reference::Form::ObjectOrdinal,
                          c_.integerIn(l, t, 0, 1 << 30));
            }
        } else if (k == "PivotPosition" || k == "PivotPoint") {
            touched = &current(l);
            touched->pivot = c_.vec3Arg(l);
        } else if (k == "PivotRotation") {
            touched = &current(l);
            touched->pivotRotation = c_.vec3Arg(l);
        } else if (k == "GoalStrength") {
            touched = &current(l);
            touched->goalStrength = c_.numberArg(l);
        } else if (k == "FullTimeIK") {
            touched = &current(l);
            touched->fullTimeIK = c_.flagArg(l);
        } else if (k == "IKAnchor") {
            touched = &current(l);
            touched->ikAnchor = c_.flagArg(l);
        } else if (k == "MatchGoalOrientation") {
            touched = &current(l);
            touched->matchGoalOrientation = c_.flagArg(l);
        } else if (k == "KeepGoalWithinReach") {
            touched = &current(l);
            touched->keepGoalWithinReach = c_.flagArg(l);
        } else if (k == "ObjectDissolve" || k == "ObjDissolve") {
            touched = &objectOf(l);
            valueOrEnvelope(l, *touched, touched->dissolve, touched->dissolveEnvelope);
            return true;
        } else if ((k == "ShadowOptions" || k == "SubPatchLevel") && current_ != kNone &&
                   (scene_.items[current_].kind == ItemKind::Object ||
                    scene_.items[current_].kind == ItemKind::Bone)) {
            // With a light or camera current the condition fails and the line is skipped as
            // unknown, where objectOf() would stop the reading.
            touched = &objectOrOwner(); // not kept; only marks the end of the object's section
        } else if (k == "BoneFalloffType") {
            // Tested before the general "Bone" prefix, because it is a setting of the object and
            // boneKeyword() would not take it.
            touched = &objectOf(l);
            touched->boneFalloffType = c_.intArg(l);
        } else if (k.starts_with("Bone") || k == "ScaleBoneStrength") {
            return boneKeyword(l);
        } else if (k == "LightName") {
            touched = &currentOf(l, ItemKind::Light);
            touched->name = c_.textArg(l);
        } else if (k == "LightColor") {
            touched = &currentOf(l, ItemKind::Light);
            touched->color = c_.vec3Arg(l);
            // Up to revision 2 the components are scaled down by 255, so a written 51 becomes 0.2
            // and 255 becomes 1.
            if (scene_.revision <= 2) {
                for (double& c : touched->color) {
                    c /= 255.0;
                }
            }
        } else if (k == "LightIntensity" || k == "LgtIntensity") {
            Item& item = currentOf(l, ItemKind::Light);
            valueOrEnvelope(l, item, item.intensity, item.intensityEnvelope);
            return true;
        } else if (k == "LightType") {
            touched = &currentOf(l, ItemKind::Light);
            touched->lightType = c_.intArg(l);
        } else if (k == "CameraName") {
            touched = &currentOf(l, ItemKind::Camera);
            touched->name = c_.textArg(l);
        } else if (k == "ZoomFactor") {
            Item& item = currentOf(l, ItemKind::Camera);
            valueOrEnvelope(l, item, item.zoomFactor, item.zoomEnvelope);
            return true;
        } else {
            return false;
        }
        // The item touched may be the object while the line stands in its bone's section, so the
        // object's span can reach past its bones. Taking the larger value keeps an end already
        // further down.
        touched->span.last = std::max(touched->span.last, l.number);
        ++c_.at;
        return true;
    }

    bool boneKeyword(const Line& l) {
        const std::string_view k = l.keyword;
        // A name outside this list is left to be skipped, whatever the current item; one on the
        // list needs a bone. The last branch below has no test of its own, so a name added here
        // without a branch would be stored as the bone type.
        if (k != "BoneName" && k != "BoneActive" && k != "BoneRestPosition" && k != "BoneRestDirection" &&
            k != "BoneRestLength" && k != "BoneStrength" && k != "ScaleBoneStrength" &&
            k != "BoneWeightMapName" && k != "BoneWeightMapOnly" && k != "BoneNormalization" &&
            k != "BoneType") {
            return false;
        }
        Item& bone = currentOf(l, ItemKind::Bone);
        if (k == "BoneName") {
            bone.name = c_.textArg(l);
        } else if (k == "BoneActive") {
            bone.active = c_.flagArg(l);
        } else if (k == "BoneRestPosition") {
            bone.restPosition = c_.vec3Arg(l);
        } else if (k == "BoneRestDirection") {
            bone.restDirection = c_.vec3Arg(l);
        } else if (k == "BoneRestLength") {
            bone.restLength = c_.numberArg(l);
        } else if (k == "BoneStrength") {
            bone.strength = c_.numberArg(l);
        } else if (k == "ScaleBoneStrength") {
            bone.scaleStrength = c_.flagArg(l);
        } else if (k == "BoneWeightMapName") {
            bone.weightMap = c_.textArg(l);
        } else if (k == "BoneWeightMapOnly") {
            bone.weightMapOnly = c_.flagArg(l);
        } else if (k == "BoneNormalization") {
            bone.normalize = c_.flagArg(l);
        } else {
            bone.boneType = c_.intArg(l);
        }
        bone.span.last = l.number;
        ++c_.at;
        return true;
    }

    // `Keyword value`, or `Keyword (envelope)` and the envelope after it.
    void valueOrEnvelope(const Line& l, Item& item, double& value, std::optional<Envelope>& envelope) {
        // Moves on first, since the envelope readers expect the cursor on the line after the
        // keyword. The number of lines does not change, so `l` stays valid.
        ++c_.at;
        if (l.rest != "(envelope)") {
            value = c_.number(l, c_.args(l, 1, 1)[0]);
        } else if (scene_.revision >= 3) {
            envelope = readEnvelope(c_, l);
        } else {
            // Before revision 3 an envelope is written as key lists. They are read like a motion
            // and the first channel is the envelope.
            Channels channels;
            readKeyLists(c_, scene_.revision, l, channels, false);
            if (!channels[0]) {
                c_.fail(l, "the envelope has no channel");
            }
            envelope = std::move(channels[0]);
        }
        // For a plain value the line before the cursor is the keyword line itself, for an envelope
        // its last line.
        item.span.last = std::max(item.span.last, c_.lines[c_.at - 1].number);
    }

    // ---- after the last line

    void resolveReferences() {
        // Remembers which items had a parent line, because a parent of 0 alone does not tell "none
        // written" from "written as none". A bone with `ParentObject 0` keeps no parent, while one
        // without such a line gets its object. The queue is in file order, so a repeated line
        // overrides the earlier one.
        std::vector<bool> parentLine(scene_.items.size(), false);
        for (const Reference& r : refs_) {
            const uint32_t id = resolve(r);
            Item& item = scene_.items[r.item];
            switch (r.field) {
            case Reference::Field::Parent:
                item.parent = id;
                parentLine[r.item] = true;
                break;
            case Reference::Field::Target:
                item.target = id;
                break;
            case Reference::Field::Goal:
                item.goal = id;
                break;
            }
        }
        for (size_t i = 0; i < scene_.items.size(); ++i) {
            Item& item = scene_.items[i];
            if (item.kind == ItemKind::Bone && !parentLine[i]) {
                item.parent = item.owner;
            }
        }
        // Comes after the default parents, since a loop may run through one of them.
        rejectLoops();
    }

    // Returns 0 for no item. Ordinals count from 1, so 1 is objects_[0], and with three objects a
    // 4 fails.
    uint32_t resolve(const Reference& r) const {
        if (r.form == Reference::Form::ObjectOrdinal) {
            if (r.value == 0) {
                return 0;
            }
            if (r.value > objects_.size()) {
                c_.fail(r.line, r.keyword + ": object " + std::to_string(r.value) +
                                    " does not exist (the scene has " + counted(objects_.size(), "object") +
                                    ")");
            }
            return scene_.items[objects_[r.value - 1]].id;
        }
        if (!index_.contains(r.value)) {
            c_.fail(r.line, r.keyword + ": no item has the number " + hexNumber(r.value));
        }
        return r.value;
    }

    // Follows the parents upward from each item and stops at a root or at an item done before, so
    // each is walked once however many chains share it. Meeting an item of the present walk means
    // a loop: if A hangs on B and B on A, the walk marks A, then B, and finds A again.
    void rejectLoops() const {
        enum class Mark : char { Unseen, OnPath, Done };
        std::vector<Mark> marks(scene_.items.size(), Mark::Unseen);
        for (size_t start = 0; start < scene_.items.size(); ++start) {
            std::vector<size_t> path;
            for (size_t i = start; marks[i] == Mark::Unseen;) {
                marks[i] = Mark::OnPath;
                path.push_back(i);
                const uint32_t parent = scene_.items[i].parent;
                if (parent == 0) {
                    break;
                }
                // at() finds every parent, because resolve() has checked the written ones and the
                // default ones are numbers of declared objects.
                i = index_.at(parent);
                if (marks[i] == Mark::OnPath) {
                    const Item& item = scene_.items[i];
                    c_.fail(item.span.first, "item " + hexNumber(item.id) + " is its own ancestor");
                }
            }
            // Marked done only when the walk is over; left on the path, they would look like a
            // loop to the next walk that reaches them.
            for (size_t i : path) {
                marks[i] = Mark::Done;
            }
        }
    }

    // Divides the times in place, so it may run only once: at 30 frames per second, frame 45
    // becomes 1.5. An envelope added to Item has to be converted here as well.
    void framesToSeconds() {
        auto convert = [&](std::optional<Envelope>& env) {
            if (env) {
                for (Key& k : env->keys) {
                    k.time /= scene_.framesPerSecond;
                }
            }
        };
        for (Item& item : scene_.items) {
            for (auto& channel : item.motion) {
                convert(channel);
            }
            convert(item.dissolveEnvelope);
            convert(item.intensityEnvelope);
            convert(item.zoomEnvelope);
        }
    }

    // Declared before the cursor, which is built from the lines and warnings of this scene.
    Scene& scene_;
    Cursor c_;

    size_t current_ = kNone; // the item the lines belong to
    size_t object_ = kNone;  // the most recent object, owner of new bones
    // Indices of the objects in file order; ordinal n is entry n - 1.
    std::vector<size_t> objects_;
    std::map<size_t, uint32_t> boneCounts_;
    // Items declared so far, indexed by the value of their kind. Bones are counted per object
    // instead.
    uint32_t counts_[5] = {};
    std::unordered_map<uint32_t, size_t> index_;
    std::vector<Reference> refs_;
};

} // namespace

namespace {

// `fill` gives the scene its lines; the reader runs on them.
template <class Fill> ReadResult readWith(std::string_view fileName, Fill&& fill) {
    ReadResult result;
    try {
        // The scene is built locally and handed over only after a full run, so a failed read
        // returns an error and no half-filled scene.
        Scene scene;
        fill(scene);
        // The reader is a temporary that ends with this statement, before the scene its cursor
        // refers to is moved away.
        Reader(scene, fileName).run();
        result.scene = std::move(scene);
    } catch (const ParseError& e) {
        result.error = std::string(fileName) + ":" + std::to_string(e.line) + ": " + e.what;
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base class, to give a plain message.
        result.error = std::string(fileName) + ": out of memory";
    } catch (const std::exception& e) {
        result.error = std::string(fileName) + ": " + e.what();
    }
    return result;
}

} // namespace

ReadResult readLws(std::string_view text, std::string_view fileName) {
    return readWith(fileName, [&](Scene& scene) { Reader::takeLines(scene, text); });
}

// Checks the size, reads up to 4096 bytes, and reads the rest only if the first line fits a scene.
ReadResult readLwsFile(const std::filesystem::path& path) {
    ReadResult result;
    const std::string name = path.string();
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        result.error = name + ": cannot read: " + ec.message();
        return result;
    }
    if (size > kMaxFileSize) {
        result.error = name + ": " + std::to_string(size) + " bytes is too large for a scene file";
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    // The first line tells a file that is no scene before it is read whole.
    std::string text(static_cast<size_t>(std::min<std::uintmax_t>(size, 4096)), '\0');
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        result.error = name + ": cannot read";
        return result;
    }
    const size_t firstEnd = text.find('\n');
    // The first line is judged only when it is complete: a line break was found, or the whole file
    // is in the buffer. A longer first line is left to header().
    if ((firstEnd != std::string::npos || text.size() == size) &&
        lineOf(std::string_view(text).substr(0, firstEnd), 1).text != "LWSC") {
        // Passing on just this line makes header() fail with its usual message, for an empty file
        // as well.
        return readLws(std::string_view(text).substr(0, firstEnd), name);
    }
    const size_t head = text.size();
    // Resizing keeps the first part, and the second read goes on where the first stopped. A file
    // that has shrunk meanwhile fails here.
    text.resize(static_cast<size_t>(size));
    if (!in.read(text.data() + head, static_cast<std::streamsize>(size - head))) {
        result.error = name + ": cannot read";
        return result;
    }
    // The text is dropped once it is split into lines: the file is not held twice.
    return readWith(name, [&](Scene& scene) {
        Reader::takeLines(scene, text);
        // Swapping with an empty string gives the memory back, which clear() need not do.
        std::string().swap(text);
    });
}

} // namespace headless::lws
