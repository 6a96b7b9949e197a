// The real scenes: every one loads, with the items, numbers, ranges and
// envelope keys read off the files by hand.
#include "headless/lws/lws_reader.h"
#include "lws_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using headless::lws::Envelope;
using headless::lws::Item;
using headless::lws::ItemKind;
using headless::lws::Key;
using headless::lws::Scene;
using lws_test::sampleScene;

// Loads sample scenes from disk and compares them with values written down in tables. The tests
// get their scenes through readSample, which records a failed read and then returns an empty
// Scene, so a test must check the number of items before it indexes them. Two parameterised suites
// do most of the work: one checks ranges, items and handlers of each scene, the other the keys of
// single envelopes. Two more tests compare across files, one the post behaviours, the other the
// same scene in three revisions.
Scene readSample(const std::string& name) {
    headless::lws::ReadResult r = headless::lws::readLwsFile(sampleScene(name));
    EXPECT_TRUE(r.ok()) << r.error;
    return r.ok() ? *r.scene : Scene{};
}

// Holds only what differs between the scenes; what they have in common stands as constants in the
// test. lastFrame is also the expected end of the preview range.
struct SceneCase {
    const char* file;
    int revision;
    int lastFrame;
    int currentFrame;
};

class SampleScene : public kestrel_test::SamplesTestWithParam<SceneCase> {};

TEST_P(SampleScene, LoadsItemsRangesAndHandlers) {
    const SceneCase& c = GetParam();
    const Scene s = readSample(c.file);
    // The streamed text is evaluated only when the check fails, so front is never called on an
    // empty list.
    EXPECT_TRUE(s.warnings.empty()) << s.warnings.front();
    EXPECT_EQ(s.revision, c.revision);
    EXPECT_EQ(s.firstFrame, 1);
    EXPECT_EQ(s.lastFrame, c.lastFrame);
    EXPECT_EQ(s.frameStep, 1);
    EXPECT_EQ(s.previewFirstFrame, 0);
    EXPECT_EQ(s.previewLastFrame, c.lastFrame);
    EXPECT_EQ(s.currentFrame, c.currentFrame);
    EXPECT_EQ(s.framesPerSecond, 30.0);
    EXPECT_TRUE(s.plugins.empty());

    // The indexes 0 to 2 below rely on this count and on the order cube, light, camera.
    ASSERT_EQ(s.items.size(), 3u);
    const Item& cube = s.items[0];
    EXPECT_EQ(cube.kind, ItemKind::Object);
    EXPECT_EQ(cube.id, 0x10000000u);
    // From revision 4 on the file carries the item numbers. Before that the reader makes them up
    // from the order of declaration, and for these scenes both ways give the same numbers.
    EXPECT_EQ(cube.idWritten, c.revision >= 4);
    EXPECT_EQ(cube.path, "simple_cube.lwo");
    EXPECT_EQ(cube.name, "simple_cube");
    EXPECT_EQ(cube.layer, c.revision >= 3 ? 1 : 0); // revision 2 writes LoadObject
    EXPECT_FALSE(cube.null);
    EXPECT_TRUE(cube.plugins.empty());

    const Item& light = s.items[1];
    EXPECT_EQ(light.kind, ItemKind::Light);
    EXPECT_EQ(light.id, 0x20000000u);
    EXPECT_EQ(light.name, "Light");
    EXPECT_EQ(light.color, (headless::lws::Vec3{1, 1, 1}));
    EXPECT_EQ(light.intensity, 1.0);
    EXPECT_EQ(light.lightType, 0);
    ASSERT_EQ(light.plugins.size(), 1u);
    EXPECT_EQ(light.plugins[0].className, "LightHandler");
    EXPECT_EQ(light.plugins[0].index, 1);
    EXPECT_EQ(light.plugins[0].server, "DistantLight");
    EXPECT_TRUE(light.plugins[0].lines.empty());

    const Item& camera = s.items[2];
    EXPECT_EQ(camera.kind, ItemKind::Camera);
    EXPECT_EQ(camera.id, 0x30000000u);
    EXPECT_EQ(camera.name, "Camera");
    EXPECT_EQ(camera.zoomFactor, 3.2);
    ASSERT_EQ(camera.plugins.size(), 1u);
    EXPECT_EQ(camera.plugins[0].server, "Perspective");

    for (const Item& item : s.items) {
        // 0 stands for no parent and no goal; the item numbers start with a kind digit and are
        // never 0.
        EXPECT_EQ(item.parent, 0u);
        EXPECT_EQ(item.goal, 0u);
        // A camera has position and rotation only, so its channels 6 to 8 must be absent, not
        // filled with defaults. The loop checks both directions: present below the count, empty
        // from there on.
        const size_t channels = item.kind == ItemKind::Camera ? 6 : 9;
        for (size_t ch = 0; ch < item.motion.size(); ++ch) {
            EXPECT_EQ(item.motion[ch].has_value(), ch < channels)
                << c.file << " item " << item.name << " ch " << ch;
        }
    }
}

