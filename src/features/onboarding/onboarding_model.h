#pragma once

#include "core/common/enums.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <functional>

class AppSettingNotifier;

// What the onboarding screen decides: the slide shown, the labels of its buttons, the
// routing mode offered (smart routing turned on once when the screen opens) and completing
// the introduction. One lives as long as the screen.
class OnboardingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The slide shown, 0 for the first; the carousel stores every change of slide here.
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int slideCount READ slideCount CONSTANT)
    // The translation key of the primary button.
    Q_PROPERTY(QString primaryLabelKey READ primaryLabelKey NOTIFY currentIndexChanged)
    Q_PROPERTY(bool skipVisible READ skipVisible NOTIFY currentIndexChanged)
    // The stored routing mode, which the mode cards follow.
    Q_PROPERTY(bool smartSelected READ smartSelected NOTIFY routingModeChanged)
    // The current slide's page dot: one accent in both brightnesses, which no theme token holds.
    Q_PROPERTY(QColor activeDotColor READ activeDotColor CONSTANT)

public:
    static constexpr int kSlideCount = 3;

    // The program's settings holder; closing pops the registry's router.
    explicit OnboardingModel(QObject* parent = nullptr);
    // For tests: the given settings holder and what closes the screen.
    OnboardingModel(AppSettingNotifier* settings, std::function<void()> close, QObject* parent = nullptr);

    int currentIndex() const { return m_index; }
    // Indexes outside the slides are ignored.
    void setCurrentIndex(int index);
    int slideCount() const { return kSlideCount; }
    QString primaryLabelKey() const;
    bool skipVisible() const { return m_index == 0; }
    RoutingMode routingMode() const;
    bool smartSelected() const { return routingMode() == RoutingMode::smart; }
    static QColor activeDotColor() { return QColor::fromRgba(0xFF6AD8E7); }

    // After the screen is first built: a new installation starts in full tunnel, so smart
    // routing is turned on (and the core told) before the user reaches the mode cards.
    // Runs once per screen; a refusal only puts the old mode back.
    Q_INVOKABLE void screenBuilt();
    // The primary button: the next slide, or completing on the last one.
    Q_INVOKABLE void primaryPressed();
    // The skip button of the first slide.
    Q_INVOKABLE void skip();
    // A tap on a mode card; a refusal of the core shows a snack bar and the old card
    // is selected again.
    Q_INVOKABLE void chooseRoutingMode(bool smart);

signals:
    void currentIndexChanged();
    void routingModeChanged();

private:
    // Stores that the introduction is done (nothing else) and closes the screen.
    void complete();

    AppSettingNotifier* m_settings;
    std::function<void()> m_close;
    int m_index = 0;
    bool m_preselectionDone = false;
    bool m_completed = false;
};
