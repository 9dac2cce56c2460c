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
// desktop's window decorations follow. Elsewhere (Wayland, no window system) there is no
// such hint and it quietly does nothing; so it does for a null window. Throws Error when
// the X11 server refuses the property.
void apply(QWindow* window, bool dark);

} // namespace TitleBarBrightness
