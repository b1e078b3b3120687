// The popup menu's style: the application's own, with a submenu's arrow drawn at the zoom.
#include "ui/MenuArrowStyle.h"

#include <algorithm>
#include <cmath>

#include <QMenu>
#include <QPainter>
#include <QPolygonF>
#include <QStyleOption>

#include "core/zoom.h"
#include "ui/WindowZoom.h"

namespace corvil {

namespace {

// The arrow's height at 100 % on a 96-dpi screen, as Qt's own style draws it.
constexpr qreal kArrowHeightAtNormal = 8;

// The arrow's height at the zoom on the screen `widget` stands on.
qreal ZoomedArrowHeight(const QWidget& widget) {
    return std::round(kArrowHeightAtNormal * widget.logicalDpiY() / 96.0 *
                      WindowZoom::Instance().percent() / static_cast<qreal>(kNormalZoom));
}

}  // namespace

MenuArrowStyle::MenuArrowStyle() : QProxyStyle() {}

QSize MenuArrowStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                       const QSize& size, const QWidget* widget) const {
    QSize wanted = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_MenuItem && qobject_cast<const QMenu*>(widget)) {
        const qreal grown = ZoomedArrowHeight(*widget) - kArrowHeightAtNormal;
        wanted.rwidth() += static_cast<int>(std::max<qreal>(0, grown * 2));
    }
    return wanted;
}

void MenuArrowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const {
    const bool right = element == PE_IndicatorArrowRight;
    if ((!right && element != PE_IndicatorArrowLeft) || !qobject_cast<const QMenu*>(widget)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const qreal zoomed = ZoomedArrowHeight(*widget);
    const qreal height =
        std::min({zoomed, static_cast<qreal>(option->rect.height()), option->rect.width() * 2.0});
    const qreal width = height / 2;
    const QPointF centre = QRectF(option->rect).center();
    const qreal tip = right ? width / 2 : -width / 2;
    const QPolygonF arrow{QPointF(centre.x() - tip, centre.y() - height / 2),
                          QPointF(centre.x() + tip, centre.y()),
                          QPointF(centre.x() - tip, centre.y() + height / 2)};
    const QPalette::ColorGroup group =
        option->state & State_Enabled ? QPalette::Normal : QPalette::Disabled;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(option->palette.color(group, QPalette::ButtonText));
    painter->drawPolygon(arrow);
    painter->restore();
}

}  // namespace corvil
