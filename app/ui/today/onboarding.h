#pragma once

#include <QFrame>

#include <functional>

namespace toravel {

// The welcome card of a household without a home: the set-up of the house first, or a
// vehicle.
class Onboarding : public QFrame {
    Q_OBJECT
public:
    Onboarding(
        std::function<void()> onSetUp, std::function<void()> onVehicle, QWidget *parent = nullptr);
};

} // namespace toravel
