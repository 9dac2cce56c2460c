#pragma once

#include <QObject>
#include <QQmlEngine>

// Snack bars: short messages at the bottom of the window. Anything may ask for one; the
// root view shows them (text in plain form, for `durationMs`, on the snack-bar colour or
// the error colour). In QML: the singleton `SnackBar`; connect to `onShowSnackBar` and
// `onShowSnackBarError`, or call them to ask for a snack bar.
class SnackBarService : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SnackBar)
    QML_SINGLETON
    Q_PROPERTY(int durationMs READ durationMs CONSTANT)
public:
    static SnackBarService& instance();
    static SnackBarService* create(QQmlEngine*, QJSEngine*);
    static constexpr int kDurationMs = 5000;
    int durationMs() const { return kDurationMs; }

signals:
    void showSnackBar(const QString& text);
    void showSnackBarError(const QString& text);

private:
    SnackBarService() = default;
};

// The busy overlay over the whole window while the program waits for something. In QML:
// the singleton `BusyState` with the property `visible` (the kit's `BusyOverlay` draws it).
class BusyOverlayService : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(BusyState)
    QML_SINGLETON
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
public:
    static BusyOverlayService& instance();
    static BusyOverlayService* create(QQmlEngine*, QJSEngine*);

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    Q_INVOKABLE void show() { setVisible(true); }
    Q_INVOKABLE void hide() { setVisible(false); }

signals:
    void visibleChanged(bool visible);

private:
    BusyOverlayService() = default;
    bool m_visible = false;
};

// Texts from outside (core errors, server names) can be arbitrarily long; a snack bar or a
// dialog shows at most this many characters, the rest elided, so laying one out never
// stalls the window.
namespace DisplayText {
inline constexpr qsizetype kMaxChars = 300;
// `text` when it fits, else its first characters (never half a surrogate pair) and "…".
QString bounded(const QString& text);
} // namespace DisplayText

// Both show nothing for an empty (or blank) text and bound long texts (DisplayText).
namespace SnackBarExtensions {
void showSnackBar(const QString& text);
void showSnackBarError(const QString& text);
} // namespace SnackBarExtensions

namespace DialogExtensions {
void showLoadingDialog();
void hideLoadingDialog();
} // namespace DialogExtensions
