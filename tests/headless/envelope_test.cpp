// Envelope evaluation against values worked out by hand, from the envelopes
// of the sample scenes and from envelopes made to tell the rules apart.
#include "headless/envelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

using headless::Envelope;
using headless::EnvelopeKey;
using headless::EnvelopeRules;

constexpr int TCB = LWENVSHAPE_TCB;
constexpr int HERMITE = LWENVSHAPE_HERMITE;
constexpr int LINEAR = LWENVSHAPE_LINEAR;
constexpr int STEPPED = LWENVSHAPE_STEPPED;
constexpr int BEZIER2D = LWENVSHAPE_BEZIER2D;

// Key times as the sample scenes store frames 20, 40 and 89 at 30 fps.
constexpr double F20 = 0.66666666666666663;
constexpr double F40 = 1.3333333333333333;
constexpr double F89 = 2.9666666666666668;

// A key as a scene file's key line has it: value, time, shape, p1 to p6.
EnvelopeKey key(double value, double time, int shape = TCB, std::initializer_list<double> params = {}) {
    EnvelopeKey k;
    k.time = time;
    k.value = value;
    k.shape = shape;
    // Parameters that are not given keep the values EnvelopeKey starts with. The copy does not
    // check lengths, so params must not hold more values than k.params has room for.
    std::copy(params.begin(), params.end(), k.params.begin());
    return k;
}

// Hermite tangents: incoming in p4, outgoing in p5.
EnvelopeKey hermite(double value, double time, double in, double out) {
    // The three zeros fill p1 to p3, so that the tangents land at indices 3 and 4. A tangent is
    // the change of value over a whole span, not per second.
    return key(value, time, HERMITE, {0, 0, 0, in, out});
}

// 2D Bezier handles: (dt, dv) in and out.
EnvelopeKey bezier(double value, double time, double inDt, double inDv, double outDt, double outDv) {
    // An incoming handle points back in time, so its dt is negative. A key with no span on one
    // side gets zeros there.
    return key(value, time, BEZIER2D, {inDt, inDv, outDt, outDv});
}

// The keys are kept in the order given, so callers list them by rising time.
Envelope envelope(std::vector<EnvelopeKey> keys, int pre = LWENVBEH_CONSTANT, int post = LWENVBEH_CONSTANT) {
    Envelope e;
    e.keys = std::move(keys);
    e.pre = pre;
    e.post = post;
    return e;
}

// One sample to check. It points at its envelope, so the envelope has to outlive the table; the
// constants below do.
struct Case {
    const char* what;
    const Envelope* envelope;
    double time;
    double value;
};

// Empty rules mean the default treatment, in which Hermite tangents are weighted by the length of
// their span.
void expectValues(std::initializer_list<Case> cases, const EnvelopeRules& rules = {}) {
    for (const Case& c : cases) {
        // Values rounded to nine decimals are off by up to 5e-10, so 2e-9 leaves some room for the
        // arithmetic. EXPECT lets the remaining samples run after a miss.
        EXPECT_NEAR(headless::evaluate(*c.envelope, c.time, rules), c.value, 2e-9)
            << c.what << " at t = " << c.time;
    }
}

// The envelopes of the sample scenes.
const Envelope kSplineX = envelope({key(0, 0), key(2.0153336524963379, F20), key(-0.52300345897674561, 2)});
// With neutral parameters the middle key's tangent is the rise from the first to the last value
// times the span's share of the whole time, so it differs between the two sides.
const Envelope kSplineZ =
    envelope({key(0, 0), key(-2.6561167240142822, F40), key(-0.11403416842222214, F89)});
const Envelope kMoveX = envelope({key(0, 0), key(2.0691125392913818, F20), key(-2.3748657703399658, F40)});

// The first key stays TCB. A span takes its curve from the key that ends it, so giving the shape
// to the second and third keys covers both spans.
Envelope threeKeysX(int shape) {
    return envelope({key(0, 0), key(1.924918483918713, F20, shape), key(-0.52300345897674561, 2, shape)});
}
Envelope threeKeysZ(int shape) {
    return envelope(
        {key(0, 0), key(-2.6561167240142822, F40, shape), key(-0.095800442759067794, F89, shape)});
}
const Envelope kLinearX = threeKeysX(LINEAR);
const Envelope kLinearZ = threeKeysZ(LINEAR);
// Holds 0 up to F20 and then 1.9249 up to time 2, where the last key's own value takes over.
const Envelope kSteppedX = threeKeysX(STEPPED);
const Envelope kSteppedZ = threeKeysZ(STEPPED);
// The middle key's outgoing tangent is twice the incoming one, and evaluation still weights both:
// the incoming -0.1743 times 0.667 / 2 is -0.0581. At t = 0.25, which is 0.375 into the span, the
// sum is 0.6091 + 0.2951 + 0.0051 = 0.9093.
const Envelope kHermiteX =
    envelope({hermite(0, 0, 0, 2.0144942798797212),
              hermite(1.924918483918713, F20, -0.17433448632558185, -0.3486689726511637),
              hermite(-0.52300345897674561, 2, -2.4474120653818376, 0)});
