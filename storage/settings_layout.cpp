/*
 * Maps a flat byte image of the settings onto shared variables through one table. The table gives
 * the order, width and target of each field, and ParseSettings walks it with a running offset.
 * TakeElement decodes one element and stores it only if the field's check agrees, so one bad value
 * does not stop the rest from loading.
 */
#include "storage/settings_layout.h"

#include <cmath>

#include "app/shared_state.h"
#include "storage/little_endian.h"

namespace {

// A damaged file must not hand an index or a size to the rest of the program.
bool IsGraphType(int v) {
    return v >= 0 && v <= 2;
}
bool IsChannel(int v) {
    return v >= 0 && v <= 7;
}
bool IsRangeIndex(int v) {
    return v >= 0 && v <= 3;
}
bool IsPointCount(int v) {
    return v >= 1 && v <= kDataDoubleCapacity;
}
// Infinity would pass the comparison alone, hence the finite test; zero and negative rates are
// refused.
bool IsRate(double v) {
    return std::isfinite(v) && v > 0.0;
}
bool IsFinite(double v) {
    return std::isfinite(v);
}

// Exactly one of the two pointers is set, and TakeElement picks the decoder by it. Without a
// check, any value is taken.
constexpr SettingsField Ints(int *v, int n, bool (*check)(int) = nullptr) {
    return {v, nullptr, n, 4, check, nullptr};
}
constexpr SettingsField Doubles(double *v, int n, bool (*check)(double) = nullptr) {
    return {nullptr, v, n, 8, nullptr, check};
}

}  // namespace

// The order here is the file format: moving, adding or resizing an entry shifts the offset of
// everything after it.
constexpr SettingsField kSettingsFields[kSettingsFieldCount] = {
    Ints(&ChannelAd, 1, IsChannel),
    Ints(&ChannelLoop, 1),
    Ints(&ChannelGain, 1, IsRangeIndex),
    Ints(&AdcFormat, 1),
    Ints(&GraphType, 1, IsGraphType),
    Ints(&SoftLoop, 1),
    Ints(&Rate, 1),
    Ints(&NPoints, 1, IsPointCount),
    Ints(&SoftChannel, 1, IsChannel),
    Ints(GraphColor, 3),
    Ints(GridColor, 3),
    Ints(FonColor, 3),
    Doubles(MinY, 3),
    Doubles(MaxY, 3),
    Doubles(MinX, 3),
    Doubles(MaxX, 3),
    Ints(AutoScaleY, 3),
    Ints(AutoScaleX, 3),
    Ints(ChannelOn, 8),
    Ints(ChannelArrayGain, 8, IsRangeIndex),
    // Kept as read: the synchronisation panel deals with a mode it does not know.
    Ints(&SynchroMode, 1),
    Ints(&SynchroTtlMask, 1),
    Ints(&SynchroTtlMode, 1),
    Ints(&SynchroAdChannel, 1, IsChannel),
    Ints(&SynchroAdGain, 1, IsRangeIndex),
    Ints(&SynchroAdMode, 1),
    Ints(&SynchroAdSubMode1, 1),
    Ints(&SynchroAdSubMode2, 1),
    Doubles(&SynchroAdPorog, 1, IsFinite),
    Doubles(&RatekHz, 1, IsRate),
    Doubles(&InterKadrDelay, 1, IsFinite),
    Ints(&AllChanDraw, 1),
};

namespace {

constexpr std::size_t LayoutBytes() {
    std::size_t total = 0;
    for (const SettingsField &field : kSettingsFields)
        total += field.width * static_cast<std::size_t>(field.count);
    return total;
}
// 49 ints of 4 bytes and 15 doubles of 8 give 196 + 120 = 316, so a table change that alters the
// size stops the build.
static_assert(LayoutBytes() == kSettingsFileBytes);

void TakeElement(const SettingsField &field, int element, const unsigned char *in) {
    if (field.ints != nullptr) {
        const int v = GetLe32(in);
        if (field.intAccepted == nullptr || field.intAccepted(v)) field.ints[element] = v;
    } else {
        const double v = GetLeDouble(in);
        if (field.doubleAccepted == nullptr || field.doubleAccepted(v)) field.doubles[element] = v;
    }
}

}  // namespace

void ParseSettings(const unsigned char *bytes, std::size_t size) {
    std::size_t offset = 0;
    for (const SettingsField &field : kSettingsFields) {
        const std::size_t width = field.width;
        // The offset advances even when an element is skipped, which keeps later ones aligned.
        // With size 10 the ints at 0 and 4 are taken, while the one at 8 would end at 12 and keeps
        // its value.
        for (int e = 0; e < field.count; ++e, offset += width)
            if (offset + width <= size) TakeElement(field, e, bytes + offset);
    }
}
