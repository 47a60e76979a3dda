// The tap rings, the early-reflection patterns as the engine sets them up, and the diffusion
// units.
#include "DiffusionUnit.h"
#include "EngineTestAccess.h"
#include "ReverbEngine.h"
#include "TapRing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Access = ReverbEngineTestAccess;

// Reflection offsets at ER Spread 1 (left taps 0-7, right taps 0-7) computed in single precision
// from the pattern times, and the tap gains.
const int kOffsets44k1[15][16] = {
    {514, 533, 625, 732, 871, 1012, 1082, 1499, 455, 467, 564, 597, 611, 908, 1020, 1416},
    {677, 749, 783, 843, 1017, 1043, 1252, 1600, 680, 751, 798, 826, 839, 1014, 1267, 1411},
    {519, 571, 616, 924, 949, 1114, 1347, 1840, 540, 601, 649, 870, 914, 1220, 1536, 1773},
    {972, 1338, 1341, 1447, 1744, 1924, 1928, 1967, 1152, 1269, 1295, 1364, 1414, 1744, 1885, 1888},
    {888, 898, 1014, 1094, 1108, 1300, 1755, 1856, 853, 859, 1066, 1146, 1158, 1340, 1563, 1885},
    {938, 955, 1177, 1508, 1702, 1797, 1829, 1898, 850, 865, 1096, 1106, 1396, 1406, 1422, 1931},
    {537, 779, 829, 851, 1126, 1187, 1240, 1615, 604, 680, 691, 780, 801, 1343, 1867, 2362},
    {1084, 1445, 1447, 1451, 1514, 1529, 1537, 1556, 1083, 1086, 1531, 1536, 1550, 1658, 1785, 1802},
    {1044, 1131, 1192, 1212, 1520, 1663, 1766, 1867, 1015, 1074, 1253, 1450, 1562, 1729, 1808, 1937},
    {762, 936, 1337, 1421, 1432, 1645, 1903, 2058, 835, 1052, 1473, 1610, 1654, 1843, 1870, 2078},
    {1315, 1476, 1491, 1648, 1812, 2094, 2200, 2500, 1252, 1368, 1438, 1459, 1591, 1705, 2200, 2499},
    {1192, 1345, 1793, 1897, 2045, 2244, 2332, 2525, 1291, 1437, 1295, 1882, 1947, 2244, 2329, 2527},
    {886, 1372, 1938, 2024, 2718, 3621, 4038, 4836, 886, 1454, 1899, 1972, 2647, 2719, 3624, 4832},
    {1499, 2116, 3616, 4145, 4586, 0, 0, 0, 1499, 2910, 3616, 3969, 4321, 0, 0, 0},
    {4410, 5733, 7144, 7673, 8114, 0, 0, 0, 4410, 6526, 7144, 7497, 7849, 0, 0, 0},
};
// Not simply the 44.1 kHz rows rescaled: each entry is a time multiplied by the rate and
// truncated, so rounding differs from rate to rate. The longest tap, 0.184 s in the last row, is
// 8114.4 and so 8114 at 44.1 kHz, and 8832 here.
const int kOffsets48k[15][16] = {
    {560, 580, 681, 796, 949, 1101, 1178, 1632, 495, 508, 614, 650, 666, 988, 1111, 1542},
    {736, 816, 853, 918, 1107, 1136, 1363, 1742, 741, 818, 868, 900, 914, 1104, 1380, 1536},
    {565, 621, 670, 1005, 1033, 1213, 1467, 2002, 588, 655, 706, 948, 994, 1328, 1671, 1929},
    {1059, 1456, 1460, 1575, 1899, 2095, 2098, 2142, 1254, 1382, 1410, 1485, 1539, 1899, 2052, 2055},
    {967, 978, 1104, 1191, 1206, 1414, 1911, 2020, 928, 934, 1161, 1248, 1261, 1459, 1701, 2052},
    {1022, 1040, 1281, 1641, 1852, 1956, 1990, 2066, 926, 942, 1194, 1203, 1520, 1531, 1547, 2102},
    {585, 848, 903, 927, 1226, 1293, 1350, 1758, 657, 741, 753, 849, 872, 1461, 2032, 2571},
    {1179, 1573, 1575, 1580, 1647, 1665, 1674, 1694, 1179, 1183, 1666, 1671, 1688, 1804, 1942, 1962},
    {1137, 1232, 1298, 1320, 1654, 1810, 1923, 2032, 1105, 1170, 1364, 1579, 1701, 1881, 1968, 2109},
    {830, 1018, 1455, 1546, 1558, 1791, 2072, 2240, 909, 1146, 1604, 1753, 1801, 2007, 2036, 2262},
    {1431, 1606, 1623, 1794, 1972, 2280, 2395, 2721, 1363, 1490, 1566, 1588, 1731, 1856, 2395, 2721},
    {1298, 1465, 1952, 2065, 2226, 2443, 2539, 2749, 1406, 1564, 1410, 2049, 2120, 2443, 2535, 2751},
    {964, 1494, 2109, 2204, 2959, 3942, 4395, 5264, 964, 1582, 2067, 2146, 2882, 2960, 3945, 5259},
    {1632, 2304, 3936, 4512, 4992, 0, 0, 0, 1632, 3168, 3936, 4320, 4704, 0, 0, 0},
    {4800, 6240, 7776, 8352, 8832, 0, 0, 0, 4800, 7104, 7776, 8160, 8544, 0, 0, 0},
};
// Doubling the 48 kHz entries would miss by one wherever truncation dropped half a sample or more:
// left tap 1 of the first pattern is 580 there and 1161 here.
const int kOffsets96k[15][16] = {
    {1120, 1161, 1362, 1593, 1898, 2203, 2356, 3264, 991, 1017, 1228, 1300, 1332, 1977, 2222, 3084},
    {1473, 1632, 1706, 1836, 2214, 2272, 2726, 3484, 1482, 1636, 1737, 1800, 1828, 2208, 2760, 3072},
    {1130, 1243, 1341, 2011, 2066, 2426, 2934, 4005, 1176, 1310, 1413, 1896, 1989, 2656, 3343, 3859},
    {2118, 2913, 2920, 3150, 3798, 4190, 4197, 4284, 2508, 2764, 2820, 2970, 3079, 3798, 4104, 4110},
    {1934, 1956, 2208, 2382, 2412, 2829, 3822, 4041, 1857, 1869, 2322, 2496, 2522, 2918, 3403, 4104},
    {2044, 2080, 2563, 3283, 3705, 3912, 3981, 4132, 1852, 1884, 2388, 2407, 3040, 3062, 3095, 4204},
    {1170, 1696, 1806, 1854, 2452, 2586, 2700, 3516, 1315, 1482, 1506, 1699, 1744, 2923, 4065, 5142},
    {2359, 3146, 3150, 3160, 3295, 3330, 3348, 3388, 2358, 2366, 3333, 3343, 3376, 3609, 3885, 3924},
    {2274, 2464, 2596, 2640, 3309, 3621, 3846, 4065, 2210, 2340, 2728, 3158, 3402, 3763, 3936, 4218},
    {1660, 2037, 2911, 3093, 3117, 3582, 4144, 4480, 1818, 2292, 3208, 3506, 3602, 4014, 4072, 4524},
    {2863, 3213, 3246, 3588, 3945, 4560, 4790, 5443, 2726, 2980, 3132, 3177, 3463, 3712, 4790, 5442},
    {2596, 2930, 3904, 4130, 4452, 4886, 5078, 5498, 2812, 3129, 2820, 4098, 4240, 4886, 5071, 5502},
    {1929, 2988, 4219, 4408, 5918, 7884, 8791, 10528, 1929, 3165, 4134, 4293, 5764, 5920, 7890, 10519},
    {3264, 4608, 7872, 9024, 9984, 0, 0, 0, 3264, 6336, 7872, 8640, 9408, 0, 0, 0},
    {9600, 12480, 15552, 16704, 17664, 0, 0, 0, 9600, 14208, 15552, 16320, 17088, 0, 0, 0},
};
// The same tap is 2323 here, not 2 * 1161 = 2322. Row p - 1 belongs to pattern p, as in the other
// tables.
const int kOffsets192k[15][16] = {
    {2240, 2323, 2724, 3187, 3796, 4407, 4712, 6528, 1983, 2035, 2456, 2600, 2664, 3955, 4444, 6168},
    {2947, 3264, 3412, 3672, 4428, 4544, 5452, 6968, 2964, 3272, 3475, 3600, 3656, 4416, 5520, 6144},
    {2260, 2487, 2683, 4023, 4132, 4852, 5868, 8011, 2352, 2620, 2827, 3792, 3979, 5312, 6687, 7719},
    {4236, 5827, 5840, 6300, 7596, 8380, 8395, 8568, 5016, 5528, 5640, 5940, 6159, 7596, 8208, 8220},
    {3868, 3912, 4416, 4764, 4824, 5659, 7644, 8083, 3715, 3739, 4644, 4992, 5044, 5836, 6807, 8208},
    {4088, 4160, 5127, 6567, 7411, 7824, 7963, 8264, 3704, 3768, 4776, 4815, 6080, 6124, 6191, 8408},
    {2340, 3392, 3612, 3708, 4904, 5172, 5400, 7032, 2631, 2964, 3012, 3399, 3488, 5847, 8131, 10284},
    {4719, 6292, 6300, 6320, 6591, 6660, 6696, 6776, 4716, 4732, 6667, 6687, 6752, 7219, 7771, 7848},
    {4548, 4928, 5192, 5280, 6619, 7243, 7692, 8131, 4420, 4680, 5456, 6316, 6804, 7527, 7872, 8436},
    {3320, 4075, 5823, 6187, 6235, 7164, 8288, 8960, 3636, 4584, 6416, 7012, 7204, 8028, 8144, 9048},
    {5727, 6427, 6492, 7176, 7891, 9120, 9580, 10887, 5452, 5960, 6264, 6355, 6927, 7424, 9580, 10884},
    {5192, 5860, 7808, 8260, 8904, 9772, 10156, 10996, 5624, 6259, 5640, 8196, 8480, 9772, 10143, 11004},
    {3859, 5976, 8439, 8816, 11836, 15768, 17583, 21056, 3859, 6331, 8268, 8587, 11528, 11840, 15780, 21039},
    {6528, 9216, 15744, 18048, 19968, 0, 0, 0, 6528, 12672, 15744, 17280, 18816, 0, 0, 0},
    {19200, 24960, 31104, 33408, 35328, 0, 0, 0, 19200, 28416, 31104, 32640, 34176, 0, 0, 0},
};
// Laid out like the offset tables, but one table serves all four rates, since a gain does not
// depend on the rate. The last two rows end each side with three zero gains, which silence the
// unused taps whose offsets are 0.
const float kGains[15][16] = {
    {0.8325f, 0.6941f, -0.2430f, 0.3014f, 0.2550f, 0.2842f, -0.3500f, 0.1955f, 0.4694f, 0.5036f, 0.4042f,
     0.2972f, 0.3170f, 0.3733f, 0.1805f, 0.1948f},
    {0.2844f, 0.2323f, 0.6074f, 0.3225f, 0.4441f, -0.3086f, 0.3199f, 0.4726f, 0.4121f, 0.2591f, 0.5064f,
     -0.4966f, 0.4731f, 0.5170f, 0.5105f, 0.3266f},
    {0.7296f, -0.3537f, 0.4199f, 0.3389f, 0.3339f, -0.2742f, 0.3393f, -0.2698f, 0.7122f, 0.2329f, 0.1742f,
     0.5237f, -0.5059f, 0.3270f, 0.2007f, 0.2562f},
    {-0.2516f, -0.7214f, -0.3312f, -0.2467f, 0.2742f, 0.3149f, 0.2422f, 0.2237f, 0.4099f, 0.5292f, -0.4417f,
     0.2787f, 0.2852f, 0.3309f, 0.4170f, 0.4312f},
    {0.5244f, -0.4766f, 0.5523f, -0.6673f, -0.3700f, 0.3021f, 0.3035f, -0.3453f, -0.6810f, 0.4458f, -0.2730f,
     -0.2539f, -0.3390f, 0.3393f, -0.2774f, -0.2194f},
    {-0.5347f, -1.0025f, 0.2842f, -0.4327f, 0.6444f, 0.4238f, 0.6826f, 0.3553f, -0.5737f, 0.4042f, -0.3624f,
     0.3429f, -0.3582f, 0.3928f, -0.3599f, 0.6028f},
    {0.3611f, 0.6954f, -0.4979f, -0.4816f, 0.4739f, -0.4494f, -0.4287f, 0.3645f, 0.5737f, 0.5737f, -0.5031f,
     -0.5574f, -0.3992f, 0.4382f, 0.4594f, 0.4499f},
    {0.1333f, 1.2530f, -0.2691f, 0.1243f, 0.1460f, 0.0999f, -0.1692f, 0.1936f, 0.3656f, -0.2239f, 0.2246f,
     -0.1616f, 0.1556f, 0.1403f, 1.3739f, 0.1625f},
    {0.4336f, 0.4089f, 0.6984f, 0.4927f, -0.5910f, -0.4351f, -0.3738f, -0.4024f, 0.5308f, 0.4826f, -0.4993f,
     -0.3691f, -0.5172f, -0.2745f, -0.3000f, -0.2935f},
    {0.3236f, 0.3991f, 0.3467f, 0.6442f, 0.4694f, 0.4198f, 0.2585f, 0.2336f, -0.5224f, -0.8911f, -0.4742f,
     0.2363f, 0.2783f, -0.3126f, 0.2985f, -0.2911f},
    {0.6839f, 0.3767f, 0.6434f, 0.3904f, 0.2133f, -0.1406f, 0.1400f, 0.2609f, 0.2450f, 0.6509f, 0.7962f,
     -0.4926f, 0.3210f, 0.3184f, 0.1963f, 0.2145f},
    {0.1044f, 0.6697f, 0.5549f, 0.2790f, -0.1326f, 0.4573f, 0.2855f, 0.1569f, 0.1010f, 0.1930f, 0.6218f,
     0.2227f, -0.1364f, 0.5002f, 0.2097f, -0.2276f},
    {0.3379f, 0.2553f, 0.3707f, 0.2564f, -0.2030f, 0.5146f, 0.2751f, -0.2636f, -0.3199f, 0.2861f, 0.2931f,
     -0.4545f, 0.2529f, -0.2573f, 0.6074f, -0.4173f},
    {0.4238f, 0.2825f, 0.2825f, 0.2825f, 0.2825f, 0.0000f, 0.0000f, 0.0000f, 0.4238f, 0.2260f, 0.2825f,
     0.2825f, 0.2825f, 0.0000f, 0.0000f, 0.0000f},
    {0.2825f, 0.2260f, 0.2260f, 0.2260f, 0.2260f, 0.0000f, 0.0000f, 0.0000f, 0.2825f, 0.1413f, 0.2260f,
     0.2260f, 0.2260f, 0.0000f, 0.0000f, 0.0000f},
};

