#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>
#include <optional>

// Where the kit's images are and how to show them. Paths are given as the program names
// them ("assets/images/x.svg") and resolved under the program's asset directory.
class AppImagePaths : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The 197 country codes that have a flag image, in lower case.
    static const QStringList& flagCodes();
    // "assets/images/flags/<code>.png" for a known country code (case and surrounding
    // blanks ignored), none otherwise.
    static std::optional<QString> safeFlagPath(const QString& code);
    // The same for QML: "" when there is no flag.
    Q_INVOKABLE QString flagPath(const QString& code) const { return safeFlagPath(code).value_or(QString()); }

    // The file of an asset path, or none when it is not inside the asset directory.
    static std::optional<QString> localFile(const QString& assetPath);
    // A source URL for an image: the file itself, or through the tinting image provider
    // when a colour is given (an invalid or fully transparent colour means no tint).
    Q_INVOKABLE QUrl source(const QString& assetPath, const QColor& tint = QColor()) const;
    // A source URL for a raster image with rounded corners; `radius` in the unit of `width`.
    Q_INVOKABLE QUrl roundedSource(const QString& assetPath, qreal radius, qreal width) const;
    // The image of a tunnel status (a VPNStatus index or name).
    Q_INVOKABLE QString vpnStatusImage(const QVariant& status) const;
    // Whether the status image keeps its own colours (all but disconnected).
    Q_INVOKABLE bool vpnStatusTinted(const QVariant& status) const;
};
