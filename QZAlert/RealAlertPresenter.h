#pragma once

#include "QZAlert/QZAlertPresenter.h"

// Brings the alert to the front on its screen and runs it modally for the whole program.
class RealAlertPresenter : public QZAlertPresenter
{
public:
    int present(QZAlertVC &alert) override;
};
