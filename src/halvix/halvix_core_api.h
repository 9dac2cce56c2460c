/* The C interface of libhalvix, the networking core, as this program uses it.
 *
 * Shared by the bridge (which loads the library and binds each function by name) and by
 * simcore (our own build of the library). Every text in either direction is NUL-terminated
 * UTF-8. Texts the core returns stay the core's memory: callers copy them at once and never
 * free them. Texts passed in belong to the caller and are valid only for the duration of
 * the call, except the four texts of `setup`, which stay valid for the life of the process.
 */
#ifndef HALVIX_CORE_API_H
#define HALVIX_CORE_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* How the core reports events: it calls `post` from any of its threads with one of the port
 * ids it received at set-up and one JSON object as text. The receiver copies the text before
 * `post` returns and delivers each port's messages in the order they were posted. A post to a
 * port id the receiver does not know is dropped. */
typedef struct HalvixPostingInterface {
    void* context;
    void (*post)(void* context, int64_t port, const char* json);
} HalvixPostingInterface;

/* One-time set-up; answers "ok" or "true" on success, else an error text or an
 * {"error": ...} object. `postingInterface` points to a HalvixPostingInterface that stays
 * valid for the life of the process. */
typedef const char* (*HalvixSetupFn)(const char* logDir, const char* dataDir, const char* locale, const char* env,
                                     int64_t loggingPort, int64_t appsPort, int64_t statusPort,
                                     int64_t privateServerPort, int64_t appEventPort, int telemetryConsent,
                                     void* postingInterface);

/* Function types of the other entry points, named after the C function they bind. */
typedef const char* (*HalvixTextFn0)(void);
typedef const char* (*HalvixTextFn1)(const char*);
typedef const char* (*HalvixTextFn2)(const char*, const char*);
typedef const char* (*HalvixTextFn3)(const char*, const char*, const char*);
typedef const char* (*HalvixTextFn4)(const char*, const char*, const char*, const char*);
typedef const char* (*HalvixTextFn5)(const char*, const char*, const char*, const char*, const char*);
typedef const char* (*HalvixTextFn6)(const char*, const char*, const char*, const char*, const char*, const char*);
typedef const char* (*HalvixFlagFn)(int);
typedef const char* (*HalvixUrlsFn)(const char*, int, const char*);
typedef int (*HalvixIntFn0)(void);

#ifdef HALVIX_CORE_EXPORTS
#define HALVIX_CORE_API __attribute__((visibility("default")))
#else
#define HALVIX_CORE_API
#endif

/* Declarations for the library's own build. The bridge never links against these: it looks
 * each one up by name at run time. */
#ifdef HALVIX_CORE_EXPORTS
HALVIX_CORE_API const char* setup(const char* logDir, const char* dataDir, const char* locale, const char* env,
                                  int64_t loggingPort, int64_t appsPort, int64_t statusPort,
                                  int64_t privateServerPort, int64_t appEventPort, int telemetryConsent,
                                  void* postingInterface);
HALVIX_CORE_API const char* updateTelemetryConsent(int on);
HALVIX_CORE_API const char* availableFeatures(void);
HALVIX_CORE_API const char* updateLocale(const char* locale);
HALVIX_CORE_API const char* setSplitTunnelingEnabled(int on);
HALVIX_CORE_API const char* loadInstalledApps(const char* dataDir);
HALVIX_CORE_API const char* reportIssue(const char* email, const char* issueType, const char* description,
                                        const char* device, const char* model, const char* logFile);
HALVIX_CORE_API const char* startVPN(const char* logFile, const char* dataDir, const char* locale);
HALVIX_CORE_API const char* stopVPN(void);
HALVIX_CORE_API const char* getAutoLocation(void);
HALVIX_CORE_API const char* getAvailableServers(void);
HALVIX_CORE_API const char* connectToServer(const char* locationType, const char* tag, const char* logFile,
                                            const char* dataDir, const char* locale);
HALVIX_CORE_API int isVPNConnected(void);
HALVIX_CORE_API const char* getUserData(void);
HALVIX_CORE_API const char* fetchUserData(void);
HALVIX_CORE_API const char* oauthLoginUrl(const char* provider);
HALVIX_CORE_API const char* oAuthLoginCallback(const char* token);
HALVIX_CORE_API const char* login(const char* email, const char* password);
HALVIX_CORE_API const char* signup(const char* email, const char* password);
HALVIX_CORE_API const char* logout(const char* email);
HALVIX_CORE_API const char* startRecoveryByEmail(const char* email);
HALVIX_CORE_API const char* validateEmailRecoveryCode(const char* email, const char* code);
HALVIX_CORE_API const char* completeRecoveryByEmail(const char* email, const char* newPassword, const char* code);
HALVIX_CORE_API const char* removeDevice(const char* deviceId);
HALVIX_CORE_API const char* startChangeEmail(const char* newEmail, const char* password);
HALVIX_CORE_API const char* completeChangeEmail(const char* newEmail, const char* password, const char* code);
HALVIX_CORE_API const char* deleteAccount(const char* email, const char* password);
HALVIX_CORE_API const char* digitalOceanPrivateServer(void);
HALVIX_CORE_API const char* googleCloudPrivateServer(void);
HALVIX_CORE_API const char* selectAccount(const char* value);
HALVIX_CORE_API const char* selectProject(const char* value);
HALVIX_CORE_API const char* validateSession(void);
HALVIX_CORE_API const char* startDepolyment(const char* location, const char* serverName);
HALVIX_CORE_API const char* cancelDepolyment(void);
HALVIX_CORE_API const char* addServerManagerInstance(const char* ip, const char* port, const char* token,
                                                     const char* serverName);
HALVIX_CORE_API const char* inviteToServerManagerInstance(const char* ip, const char* port, const char* accessToken,
                                                          const char* alias);
HALVIX_CORE_API const char* addServerBasedOnURLs(const char* accessKey, int skipCertVerification,
                                                 const char* serverName);
HALVIX_CORE_API const char* setBlockAdsEnabled(int on);
HALVIX_CORE_API const char* setSmartRoutingEnabled(int on);

/* Split-tunnelling items. `filterType` is "packageName" for an application id and "domain"
 * for a website; `valuesJson` is a JSON array of texts. Answer "ok" or an {"error": ...}. */
HALVIX_CORE_API const char* addSplitTunnelItem(const char* filterType, const char* value);
HALVIX_CORE_API const char* removeSplitTunnelItem(const char* filterType, const char* value);
HALVIX_CORE_API const char* addSplitTunnelItems(const char* filterType, const char* valuesJson);
HALVIX_CORE_API const char* removeSplitTunnelItems(const char* filterType, const char* valuesJson);
#endif

#ifdef __cplusplus
}
#endif

#endif /* HALVIX_CORE_API_H */