// Takes the pattern number counted from 1: 14 and 15 use five taps a side, the others eight.
int patternCount(int p) {
    return p >= 14 ? 5 : 8;
}

// An engine whose reflection spread is ER Spread alone (target mode 1) at rate.
std::unique_ptr<ReverbEngine> spreadEngine(float rate, int mode = 1) {
    // The mode selects what else scales the spread: nothing in mode 1, IR Size in mode 2 and Size
    // in mode 3.
    auto e = makeEngine(rate, 256, mode);
    // Full spread gives a factor of 1.0 * 0.99 + 0.01 = 1, so the offsets equal the tabled ones.
    e->setParameter(8, 1.0f);
    return e;
}

// One sample rate with its offset table. The name ends up in the test name.
struct RateCase {
    const char* name;
    float rate;
    // Points at the first of 15 rows of 16 columns. The row count is not part of the type, so the
    // loop over patterns must stop at 15 by itself.
    const int (*expected)[16];
};

// Only the TEST_P below uses this fixture. The plain tests of the same suite name take no
// parameter and are registered without the Rates prefix.
class PatternTaps : public ::testing::TestWithParam<RateCase> {};

// Steps one engine through all patterns, so each one must also fully replace the taps of the
// pattern before it. Going from 13 to 14, for instance, has to clear the last three taps on both
// sides.
TEST_P(PatternTaps, EveryPatternPlacesItsTapsAsTabled) {
    const RateCase& c = GetParam();
    auto e = spreadEngine(c.rate);
    e->setParameter(4, 0.25f); // pre-delay: the taps follow it
    // Full pre-delay is 0.199 s, and the product is truncated: a quarter of it at 44.1 kHz is
    // 2193.975, so 2193 samples.
    const int pre = static_cast<int>(c.rate * 0.25f * 0.199f);
    for (int p = 1; p <= 15; ++p) {
        // Patterns lie 1/20 apart on the parameter, so pattern 8 is 0.4 and pattern 15 is 0.75.
        e->setParameter(7, static_cast<float>(p) / 20.0f);
        int maxDelay = 0;
        for (int ch = 0; ch < 2; ++ch) {
            const TapRing& ring = Access::ring(*e, ch);
            EXPECT_EQ(ring.getPreDelay(), pre);
            for (int k = 0; k < 8; ++k) {
                // The left taps fill columns 0 to 7 and the right ones 8 to 15, so right tap 2 is
                // read from column 10.
                const int expected = c.expected[p - 1][ch * 8 + k];
                // A tap position counts from the ring's input, so it holds the pre-delay plus the
                // pattern offset.
                EXPECT_EQ(ring.getTapPosition(k), expected + pre)
                    << "pattern " << p << " ch " << ch << " tap " << k;
                // Compared exactly: neither rate, spread nor pre-delay may touch a gain.
                EXPECT_EQ(ring.getTapGain(k), kGains[p - 1][ch * 8 + k]) << "pattern " << p;
                // An unused tap sits right at the pre-delay position, so only its zero gain keeps
                // it out of the sum.
                if (k >= patternCount(p)) {
                    EXPECT_EQ(expected, 0);
                    EXPECT_EQ(ring.getTapGain(k), 0.0f);
                }
                // Taken from the bare offsets over both channels, because the engine's maximum
                // leaves out the pre-delay.
                maxDelay = std::max(maxDelay, expected);
            }
        }
        // One value covers both sides. For pattern 15 at 48 kHz it is 8832 from the left, although
        // the right side ends at 8544.
        EXPECT_EQ(e->getERMaxDelay(), maxDelay) << "pattern " << p;
    }
}

