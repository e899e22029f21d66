#pragma once
// The shape game's pictures for its tests and its benchmark: the
// background, the host, the cubbies, banners, icons and objects, each an
// ASEQ resource that steps(n, w, h, colour) writes (n steps of one w x h
// picture of one colour).
#include "tools/lib/container_writer.h"

#include <cstdint>
#include <vector>

namespace shippictures {

template <typename Steps>
std::vector<tools::ContainerResource> pictures(Steps steps)
{
    std::vector<tools::ContainerResource> r;
    const auto add = [&](int16_t from, int16_t to, int n, int w, int h, int colour) {
        for (int id = from; id <= to; ++id)
            r.push_back({"ASEQ", uint16_t(id), "", steps(n, w, h, colour)});
    };
    add(212, 212, 2, 60, 50, 30);
    add(503, 503, 36, 110, 70, 31);
    add(15320, 15321, 6, 100, 60, 32);
    add(15310, 15311, 10, 60, 70, 33);
    add(15300, 15301, 1, 60, 30, 34);
    add(15008, 15009, 1, 640, 480, 35);
    add(15610, 15613, 1, 70, 70, 36);
    add(15004, 15004, 10, 60, 100, 37);
    add(15002, 15003, 4, 60, 40, 38);
    add(15110, 15110, 4, 60, 100, 39);
    add(15120, 15121, 4, 60, 100, 39);
    add(15235, 15237, 4, 60, 100, 40);
    add(15205, 15215, 4, 60, 40, 41);
    add(15111, 15112, 10, 60, 100, 42);
    add(16507, 16507, 1, 50, 50, 43);
    add(16111, 16204, 5, 40, 40, 44);
    add(16500, 16506, 1, 50, 50, 45);
    add(16508, 16532, 1, 50, 50, 45);
    add(15150, 15162, 4, 60, 100, 46);
    add(15005, 15006, 18, 90, 60, 47);
    add(15022, 15022, 4, 60, 100, 48);
    add(15042, 15062, 6, 60, 100, 49);
    add(15095, 15104, 4, 60, 100, 50);
    add(15109, 15109, 4, 60, 40, 50);
    add(15510, 15518, 6, 60, 100, 51);
    return r;
}

} // namespace shippictures
