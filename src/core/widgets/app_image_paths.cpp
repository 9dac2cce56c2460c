/*
 * Maps asset paths, country codes and VPN states to the images the views show. `source` and
 * `roundedSource` both pass a path through `localFile` first and return an empty URL when it is
 * refused. A plain image is then loaded straight from its file, while tinted and rounded ones go
 * through an image provider's URL. The status methods share `vpnStatusName`, so image and tint
 * follow the same reading of a state.
 */
#include "core/widgets/app_image_paths.h"

#include "core/common/app_assets.h"
#include "core/widgets/rounded_image_provider.h"
#include "core/widgets/tinted_image_provider.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString kAssetPrefix = QStringLiteral("assets/");

// VPNStatus members in their index order.
const QStringList kVpnStatuses = {QStringLiteral("connected"), QStringLiteral("disconnected"),
                                  QStringLiteral("connecting"), QStringLiteral("disconnecting"),
                                  QStringLiteral("error")};

// Accepts an index or a name: 2 gives "connecting", and "VPNStatus.error" gives "error" because
// only the part after the last dot counts. A number out of range falls through as its own text, so
// 7 gives "7", which matches no state.
QString vpnStatusName(const QVariant& status)
{
    bool isNumber = false;
    const int index = status.toInt(&isNumber);
    if (isNumber && index >= 0 && index < kVpnStatuses.size())
        return kVpnStatuses.at(index);
    QString name = status.toString();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.mid(dot + 1) : name;
}
} // namespace

const QStringList& AppImagePaths::flagCodes()
{
    static const QStringList codes = QStringLiteral(
        "ad ae af ag al am ao ar at au az ba bb bd be bf bg bh bi bj bn bo br bs bt bw by bz ca cd cf cg ch ci cl "
        "cm cn co cr cu cv cy cz de dj dk dm do dz ec ee eg er es et fi fj fm fr ga gb gd ge gh gm gn gq gr gt gw "
        "gy hk hn hr ht hu id ie il in iq ir is it jm jo jp ke kg kh ki km kn kp kr kw kz la lb lc li lk lr ls lt "
        "lu lv ly ma mc md me mg mh mk ml mm mn mo mr mt mu mv mw mx my mz na ne ng ni nl no np nr nz om pa pe pg "
        "ph pk pl pt pw py qa ro rs ru rw sa sb sc sd se sg si sk sl sm sn so sr ss st sv sy sz td tg th tj tl tm "
        "tn to tr tt tv tw tz ua ug us uy uz va vc ve vn vu ws ye za zm zw")
                                          .split(QLatin1Char(' '));
    return codes;
}

std::optional<QString> AppImagePaths::safeFlagPath(const QString& code)
{
    if (code.isEmpty())
        return std::nullopt;
    // Trimmed and lower-cased first, so " DE " gives "assets/images/flags/de.png". A well-formed
    // code that is not in the list, such as "xx", gives none.
    const QString normalized = code.trimmed().toLower();
    static const QRegularExpression twoLetters(QStringLiteral("^[a-z]{2}$"));
    if (!twoLetters.match(normalized).hasMatch())
        return std::nullopt;
    if (!flagCodes().contains(normalized))
        return std::nullopt;
    return QStringLiteral("assets/images/flags/") + normalized + QStringLiteral(".png");
}

std::optional<QString> AppImagePaths::localFile(const QString& assetPath)
{
    if (!assetPath.startsWith(kAssetPrefix))
        return std::nullopt;
    // Cleaned before the check, so a climb hidden inside the path shows at its start:
    // "assets/images/../../x" becomes "../x" and is refused.
    const QString relative = QDir::cleanPath(assetPath.mid(kAssetPrefix.size()));
    if (relative.isEmpty() || relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative))
        return std::nullopt;
    return AppAssets::path(relative);
}

QUrl AppImagePaths::source(const QString& assetPath, const QColor& tint) const
{
    const auto file = localFile(assetPath);
    if (!file)
        return {};
    // An invalid or fully transparent tint means the image keeps its own colors.
    if (!tint.isValid() || tint.alpha() == 0)
        return QUrl::fromLocalFile(*file);
    return TintedImageProvider::url(assetPath.mid(kAssetPrefix.size()), tint);
}

QUrl AppImagePaths::roundedSource(const QString& assetPath, qreal radius, qreal width) const
{
    if (!localFile(assetPath))
        return {};
    return RoundedImageProvider::url(assetPath.mid(kAssetPrefix.size()), radius, width);
}

QString AppImagePaths::vpnStatusImage(const QVariant& status) const
{
    const QString name = vpnStatusName(status);
    if (name == QLatin1String("connected"))
        return QStringLiteral("assets/images/vpn_connected.svg");
    if (name == QLatin1String("disconnected"))
        return QStringLiteral("assets/images/vpn_disconnected.svg");
    // Connecting, disconnecting, error and unknown states all share this image.
    return QStringLiteral("assets/images/vpn_connecting.svg");
}

bool AppImagePaths::vpnStatusTinted(const QVariant& status) const
{
    return vpnStatusName(status) == QLatin1String("disconnected");
}