// The last argument names each instance after its RateCase. GoogleTest accepts only letters,
// digits and underscores there, hence 44k1 without a point.
INSTANTIATE_TEST_SUITE_P(Rates, PatternTaps,
                         ::testing::Values(RateCase{"44k1", 44100.0f, kOffsets44k1},
                                           RateCase{"48k", 48000.0f, kOffsets48k},
                                           RateCase{"96k", 96000.0f, kOffsets96k},
                                           RateCase{"192k", 192000.0f, kOffsets192k}),
                         [](const auto& info) { return std::string(info.param.name); });

// A spot check readable without the tables: 0.4 * 20 is pattern 8, and with no pre-delay set the
// position is the offset itself.
TEST(PatternTaps, StudioLargeAt48kHz) {
    auto e = spreadEngine(48000.0f);
    e->setParameter(7, 0.4f);
    EXPECT_EQ(Access::ring(*e, 0).getTapPosition(1), 1573);
    EXPECT_FLOAT_EQ(Access::ring(*e, 0).getTapGain(1), 1.2530f);
}

// Pattern 0 and everything past 15 must leave no taps, rather than keep those of an earlier value
// or read beyond the last pattern.
TEST(PatternTaps, OffAndOutOfRangePatternsHaveNoTaps) {
    auto e = spreadEngine(48000.0f);
    // 0.775 * 20 is 15.5, which has to count as past the end; truncation would have selected
    // pattern 15. The values 0.8 and 1.0 stand for 16 and 20.
    for (float v : {0.0f, 0.775f, 0.8f, 1.0f}) {
        e->setParameter(7, v);
        // The longest offset covers both channels, so 0 here also rules out a tap left behind on
        // the side not inspected below.
        EXPECT_EQ(e->getERMaxDelay(), 0) << v;
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(Access::ring(*e, 1).getTapGain(k), 0.0f) << v;
    }
}

