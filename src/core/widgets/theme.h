#pragma once

#include "core/common/state_container.h"
#include "core/widgets/theme_tables.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QQmlEngine>
#include <QSizeF>

class DesktopColorScheme;

// The design tokens in force: the brightness (from the stored theme mode, or the desktop's
// when the mode is "system"), the colour tokens of that brightness, the text styles and the
// screen-size adaptation. Screens read tokens only: Theme.colors.textPrimary,
// Theme.text.bodyMedium, Theme.scheme.divider, Theme.hCap(48).
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    HALVIX_STATE_SINGLETON(Theme)

    // "light", "dark" or "system"; any other text means "system".
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    // The desktop's preference, followed when the mode is "system".
    Q_PROPERTY(bool systemDark READ systemDark NOTIFY systemDarkChanged)
    // The brightness in force.
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(ThemeColors* colors READ colors CONSTANT)
    Q_PROPERTY(ThemeScheme* scheme READ scheme CONSTANT)
    Q_PROPERTY(ThemeText* text READ text CONSTANT)
    Q_PROPERTY(int defaultPadding READ defaultPadding CONSTANT)
    // The keyboard focus outline: its stroke and its gap outside the control.
    Q_PROPERTY(int focusRingWidth READ focusRingWidth CONSTANT)
    Q_PROPERTY(int focusRingGap READ focusRingGap CONSTANT)
    // A list tile's least height: one line, and with a subtitle.
    Q_PROPERTY(int tileHeight READ tileHeight CONSTANT)
    Q_PROPERTY(int tileHeightWithSubtitle READ tileHeightWithSubtitle CONSTANT)
    Q_PROPERTY(QSizeF designSize READ designSize CONSTANT)
    // The size of the view the screens are drawn in; the root view keeps it current.
    Q_PROPERTY(QSizeF viewSize READ viewSize WRITE setViewSize NOTIFY viewSizeChanged)
    // Factors of the screen-size adaptation (view size over design size). Fonts scale
    // with the width, radii with the smaller factor.
    Q_PROPERTY(qreal widthScale READ widthScale NOTIFY viewSizeChanged)
    Q_PROPERTY(qreal heightScale READ heightScale NOTIFY viewSizeChanged)
    Q_PROPERTY(qreal fontScale READ widthScale NOTIFY viewSizeChanged)
    Q_PROPERTY(qreal radiusScale READ radiusScale NOTIFY viewSizeChanged)
    // Capped factors: a capped size is size * cap, so it shrinks but never grows.
    Q_PROPERTY(qreal fontCap READ fontCap NOTIFY viewSizeChanged)
    Q_PROPERTY(qreal heightCap READ heightCap NOTIFY viewSizeChanged)

public:
    ~Theme() override;

    static QString normalizedMode(const QString& mode);

    QString mode() const { return m_mode; }
    void setMode(const QString& mode);
    bool systemDark() const { return m_systemDark; }
    // The desktop's brightness changed (portal or palette); tests call it directly.
    void setSystemDark(bool dark);
    bool dark() const;

    ThemeColors* colors() const { return m_colors; }
    ThemeScheme* scheme() const { return m_scheme; }
    ThemeText* text() const { return m_text; }

    int defaultPadding() const { return 16; }
    int focusRingWidth() const { return 2; }
    int focusRingGap() const { return 2; }
    int tileHeight() const { return 56; }
    int tileHeightWithSubtitle() const { return 72; }
    QSizeF designSize() const { return {390, 800}; }
    // The design size whatever the screen or view.
    Q_INVOKABLE QSizeF designSizeFor(const QVariant& view = {}) const;

    QSizeF viewSize() const { return m_viewSize; }
    void setViewSize(const QSizeF& size);
    qreal widthScale() const;
    qreal heightScale() const;
    qreal radiusScale() const;
    qreal fontCap() const;
    qreal heightCap() const;

    // x scaled like a font / by the view's height, but never above x.
    Q_INVOKABLE qreal spCap(qreal x) const { return x * fontCap(); }
    Q_INVOKABLE qreal hCap(qreal x) const { return x * heightCap(); }

    // A token's colour under the brightness in force ("textPrimary", "divider", ...).
    Q_INVOKABLE QColor color(const QString& token) const;
    // The monospace style (IBMPlexMono 400).
    Q_INVOKABLE QFont monospace(int pixelSize = 12) const;

signals:
    void modeChanged();
    void systemDarkChanged();
    void darkChanged();
    void viewSizeChanged();

private:
    // Made only by the state container, so that QML is handed the container's instance
    // (Qt 6.4 constructs a default-constructible singleton itself instead of calling create()).
    friend class StateContainer;
    explicit Theme(QObject* parent = nullptr);
    void refreshColors();

    QString m_mode = QStringLiteral("system");
    bool m_systemDark = false;
    bool m_lastDark = false;
    QSizeF m_viewSize{390, 800};
    ThemeColors* m_colors;
    ThemeScheme* m_scheme;
    ThemeText* m_text;
    DesktopColorScheme* m_desktop = nullptr;
};
