/*
 * Moves the program's persisted globals to and from one SettingsValues value and turns such a
 * value into file bytes. ApplySettings writes a value into the globals and CaptureSettings reads
 * them back, so a test can set a state, run something and compare with ==. PackSettings works from
 * the value alone and does not touch the globals. A variable added to the struct has to be added
 * to both value tables, both copy functions and PackSettings.
 */
#include "tests/storage/settings_values.h"

#include <algorithm>

#include "state/shared_state.h"
#include "tests/storage/le_pack.h"

namespace {

// T and N are deduced from both arguments, so arrays of different length or element type do not
// compile instead of being copied in part.
template <typename T, int N>
void CopyArray(const T (&from)[N], T (&to)[N]) {
    std::copy(from, from + N, to);
}

}  // namespace

// One line per group of the file layout.
// clang-format off
SettingsValues StartSettings() {
    // Initialised by position, so the values follow the member order of the struct; two swapped
    // ints would still compile.
    return SettingsValues{
        0, 0, 0, 0, 0, 0, 1000, 1000, 0,
        {0xFFFF00, 0xFFFF00, 0xFFFF00}, {0xC0C0C0, 0xC0C0C0, 0xC0C0C0}, {0, 0, 0},
        {-2048.0, -100.0, -100.0}, {2048.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {1000.0, 1000.0, 1000.0},
        {1, 1, 1}, {1, 1, 1},
        {1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0},
        0, 0, 0, 0, 0, 0, 0, 0,
        0.0, 120.0, 0.0,
        0};
}

SettingsValues ReferenceSettings() {
    // An array differs from its start value as a whole, not in each element: ChannelOn[0] is 1 in
    // both sets. The fractions, such as -80.125, are exact in binary, so == holds after a round
    // trip through 8-byte doubles.
    return SettingsValues{
        5, 1, 2, 1, 2, 1, 2500, 4096, 3,
        {0x112233, 0x445566, 0x778899}, {0x0A0B0C, 0x0D0E0F, 0x101112}, {0x202122, 0x232425, 0x262728},
        {-1000.5, -90.25, -80.125}, {2048.5, 0.5, 0.25}, {1.5, 2.5, 3.5}, {900.0, 800.0, 700.0},
        {0, 1, 0}, {0, 0, 1},
        {1, 0, 1, 0, 0, 1, 0, 0}, {0, 1, 2, 3, 3, 2, 1, 1},
        2, 0x5A, 1, 6, 3, 1, 2, 3,
        1.25, 333.5, 0.75,
        1};
}
// clang-format on

SettingsValues CaptureSettings() {
    // Starts at zero, so a variable left out below would read as 0 and compare unequal to
    // ReferenceSettings, where every scalar is nonzero and every array has a nonzero element.
    SettingsValues v{};
    v.ChannelAd = ::ChannelAd;
    v.ChannelLoop = ::ChannelLoop;
    v.ChannelGain = ::ChannelGain;
    v.AdcFormat = ::AdcFormat;
    v.GraphType = ::GraphType;
    v.SoftLoop = ::SoftLoop;
    v.Rate = ::Rate;
    v.NPoints = ::NPoints;
    v.SoftChannel = ::SoftChannel;
    CopyArray(::GraphColor, v.GraphColor);
    CopyArray(::GridColor, v.GridColor);
    CopyArray(::FonColor, v.FonColor);
    CopyArray(::MinY, v.MinY);
    CopyArray(::MaxY, v.MaxY);
    CopyArray(::MinX, v.MinX);
    CopyArray(::MaxX, v.MaxX);
    CopyArray(::AutoScaleY, v.AutoScaleY);
    CopyArray(::AutoScaleX, v.AutoScaleX);
    CopyArray(::ChannelOn, v.ChannelOn);
    CopyArray(::ChannelArrayGain, v.ChannelArrayGain);
    v.SynchroMode = ::SynchroMode;
    v.SynchroTtlMask = ::SynchroTtlMask;
    v.SynchroTtlMode = ::SynchroTtlMode;
    v.SynchroAdChannel = ::SynchroAdChannel;
    v.SynchroAdGain = ::SynchroAdGain;
    v.SynchroAdMode = ::SynchroAdMode;
    v.SynchroAdSubMode1 = ::SynchroAdSubMode1;
    v.SynchroAdSubMode2 = ::SynchroAdSubMode2;
    v.SynchroAdPorog = ::SynchroAdPorog;
    v.RatekHz = ::RatekHz;
    v.InterKadrDelay = ::InterKadrDelay;
    v.AllChanDraw = ::AllChanDraw;
    return v;
}

void ApplySettings(const SettingsValues &v) {
    ::ChannelAd = v.ChannelAd;
    ::ChannelLoop = v.ChannelLoop;
    ::ChannelGain = v.ChannelGain;
    ::AdcFormat = v.AdcFormat;
    ::GraphType = v.GraphType;
    ::SoftLoop = v.SoftLoop;
    ::Rate = v.Rate;
    ::NPoints = v.NPoints;
    ::SoftChannel = v.SoftChannel;
    CopyArray(v.GraphColor, ::GraphColor);
    CopyArray(v.GridColor, ::GridColor);
    CopyArray(v.FonColor, ::FonColor);
    CopyArray(v.MinY, ::MinY);
    CopyArray(v.MaxY, ::MaxY);
    CopyArray(v.MinX, ::MinX);
    CopyArray(v.MaxX, ::MaxX);
    CopyArray(v.AutoScaleY, ::AutoScaleY);
    CopyArray(v.AutoScaleX, ::AutoScaleX);
    CopyArray(v.ChannelOn, ::ChannelOn);
    CopyArray(v.ChannelArrayGain, ::ChannelArrayGain);
    ::SynchroMode = v.SynchroMode;
    ::SynchroTtlMask = v.SynchroTtlMask;
    ::SynchroTtlMode = v.SynchroTtlMode;
    ::SynchroAdChannel = v.SynchroAdChannel;
    ::SynchroAdGain = v.SynchroAdGain;
    ::SynchroAdMode = v.SynchroAdMode;
    ::SynchroAdSubMode1 = v.SynchroAdSubMode1;
    ::SynchroAdSubMode2 = v.SynchroAdSubMode2;
    ::SynchroAdPorog = v.SynchroAdPorog;
    ::RatekHz = v.RatekHz;
    ::InterKadrDelay = v.InterKadrDelay;
    ::AllChanDraw = v.AllChanDraw;
}

std::string PackSettings(const SettingsValues &v) {
    // Fields go in one by one, so struct padding never reaches the bytes. The offsets run: 9 ints
    // to 36, 9 colours to 72, 12 doubles to 168, 6 auto scale flags to 192, 16 channel values to
    // 256, 8 synchro ints to 288, 3 doubles to 312 and the last int to 316.
    LePack p;
    p.i32(v.ChannelAd).i32(v.ChannelLoop).i32(v.ChannelGain).i32(v.AdcFormat).i32(v.GraphType);
    p.i32(v.SoftLoop).i32(v.Rate).i32(v.NPoints).i32(v.SoftChannel);
    for (int c : v.GraphColor) p.i32(c);
    for (int c : v.GridColor) p.i32(c);
    for (int c : v.FonColor) p.i32(c);
    for (double d : v.MinY) p.f64(d);
    for (double d : v.MaxY) p.f64(d);
    for (double d : v.MinX) p.f64(d);
    for (double d : v.MaxX) p.f64(d);
    for (int a : v.AutoScaleY) p.i32(a);
    for (int a : v.AutoScaleX) p.i32(a);
    for (int c : v.ChannelOn) p.i32(c);
    for (int g : v.ChannelArrayGain) p.i32(g);
    p.i32(v.SynchroMode).i32(v.SynchroTtlMask).i32(v.SynchroTtlMode).i32(v.SynchroAdChannel);
    p.i32(v.SynchroAdGain).i32(v.SynchroAdMode).i32(v.SynchroAdSubMode1).i32(v.SynchroAdSubMode2);
    p.f64(v.SynchroAdPorog).f64(v.RatekHz).f64(v.InterKadrDelay);
    p.i32(v.AllChanDraw);
    return p.str();
}