// Spread maps 0..1 onto 0.01..1 of the pattern, so even at 0 the taps keep a hundredth of their
// distances instead of all falling on one sample.
TEST(PatternTaps, SpreadZeroCollapsesThePatternToAboutOneMillisecond) {
    auto e = spreadEngine(48000.0f);
    e->setParameter(7, 0.75f); // Vintage 2, the longest pattern
    e->setParameter(8, 0.0f);
    // The bound is two milliseconds, 96 samples. The exact value is 0.01 * 0.184 * 48000 = 88.32,
    // truncated to 88, or about 1.8 ms.
    EXPECT_LE(e->getERMaxDelay(), 48 * 2);
    EXPECT_EQ(e->getERMaxDelay(), static_cast<int>(0.01f * 0.184f * 48000.0f));
}

// Both halves reach the same factor by different routes, 0.5 * 0.99 + 0.01 = 0.505, which brings
// the longest tap from 8832 down to 4460 samples.
TEST(PatternTaps, SizeScalesTheSpreadInModeThreeAndIRSizeInModeTwo) {
    auto e3 = spreadEngine(48000.0f, 3);
    e3->setParameter(7, 0.75f);
    // Size has not been touched yet, so this is the unscaled length that the halved one must stay
    // below.
    const int full = e3->getERMaxDelay();
    e3->setParameter(60, 0.5f); // Size recomputes the taps while mode 3 is the target
    EXPECT_EQ(e3->getERMaxDelay(), static_cast<int>((0.5f * 0.99f + 0.01f) * 0.184f * 48000.0f));
    EXPECT_LT(e3->getERMaxDelay(), full);

    // A separate engine, so the Size set above cannot leak into the mode 2 result.
    auto e2 = spreadEngine(48000.0f, 2);
    e2->setParameter(7, 0.75f);
    e2->setParameter(27, 0.0f); // IR Size 0 halves the spread in mode 2
    // IR Size enters as (size + 1) / 2, so it can never shrink the spread factor below one half.
    EXPECT_EQ(e2->getERMaxDelay(),
              static_cast<int>(((0.0f + 1.0f) * 0.5f * 0.99f + 0.01f) * 0.184f * 48000.0f));
}