const Envelope kHermiteZ =
    envelope({hermite(0, 0, 0, -2.6555634816222775),
              hermite(-2.6561167240142822, F40, -0.043056378768120331, -0.062782856771785217),
              hermite(-0.095800442759067794, F89, 2.5416503021393155, 0)});
// The handles reach about a third of their span in time, 0.22222 of 0.66667 and 0.44444 of
// 1.33333, so time runs almost evenly along the curve.
const Envelope kBezierX =
    envelope({bezier(0, 0, 0, 0, 0.22222, 0.64163307824462457),
              bezier(1.924918483918713, F20, -0.22222, 0.012913536517090266, 0.44444, -0.10330829213672213),
              bezier(-0.52300345897674561, 2, -0.44444, 0.81596582122534322, 0, 0)},
             LWENVBEH_RESET, LWENVBEH_CONSTANT);
// The middle key's handles are longer than a third of their spans, 0.4658 of 1.3333 and 0.5658 of
// 1.6333. The curve's parameter is then not the fraction of time passed and has to be solved for.
const Envelope kBezierZ =
    envelope({bezier(0, 0, 0, 0, 0.44444, -0.88536338761568067),
              bezier(-2.6561167240142822, F40, -0.46576443257676908, 0.0086004390920015397,
                     0.56576343257676909, -0.018818992720682302),
              bezier(-0.095800442759067794, F89, -0.54443900000000001, -0.85343022603080076, 0, 0)});

// The range is 1.3 seconds long, and the value falls by 1.638183236 from the first key to the
// last.
Envelope moveXPost(int post) {
    return envelope({key(0, 0), key(2.1381859973436792, F20), key(-1.6381832361221313, 1.3)},
                    LWENVBEH_CONSTANT, post);
}
const Envelope kPostReset = moveXPost(LWENVBEH_RESET);
const Envelope kPostConstant = moveXPost(LWENVBEH_CONSTANT);
// Time 3.0 less two ranges of 1.3 is 0.4, so the third copy gives the value at 0.4.
const Envelope kPostRepeat = moveXPost(LWENVBEH_REPEAT);
// Each copy starts where the one before ended: at 3.0 the repeated value 1.711783913 less 2 *
// 1.638183236 is -1.564582559.
const Envelope kPostOffsetRepeat = moveXPost(LWENVBEH_OFFSET_REPEAT);
const Envelope kPostLinear = moveXPost(LWENVBEH_LINEAR);
const Envelope kPreOffsetPostOscillate = envelope({key(0, 0), key(0, 1), key(0.98909872770309448, 1.7)},
                                                  LWENVBEH_OFFSET_REPEAT, LWENVBEH_OSCILLATE);

