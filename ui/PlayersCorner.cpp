// Where the player wants a window that a zoom step may push aside to keep it whole on the screen.
#include "ui/PlayersCorner.h"

namespace corvil {

std::optional<QPoint> PlayersCorner::Wanted(QPoint standing) {
    if (placed_ != standing) {
        wanted_ = standing;
    }
    return wanted_;
}

}  // namespace corvil