// Size is set while mode 1 ignores it, and must still take effect once mode 3 is reached, without
// being sent again.
TEST(PatternTaps, AModeSwitchAppliesTheSpreadOfTheNewMode) {
    auto e = spreadEngine(48000.0f, 1);
    e->setParameter(7, 0.75f);
    e->setParameter(60, 0.5f);
    const int inModeOne = e->getERMaxDelay(); // Size does not scale the reflections in mode 1
    // Modes are 1/8 apart on this parameter, so 3/8 selects mode 3.
    e->setParameter(6, 3.0f / 8.0f);
    // The taps are checked only after these idle calls. The test fixes the state after the switch,
    // not the number of calls it takes.
    for (int i = 0; i < 20; ++i)
        e->idle(true);
    // Guards the exact check below: the length must really have changed from the 8832 samples of
    // mode 1 to 4460.
    EXPECT_LT(e->getERMaxDelay(), inModeOne);
    EXPECT_EQ(e->getERMaxDelay(), static_cast<int>((0.5f * 0.99f + 0.01f) * 0.184f * 48000.0f));
}

TEST(TapRing, PositionsAreClampedToTheRing) {
    // 192 kHz, maximum pre-delay and tail delay, the longest pattern: everything stays in the ring.
    auto e = spreadEngine(192000.0f);
    // Parameter 4 is the pre-delay, 9 the tail delay and 7 the pattern.
    e->setParameter(4, 1.0f);
    e->setParameter(9, 1.0f);
    e->setParameter(7, 0.75f);
    const TapRing& r = Access::ring(*e, 0);
    const int pre = static_cast<int>(192000.0f * 0.199f);
    EXPECT_EQ(r.getPreDelay(), pre);
    // The tail is read at pre-delay plus tail delay, and both are at their maximum of 0.199 s:
    // about 76416 samples, the farthest read of all.
    EXPECT_EQ(r.getTailTap(), 2 * pre);
    // Left tap 4 is the longest of pattern 15, at 0.184 s or 35328 samples behind the pre-delay.
    // That stays short of the tail tap.
    EXPECT_EQ(r.getTapPosition(4), pre + static_cast<int>(0.184f * 192000.0f));

    // The second half drives a bare ring whose last valid position is 79999, with delays no engine
    // setting above would ask for.
    std::vector<float> memory(80000);
    TapRing ring;
    ring.init(memory.data(), 80000);
    ring.setPreDelay(79000);
    ring.setTailDelay(5000);
    // With the pre-delay at 79000 these sums are 84000, 79999, 80000 and 79000: far beyond the
    // end, exactly on the last position, one past it, and well inside.
    const int offsets[8] = {5000, 999, 1000, 0, 0, 0, 0, 0};
    const float gains[8] = {};
    ring.setTaps(offsets, gains);
    // 79000 + 5000 is 84000, held at the last position.
    EXPECT_EQ(ring.getTailTap(), 79999);
    EXPECT_EQ(ring.getTapPosition(0), 79999);
    EXPECT_EQ(ring.getTapPosition(1), 79999);
    EXPECT_EQ(ring.getTapPosition(2), 79999);
    EXPECT_EQ(ring.getTapPosition(3), 79000);
    // The pre-delay itself is limited at both ends, to 79999 and to 0.
    ring.setPreDelay(100000);
    EXPECT_EQ(ring.getPreDelay(), 79999);
    ring.setPreDelay(-5);
    EXPECT_EQ(ring.getPreDelay(), 0);
    // The tail delay is remembered as requested, not as the clamped position. Once the pre-delay
    // falls to 0 the tap returns to 0 + 5000.
    EXPECT_EQ(ring.getTailTap(), 5000);
}

