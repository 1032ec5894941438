// Expected file images, packed by hand byte by byte so that they do not depend on the
// code under test.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

class LePack {
  public:
    LePack &i16(std::int16_t v) { return bytes(static_cast<std::uint16_t>(v), 2); }
    LePack &i32(std::int32_t v) { return bytes(static_cast<std::uint32_t>(v), 4); }
    LePack &f64(double v) {
        std::uint64_t u = 0;
        std::memcpy(&u, &v, sizeof u);
        return bytes(u, 8);
    }
    const std::string &str() const { return out_; }

  private:
    LePack &bytes(std::uint64_t u, int n) {
        for (int i = 0; i < n; ++i) out_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
        return *this;
    }
    std::string out_;
};

inline void PatchI32(std::string &image, std::size_t offset, std::int32_t v) {
    image.replace(offset, 4, LePack().i32(v).str());
}
inline void PatchF64(std::string &image, std::size_t offset, double v) {
    image.replace(offset, 8, LePack().f64(v).str());
}
