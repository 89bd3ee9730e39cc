#pragma once

#include "common/Rgb.h"
#include "common/ScreenRect.h"
#include "platform/InputPlatform.h"
#include "window/ButtonMap.h"

#include <QPoint>
#include <QString>

// What the logic asks of the dialog itself.
class DialogView {
public:
    virtual ~DialogView() = default;
    // Whether the program's own window is the active window.
    virtual bool isActiveWindow() const = 0;
    virtual void paintLamp(Rgb colour) = 0;
    // The short text the lamp shows (the digit typed so far into a waiting entry), or none.
    virtual void showLampText(const QString& text) = 0;
    // Paints button index 1..108 in a colour, repainting it at once.
    virtual void paintButton(int buttonIndex, Rgb colour) = 0;
    virtual void setButtonCaption(int buttonIndex, const QString& caption) = 0;
    // The pointer in screen pixels (the window answers QCursor::pos()).
    virtual QPoint cursorPos() const = 0;
    // Installs the application-wide mouse filter that turns a double-click on the snippet
    // list into a delivery. Called once, by the first tick.
    virtual void installMouseHook() = 0;
};

// The window's logic state: its kept geometry, the hover state and the button map, set at the
// first paint and on every move. The view is null until the window attaches itself; the logic
// then skips it.
struct DialogState {
    DialogView* view = nullptr;

    WindowId mainWindow = 0;
    bool firstPaintDone = false;
    ScreenRect mainRect;
    ScreenRect snippetListRect;
    ScreenRect infoListRect;
    ScreenRect saveRect; // the settings writer takes the start position from it
    int startPositionCode = 0;
    int hoveredButton = 1;     // painted in its hover colour; 0 for none
    int pointerOverButton = 1; // as the tick last found it; 0, or -2 when tracking stopped
    bool buttonMapBuilt = false;
    ButtonMapTable buttons{};
};

// Whether a double-click at this screen point falls on the snippet list: its kept rectangle,
// all four edges counted as inside.
inline bool DoubleClickHitsSnippetList(const DialogState& dialog, QPoint screenPos)
{
    return dialog.snippetListRect.containsInclusive(screenPos.x(), screenPos.y());
}
