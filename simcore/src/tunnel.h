#pragma once

#include <string>

namespace sim {

// The tunnel: every change answers at once and then posts its status sequence from the
// core's own thread. A later change supersedes the sequence of an earlier one.
namespace tunnel {
// Connects on the automatic location (type and tag empty) or on the given location; posts
// "connecting", then "connected" after the tunnel delay, and for the automatic location a
// "server-location" app event with the chosen server.
void connect(const std::string& type, const std::string& tag);
// Posts "disconnecting", then "disconnected".
void disconnect();
bool isConnected();
// The delay between the first and the second status of a change.
void setDelayOverrideMs(int ms); // < 0: the default 0.5-1.5 s
} // namespace tunnel

} // namespace sim
