#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class DomainListWindowController;

// The sheet that asks whether to link a folder as a site or to set up a proxy.
class SelectionVC : public QDialog
{
    Q_OBJECT

public:
    static constexpr int continueCode = -1002;

    explicit SelectionVC(QWidget *parent = nullptr);

    QPointer<DomainListWindowController> domainListWC;
    QLabel *textFieldTitle;
    QLabel *textFieldDescription;
    QPushButton *buttonCreateLink;
    QPushButton *buttonCreateProxy;
    QPushButton *buttonCancel;

    void continueWithLink();
    void continueWithProxy();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setUpTexts();
};