// Spline x at t = 0.25 is 0.375 into its first span. Its tangents are 2.0153 at the first key,
// which has no span before it, and -0.5230 * 0.667 / 2 = -0.1743 at the second, so the cubic gives
// 0.6377 + 0.2952 + 0.0153 = 0.9482.
TEST(Envelope, SampleSceneSplinesAndShapes) {
    expectValues({
        {"spline x", &kSplineX, 0.25, 0.948201421},
        {"spline x", &kSplineX, 0.5, 1.819422321},
        {"spline x at its key", &kSplineX, F20, 2.015333652},
        {"spline x", &kSplineX, 1.0, 1.688671457},
        {"spline x", &kSplineX, 1.5, 0.621324259},
        {"spline x after the last key", &kSplineX, 2.5, -0.523003459},
        {"spline z, unequal spans", &kSplineZ, 1.0, -2.358396742},
        {"spline z, unequal spans", &kSplineZ, 2.0, -1.990943471},
        {"move x", &kMoveX, 0.25, 1.062137015},
        {"move x", &kMoveX, 1.0, 0.254191563},
        {"linear x", &kLinearX, 0.25, 0.721844431},
        {"linear x", &kLinearX, 1.0, 1.312937998},
        {"linear x", &kLinearX, 1.5, 0.394967270},
        {"linear z", &kLinearZ, 2.0, -1.611089670},
        {"stepped x holds the earlier key", &kSteppedX, 0.6, 0.0},
        {"stepped x at its key", &kSteppedX, F20, 1.924918484},
        {"stepped x", &kSteppedX, 1.9, 1.924918484},
        {"stepped x at the last key", &kSteppedX, 2.0, -0.523003459},
        {"stepped z", &kSteppedZ, 1.0, 0.0},
        {"stepped z", &kSteppedZ, 2.0, -2.656116724},
        {"hermite x", &kHermiteX, 0.25, 0.909255630},
        {"hermite x", &kHermiteX, 0.5, 1.726751319},
        {"hermite x", &kHermiteX, 1.0, 1.624465405},
        {"hermite x", &kHermiteX, 1.5, 0.589612147},
        {"hermite z", &kHermiteZ, 2.0, -1.980233411},
        {"bezier x", &kBezierX, 0.25, 0.894430342},
        {"bezier x", &kBezierX, 0.5, 1.719826061},
        {"bezier x", &kBezierX, 1.0, 1.613590769},
        {"bezier x", &kBezierX, 1.5, 0.582875428},
        {"bezier z", &kBezierZ, 1.0, -2.376282594},
        {"bezier z", &kBezierZ, 2.0, -2.001501060},
    });
}

// The post behaviours of move x are sampled at 3.0 too, more than one range past the last key, so
// taking off a single range would not pass.
TEST(Envelope, SampleSceneBehaviours) {
    expectValues({
        {"post reset", &kPostReset, 1.5, 0.0},
        {"post reset", &kPostReset, 3.0, 0.0},
        {"post constant", &kPostConstant, 1.5, -1.638183236},
        {"post constant", &kPostConstant, 3.0, -1.638183236},
        {"post repeat", &kPostRepeat, 1.5, 0.829087437},
        {"post repeat", &kPostRepeat, 2.0, 2.080115348},
        {"post repeat, third copy", &kPostRepeat, 3.0, 1.711783913},
        {"post offset repeat", &kPostOffsetRepeat, 1.5, -0.809095799},
        {"post offset repeat", &kPostOffsetRepeat, 2.0, 0.441932112},
        {"post offset repeat, third copy", &kPostOffsetRepeat, 3.0, -1.564582559},
        {"post linear", &kPostLinear, 1.5, -2.830720889},
        {"post linear", &kPostLinear, 2.0, -5.812065020},
        {"post linear", &kPostLinear, 3.0, -11.774753284},
        {"pre offset repeat", &kPreOffsetPostOscillate, -1.2, -1.061826575},
        {"pre offset repeat", &kPreOffsetPostOscillate, -0.5, -0.791312908},
        {"post oscillate, mirrored copy", &kPreOffsetPostOscillate, 2.0, 0.504133325},
        {"post oscillate, mirrored copy", &kPreOffsetPostOscillate, 3.0, -0.055854987},
        {"post oscillate, upright copy", &kPreOffsetPostOscillate, 3.6, -0.018618329},
    });
}

// Tension, continuity and bias on unequally spaced keys.
const Envelope kS1 = envelope(
    {key(0, 0, TCB, {0.2, 0.1, -0.3}), key(10, 1, TCB, {-0.5, 0.3, 0.2}), key(4, 3, TCB, {0.25, -0.4, -0.6})},
    LWENVBEH_LINEAR, LWENVBEH_LINEAR);
// Each span takes its curve from the key that ends it, each tangent from its
// own key's shape.
const Envelope kS2 = envelope({key(0, 0), hermite(1, 1, 2, -1), bezier(0, 2, -0.25, 0.5, 0.4, -0.2),
                               key(2, 3, LINEAR), key(1, 4, STEPPED), key(3, 5)});