// Scenes are of revision 5 but for the two 'oldformat' ones, which are 3 and 2. The current frame
// differs from scene to scene, so a value taken from the wrong line is likely to show.
INSTANTIATE_TEST_SUITE_P(
    Samples, SampleScene,
    ::testing::Values(
        SceneCase{"move_x.lws", 5, 60, 40}, SceneCase{"move_x_oldformat_6.lws", 3, 60, 40},
        SceneCase{"move_x_oldformat_56.lws", 2, 60, 0}, SceneCase{"move_x_post_constant.lws", 5, 120, 0},
        SceneCase{"move_x_post_linear.lws", 5, 120, 5}, SceneCase{"move_x_post_offset_repeat.lws", 5, 120, 0},
        SceneCase{"move_x_post_repeat.lws", 5, 120, 120}, SceneCase{"move_x_post_reset.lws", 5, 120, 1},
        SceneCase{"move_xz_bezier.lws", 5, 120, 96}, SceneCase{"move_xz_hermite.lws", 5, 120, 0},
        SceneCase{"move_xz_linear.lws", 5, 120, 9}, SceneCase{"move_xz_spline.lws", 5, 120, 0},
        SceneCase{"move_xz_stepped.lws", 5, 120, 10}),
    [](const auto& info) {
        std::string name = info.param.file;
        // googletest allows only letters, digits and underscores in a test name, so the part from
        // the dot on is cut off: 'move_x.lws' becomes 'move_x'.
        return name.substr(0, name.find('.'));
    });

// Key(value, time, shape, p1..p6) as on the file's line.
Key key(double value, double time, int shape, std::array<double, 6> params = {}) {
    return Key{value, time, shape, params};
}

// item is the position in the scene: 0 the cube, 1 the light, 2 the camera. channel counts
// position 0 to 2, rotation 3 to 5 and scale 6 to 8, so item 1 with channel 3 is the light's first
// rotation angle.
struct EnvelopeCase {
    const char* file;
    int item;
    int channel;
    std::vector<Key> keys;
    int pre;
    int post;
};

class SampleEnvelope : public kestrel_test::SamplesTestWithParam<EnvelopeCase> {};

TEST_P(SampleEnvelope, KeysAsWritten) {
    const EnvelopeCase& c = GetParam();
    const Scene s = readSample(c.file);
    // Ends the test before the index below if the scene did not load.
    ASSERT_EQ(s.items.size(), 3u);
    const std::optional<Envelope>& env = s.items[c.item].motion[c.channel];
    // Needed before the envelope is used: reading an empty optional through -> is undefined.
    ASSERT_TRUE(env.has_value());
    // Keys are compared exactly, parameters included, so the tables must keep all the digits.
    // Rounding a literal makes the case fail.
    EXPECT_EQ(env->keys, c.keys);
    EXPECT_EQ(env->pre, c.pre);
    EXPECT_EQ(env->post, c.post);
    EXPECT_TRUE(env->otherLines.empty());
}

// At 30 frames per second these are the frames 20, 40 and 89. The revision 2 rows do not use them,
// because that file writes fewer digits, such as 0.6666667.
const double t1 = 0.66666666666666663; // the files' doubles
const double t2 = 1.3333333333333333;
const double t3 = 2.9666666666666668;
// For the revision 2 rows, whose file has degrees where the later ones have radians. 45 * deg is
// close to the 0.78539814 in move_x.lws but not equal to it.
const double deg = std::numbers::pi / 180.0;

