// FFT of complex and real records against a direct DFT computed here in long double, and
// Parseval at large sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include "platform/analysis/analysis.h"

namespace {

using Spectrum = std::vector<std::complex<long double>>;

// Forward DFT, X[k] = sum x[j] exp(-2 pi i j k / N); the phase index is reduced mod N
// so the twiddles stay accurate at every size.
Spectrum DirectDft(const std::vector<double> &re, const std::vector<double> &im) {
    const long double pi = 3.141592653589793238462643383279502884L;
    const std::size_t n = re.size();
    Spectrum twiddle(n);
    for (std::size_t m = 0; m < n; ++m) {
        const long double phase = -2.0L * pi * static_cast<long double>(m) / n;
        twiddle[m] = {std::cos(phase), std::sin(phase)};
    }
    Spectrum out(n);
    for (std::size_t k = 0; k < n; ++k) {
        std::complex<long double> sum = 0.0L;
        for (std::size_t j = 0; j < n; ++j)
            sum += std::complex<long double>(re[j], im[j]) * twiddle[(j * k) % n];
        out[k] = sum;
    }
    return out;
}

std::vector<double> Random(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v(n);
    for (double &x : v) x = dist(gen);
    return v;
}

// Arrays one double past an aligned start, so a plan that assumed SIMD alignment of
// the caller's arrays would show here.
struct Misaligned {
    std::vector<double> reStore, imStore;
    double *re, *im;
    explicit Misaligned(std::size_t n) : reStore(n + 1), imStore(n + 1) {
        re = reStore.data() + 1;
        im = imStore.data() + 1;
    }
};

// What the imaginary part of a test record holds: a real record takes the real-input
// transform, anything else the complex one.
enum class Imaginary { Random, Zero, ZeroButLast };

void ExpectMatchesDft(int n, unsigned seed, Imaginary imaginary = Imaginary::Random) {
    const std::vector<double> re = Random(n, seed);
    std::vector<double> im = Random(n, seed + 1000);
    if (imaginary != Imaginary::Random) std::fill(im.begin(), im.end(), 0.0);
    if (imaginary == Imaginary::ZeroButLast) im.back() = 0.5;
    const Spectrum want = DirectDft(re, im);
    Misaligned buf(n);
    std::copy(re.begin(), re.end(), buf.re);
    std::copy(im.begin(), im.end(), buf.im);
    ASSERT_EQ(FFT(buf.re, buf.im, n), ANALYSIS_OK);
    // Inputs in [-1, 1]: the rounding of either side stays far below this.
    const double tol = 1e-11 * n + 1e-12;
    for (int k = 0; k < n; ++k) {
        ASSERT_NEAR(buf.re[k], static_cast<double>(want[k].real()), tol) << "N=" << n << " k=" << k;
        ASSERT_NEAR(buf.im[k], static_cast<double>(want[k].imag()), tol) << "N=" << n << " k=" << k;
    }
}

class FftAgainstDft : public ::testing::TestWithParam<int> {};

TEST_P(FftAgainstDft, MatchesDirectTransform) {
    ExpectMatchesDft(GetParam(), 7u + GetParam());
}

// The upper half of a real record's transform is filled from the lower, for even and
// odd lengths alike.
TEST_P(FftAgainstDft, MatchesDirectTransformOfARealRecord) {
    ExpectMatchesDft(GetParam(), 11u + GetParam(), Imaginary::Zero);
}

// One nonzero imaginary value at the very end makes a complex record.
TEST_P(FftAgainstDft, MatchesDirectTransformWhenOnlyTheLastImaginaryValueIsSet) {
    ExpectMatchesDft(GetParam(), 13u + GetParam(), Imaginary::ZeroButLast);
}

INSTANTIATE_TEST_SUITE_P(Lengths, FftAgainstDft,
                         ::testing::Values(1, 2, 3, 4, 5, 7, 8, 12, 13, 64, 97, 127, 360, 997, 1000,
                                           1001));

// RealFFT gives the lower half of the same transform, reads nothing of im and writes
// neither array above n / 2.
class RealFftAgainstDft : public ::testing::TestWithParam<int> {};

TEST_P(RealFftAgainstDft, GivesTheLowerHalfOnly) {
    const int n = GetParam();
    const std::vector<double> re = Random(n, 31u + n);
    const Spectrum want = DirectDft(re, std::vector<double>(n, 0.0));
    Misaligned buf(n);
    std::copy(re.begin(), re.end(), buf.re);
    std::fill(buf.im, buf.im + n, 7.0);
    ASSERT_EQ(RealFFT(buf.re, buf.im, n), ANALYSIS_OK);
    const double tol = 1e-11 * n + 1e-12;
    for (int k = 0; k <= n / 2; ++k) {
        ASSERT_NEAR(buf.re[k], static_cast<double>(want[k].real()), tol) << "N=" << n << " k=" << k;
        ASSERT_NEAR(buf.im[k], static_cast<double>(want[k].imag()), tol) << "N=" << n << " k=" << k;
    }
    for (int k = n / 2 + 1; k < n; ++k) {
        ASSERT_EQ(buf.re[k], re[k]) << "N=" << n << " k=" << k;
        ASSERT_EQ(buf.im[k], 7.0) << "N=" << n << " k=" << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, RealFftAgainstDft, ::testing::Values(1, 2, 3, 8, 13, 1000, 1001));

TEST(Fft, RealFftRefusesWhatFftRefuses) {
    double re[2] = {3.0, 4.0}, im[2] = {5.0, 6.0};
    EXPECT_EQ(RealFFT(re, im, 0), ANALYSIS_BAD_COUNT);
    EXPECT_EQ(RealFFT(re, im, kMaxFftLength + 1), ANALYSIS_BAD_COUNT);
    EXPECT_EQ(re[0], 3.0);
    EXPECT_EQ(RealFFT(re, re, 2), ANALYSIS_BAD_ARGUMENT);
    EXPECT_EQ(RealFFT(nullptr, im, 2), ANALYSIS_BAD_ARGUMENT);
    EXPECT_EQ(im[0], 0.0);
}

TEST(Fft, RealAndComplexRecordsOfOneLengthKeepTheirOwnPlans) {
    for (int round = 0; round < 2; ++round) {
        ExpectMatchesDft(360, 21, Imaginary::Zero);
        ExpectMatchesDft(360, 22, Imaginary::Random);
    }
}

TEST(Fft, ForwardSignOfAPureTone) {
    // x[j] = exp(+2 pi i j / N) lands entirely in bin 1 of a forward transform.
    const int n = 16;
    std::vector<double> re(n), im(n);
    for (int j = 0; j < n; ++j) {
        re[j] = std::cos(2.0 * std::numbers::pi * j / n);
        im[j] = std::sin(2.0 * std::numbers::pi * j / n);
    }
    ASSERT_EQ(FFT(re.data(), im.data(), n), ANALYSIS_OK);
    EXPECT_NEAR(re[1], n, 1e-12);
    EXPECT_NEAR(re[n - 1], 0.0, 1e-12);
}

class FftParseval : public ::testing::TestWithParam<int> {};

TEST_P(FftParseval, EnergyIsKept) {
    const int n = GetParam();
    std::vector<double> re = Random(n, 42), im(n, 0.0);
    long double timeEnergy = 0.0L;
    for (double x : re) timeEnergy += static_cast<long double>(x) * x;
    ASSERT_EQ(FFT(re.data(), im.data(), n), ANALYSIS_OK);
    long double freqEnergy = 0.0L;
    for (int k = 0; k < n; ++k)
        freqEnergy +=
            static_cast<long double>(re[k]) * re[k] + static_cast<long double>(im[k]) * im[k];
    EXPECT_NEAR(static_cast<double>(freqEnergy / n / timeEnergy), 1.0, 1e-10);
}

// The largest length, a large prime and the spectrum's own limit.
INSTANTIATE_TEST_SUITE_P(LargeLengths, FftParseval,
                         ::testing::Values(kMaxFftLength, 100003, 100000));

TEST(Fft, StaysCorrectAfterItsPlanCacheIsFull) {
    for (int n = 40; n < 120; ++n) {
        std::vector<double> re(n, 1.0), im(n, 0.0);
        ASSERT_EQ(FFT(re.data(), im.data(), n), ANALYSIS_OK);
    }
    ExpectMatchesDft(41, 3);   // long since evicted: planned again
    ExpectMatchesDft(119, 4);  // still cached
}

TEST(Fft, TwoThreadsAtOnce) {
    auto work = [](int first) {
        for (int n = first; n < first + 60; n += 2) {
            std::vector<double> re(n, 1.0), im(n, 0.0);
            FFT(re.data(), im.data(), n);
            EXPECT_NEAR(re[0], n, 1e-9);
            EXPECT_NEAR(re[1], 0.0, 1e-9);
        }
    };
    std::thread a(work, 200), b(work, 201);
    a.join();
    b.join();
}

TEST(Fft, RefusesBadLengthsWithoutTouchingTheArrays) {
    for (int n : {0, -5, kMaxFftLength + 1}) {
        double re[2] = {3.0, 4.0}, im[2] = {5.0, 6.0};
        EXPECT_EQ(FFT(re, im, n), ANALYSIS_BAD_COUNT) << n;
        EXPECT_EQ(re[0], 3.0);
        EXPECT_EQ(im[1], 6.0);
    }
}

TEST(Fft, RefusesANullArrayAndZeroesTheOther) {
    double a[3] = {1.0, 2.0, 3.0};
    EXPECT_EQ(FFT(nullptr, a, 3), ANALYSIS_BAD_ARGUMENT);
    EXPECT_EQ(a[0], 0.0);
    EXPECT_EQ(a[2], 0.0);
    double b[3] = {1.0, 2.0, 3.0};
    EXPECT_EQ(FFT(b, nullptr, 3), ANALYSIS_BAD_ARGUMENT);
    EXPECT_EQ(b[1], 0.0);
}

}  // namespace
