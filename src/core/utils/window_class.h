#pragma once

// Gives every window of the program the X11 class "Halvix" (WM_CLASS), the name the desktop
// entry's StartupWMClass matches. The toolkit derives the class from the application name,
// which stays lower-case because the toolkit's own data folders are named after it.
namespace WindowClass {

inline constexpr char kClassName[] = "Halvix";

// Watches for new native windows on X11; does nothing on other platforms.
void install();

} // namespace WindowClass