// The outgoing 3 over a span of 2 seconds is 1.5 per second, so one second before the first key
// gives 1 - 1.5 = -0.5. The incoming -1 gives 5 - 0.5 = 4.5 one second after the last.
const Envelope kS3 = envelope({hermite(1, 0, 0, 3), hermite(5, 2, -1, 0)}, LWENVBEH_LINEAR, LWENVBEH_LINEAR);
// Keys at 1, 2 and 3 make a range of 2 that does not start at 0, so folding has to measure from
// the first key: time 0.5 becomes 2.5 when repeated.
Envelope firstKeyAtOne(int behavior) {
    return envelope({key(1, 1, LINEAR), key(3, 2, LINEAR), key(2, 3, LINEAR)}, behavior, behavior);
}
const Envelope kS4Repeat = firstKeyAtOne(LWENVBEH_REPEAT);
// Time 0.5 mirrors at the first key to 1.5, and -1.5 lies one whole back and forth of 4 seconds
// before 2.5.
const Envelope kS4Oscillate = firstKeyAtOne(LWENVBEH_OSCILLATE);
// The value rises by 1 over the range. Time 5.5 folds back two ranges to 1.5, where the value is
// 2, and gives 2 + 2 = 4.
const Envelope kS4Offset = firstKeyAtOne(LWENVBEH_OFFSET_REPEAT);
// The control points lie at times 0, 0.5, 0.5, 1 with values 0, 1, 2.25, 2, so halfway gives (3 *
// 1 + 3 * 2.25 + 2) / 8 = 1.46875. Outside the keys the handles' slopes, 2 and -0.5 per second,
// carry on.
const Envelope kS5 = envelope({bezier(0, 0, 0, 0, 0.5, 1.0), bezier(2, 1, -0.5, 0.25, 0, 0)}, LWENVBEH_LINEAR,
                              LWENVBEH_LINEAR);
// A 2D Bezier key's handle as the tangent of a span of another shape.
const Envelope kBezierIntoTCB =
    envelope({bezier(0, 0, 0, 0, 0.5, 1.0), key(2, 2)}, LWENVBEH_LINEAR, LWENVBEH_LINEAR);
// The incoming handle sets the slope after the last key, 0.25 / -0.5, so t = 3 gives 2 - 0.5 =
// 1.5.
const Envelope kTCBIntoBezier =
    envelope({key(0, 0), bezier(2, 2, -0.5, 0.25, 0, 0)}, LWENVBEH_LINEAR, LWENVBEH_LINEAR);
const Envelope kS6None = envelope({});
// Reset at both ends would give 0, but a lone key's value goes before the behaviours.
const Envelope kS6One = envelope({key(7.5, 2)}, LWENVBEH_RESET, LWENVBEH_RESET);
const Envelope kS7 = envelope({key(0, 0), key(1, 1, STEPPED), key(3, 2, STEPPED)}, LWENVBEH_OFFSET_REPEAT,
                              LWENVBEH_OFFSET_REPEAT);
// The first span is linear at 2 per second, but its first key is TCB with tension 0.5, which
// halves the slope before it: t = -1 gives -1, not -2.
const Envelope kS8 =
    envelope({key(0, 0, TCB, {0.5}), key(4, 2, LINEAR), key(0, 3, LINEAR)}, LWENVBEH_LINEAR, LWENVBEH_LINEAR);
const Envelope kS9Reset = envelope({key(2, 1, LINEAR), key(4, 2, LINEAR)}, LWENVBEH_RESET, LWENVBEH_RESET);
const Envelope kS9Constant = envelope({key(2, 1, LINEAR), key(4, 2, LINEAR)});

// For kS1 the first key leaves with 0.8 * 0.9 * 1.3 * 10 = 9.36 and the second is reached with
// (1.26 * 10 - 1.56 * 6) / 3 = 1.08, so t = 0.5 gives 5 + 9.36 / 8 - 1.08 / 8 = 6.035. In kS2 the
// stepped key leaves with tangent 0, so t = 4.5 gives 2 - 2 / 8 = 1.75.
TEST(Envelope, KeyParametersAndMixedShapes) {
    expectValues({
        {"TCB, linear before", &kS1, -1, -9.36},
        {"TCB", &kS1, 0.5, 6.035},
        {"TCB", &kS1, 1.5, 10.901875},
        {"TCB", &kS1, 2.5, 5.865625},
        {"TCB, linear after", &kS1, 4, 2.74},
        {"TCB out, weighted Hermite in", &kS2, 0.5, 0.5},
        {"2D Bezier after a Hermite key", &kS2, 1.5, 0.653886849},
        {"linear", &kS2, 2.5, 1.0},
        {"stepped", &kS2, 3.5, 2.0},
        {"key time", &kS2, 4.0, 1.0},
        {"TCB after a stepped key", &kS2, 4.5, 1.75},
        {"constant after", &kS2, 6, 3.0},
        {"Hermite ends, linear before", &kS3, -1, -0.5},
        {"Hermite ends", &kS3, 0.5, 2.09375},
        {"Hermite ends", &kS3, 1.0, 3.5},
        {"Hermite ends, linear after", &kS3, 3, 4.5},
        {"2D Bezier ends, linear before", &kS5, -1, -2},
        {"2D Bezier ends", &kS5, 0.5, 1.46875},
        {"2D Bezier ends, linear after", &kS5, 3, 1},
        {"2D Bezier handle into a TCB span, slope 2 per second", &kBezierIntoTCB, 1, 1.25},
        {"2D Bezier handle, linear before", &kBezierIntoTCB, -1, -2},
        {"TCB end, linear after", &kBezierIntoTCB, 3, 3},
        {"2D Bezier end, linear after, slope -0.5 per second", &kTCBIntoBezier, 3, 1.5},
        {"pre linear follows the first key's own shape", &kS8, -1, -1},
        {"pre linear follows the first key's own shape", &kS8, 1, 2},
        {"pre linear follows the first key's own shape", &kS8, 4, -4},
    });
}

