// normal table: the engine's 256 decoding directions, in table order.
// Generated once from the engine's table (one "x y z" line per entry); the
// project never reads the source file at run time.
#include "shape/normal_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace KSH {

const Point kNormalTable[kNormalTableSize] = {
    {0.565061f, -0.270644f, -0.779396f},  // 0
    {-0.309804f, -0.731114f, 0.607860f},  // 1
    {-0.867412f, 0.472957f, 0.154619f},   // 2
    {-0.757488f, 0.498188f, -0.421925f},  // 3
    {0.306834f, -0.915340f, 0.260778f},   // 4
    {0.098754f, 0.639153f, -0.762713f},   // 5
    {0.713706f, -0.558862f, -0.422252f},  // 6
    {-0.890431f, -0.407603f, -0.202466f}, // 7
    {0.848050f, -0.487612f, -0.207475f},  // 8
    {-0.232226f, 0.776855f, 0.585293f},   // 9
    {-0.940195f, 0.304490f, -0.152706f},  // 10
    {0.602019f, -0.491878f, -0.628991f},  // 11
    {-0.096835f, -0.494354f, -0.863850f}, // 12
    {0.026630f, -0.323659f, -0.945799f},  // 13
    {0.019208f, 0.909386f, 0.415510f},    // 14
    {0.854440f, 0.491730f, 0.167731f},    // 15
    {-0.418835f, 0.866521f, -0.271512f},  // 16
    {0.465024f, 0.409667f, 0.784809f},    // 17
    {-0.674391f, -0.691087f, -0.259992f}, // 18
    {0.303858f, -0.869270f, -0.389922f},  // 19
    {0.991333f, 0.090061f, -0.095640f},   // 20
    {-0.275924f, -0.369550f, 0.887298f},  // 21
    {0.426545f, -0.465962f, 0.775202f},   // 22
    {-0.482741f, -0.873278f, -0.065920f}, // 23
    {0.063616f, 0.932012f, -0.356800f},   // 24
    {0.624786f, -0.061315f, 0.778385f},   // 25
    {-0.530300f, 0.416850f, 0.738253f},   // 26
    {0.312144f, -0.757028f, -0.573999f},  // 27
    {0.399288f, -0.587091f, -0.704197f},  // 28
    {-0.132698f, 0.482877f, 0.865576f},   // 29
    {0.950966f, 0.306530f, 0.041268f},    // 30
    {-0.015923f, -0.144300f, 0.989406f},  // 31
    {-0.407522f, -0.854193f, 0.322925f},  // 32
    {-0.932398f, 0.220464f, 0.286408f},   // 33
    {0.477509f, 0.876580f, 0.059936f},    // 34
    {0.337133f, 0.932606f, -0.128796f},   // 35
    {-0.638117f, 0.199338f, 0.743687f},   // 36
    {-0.677454f, 0.445349f, 0.585423f},   // 37
    {-0.446715f, 0.889059f, -0.100099f},  // 38
    {-0.410024f, 0.909168f, 0.072759f},   // 39
    {0.708462f, 0.702103f, -0.071641f},   // 40
    {-0.048801f, -0.903683f, -0.425411f}, // 41
    {-0.513681f, -0.646901f, 0.563606f},  // 42
    {-0.080022f, 0.000676f, -0.996793f},  // 43
    {0.066966f, -0.991150f, -0.114615f},  // 44
    {-0.245220f, 0.639318f, -0.728793f},  // 45
    {0.250978f, 0.855979f, 0.452006f},    // 46
    {-0.123547f, 0.982443f, -0.139791f},  // 47
    {-0.794825f, 0.030254f, -0.606084f},  // 48
    {-0.772905f, 0.547941f, 0.319967f},   // 49
    {0.916347f, 0.369614f, -0.153928f},   // 50
    {-0.388203f, 0.105395f, 0.915527f},   // 51
    {-0.700468f, -0.709334f, 0.078677f},  // 52
    {-0.816193f, 0.390455f, 0.425880f},   // 53
    {-0.043007f, 0.769222f, -0.637533f},  // 54
    {0.911444f, 0.113150f, 0.395560f},    // 55
    {0.845801f, 0.156091f, -0.510153f},   // 56
    {0.829801f, -0.029340f, 0.557287f},   // 57
    {0.259529f, 0.416263f, 0.871418f},    // 58
    {0.231128f, -0.845982f, 0.480515f},   // 59
    {-0.626203f, -0.646168f, 0.436277f},  // 60
    {-0.197047f, -0.065791f, 0.978184f},  // 61
    {-0.255692f, -0.637488f, -0.726794f}, // 62
    {0.530662f, -0.844385f, -0.073567f},  // 63
    {-0.779887f, 0.617067f, -0.104899f},  // 64
    {0.739908f, 0.113984f, 0.662982f},    // 65
    {-0.218801f, 0.930194f, -0.294729f},  // 66
    {-0.374231f, 0.818666f, 0.435589f},   // 67
    {-0.720250f, -0.028285f, 0.693137f},  // 68
    {0.075389f, 0.415049f, 0.906670f},    // 69
    {-0.539724f, -0.106620f, 0.835063f},  // 70
    {-0.452612f, -0.754669f, -0.474991f}, // 71
    {0.682822f, 0.581234f, -0.442629f},   // 72
    {0.002435f, -0.618462f, -0.785811f},  // 73
    {-0.397631f, 0.110766f, -0.910835f},  // 74
    {0.133935f, -0.985438f, 0.104754f},   // 75
    {0.759098f, -0.608004f, 0.232595f},   // 76
    {-0.825239f, -0.256087f, 0.503388f},  // 77
    {0.101693f, -0.565568f, 0.818408f},   // 78
    {0.386377f, 0.793546f, -0.470104f},   // 79
    {-0.520516f, -0.840690f, 0.149346f},  // 80
    {-0.784549f, -0.479672f, 0.392935f},  // 81
    {-0.325322f, -0.927581f, -0.183735f}, // 82
    {-0.069294f, -0.428541f, 0.900861f},  // 83
    {0.993354f, -0.115023f, -0.004288f},  // 84
    {-0.123896f, -0.700568f, 0.702747f},  // 85
    {-0.438031f, -0.120880f, -0.890795f}, // 86
    {0.063314f, 0.813233f, 0.578484f},    // 87
    {0.322045f, 0.889086f, -0.325289f},   // 88
    {-0.133521f, 0.875063f, -0.465228f},  // 89
    {0.637155f, 0.564814f, 0.524422f},    // 90
    {0.260092f, -0.669353f, 0.695930f},   // 91
    {0.953195f, 0.040485f, -0.299634f},   // 92
    {-0.840665f, -0.076509f, 0.536124f},  // 93
    {-0.971350f, 0.202093f, 0.125047f},   // 94
    {-0.804307f, -0.396312f, -0.442749f}, // 95
    {-0.936746f, 0.069572f, 0.343027f},   // 96
    {0.426545f, -0.465962f, 0.775202f},   // 97
    {0.794542f, -0.227450f, 0.563000f},   // 98
    {-0.892172f, 0.091169f, -0.442399f},  // 99
    {-0.312654f, 0.541264f, 0.780564f},   // 100
    {0.590603f, -0.735618f, -0.331743f},  // 101
    {-0.098040f, -0.986713f, 0.129558f},  // 102
    {0.569646f, 0.283078f, -0.771603f},   // 103
    {0.431051f, -0.407385f, -0.805129f},  // 104
    {-0.162087f, -0.938749f, -0.304104f}, // 105
    {0.241533f, -0.359509f, 0.901341f},   // 106
    {-0.576191f, 0.614939f, 0.538380f},   // 107
    {-0.025110f, 0.085740f, 0.996001f},   // 108
    {-0.352693f, -0.198168f, 0.914515f},  // 109
    {-0.604577f, 0.700711f, 0.378802f},   // 110
    {0.465024f, 0.409667f, 0.784809f},    // 111
    {-0.254684f, -0.030474f, -0.966544f}, // 112
    {-0.604789f, 0.791809f, 0.085259f},   // 113
    {-0.705147f, -0.399298f, 0.585943f},  // 114
    {0.185691f, 0.017236f, -0.982457f},   // 115
    {0.044588f, 0.973094f, 0.226052f},    // 116
    {-0.405463f, 0.642367f, 0.650357f},   // 117
    {-0.563959f, 0.599136f, -0.568319f},  // 118
    {0.367162f, -0.072253f, -0.927347f},  // 119
    {0.960429f, -0.213570f, -0.178783f},  // 120
    {-0.192629f, 0.906005f, 0.376893f},   // 121
    {-0.199718f, -0.359865f, -0.911378f}, // 122
    {0.485072f, 0.121233f, -0.866030f},   // 123
    {0.467163f, -0.874294f, 0.131792f},   // 124
    {-0.638953f, -0.716603f, 0.279677f},  // 125
    {-0.622710f, 0.047813f, -0.780990f},  // 126
    {0.828724f, -0.054433f, -0.557004f},  // 127
    {0.130241f, 0.991080f, 0.028245f},    // 128
    {0.310995f, -0.950076f, -0.025242f},  // 129
    {0.818118f, 0.275336f, 0.504850f},    // 130
    {0.676328f, 0.387023f, 0.626733f},    // 131
    {-0.100433f, 0.495114f, -0.863004f},  // 132
    {-0.949609f, -0.240681f, -0.200786f}, // 133
    {-0.102610f, 0.261831f, -0.959644f},  // 134
    {-0.845732f, -0.493136f, 0.203850f},  // 135
    {0.672617f, -0.738838f, 0.041290f},   // 136
    {0.380465f, 0.875938f, 0.296613f},    // 137
    {-0.811223f, 0.262027f, -0.522742f},  // 138
    {-0.074423f, -0.775670f, -0.626736f}, // 139
    {-0.286499f, 0.755850f, -0.588735f},  // 140
    {0.291182f, -0.276189f, -0.915933f},  // 141
    {-0.638117f, 0.199338f, 0.743687f},   // 142
    {0.439922f, -0.864433f, -0.243359f},  // 143
    {0.177649f, 0.206919f, 0.962094f},    // 144
    {0.277107f, 0.948521f, 0.153361f},    // 145
    {0.507629f, 0.661918f, -0.551523f},   // 146
    {-0.503110f, -0.579308f, -0.641313f}, // 147
    {0.600522f, 0.736495f, -0.311364f},   // 148
    {-0.691096f, -0.715301f, -0.103592f}, // 149
    {-0.041083f, -0.858497f, 0.511171f},  // 150
    {0.207773f, -0.480062f, -0.852274f},  // 151
    {0.795719f, 0.464614f, 0.388543f},    // 152
    {-0.100433f, 0.495114f, -0.863004f},  // 153
    {0.703249f, 0.065157f, -0.707951f},   // 154
    {-0.324171f, -0.941112f, 0.096024f},  // 155
    {-0.134933f, -0.940212f, 0.312722f},  // 156
    {-0.438240f, 0.752088f, -0.492249f},  // 157
    {0.964762f, -0.198855f, 0.172311f},   // 158
    {-0.831799f, 0.196807f, 0.519015f},   // 159
    {-0.508008f, 0.819902f, 0.263986f},   // 160
    {0.471075f, -0.001146f, 0.882092f},   // 161
    {0.919512f, 0.246162f, -0.306435f},   // 162
    {-0.960050f, 0.279828f, -0.001187f},  // 163
    {0.110232f, -0.847535f, -0.519165f},  // 164
    {0.208229f, 0.697360f, 0.685806f},    // 165
    {-0.199680f, -0.560621f, 0.803637f},  // 166
    {0.170135f, -0.679985f, -0.713214f},  // 167
    {0.758371f, -0.494907f, 0.424195f},   // 168
    {0.077734f, -0.755978f, 0.649965f},   // 169
    {0.612831f, -0.672475f, 0.414987f},   // 170
    {0.142776f, 0.836698f, -0.528726f},   // 171
    {-0.765185f, 0.635778f, 0.101382f},   // 172
    {0.669873f, -0.419737f, 0.612447f},   // 173
    {0.593549f, 0.194879f, 0.780847f},    // 174
    {0.646930f, 0.752173f, 0.125368f},    // 175
    {0.837721f, 0.545266f, -0.030127f},   // 176
    {0.541505f, 0.768070f, 0.341820f},    // 177
    {0.760679f, -0.365715f, -0.536301f},  // 178
    {0.381516f, 0.640377f, 0.666605f},    // 179
    {0.565794f, -0.072415f, -0.821361f},  // 180
    {-0.466072f, -0.401588f, 0.788356f},  // 181
    {0.987146f, 0.096290f, 0.127560f},    // 182
    {0.509709f, -0.688886f, -0.515396f},  // 183
    {-0.135132f, -0.988046f, -0.074192f}, // 184
    {0.600499f, 0.476471f, -0.642166f},   // 185
    {-0.732326f, -0.275320f, -0.622815f}, // 186
    {-0.881141f, -0.470404f, 0.048078f},  // 187
    {0.051548f, 0.601042f, 0.797553f},    // 188
    {0.402027f, -0.763183f, 0.505891f},   // 189
    {0.404233f, -0.208288f, 0.890624f},   // 190
    {-0.311793f, 0.343843f, 0.885752f},   // 191
    {0.098132f, -0.937014f, 0.335223f},   // 192
    {0.537158f, 0.830585f, -0.146936f},   // 193
    {0.725277f, 0.298172f, -0.620538f},   // 194
    {-0.882025f, 0.342976f, -0.323110f},  // 195
    {-0.668829f, 0.424296f, -0.610443f},  // 196
    {-0.408835f, -0.476442f, -0.778368f}, // 197
    {0.809472f, 0.397249f, -0.432375f},   // 198
    {-0.909184f, -0.205938f, -0.361903f}, // 199
    {0.866930f, -0.347934f, -0.356895f},  // 200
    {0.911660f, -0.141281f, -0.385897f},  // 201
    {-0.431404f, -0.844074f, -0.318480f}, // 202
    {-0.950593f, -0.073496f, 0.301614f},  // 203
    {-0.719716f, 0.626915f, -0.298305f},  // 204
    {-0.779887f, 0.617067f, -0.104899f},  // 205
    {-0.475899f, -0.542630f, 0.692151f},  // 206
    {0.081952f, -0.157248f, -0.984153f},  // 207
    {0.923990f, -0.381662f, -0.024025f},  // 208
    {-0.957998f, 0.120979f, -0.260008f},  // 209
    {0.306601f, 0.227975f, -0.924134f},   // 210
    {-0.141244f, 0.989182f, 0.039601f},   // 211
    {0.077097f, 0.186288f, -0.979466f},   // 212
    {-0.630407f, -0.259801f, 0.731499f},  // 213
    {0.718150f, 0.637408f, 0.279233f},    // 214
    {0.340946f, 0.110494f, 0.933567f},    // 215
    {-0.396671f, 0.503020f, -0.767869f},  // 216
    {0.636943f, -0.245005f, 0.730942f},   // 217
    {-0.849605f, -0.518660f, -0.095724f}, // 218
    {-0.388203f, 0.105395f, 0.915527f},   // 219
    {-0.280671f, -0.776541f, -0.564099f}, // 220
    {-0.601680f, 0.215451f, -0.769131f},  // 221
    {-0.660112f, -0.632371f, -0.405412f}, // 222
    {0.921096f, 0.284072f, 0.266242f},    // 223
    {0.074850f, -0.300846f, 0.950731f},   // 224
    {0.943952f, -0.067062f, 0.323198f},   // 225
    {-0.917838f, -0.254589f, 0.304561f},  // 226
    {0.889843f, -0.409008f, 0.202219f},   // 227
    {-0.565849f, 0.753721f, -0.334246f},  // 228
    {0.791460f, 0.555918f, -0.254060f},   // 229
    {0.261936f, 0.703590f, -0.660568f},   // 230
    {-0.234406f, 0.952084f, 0.196444f},   // 231
    {0.111205f, 0.979492f, -0.168014f},   // 232
    {-0.869844f, -0.109095f, -0.481113f}, // 233
    {-0.337728f, -0.269701f, -0.901777f}, // 234
    {0.366793f, 0.408875f, -0.835634f},   // 235
    {-0.098749f, 0.261316f, 0.960189f},   // 236
    {-0.272379f, -0.847100f, 0.456324f},  // 237
    {-0.319506f, 0.287444f, -0.902935f},  // 238
    {0.873383f, -0.294109f, 0.388203f},   // 239
    {-0.088950f, 0.710450f, 0.698104f},   // 240
    {0.551238f, -0.786552f, 0.278340f},   // 241
    {0.724436f, -0.663575f, -0.186712f},  // 242
    {0.529741f, -0.606539f, 0.592861f},   // 243
    {-0.949743f, -0.282514f, 0.134809f},  // 244
    {0.155047f, 0.419442f, -0.894443f},   // 245
    {-0.562653f, -0.329139f, -0.758346f}, // 246
    {0.816407f, -0.576953f, 0.024576f},   // 247
    {0.178550f, -0.950242f, -0.255266f},  // 248
    {0.479571f, 0.706691f, 0.520192f},    // 249
    {0.391687f, 0.559884f, -0.730145f},   // 250
    {0.724872f, -0.205570f, -0.657496f},  // 251
    {-0.663196f, -0.517587f, -0.540624f}, // 252
    {-0.660054f, -0.122486f, -0.741165f}, // 253
    {-0.531989f, 0.374711f, -0.759328f},  // 254
    {0.194979f, -0.059120f, 0.979024f},   // 255
};

