#pragma once

#include <string>

// Private servers that the user runs: added by the access key their software prints, shared
// through signed invitations, joined from those invitations. Each call answers at once;
// the end of a job arrives later on the private-server port.
namespace sim::private_servers {

// Registers a server set up by hand. `ip` must be an IPv4 address, `port` a number from 1
// to 65535 and `token` not empty; anything else is refused with a readable error.
// `region`, when given, is the provider's label of the region the server was created in; a
// server set up by hand reports where its address stands.
std::string addServerManagerInstance(const std::string& ip, const std::string& port, const std::string& token,
                                     const std::string& name, const std::string& region = "");
// Signs an invitation for `alias` to a server this installation added with that token.
std::string inviteToServerManagerInstance(const std::string& ip, const std::string& port,
                                          const std::string& accessToken, const std::string& alias);
// Joins a shared server from its link (or the link's access-key form); only an invitation
// signed for that server that has not expired is accepted.
std::string addServerBasedOnURLs(const std::string& accessKey, const std::string& name);

// Whether a server with this tag was added or joined here.
bool isKnown(const std::string& tag);

} // namespace sim::private_servers
