#pragma once

#include <QRect>
#include <QString>
#include <optional>

// The main window's client-area measures, taken once when the main window is created, and the
// bounds a child window gets for each placement code.
struct FormPlacement {
    int fillWidth = 0;
    int fillHeight = 0;
    int centreWidth = 0;
    int centreHeight = 0;
    int topOffset = 0;

    // From the client size, the top panel's height and the status bar's height.
    static FormPlacement fromClient(int clientWidth, int clientHeight, int topPanelHeight,
                                    int statusBarHeight);

    // New bounds for a window now at `current` ("C", "L", "F", "LT"; codes compare exactly);
    // nothing for any other code, which leaves the window where it is.
    std::optional<QRect> place(const QString& position, const QRect& current) const;
};
