// Where the player wants a window that a zoom step may push aside to keep it whole on the screen.
#pragma once

#include <optional>

#include <QPoint>

namespace corvil {

// A step that moves a window to fit the screen remembers the player's corner, and a later step
// that fits there again brings the window back to it; the player's own move since the step
// makes that new place the one wanted.
class PlayersCorner {
  public:
    // `wanted`: the corner the player wants from the start; nothing for a window the game places
    // itself (beside another) until the player moves it.
    explicit PlayersCorner(std::optional<QPoint> wanted = std::nullopt) : wanted_(wanted) {}

    // The corner wanted, seen from where the window `standing` is now: where it stands when the
    // player moved it since the last placing, or when it was never placed.
    std::optional<QPoint> Wanted(QPoint standing);
    // The game put the window's corner at `corner`, to fit the screen or beside another window.
    void PlacedAt(QPoint corner) { placed_ = corner; }

  private:
    std::optional<QPoint> wanted_;
    std::optional<QPoint> placed_;
};

}  // namespace corvil
