#pragma once

#include <stdexcept>

class QWindow;

// Tells the desktop whether a window's title bar should be drawn light or dark.
namespace TitleBarBrightness {

// Raised when the window system refuses the change.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// On X11 sets the window's _GTK_THEME_VARIANT property ("dark" or "light"), which the
// desktop's window decorations follow. Elsewhere there is no such hint: logs and does nothing.
// Does nothing for a null window. Throws Error when X11 cannot be reached.
void apply(QWindow* window, bool dark);

} // namespace TitleBarBrightness
