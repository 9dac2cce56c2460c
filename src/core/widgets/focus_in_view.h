#pragma once

class QQuickWindow;

// Keeps the control that takes the keyboard focus on screen: every scrolling area (a
// Flickable, a list) that holds it scrolls just far enough to show it whole, or its start
// when it is larger than the area. A press of the pointer leaves the view where it is: what
// the pointer reached is already shown.
namespace FocusInView {

// From now on for `window`'s focus changes.
void install(QQuickWindow* window);

// Room left between a revealed control and the edge of its area.
inline constexpr double kMargin = 8;

} // namespace FocusInView