uint8_t encodeNormalBruteForce(const Point& n) {
    int best = 0;
    float bestDot = dot(n, kNormalTable[0]);
    for (int i = 1; i < kNormalTableSize; ++i) {
        const float d = dot(n, kNormalTable[i]);
        if (d > bestDot) { // strict: the first entry wins on ties
            bestDot = d;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

// ---------------------------------------------------------------------------
// The fast encoder: a cube-map index over directions.
//
// A nonzero direction n lies on the cube face of its largest component: with
// m = |n_a| the largest magnitude (axis a, sign s), n = m * (s e_a + u e_p + v e_q),
// where (p, q) are the other two axes in ascending order and u = n_p / m,
// v = n_q / m lie in [-1, 1]. Each face is cut into kNormalIndexGrid x
// kNormalIndexGrid cells in (u, v). A cell lists, in ascending index order,
// every entry that can be the brute force's answer for some direction in it;
// encodeNormal scans that list with the brute force's own float dot product
// and strict '>' comparison, so it returns the brute force's answer.
//
// Why the list holds the answer (the tests compare with the brute force too):
//
// 1. Float error of the dot product. Let f_i be the float value of
//    n.x*t.x + n.y*t.y + n.z*t.z for entry t = t_i (each product and sum
//    rounded on its own: this file is compiled with -ffp-contract=off, as
//    math.cpp's KSH::dot is), and D_i its exact value. Each product rounds as
//    ab(1 + d) + e with |d| <= u = 2^-24 and |e| <= 2^-150 (underflow; 2^-126
//    with flush-to-zero or denormals-are-zero), each sum as (a + b)(1 + d),
//    so without overflow
//        |f_i - D_i| <= gamma_3 * sum_k |n_k t_k| + 2^-122
//                    <= gamma_3 * |n| * |t_i| + 2^-122,   gamma_3 = 3u / (1 - 3u)
//    (Cauchy-Schwarz in the last step). The fast path takes only finite inputs
//    whose largest magnitude m is in [2^-60, 2^100]: then |n| >= m >= 2^-60,
//    so 2^-122 < 2^-60 |n|, and no product or sum exceeds 3 * 2^100 * max|t_i|,
//    far below FLT_MAX. So |f_i - D_i| <= kDotError * |n|, where
//    kDotError = 1e-6 is well above gamma_3 * max|t_i| + 2^-60 (about 1.8e-7;
//    buildIndex checks this and otherwise leaves every cell to the brute
//    force).
//
// 2. Exclusion. Entry i is left out of a cell when some entry j satisfies
//        g(c) = c . (t_j - t_i) - 2 kDotError |c| > 0
//    at each of the cell's four corners c (points on the face plane, the
//    cell widened by kCellMargin on every side). g is concave (linear minus a
//    norm), so its minimum over the widened square is at a corner, and it is
//    positively homogeneous, so g(n) > 0 for every n in the cone over the
//    square. Then D_j - D_i > 2 kDotError |n|, and by (1) f_j > f_i: entry i
//    is beaten by j and is never the brute force's answer. The test runs in
//    double and demands an extra kDoubleSlack, far above the double rounding
//    of these values of order 1, so it is sound as computed. An entry equal
//    to an earlier one has the same float dot product for every input, so it
//    never wins either and is left out too. (buildIndex tests a cell's parts
//    only against the entries kept for the cell: an entry excluded over a
//    cell is excluded over each part of it, and trying fewer rivals can only
//    keep more entries.)
//
// 3. Locating the cell. encodeNormal computes u' = fl(fl(n_p / m) + 1), then
//    floor(u' * kNormalIndexGrid / 2) (exact scaling by a power of two),
//    clamped to the last cell. Each step rounds by at most 2^-24, so u' - 1 is
//    within 2^-23 of the exact u, far inside kCellMargin (likewise v; with
//    denormals-are-zero, a denormal n_p read as 0 moves u by less than 2^-66). Any
//    face with the largest magnitude works (ties pick the first axis): n lies
//    in the cone over the widened cell it is sent to.
//
// So the brute force's answer b is in the list; every listed entry has
// f_i <= f_b and those before b have f_i < f_b (b is the first maximum), and a
// first-wins strict scan of the list in ascending index order returns b.
// Inputs outside the fast path (zero, tiny, huge, infinite, NaN) go to the
// brute force.
// ---------------------------------------------------------------------------

namespace {

constexpr int kGrid = kNormalIndexGrid;
constexpr int kCellCount = 6 * kGrid * kGrid;
constexpr int kCellCapacity = 7; // more candidates than this: the cell uses the brute force

constexpr double kDotError = 1e-6;     // bound on |f_i - D_i| / |n| in the fast path (see 1)
constexpr double kCellMargin = 1e-5;   // widening of each cell in face coordinates (see 3)
constexpr double kDoubleSlack = 1e-12; // cover for the double arithmetic of the exclusion test
constexpr float kFastMin = 0x1p-60f;   // fast path: largest magnitude in [kFastMin, kFastMax]
constexpr float kFastMax = 0x1p100f;

static_assert(kGrid >= 2 && (kGrid & (kGrid - 1)) == 0, "the grid scaling must be exact");
static_assert(kCellMargin > 0x1p-23, "the margin must cover locating the cell (see 3)");
static_assert(kNormalTableSize <= 256, "entries are stored as bytes");

struct Cell {
    uint8_t count = 0; // 0: use the brute force (no cell is ever empty otherwise)
    uint8_t entry[kCellCapacity] = {};
};

struct NormalIndex {
    std::array<Cell, kCellCount> cells;
};

// The face-plane point of face (axis a, sign s) at face coordinates (u, v).
void facePoint(int axis, double sign, double u, double v, double out[3]) {
    if (axis == 0) {
        out[0] = sign;
        out[1] = u;
        out[2] = v;
    } else if (axis == 1) {
        out[0] = u;
        out[1] = sign;
        out[2] = v;
    } else {
        out[0] = u;
        out[1] = v;
        out[2] = sign;
    }
}

bool sameEntry(const Point& a, const Point& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The entries of `pool` (ascending) that no rival in `pool` excludes over the
// cell [u0, u1] x [v0, v1] of face (axis, sign), widened by kCellMargin, by the
// test of (2); the first `capacity` of them go to `out`. Returns their number.
// Entries outside `pool` must be ones that never win over the cell.
int cellCandidates(int axis, double sign, double u0, double u1, double v0, double v1, const uint8_t* pool,
                   int poolSize, uint8_t* out, int capacity) {
    u0 -= kCellMargin;
    v0 -= kCellMargin;
    u1 += kCellMargin;
    v1 += kCellMargin;
    double corner[4][3];
    facePoint(axis, sign, u0, v0, corner[0]);
    facePoint(axis, sign, u1, v0, corner[1]);
    facePoint(axis, sign, u0, v1, corner[2]);
    facePoint(axis, sign, u1, v1, corner[3]);
    double centre[3];
    facePoint(axis, sign, 0.5 * (u0 + u1), 0.5 * (v0 + v1), centre);

    // g(c) = c.t_j - c.t_i - 2 kDotError |c| at each corner c, the dot products
    // taken in double (within kDoubleSlack of c.(t_j - t_i)).
    double cornerDot[4][kNormalTableSize];
    double cornerBound[4];
    for (int k = 0; k < 4; ++k) {
        const double* c = corner[k];
        cornerBound[k] = 2.0 * kDotError * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) + kDoubleSlack;
        for (int r = 0; r < poolSize; ++r) {
            const Point& t = kNormalTable[pool[r]];
            cornerDot[k][r] = c[0] * t.x + c[1] * t.y + c[2] * t.z;
        }
    }
    // A rival can only exclude an entry if its dot product with the centre is
    // greater: the centre is the mean of the corners, so g(centre) > 0 there.
    // So take the entries by decreasing centre dot product and try only the
    // rivals before each one, the strongest first.
    double centreDot[kNormalTableSize];
    int order[kNormalTableSize];
    for (int r = 0; r < poolSize; ++r) {
        const Point& t = kNormalTable[pool[r]];
        centreDot[r] = centre[0] * t.x + centre[1] * t.y + centre[2] * t.z;
        order[r] = r;
    }
    std::sort(order, order + poolSize, [&](int a, int b) { return centreDot[a] > centreDot[b]; });
    auto beats = [&](int rival, int entry) {
        for (int k = 0; k < 4; ++k) {
            if (!(cornerDot[k][rival] - cornerDot[k][entry] > cornerBound[k])) {
                return false;
            }
        }
        return true;
    };
    bool kept[kNormalTableSize];
    for (int p = 0; p < poolSize; ++p) {
        const int e = order[p];
        bool excluded = false;
        for (int r = 0; r < p && !excluded; ++r) {
            excluded = beats(order[r], e);
        }
        kept[e] = !excluded;
    }

    int count = 0;
    for (int e = 0; e < poolSize; ++e) { // ascending index order
        if (kept[e]) {
            if (count < capacity) {
                out[count] = pool[e];
            }
            ++count;
        }
    }
    return count;
}

// Fills the index cells [iu, iu + size) x [iv, iv + size) of `face` (size a
// power of two), given a pool holding every entry that can win there.
void refine(NormalIndex& index, int face, int iu, int iv, int size, const uint8_t* pool, int poolSize) {
    const int axis = face / 2;
    const double sign = (face % 2) ? -1.0 : 1.0;
    auto edge = [](int i) { return -1.0 + 2.0 * i / kGrid; };
    if (size == 1) {
        Cell& cell = index.cells[(face * kGrid + iv) * kGrid + iu];
        const int count = cellCandidates(axis, sign, edge(iu), edge(iu + 1), edge(iv), edge(iv + 1), pool,
                                         poolSize, cell.entry, kCellCapacity);
        cell.count = count <= kCellCapacity ? static_cast<uint8_t>(count) : 0;
        return;
    }
    uint8_t part[kNormalTableSize];
    const int count = cellCandidates(axis, sign, edge(iu), edge(iu + size), edge(iv), edge(iv + size), pool,
                                     poolSize, part, kNormalTableSize);
    const int half = size / 2;
    for (int dv = 0; dv < 2; ++dv) {
        for (int du = 0; du < 2; ++du) {
            refine(index, face, iu + du * half, iv + dv * half, half, part, count);
        }
    }
}

NormalIndex buildIndex() {
    NormalIndex index; // every count 0 (brute force) until filled in

    // The bound of (1) must hold for this table.
    double maxNorm = 0.0;
    for (const Point& t : kNormalTable) {
        maxNorm = std::max(maxNorm, std::sqrt(double(t.x) * t.x + double(t.y) * t.y + double(t.z) * t.z));
    }
    const double unitRoundoff = std::ldexp(1.0, -24);
    const double gamma3 = 3.0 * unitRoundoff / (1.0 - 3.0 * unitRoundoff);
    if (!(gamma3 * maxNorm + std::ldexp(1.0, -60) < kDotError)) {
        return index;
    }

    // The pool of all entries but those equal to an earlier one (they never win).
    uint8_t all[kNormalTableSize];
    int allSize = 0;
    for (int i = 0; i < kNormalTableSize; ++i) {
        bool duplicate = false;
        for (int j = 0; j < i && !duplicate; ++j) {
            duplicate = sameEntry(kNormalTable[i], kNormalTable[j]);
        }
        if (!duplicate) {
            all[allSize++] = static_cast<uint8_t>(i);
        }
    }

    // Halve the cells of each face down to the grid: the candidates of a cell
    // form the pool of its four parts (an entry excluded over a cell is excluded
    // over each part of it), so small cells need not test all 256 entries.
    for (int face = 0; face < 6; ++face) {
        refine(index, face, 0, 0, kGrid, all, allSize);
    }
    return index;
}

const NormalIndex& normalIndex() {
    static const NormalIndex index = buildIndex(); // thread-safe, built at first use
    return index;
}

} // namespace

uint8_t encodeNormal(const Point& n) {
    const float ax = std::fabs(n.x);
    const float ay = std::fabs(n.y);
    const float az = std::fabs(n.z);
    // Infinite or NaN components, and magnitudes that could overflow: the brute force.
    if (!(ax <= kFastMax && ay <= kFastMax && az <= kFastMax)) {
        return encodeNormalBruteForce(n);
    }
    int face;
    float m, p, q;
    if (ax >= ay && ax >= az) {
        face = n.x < 0.0f ? 1 : 0;
        m = ax;
        p = n.y;
        q = n.z;
    } else if (ay >= az) {
        face = n.y < 0.0f ? 3 : 2;
        m = ay;
        p = n.x;
        q = n.z;
    } else {
        face = n.z < 0.0f ? 5 : 4;
        m = az;
        p = n.x;
        q = n.y;
    }
    // Zero, and magnitudes small enough for underflow to matter: the brute force.
    if (!(m >= kFastMin)) {
        return encodeNormalBruteForce(n);
    }
    constexpr float kHalfGrid = kGrid / 2; // a power of two: the scaling is exact
    int iu = static_cast<int>((p / m + 1.0f) * kHalfGrid);
    int iv = static_cast<int>((q / m + 1.0f) * kHalfGrid);
    iu = iu < kGrid ? iu : kGrid - 1;
    iv = iv < kGrid ? iv : kGrid - 1;

    const Cell& cell = normalIndex().cells[(face * kGrid + iv) * kGrid + iu];
    const int count = cell.count;
    if (count == 0) {
        return encodeNormalBruteForce(n);
    }
    // The brute force's scan over the candidates, in ascending index order, with
    // the same float dot product as KSH::dot (no contraction in this file).
    int best = cell.entry[0];
    const Point& t0 = kNormalTable[best];
    float bestDot = n.x * t0.x + n.y * t0.y + n.z * t0.z;
    for (int k = 1; k < count; ++k) {
        const int i = cell.entry[k];
        const Point& t = kNormalTable[i];
        const float d = n.x * t.x + n.y * t.y + n.z * t.z;
        if (d > bestDot) {
            bestDot = d;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

} // namespace KSH