// Together the rows cover the shapes 0 to 5 except 2: move_xz_hermite has 1, linear 3, stepped 4,
// bezier 5 and spline 0. In the linear and stepped scenes the first key still has shape 0 and only
// the later ones 3 or 4, so a shape must be kept for each key, not for the envelope. Channels are
// picked from position, rotation and scale. In move_xz_bezier.lws pre is 0 for channel 0 but 1 for
// channel 2, which shows that each envelope has its own behaviours.
INSTANTIATE_TEST_SUITE_P(
    Samples, SampleEnvelope,
    ::testing::Values(
        EnvelopeCase{"move_x.lws",
                     0,
                     0,
                     {key(0, 0, 0, {0, 0, 0, 0, 2.0682507681379909, 0}),
                      key(2.0691125392913818, t1, 0, {0, 0, 0, -1.1874328851699829, -1.1874328851699829, 0}),
                      key(-2.3748657703399658, t2, 0, {0, 0, 0, -4.4421274232050125, 0, 0})},
                     1,
                     1},
        EnvelopeCase{"move_x.lws", 0, 1, {key(-0.040000002831220627, 0, 0)}, 1, 1},
        EnvelopeCase{"move_x.lws", 0, 7, {key(0.88587331771850586, 0, 0)}, 1, 1},
        EnvelopeCase{"move_x.lws", 1, 3, {key(0.78539813999999997, 0, 0)}, 1, 1},
        EnvelopeCase{"move_x.lws", 2, 2, {key(-6.384000301361084, 0, 0)}, 1, 1},
        EnvelopeCase{"move_x_oldformat_6.lws",
                     0,
                     0,
                     {key(0, 0, 0, {0, 0, 0, 0, 2.0682507681379905, 0}),
                      key(2.0691125392913814, t1, 0, {0, 0, 0, -1.1874328851699831, -1.1874328851699831, 0}),
                      key(-2.3748657703399658, t2, 0, {0, 0, 0, -4.4421274232050125, 0, 0})},
                     1,
                     1},
        EnvelopeCase{"move_x_oldformat_6.lws", 1, 3, {key(0.78539813999999986, 0, 0)}, 1, 1},
        // Revision 2: key lines `value time 2 t c b`, angles in degrees.
        EnvelopeCase{"move_x_oldformat_56.lws",
                     0,
                     0,
                     {key(0, 0, 0), key(2.069113, 0.6666667, 0), key(-2.374866, 1.333333, 0)},
                     1,
                     1},
        EnvelopeCase{"move_x_oldformat_56.lws", 0, 6, {key(0.9797581, 0, 0)}, 1, 1},
        EnvelopeCase{"move_x_oldformat_56.lws", 1, 3, {key(45 * deg, 0, 0)}, 1, 1},
        EnvelopeCase{"move_x_oldformat_56.lws", 1, 4, {key(35 * deg, 0, 0)}, 1, 1},
        EnvelopeCase{"move_x_oldformat_56.lws", 2, 2, {key(-6.384, 0, 0)}, 1, 1},
        EnvelopeCase{"move_x_post_reset.lws",
                     0,
                     0,
                     {key(0, 0, 0, {0, 0, 0, 0, 2.1372954575696919, 0}),
                      key(2.1381859973436792, t1, 0, {0, 0, 0, -0.8400939672421186, -0.79808926888001264, 0}),
                      key(-1.6381832361221313, 1.3, 0, {0, 0, 0, -3.7747136573003282, 0, 0})},
                     1,
                     0},
        EnvelopeCase{
            "move_xz_bezier.lws",
            0,
            0,
            {key(0, 0, 5, {0, 0, 0.22222, 0.64163307824462457, 2.0144942798797212, 0}),
             key(1.924918483918713, t1, 5,
                 {-0.22222, 0.012913536517090266, 0.44444, -0.10330829213672213, -0.3486689726511637, 0}),
             key(-0.52300345897674561, 2, 5, {-0.44444, 0.81596582122534322, 0, 0, 0, 0})},
            0,
            1},
        EnvelopeCase{
            "move_xz_bezier.lws",
            0,
            2,
            {key(0, 0, 5, {0, 0, 0.44444, -0.88536338761568067, -2.6555634816222775, 0}),
             key(-2.6561167240142822, t2, 5,
                 {-0.46576443257676908, 0.0086004390920015397, 0.56576343257676909, -0.018818992720682302,
                  -0.062782856771785217, 0}),
             key(-0.095800442759067794, t3, 5, {-0.54443900000000001, -0.85343022603080076, 0, 0, 0, 0})},
            1,
            1},
        EnvelopeCase{"move_xz_hermite.lws",
                     0,
                     0,
                     {key(0, 0, 1, {0, 0, 0, 0, 2.0144942798797212, 0}),
                      key(1.924918483918713, t1, 1, {0, 0, 0, -0.17433448632558185, -0.3486689726511637, 0}),
                      key(-0.52300345897674561, 2, 1, {0, 0, 0, -2.4474120653818376, 0, 0})},
                     1,
                     1},
        EnvelopeCase{
            "move_xz_hermite.lws",
            0,
            2,
            {key(0, 0, 1, {0, 0, 0, 0, -2.6555634816222775, 0}),
             key(-2.6561167240142822, t2, 1, {0, 0, 0, -0.043056378768120331, -0.062782856771785217, 0}),
             key(-0.095800442759067794, t3, 1, {0, 0, 0, 2.5416503021393155, 0, 0})},
            1,
            1},
        EnvelopeCase{
            "move_xz_linear.lws",
            0,
            2,
            {key(0, 0, 0, {0, 0, 0, 0, -2.6555634816222775, 0}),
             key(-2.6561167240142822, t2, 3, {0, 0, 0, -0.043056378768120331, -0.062782856771785217, 0}),
             key(-0.095800442759067794, t3, 3, {0, 0, 0, 2.5416503021393155, 0, 0})},
            1,
            1},
        EnvelopeCase{"move_xz_stepped.lws",
                     0,
                     0,
                     {key(0, 0, 0, {0, 0, 0, 0, 2.0144942798797212, 0}),
                      key(1.924918483918713, t1, 4, {0, 0, 0, -0.17433448632558185, -0.3486689726511637, 0}),
                      key(-0.52300345897674561, 2, 4, {0, 0, 0, -2.4474120653818376, 0, 0})},
                     1,
                     1},
        EnvelopeCase{
            "move_xz_spline.lws",
            0,
            2,
            {key(0, 0, 0, {0, 0, 0, 0, -2.6555634816222775, 0}),
             key(-2.6561167240142822, t2, 0, {0, 0, 0, -0.051251311650436913, -0.062782856771785217, 0}),
             key(-0.11403416842222214, t3, 0, {0, 0, 0, 2.5416503021393155, 0, 0})},
            1,
            1}));

