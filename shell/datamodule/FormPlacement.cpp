#include "shell/datamodule/FormPlacement.h"

FormPlacement FormPlacement::fromClient(int clientWidth, int clientHeight, int topPanelHeight,
                                        int statusBarHeight) {
    FormPlacement p;
    p.fillWidth = clientWidth;
    p.fillHeight = clientHeight - topPanelHeight - statusBarHeight - 4;
    p.centreWidth = clientWidth;
    p.centreHeight = clientHeight;
    p.topOffset = topPanelHeight;
    return p;
}

std::optional<QRect> FormPlacement::place(const QString& position, const QRect& current) const {
    // Integer division truncates toward zero, as the placement always has: a window wider or
    // taller than the client area gets a negative edge.
    const int w = current.width();
    const int h = current.height();
    if (position == QLatin1String("C"))
        return QRect((centreWidth - w) / 2, (centreHeight - h) / 2 - topOffset, w, h);
    if (position == QLatin1String("L"))
        return QRect((centreWidth - w) / 2, 0, w, h);
    if (position == QLatin1String("F"))
        return QRect(0, 0, fillWidth, fillHeight);
    if (position == QLatin1String("LT"))
        return QRect(0, 0, w, h);
    return std::nullopt;
}
