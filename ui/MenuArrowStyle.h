// The popup menu's style: the application's own, with a submenu's arrow drawn at the zoom.
#pragma once

#include <QProxyStyle>

namespace corvil {

// Qt's Fusion style draws a menu's submenu arrow at most 8 pixels high at any font size: this one
// draws it as large as the zoom makes the rest of the menu, within the room the item gives it, and
// gives it room.
class MenuArrowStyle : public QProxyStyle {
    Q_OBJECT

  public:
    MenuArrowStyle();

    // Each item wider by as much as the arrow grows, so that no text runs into it.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace corvil