using SceneEnvelopeSamples = kestrel_test::SamplesTest;

TEST_F(SceneEnvelopeSamples, PostBehaviourOfEachScene) {
    // The number is the second value of the file's behaviours line. 3 is missing because none of
    // these scenes uses it.
    const std::pair<const char*, int> cases[] = {{"move_x_post_reset.lws", 0},
                                                 {"move_x_post_constant.lws", 1},
                                                 {"move_x_post_repeat.lws", 2},
                                                 {"move_x_post_offset_repeat.lws", 4},
                                                 {"move_x_post_linear.lws", 5}};
    for (const auto& [file, post] : cases) {
        const Scene s = readSample(file);
        // A failed ASSERT leaves the whole test, so the files after it are not checked; the
        // streamed name tells which one it was.
        ASSERT_EQ(s.items.size(), 3u) << file;
        // pre stays at 1 throughout, so a reader that mixed up the two values would fail for each
        // scene but the constant one.
        EXPECT_EQ(s.items[0].motion[0]->pre, 1) << file;
        EXPECT_EQ(s.items[0].motion[0]->post, post) << file;
    }
}

// The same scene saved as revisions 5, 3 and 2 reads as the same model,
// but for the precision revision 2 writes its numbers with.
TEST_F(SceneEnvelopeSamples, OlderRevisionsGiveTheSameMotion) {
    const Scene newest = readSample("move_x.lws");
    for (const char* file : {"move_x_oldformat_6.lws", "move_x_oldformat_56.lws"}) {
        const Scene older = readSample(file);
        // Items are compared by position, so both scenes need the same number of them.
        ASSERT_EQ(older.items.size(), newest.items.size()) << file;
        for (size_t i = 0; i < newest.items.size(); ++i) {
            const Item& a = newest.items[i];
            const Item& b = older.items[i];
            EXPECT_EQ(a.id, b.id) << file;
            for (size_t ch = 0; ch < a.motion.size(); ++ch) {
                // Ends the test if only one scene has the channel. After that it is enough to look
                // at a to know that b has it as well.
                ASSERT_EQ(a.motion[ch].has_value(), b.motion[ch].has_value())
                    << file << " " << i << " " << ch;
                if (!a.motion[ch]) {
                    continue;
                }
                // The loop runs over the keys of a and uses the same index for b.
                ASSERT_EQ(a.motion[ch]->keys.size(), b.motion[ch]->keys.size());
                for (size_t k = 0; k < a.motion[ch]->keys.size(); ++k) {
                    const Key& ka = a.motion[ch]->keys[k];
                    const Key& kb = b.motion[ch]->keys[k];
                    // The largest gap comes from revision 2, which writes 2.069113 where revision
                    // 5 has 2.0691125392913818, about 5e-7 apart. A tighter limit than 1e-6 would
                    // soon fail.
                    EXPECT_NEAR(ka.value, kb.value, 1e-6)
                        << file << " item " << i << " ch " << ch << " key " << k;
                    // Times are rounded too: 1.333333 against 1.3333333333333333 is a gap of about
                    // 3e-7.
                    EXPECT_NEAR(ka.time, kb.time, 1e-6)
                        << file << " item " << i << " ch " << ch << " key " << k;
                    // Shapes are small integers and must be equal. The parameters are left out on
                    // purpose of the comparison's limit: the revision 2 keys have zeros where the
                    // revision 5 keys have slopes such as 2.0682507681379909.
                    EXPECT_EQ(ka.shape, kb.shape);
                }
                EXPECT_EQ(a.motion[ch]->pre, b.motion[ch]->pre);
                EXPECT_EQ(a.motion[ch]->post, b.motion[ch]->post);
            }
        }
    }
}

} // namespace
