#pragma once

#include <QDBusMessage>
#include <QObject>

namespace toravel {

// The desktop's light or dark preference, which the "system" appearance follows.
class ColorScheme : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ColorScheme() override = default;

    virtual bool dark() const = 0;

Q_SIGNALS:
    void changed();
};

// The preference as the desktop portal tells it ("org.freedesktop.appearance"
// "color-scheme": 1 dark, 2 light, 0 no preference), followed as it changes. Qt 6.4 cannot
// tell it by itself. Light until the portal answers, and when none does.
class PortalColorScheme : public ColorScheme {
    Q_OBJECT
public:
    explicit PortalColorScheme(QObject *parent = nullptr);

    bool dark() const override { return _dark; }

private Q_SLOTS:
    void settingChanged(const QDBusMessage &message);

private:
    void take(const QVariant &value);

    bool _dark = false;
    bool _heard = false; // a change was signalled: the first read's answer may be older
};

} // namespace toravel
