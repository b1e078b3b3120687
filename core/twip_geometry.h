// Places and sizes in twips (1/1440 inch), the unit of every layout table.
#pragma once

namespace corvil {

struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct TwipPoint {
    int x = 0;
    int y = 0;
};

}  // namespace corvil