// Follows one impulse through a small ring, where each output index is the input step plus the tap
// position.
TEST(TapRing, ReadsTheDelayedSamplesAndTheWeightedReflections) {
    std::vector<float> memory(100);
    TapRing ring;
    ring.init(memory.data(), 100);
    ring.setPreDelay(3);
    ring.setTailDelay(5);
    // Tap positions become 3, 4, 5 and 7. The four remaining taps share position 3 with the first,
    // but have zero gain.
    const int offsets[8] = {0, 1, 2, 4, 0, 0, 0, 0};
    const float gains[8] = {1.0f, 0.5f, 0.25f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    ring.setTaps(offsets, gains);
    EXPECT_EQ(ring.getTailTap(), 8);
    std::vector<float> pre, tail, er;
    // 300 steps take the 100-sample ring round three times, so the write and read positions both
    // wrap.
    for (int i = 0; i < 300; ++i) {
        const float x = i == 10 ? 1.0f : 0.0f;
        float t, r;
        ring.processTailReflections(x, t, r);
        tail.push_back(t);
        er.push_back(r);
    }
    // Step 10 plus tail position 8.
    EXPECT_EQ(tail[18], 1.0f);
    // Step 10 plus positions 3, 4, 5 and 7 gives outputs 13, 14, 15 and 17, each carrying the gain
    // of its tap.
    EXPECT_EQ(er[13], 1.0f);
    EXPECT_EQ(er[14], 0.5f);
    EXPECT_EQ(er[15], 0.25f);
    EXPECT_EQ(er[17], -1.0f);
    // The last of the 300 steps is far behind the impulse, so the stored reflection sum must have
    // returned to zero.
    EXPECT_EQ(ring.getReflectionOut(), 0.0f);
    // A delay of 0 returns the input itself.
    ring.setPreDelay(0);
    // This holds only if the new sample is written before the ring is read; otherwise an older
    // sample would come out.
    EXPECT_EQ(ring.processPre(0.75f), 0.75f);
    // Without the clear, the 0.75 just written would reach tap 1 on the next step and give 0.75 *
    // 0.5 = 0.375.
    ring.clear();
    float p, r;
    ring.processPreReflections(0.0f, p, r);
    EXPECT_EQ(r, 0.0f);
}

// With zero gain nothing is fed back or passed straight through, so what remains is the plain
// delay: an impulse at step 0 leaves at step d + 1, for example 488 for 487.
TEST(DiffusionUnit, PassesAnImpulseAfterItsDelayPlusOneWhenTheGainIsZero) {
    std::vector<float> memory(4000);
    DiffusionUnit u;
    u.init(memory.data(), 4000);
    u.setGain(0.0f);
    // 2 is the shortest delay that needs no clamping, since the integer delay is the whole part
    // minus 2. Whole delays put the full weight on one sample, so exactly one output may differ
    // from zero.
    for (float d : {2.0f, 10.0f, 487.0f, 3000.0f}) {
        u.clear();
        u.setDelay(d);
        // Stays -1 until the first output that is not zero. A second one fails the check in the
        // loop, and none at all fails the check after it.
        int peakAt = -1;
        for (int i = 0; i < 4000; ++i) {
            const float y = u.process(i == 0 ? 1.0f : 0.0f);
            if (y != 0.0f) {
                EXPECT_EQ(peakAt, -1) << "one sample only";
                EXPECT_NEAR(y, 1.0f, 1e-6);
                peakAt = i;
            }
        }
        EXPECT_EQ(peakAt, static_cast<int>(d) + 1) << d;
    }
}

// The sine has a period of 100 samples. Ignoring the fraction 0.37 would shift it by 0.023 radians
// and cause errors up to about 0.023, over two hundred times the tolerance.
TEST(DiffusionUnit, FractionalDelayOfASlowSine) {
    std::vector<float> memory(4000);
    DiffusionUnit u;
    u.init(memory.data(), 4000);
    u.setGain(0.0f);
    const double d = 100.37;
    u.setDelay(static_cast<float>(d));
    const double w = 2.0 * 3.14159265358979 * 0.01;
    for (int i = 0; i < 2000; ++i) {
        const float y = u.process(static_cast<float>(std::sin(w * i)));
        // Up to about step 101 the delayed sine has not yet arrived, so the comparison waits until
        // the read lies wholly within it.
        if (i > 200) {
            ASSERT_NEAR(y, std::sin(w * (i - d - 1.0)), 1e-4) << i;
        }
    }
}

// An allpass has an impulse response whose squares sum to 1 at any gain. The whole delay of 731
// keeps interpolation, which would dull high frequencies, out of the sum.
TEST(DiffusionUnit, IsAnAllpassThatKeepsTheEnergy) {
    std::vector<float> memory(8000);
    for (float g : {0.2f, 0.5f, 0.7f}) {
        DiffusionUnit u;
        u.init(memory.data(), 8000);
        u.setGain(g);
        u.setDelay(731.0f);
        double energy = 0.0;
        // About 273 trips round the 732-sample loop. Even at gain 0.7 the remaining tail is far
        // below the tolerance.
        for (int i = 0; i < 200000; ++i) {
            const double y = u.process(i == 0 ? 1.0f : 0.0f);
            energy += y * y;
        }
        EXPECT_NEAR(energy, 1.0, 1e-4) << g;
    }
}

// Only the integer part is clamped. The fraction .25 survives, so the six weights equal those of a
// delay of 10.25 that fits.
TEST(DiffusionUnit, DelayBeyondTheBufferReadsAtItsEnd) {
    std::vector<float> memory(4000);
    DiffusionUnit u;
    u.init(memory.data(), 4000);
    u.setDelay(5000.25f);
    EXPECT_EQ(u.getIntDelay(), 3999);
    DiffusionUnit v;
    v.init(memory.data(), 4000);
    v.setDelay(10.25f);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(u.getWeights()[k], v.getWeights()[k]);
    // The whole part 1 minus 2 would be -1, so the integer delay is held at 0.
    u.setDelay(1.5f);
    EXPECT_EQ(u.getIntDelay(), 0);
}

// A sum of 1 means a constant signal passes the interpolator at its own level, whatever the
// fraction.
TEST(DiffusionUnit, WeightsSumToOne) {
    std::vector<float> memory(4000);
    DiffusionUnit u;
    u.init(memory.data(), 4000);
    for (float d : {10.0f, 10.1f, 10.5f, 10.99f}) {
        u.setDelay(d);
        double sum = 0.0;
        for (int k = 0; k < 6; ++k)
            sum += u.getWeights()[k];
        EXPECT_NEAR(sum, 1.0, 1e-6) << d;
    }
}

// RoomSize and Size scale the delays, Density the gains. Each is changed on a running engine and
// must reach the units at once.
TEST(DiffusionNetwork, RoomSizeAndDensitySetTheUnits) {
    auto e = makeEngine(48000.0f, 256, 3);
    e->setParameter(11, 1.0f);
    e->setParameter(60, 1.0f);
    // k = 1 at 48 kHz: unit (3, 5) delays by 5179 samples (integer part - 2).
    EXPECT_EQ(Access::unit(*e, 3, 5).getIntDelay(), 5179 - 2);
    // 487 is the delay of the shortest unit at full size, again stored less 2.
    EXPECT_EQ(Access::unit(*e, 0, 0).getIntDelay(), 487 - 2);
    // 487 * 0.01 is 4.87; its whole part 4 minus 2 gives the 2 expected below, still clear of the
    // clamp at 0.
    e->setParameter(11, 0.0f);
    // k = 0.01: the shortest unit is about 4.9 samples.
    EXPECT_EQ(Access::unit(*e, 0, 0).getIntDelay(), 2);
    // Density 0 turns each checked unit into a plain delay without feedback.
    e->setParameter(10, 0.0f);
    for (int u = 0; u < 6; ++u)
        EXPECT_EQ(Access::unit(*e, 2, u).getGain(), 0.0f);
    // At full density the gain falls from 0.7 in the first unit of a channel to 0.2 in the last.
    e->setParameter(10, 1.0f);
    EXPECT_FLOAT_EQ(Access::unit(*e, 1, 0).getGain(), 0.7f);
    EXPECT_FLOAT_EQ(Access::unit(*e, 1, 5).getGain(), 0.2f);
}

// The six weights read six neighbouring samples, so the farthest lies 5 beyond the integer delay
// and must still be inside the buffer. The highest rate with the largest room is the tightest
// case.
TEST(DiffusionNetwork, LargestRoomFitsTheUnitsAt192kHz) {
    auto e = makeEngine(192000.0f, 256, 3);
    e->setParameter(11, 1.0f);
    e->setParameter(60, 1.0f);
    // All 24 units are checked, as each has its own delay and length.
    for (int c = 0; c < 4; ++c)
        for (int u = 0; u < 6; ++u)
            EXPECT_LT(Access::unit(*e, c, u).getIntDelay() + 5, Access::unit(*e, c, u).getLength())
                << c << "," << u;
}

} // namespace
