#pragma once

#include <string>

// The outside services the simulated core talks to on the user's behalf, played by pages on
// a loopback HTTP server (127.0.0.1, a port chosen at run time) so that the program's real
// web-view windows open real pages:
//  - a cloud provider: sign-in, accounts, projects, regions, billing, and the deployment of
//    a server, reported as progress on the private-server port;
//  - an identity provider whose sign-in page redirects back with a signed token.
// Every function returns the text the C function answers: "ok", a text, or {"error": ...}.
namespace sim::provider {

std::string startCloudSignIn(const std::string& provider);
std::string selectAccount(const std::string& account);
std::string selectProject(const std::string& project);
std::string validateSession();
std::string startDeployment(const std::string& location, const std::string& name);
std::string cancelDeployment();

// The identity provider's sign-in address for "google" or "apple".
std::string oauthLoginUrl(const std::string& provider);
// Checks a token the identity provider issued and signs its e-mail address in.
std::string oAuthLoginCallback(const std::string& token);

} // namespace sim::provider
