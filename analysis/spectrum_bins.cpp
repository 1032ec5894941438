// Built with -fno-math-errno and -fno-trapping-math (see CMakeLists.txt): neither errno
// nor floating-point traps are looked at here, and without them sqrt and the selects
// below vectorise.
#include "analysis/spectrum_bins.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// Where the processor has them, the loops take 256-bit vectors (chosen when the program
// loads). Without fused multiply-add either way, so both give the same bits. Left out
// under the sanitizers, whose start-up the load-time choice would run before.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VECTOR_CLONES
#endif

namespace {

[[gnu::always_inline]] inline double FromBits(std::uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

[[gnu::always_inline]] inline std::uint64_t ToBits(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

constexpr std::uint64_t kSqrtHalfBits = 0x3FE6A09E667F3BCDull;  // sqrt(0.5)
constexpr std::uint64_t kExponentBias = 1023ull << 52;
constexpr std::uint64_t kTwoPow52Bits = 0x4330000000000000ull;
constexpr double kTwoPow52 = 4503599627370496.0;
constexpr double kLog10Of2 = 0.30102999566398119521;
constexpr double kLog10OfE = 0.43429448190325182765;
constexpr double kSmallestNormal = 2.2250738585072014e-308;
constexpr double kLargest = 1.7976931348623157e308;

// log10 of a positive, normal, finite x, from integer and floating-point operations
// that have vector forms (the library's log10 is one call a bin). x = 2^k m with m in
// [sqrt(0.5), sqrt(2)); ln m = ln(1 + f) by the classic minimax series in
// s = f / (2 + f), good to about one unit in the last place.
[[gnu::always_inline]] inline double Log10(double x) {
    const std::uint64_t bits = ToBits(x);
    const std::uint64_t biasedK = (bits - kSqrtHalfBits + kExponentBias) >> 52;  // k + 1023
    const double m = FromBits(bits - ((biasedK << 52) - kExponentBias));
    const double k = FromBits(biasedK | kTwoPow52Bits) - kTwoPow52 - 1023.0;
    const double f = m - 1.0;
    const double s = f / (2.0 + f);
    const double z = s * s;
    const double w = z * z;
    const double even = w * (3.999999999940941908e-01 +
                             w * (2.222219843214978396e-01 + w * 1.531383769920937332e-01));
    const double odd = z * (6.666666666666735130e-01 +
                            w * (2.857142874366239149e-01 +
                                 w * (1.818357216161805012e-01 + w * 1.479819860511658591e-01)));
    const double halfSquare = 0.5 * f * f;
    const double lnM = f - (halfSquare - s * (halfSquare + even + odd));
    return k * kLog10Of2 + lnM * kLog10OfE;
}

}  // namespace

VECTOR_CLONES void WindowRecord(const double *samples, const double *window, int n, double *out) {
    for (int i = 0; i < n; ++i) out[i] = samples[i] * window[i];
}

VECTOR_CLONES void BinAmplitudes(const double *re, const double *im, int count, double scale,
                                 double *out) {
    for (int k = 0; k < count; ++k) out[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]) / scale;
}

// The bitwise & keeps the selects free of branches.
VECTOR_CLONES void BinsToDecibels(double *values, int count, double reference, double floorDb) {
    for (int k = 0; k < count; ++k) {
        const double ratio = values[k] / reference;
        const bool defined = (ratio >= kSmallestNormal) & (ratio <= kLargest);
        const double db = 20.0 * Log10(defined ? ratio : 1.0);
        values[k] = (defined & (db >= floorDb)) ? db : floorDb;
    }
}
