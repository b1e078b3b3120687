// The main window's place and zoom on the screen: where it opens, the place it leaves, and a zoom
// step that keeps the window whole on the screen.
#pragma once

#include <functional>
#include <optional>

#include "core/zoom.h"
#include "game_settings/game_settings.h"
#include "ui/PlayersCorner.h"
#include "ui/twips.h"

class QWidget;

namespace corvil {

class WindowPlace {
  public:
    // Draws `window` at `zoomPercent` from the start, or at the largest step below it that the
    // screen's available area holds the window at.
    WindowPlace(QWidget& window, int zoomPercent);

    // The layout's twips at the zoom, in which every control is placed.
    const TwipScale& scale() const { return scale_; }

    // Moves the window to the stored place, or centres it when there is none or the place lies
    // out of the player's reach.
    void OpenAt(const std::optional<ScreenPlace>& stored);
    // Where the window stands now; nothing where the platform does not tell.
    std::optional<ScreenPlace> Place() const;
    // Takes the next zoom step, lays the window out again with `layOut` and keeps its outer
    // corner while the whole window fits the screen's available area there, else moves it the
    // least that makes it fit; a window an earlier step moved comes back toward the player's
    // corner, unless the player moved it since. A larger step that the area cannot hold is not
    // taken.
    void ChangeZoom(ZoomChange change, const std::function<void()>& layOut);

  private:
    QWidget& window_;
    // The screen's own twips, in which the window's place is kept.
    const TwipScale screenScale_;
    TwipScale scale_;
    PlayersCorner playersCorner_;
};

}  // namespace corvil