TEST(Envelope, BehavioursAroundAKeyRangeThatStartsLate) {
    expectValues({
        {"repeat", &kS4Repeat, 0.5, 2.5},
        {"repeat", &kS4Repeat, 3.5, 2.0},
        {"repeat", &kS4Repeat, 5.5, 2.0},
        {"oscillate", &kS4Oscillate, 0.5, 2.0},
        {"oscillate", &kS4Oscillate, 3.5, 2.5},
        {"oscillate", &kS4Oscillate, 5.5, 2.0},
        {"oscillate before", &kS4Oscillate, -0.5, 2.5},
        {"oscillate before", &kS4Oscillate, -1.5, 2.5},
        {"offset repeat", &kS4Offset, 0.5, 1.5},
        {"offset repeat", &kS4Offset, 3.5, 3.0},
        {"offset repeat", &kS4Offset, 5.5, 4.0},
        {"stepped under offset repeat", &kS7, 0.5, 0},
        {"stepped under offset repeat", &kS7, 1.5, 1},
        {"stepped under offset repeat", &kS7, 2.5, 3},
        {"stepped under offset repeat", &kS7, 3.5, 4},
        {"stepped under offset repeat", &kS7, -0.5, -2},
        {"reset is 0, not the first value", &kS9Reset, 0, 0},
        {"reset", &kS9Reset, 3, 0},
        {"constant", &kS9Constant, 0, 2},
        {"constant", &kS9Constant, 3, 4},
        {"no keys", &kS6None, 5, 0},
        {"one key, whatever the behaviours", &kS6One, -10, 7.5},
        {"one key, whatever the behaviours", &kS6One, 10, 7.5},
    });
}

TEST(Envelope, HermiteTangentsCanBeTakenAsStored) {
    EnvelopeRules asStored;
    // Drops the weighting by span. In kS2 the incoming 2 then counts in full and t = 0.5 gives 0.5
    // + 1 / 8 - 2 / 8 = 0.375; weighted by 1 / 2 it gives 0.5.
    asStored.hermiteAsStored = true;
    expectValues(
        {
            {"hermite x", &kHermiteX, 0.25, 0.919470542},
            {"hermite x", &kHermiteX, 0.5, 1.743095177},
            {"hermite x", &kHermiteX, 1.0, 1.608121547},
            {"hermite x", &kHermiteX, 1.5, 0.579397236},
            {"hermite z", &kHermiteZ, 2.0, -1.984267531},
            {"TCB out, Hermite in", &kS2, 0.5, 0.375},
            {"2D Bezier handle from the stored tangent", &kS2, 1.5, 0.587949740},
            {"TCB is not affected", &kSplineX, 0.25, 0.948201421},
        },
        asStored);
}

TEST(Envelope, AKeyAtATimeIsFoundOrAddedInOrder) {
    Envelope e;
    // The times come as 2, 0, 1, so appending alone would leave the keys out of order.
    e.keyAt(2.0).value = 20;
    e.keyAt(0.0, LINEAR).value = 1;
    e.keyAt(1.0).value = 10;
    EnvelopeKey& again = e.keyAt(0.0, STEPPED);
    EXPECT_EQ(again.shape, LINEAR) << "an existing key keeps its shape";
    // The reference is to the stored key, so the evaluation at the end sees 0 and no longer 1.
    again.value = 0;
    ASSERT_EQ(e.keys.size(), 3u);
    EXPECT_EQ(e.keys[0].time, 0.0);
    EXPECT_EQ(e.keys[1].value, 10.0);
    EXPECT_EQ(e.keys[2].time, 2.0);
    EXPECT_EQ(headless::evaluate(e, 0.0), 0.0);
}

} // namespace
