#pragma once

// Completes what Qt Quick tells a screen reader about the kit's items: the interface Qt makes
// for a plain item is kept, with what Qt 6.4 leaves out or gets wrong (a disabled control
// reported, and announced, as disabled; a password field named, its password never read; the
// press an item asks for offered as its first action).
// Installed once per process; installKit calls it.
void installKitAccessibility();
