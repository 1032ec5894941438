/*
 * Moves a SettingsRecord to and from its fixed-size byte image through one table, kSettingsFields.
 * Each row tells how to reach a member, how many elements it has, how wide they are and which
 * check, if one is given, guards it. EncodeSettings and ParseSettings walk the rows in the same
 * order and add up the offset as they go, so the order of the table is the file layout. Checks
 * apply only on reading; writing puts out whatever the record holds.
 */
#include "formats/settings_format.h"

#include <cmath>

#include "devlink/little_endian.h"
#include "formats/capacities.h"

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
// Zero is refused too, so the NPoints of a fresh record, once written, is not taken back on
// reading.
bool IsPointCount(int v) {
    return v >= 1 && v <= kDataDoubleCapacity;
}
bool IsRate(double v) {
    return std::isfinite(v) && v > 0.0;
}
bool IsFinite(double v) {
    return std::isfinite(v);
}

// One field: `count` elements of either ints or doubles of the record; the check, when
// there is one, says whether a value read from a file may replace the current one.
struct SettingsField {
    // Exactly one of ints and doubles is set, and the element type is told by testing ints for
    // null. The accessor returns the address of the first element, so a single member is handled
    // as an array of one.
    int *(*ints)(SettingsRecord &);
    double *(*doubles)(SettingsRecord &);
    int count;
    std::size_t width;  // bytes of one element: 4 for an int, 8 for a double
    bool (*intAccepted)(int value);
    bool (*doubleAccepted)(double value);
};

constexpr SettingsField Ints(int *(*field)(SettingsRecord &), int n, bool (*check)(int) = nullptr) {
    return {field, nullptr, n, 4, check, nullptr};
}
constexpr SettingsField Doubles(double *(*field)(SettingsRecord &), int n,
                                bool (*check)(double) = nullptr) {
    return {nullptr, field, n, 8, nullptr, check};
}

// Moving a row changes where fields lie in the file, and the size assertion below does not notice,
// since the sum stays the same.
constexpr SettingsField kSettingsFields[kSettingsFieldCount] = {
    Ints([](SettingsRecord &r) { return &r.ChannelAd; }, 1, IsChannel),
    Ints([](SettingsRecord &r) { return &r.ChannelLoop; }, 1),
    Ints([](SettingsRecord &r) { return &r.ChannelGain; }, 1, IsRangeIndex),
    Ints([](SettingsRecord &r) { return &r.AdcFormat; }, 1),
    Ints([](SettingsRecord &r) { return &r.GraphType; }, 1, IsGraphType),
    Ints([](SettingsRecord &r) { return &r.SoftLoop; }, 1),
    Ints([](SettingsRecord &r) { return &r.Rate; }, 1),
    Ints([](SettingsRecord &r) { return &r.NPoints; }, 1, IsPointCount),
    Ints([](SettingsRecord &r) { return &r.SoftChannel; }, 1, IsChannel),
    Ints([](SettingsRecord &r) { return r.GraphColor; }, 3),
    Ints([](SettingsRecord &r) { return r.GridColor; }, 3),
    Ints([](SettingsRecord &r) { return r.FonColor; }, 3),
    Doubles([](SettingsRecord &r) { return r.MinY; }, 3),
    Doubles([](SettingsRecord &r) { return r.MaxY; }, 3),
    Doubles([](SettingsRecord &r) { return r.MinX; }, 3),
    Doubles([](SettingsRecord &r) { return r.MaxX; }, 3),
    Ints([](SettingsRecord &r) { return r.AutoScaleY; }, 3),
    Ints([](SettingsRecord &r) { return r.AutoScaleX; }, 3),
    Ints([](SettingsRecord &r) { return r.ChannelOn; }, 8),
    Ints([](SettingsRecord &r) { return r.ChannelArrayGain; }, 8, IsRangeIndex),
    // Kept as read: the synchronisation panel deals with a mode it does not know.
    Ints([](SettingsRecord &r) { return &r.SynchroMode; }, 1),
    Ints([](SettingsRecord &r) { return &r.SynchroTtlMask; }, 1),
    Ints([](SettingsRecord &r) { return &r.SynchroTtlMode; }, 1),
    Ints([](SettingsRecord &r) { return &r.SynchroAdChannel; }, 1, IsChannel),
    Ints([](SettingsRecord &r) { return &r.SynchroAdGain; }, 1, IsRangeIndex),
    Ints([](SettingsRecord &r) { return &r.SynchroAdMode; }, 1),
    Ints([](SettingsRecord &r) { return &r.SynchroAdSubMode1; }, 1),
    Ints([](SettingsRecord &r) { return &r.SynchroAdSubMode2; }, 1),
    Doubles([](SettingsRecord &r) { return &r.SynchroAdPorog; }, 1, IsFinite),
    Doubles([](SettingsRecord &r) { return &r.RatekHz; }, 1, IsRate),
    Doubles([](SettingsRecord &r) { return &r.InterKadrDelay; }, 1, IsFinite),
    Ints([](SettingsRecord &r) { return &r.AllChanDraw; }, 1),
};

constexpr std::size_t LayoutBytes() {
    std::size_t total = 0;
    for (const SettingsField &field : kSettingsFields)
        total += field.width * static_cast<std::size_t>(field.count);
    return total;
}
// 49 ints and 15 doubles make 196 + 120 = 316 bytes. A changed count or width in the table stops
// the build here until kSettingsFileBytes follows.
static_assert(LayoutBytes() == kSettingsFileBytes);

// Judges one element by itself, so a refused entry of ChannelArrayGain keeps its old value while
// its neighbours can still be taken. The caller has to make sure that the element's full width is
// there to read.
void TakeElement(const SettingsField &field, SettingsRecord &record, int element,
                 const unsigned char *in) {
    if (field.ints != nullptr) {
        const int v = GetLe32(in);
        if (field.intAccepted == nullptr || field.intAccepted(v)) field.ints(record)[element] = v;
    } else {
        const double v = GetLeDouble(in);
        if (field.doubleAccepted == nullptr || field.doubleAccepted(v))
            field.doubles(record)[element] = v;
    }
}

}  // namespace

void EncodeSettings(const SettingsRecord &record, unsigned char out[kSettingsFileBytes]) {
    // The accessors hand out members for writing: a copy is read instead.
    SettingsRecord fields = record;
    std::size_t offset = 0;
    for (const SettingsField &field : kSettingsFields) {
        // The offset moves on by the width of each element: after 18 ints, MinY[0] lands at byte
        // 72 and MinY[1] at 80.
        for (int e = 0; e < field.count; ++e, offset += field.width) {
            if (field.ints != nullptr)
                PutLe32(out + offset, field.ints(fields)[e]);
            else
                PutLeDouble(out + offset, field.doubles(fields)[e]);
        }
    }
}

void ParseSettings(const unsigned char *bytes, std::size_t size, SettingsRecord &record) {
    std::size_t offset = 0;
    for (const SettingsField &field : kSettingsFields) {
        const std::size_t width = field.width;
        // The offset advances whether or not a value was taken, so a refusal does not shift later
        // fields. With size 10, the ints at 0 and 4 are read; the third would end at 12 and keeps
        // its value, as does everything after it.
        for (int e = 0; e < field.count; ++e, offset += width)
            if (offset + width <= size) TakeElement(field, record, e, bytes + offset);
    }
}
