// A colour as the window shows it: red, green and blue from 0 to 255.
#pragma once

#include <cstdint>

namespace corvil {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

}  // namespace corvil
